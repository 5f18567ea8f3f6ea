#pragma once

#include <QString>
#include <memory>

#include "base/Outcome.h"
#include "model/ComboEntry.h"

class CDatabase;
class CPlayer;
class CPlayerList;
class Pool;

// True when the logged-in player of pool is a pool manager (false when nobody is logged in).
bool IsManager(const Pool& pool);
// Makes player playerId, who logged in earlier (a web session), the pool's logged-in player again
// after the pool was loaded anew: player 1 always as a manager, as at the login. False when the
// pool no longer has that player.
bool ResumeLogin(Pool& pool, qint32 playerId);
// Manager-only operations start with this: when the logged-in player is not a manager, message
// is shown (OK) and the operation is refused with it.
Outcome RequireManager(const Pool& pool, const QString& message);

// The PlayerId of the first player of the list, by position, whose FirstName and LastName equal
// first and last exactly (letter case matters); 0 when none does.
qint32 PlayerIdByName(const CPlayerList& players, const QString& first, const QString& last);

// Remembers player as the last one who logged in (section "user" of the settings file). A file
// that cannot be written only costs the proposal at the next login: a warning is shown
// ("Error n occurred for reason: ...", exclamation icon) and the result is false; the login
// stands either way.
bool RememberLogin(const CPlayer& player);

// The PlayerId of the player who logged in last: the names kept in section "user" of the
// settings file, looked up with PlayerIdByName; 0 when that player no longer exists.
qint32 LastPlayerId(const CPlayerList& players);

// The master password: lets any pool manager log in under his own name. It is a pool setting,
// kept hashed like the players' passwords; a new pool gets kDefault's hash when it is created.
// A pool without a stored hash (removed behind the program's back) has no master password at
// all: the default never comes back by itself.
namespace MasterPassword {
inline const QString kSettingName = QStringLiteral("MasterPasswordHash");
inline const QString kDefault = QStringLiteral("WOMBAT");

// Stores kDefault's hash in a new pool (nothing when a hash is stored already). Raises GavError
// on an engine error.
void Install(CDatabase& db);
// The stored hash of the master password; empty when there is none. Raises GavError on an
// engine error.
QString Hash(CDatabase& db);
// True when the pool holds no usable master password hash (none, or not a hash).
bool Missing(CDatabase& db);
// What check reports for a pool whose master password hash is missing.
QString MissingNotice();
// True when clear (any letter case) is the master password; always false while the hash is
// missing (at the same cost). Raises GavError on an engine error.
bool Check(CDatabase& db, const QString& clear);
// Sets a new master password; managers only. The two texts must agree (letter case ignored), must
// not be empty and may be at most CLogin::kPasswordLength characters long (what the login box
// takes). Messages tell why a change is refused; errors are shown and fail the change.
Outcome Change(Pool& pool, const QString& newPassword, const QString& verify);
// True while the pool's master password is still kDefault. Raises GavError on an engine error.
bool IsDefault(CDatabase& db);
// What a new pool's manager is told while the default is in force (by gavctl init and at the
// registration of the first player): that it is "WOMBAT", what it allows and how to change it.
QString DefaultNotice();
// Shows DefaultNotice (OK) while the default is in force; an engine error is passed on instead.
void ShowNoticeIfDefault(Pool& pool);
}  // namespace MasterPassword

// The login window without its widgets: the player list it offers, the player preselected, and
// what OK and New Player do. The window shows PlayerNames(), selects SelectedPlayerId(), calls
// Ok() with the selection and the typed password, and closes when LoggedIn() becomes true.
class CLogin {
  public:
    static constexpr int kHelpContextId = 41005;
    static constexpr int kPasswordLength = 10;  // the password box holds at most this many

    explicit CLogin(Pool& pool);

    // Fills the player list and preselects the player who logged in last (0: nobody).
    void LoadPlayerNames();
    const ComboEntries& PlayerNames() const { return m_PlayerNames; }
    qint32 SelectedPlayerId() const { return m_SelectedPlayerId; }

    // OK with the player selected (0: none) and the password typed. On success the player is the
    // pool's logged-in player (player 1 always as a manager) and his names are written to the
    // settings file. No player selected is refused as input ("Please select player."); a wrong
    // password is refused ("Invalid Password. Try Again.") and may be retried without limit;
    // every try costs the same password checks, whether the player exists or not. Every refusal
    // has been shown.
    Outcome Ok(qint32 playerId, const QString& password);

    // Whether a login writes the player's names to the settings file (on by default). A server
    // that logs many players in keeps its settings file to itself and turns it off.
    void RememberPlayer(bool remember) { m_RememberPlayer = remember; }

    // New Player: the user registers himself (start-up then opens the player window).
    void ChooseNewPlayer();

    bool NewPlayer() const { return m_NewPlayer; }
    bool LoggedIn() const { return m_LoggedIn; }

  private:
    Pool& m_pool;
    ComboEntries m_PlayerNames;
    qint32 m_SelectedPlayerId = 0;
    bool m_NewPlayer = false;
    bool m_LoggedIn = false;
    bool m_RememberPlayer = true;
};
