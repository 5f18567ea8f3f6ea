#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "base/Outcome.h"
#include "model/ComboEntry.h"

class CDatabase;
class CPlayer;
class Pool;

// The player window without its widgets: the fields it shows, what may be edited, the checks
// and the save. Used to register a new player (from the login window or at the first start), to
// add players as the manager, and to view or change a player's details.
//
// The caller sets m_Player (nothing for a new player), AddPlayer or NewPlayer, then Display();
// the window copies Fields() into its boxes, forwards every edit (SetText, SetQuikPick,
// SetManager) and calls Ok() for its OK button and QueryClose() when it is closed. Passwords are
// kept only as hashes: for an existing player both password boxes start empty, and empty boxes
// keep his stored password.
class CPlayerForm {
  public:
    enum class Field { None, FirstName, LastName, Password, VerPwd, PhoneExt, Email };
    struct Fields {
        QString FirstName;
        QString LastName;
        QString Password;
        QString VerPwd;
        QString PhoneExt;
        QString Email;
        bool Manager = false;
        bool QuikPick = false;
    };
    explicit CPlayerForm(Pool& pool);

    // Inputs, set before Display.
    std::shared_ptr<CPlayer> m_Player;  // the player shown; nothing for a new player
    bool AddPlayer = false;             // the manager is adding players
    bool NewPlayer = false;             // a player registers himself from the login window
    // Results.
    bool PlayersAdded = false;  // at least one player was stored
    bool NameChanged = false;   // the first or last name was edited

    // The most characters each box takes (and each stored column holds).
    static int MaxLength(Field field);
    // How a message names a field: "first name", "password", ...
    static QString FieldName(Field field);
    // Why a field's text is refused, or the empty text: a control character (CR, LF, TAB, ESC,
    // NUL, other C0 and C1 controls, direction marks) or more than MaxLength characters (names,
    // phone and e-mail counted trimmed, passwords as typed).
    static QString TextRefusal(Field field, const QString& text);

    // Fills the fields from m_Player and works out what may be edited.
    void Display();
    QString Caption() const;
    const Fields& fields() const { return m_Fields; }
    bool TextEnabled() const { return m_TextEnabled; }  // the six text boxes
    bool QuikPickEnabled() const { return m_TextEnabled; }
    bool OkEnabled() const { return m_TextEnabled; }
    bool ManagerEnabled() const { return m_ManagerEnabled; }
    // The box that takes the cursor after Display, a refused check or ClearFields.
    Field Focus() const { return m_Focus; }
    bool Changed() const { return m_Changed; }
    // The result of the window: OK stored the player and the window closes. False after an OK
    // that stored a player when another is to be added: the fields are empty again.
    bool Saved() const { return m_Saved; }

    // Edits, as the boxes report them. Texts are kept whole; Valid() refuses one that is too
    // long or holds a control character.
    void SetText(Field field, const QString& text);
    void SetQuikPick(bool checked);
    void SetManager(bool checked);

    // Checks the fields; a failed check is reported and refuses the input: the first name is
    // required, no
    // field may hold a control character or be longer than its box, a name may not be made only
    // of invisible characters, the passwords must agree, and a new or changed name must not read
    // as another player's (PlayerNameKey of first and last name together).
    Outcome Valid();
    // Copies the fields into player: names, phone and e-mail trimmed; the password hashed (empty
    // boxes keep a stored password); the manager flag only where it may be changed.
    void PlayerFromFields(CPlayer& player) const;
    // Checks and stores the player (a new one under a free id, added to the pool's player list).
    // Every refusal and error has been shown.
    Outcome SavePlayer();
    // The OK button: SavePlayer, then for the manager adding players "Add Another Player?". Not
    // done: the window stays open, the cursor goes to Focus(). Done: the window closes when
    // Saved(), otherwise it stays open for the next player.
    Outcome Ok();
    // Empties every field for the next player.
    void ClearFields();
    // The window is being closed: asks about unsaved changes. True when it may close.
    bool QueryClose();

  private:
    Outcome mayEdit() const;
    // True when the trimmed names read as another player's (see PlayerNameKey).
    bool NameTaken() const;

    Pool& m_pool;
    Fields m_Fields;
    bool m_TextEnabled = true;
    bool m_ManagerEnabled = true;
    bool m_Changed = false;
    bool m_Saved = false;
    Field m_Focus = Field::FirstName;
};

// How a player's name compares with the others': two names with the same key read the same in
// every list and report. The key is the name after compatibility normalisation (NFKC), without
// invisible formatting characters (zero-width spaces and joiners, soft hyphens, word joiners,
// byte order marks...), fillers and variation selectors, with Cyrillic and Greek letters that look
// like Latin ones read as those, letter case folded and runs of blanks read as one blank. Empty
// for a name made only of blanks and invisible characters.
QString PlayerNameKey(const QString& name);

// The highest PlayerId.
constexpr qint32 kMaxPlayerId = 32767;

// A free PlayerId from 2 to 32767, drawn from the process-wide random source until the pool has
// no player of that id; after 64 draws that all hit a taken id, the lowest free one. Raises
// GavError (6, overflow) when every id is taken, and on an engine error.
qint32 NewPlayerId(CDatabase& db);

// Adds players as the manager: fill puts the next player's details into the form's fields and
// returns false to stop; each is checked and stored, and "Add Another Player?" decides whether
// another follows. A refused check hands the same form back to fill. Done when a player was
// stored, declined when fill stopped before one was.
Outcome AddPlayers(Pool& pool, const std::function<bool(CPlayerForm&)>& fill);

// Asks "Are you sure you wish to delete <name>?" (No is the default). True for Yes.
bool ConfirmDeletePlayer(const QString& name);

// Deletes a player and his sheets, year sheets and yearly winnings in one transaction; managers
// only, and never the logged-in player himself (refusals, told). The lists in memory stay as
// they are. An error is shown and leaves the database as it was: failed.
Outcome DeletePlayer(Pool& pool, qint32 playerId);

// Removes the entry at index from a player list and gives the index to select next: the entry
// now at the same place, or the one before it when the last was removed; -1 when none is left.
int RemovePlayerEntry(ComboEntries& entries, int index);
