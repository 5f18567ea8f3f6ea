#include "Login.h"

#include <QUuid>

#include "app/GoOn.h"
#include "app/Settings.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "model/CPlayer.h"
#include "model/CPlayerList.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

// A hash no typed text matches: checked in place of a missing or empty one, so that a try costs
// the same whether or not the player has a usable password.
const QString& DummyHash() {
    static const QString hash = HashPassword(QUuid::createUuid().toString());
    return hash;
}

}  // namespace

bool IsManager(const Pool& pool) {
    return pool.Player && pool.Player->Manager();
}

bool ResumeLogin(Pool& pool, qint32 playerId) {
    const auto player = pool.PlayerList.ItemById(playerId);
    if (!player)
        return false;
    if (player->PlayerId() == 1)
        player->Manager(true);
    pool.Player = player;
    return true;
}

Outcome RequireManager(const Pool& pool, const QString& message) {
    if (IsManager(pool))
        return Outcome::Done();
    return Tell(Outcome::Refused(message));
}

qint32 PlayerIdByName(const CPlayerList& players, const QString& first, const QString& last) {
    for (const auto& p : players)
        if (p->FirstName() == first && p->LastName() == last)
            return p->PlayerId();
    return 0;
}

bool RememberLogin(const CPlayer& player) {
    Outcome written =
        WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), player.FirstName());
    if (written)
        written =
            WriteSetting(QStringLiteral("user"), QStringLiteral("LastName"), player.LastName());
    if (written)
        return true;
    prompts().Message(QStringLiteral("Error %1 occurred for reason: %2")
                          .arg(written.error())
                          .arg(written.message()),
                      Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
    return false;
}

qint32 LastPlayerId(const CPlayerList& players) {
    const QString first = ReadSetting(QStringLiteral("FirstName"));
    const QString last = ReadSetting(QStringLiteral("LastName"));
    return PlayerIdByName(players, first, last);
}

namespace MasterPassword {

void Install(CDatabase& db) {
    if (db.Setting(kSettingName).isEmpty())
        db.SetSetting(kSettingName, HashPassword(kDefault));
}

QString Hash(CDatabase& db) {
    return db.Setting(kSettingName);
}

bool Missing(CDatabase& db) {
    return !Hash(db).startsWith(QLatin1String("$argon2id$"));
}

QString MissingNotice() {
    return QStringLiteral(
        "The master password of this pool is missing (its stored hash was removed or is not a "
        "hash): no manager can log in with a master password until a pool manager sets one, "
        "with Manager > Master Password in the program or \"gavctl --as PLAYER_ID "
        "master-password\".");
}

bool Check(CDatabase& db, const QString& clear) {
    const QString hash = Hash(db);
    // A missing hash is checked as the dummy, so that a try costs the same either way.
    const bool usable = hash.startsWith(QLatin1String("$argon2id$"));
    const bool matches = CheckPassword(clear, usable ? hash : DummyHash());
    return usable && matches;
}

Outcome Change(Pool& pool, const QString& newPassword, const QString& verify) {
    if (Outcome manager = RequireManager(
            pool, QStringLiteral("Only a pool manager can change the master password."));
        !manager)
        return manager;
    if (newPassword.isEmpty())
        return Tell(Outcome::BadInput(QStringLiteral("The master password cannot be empty.")));
    if (newPassword.size() > CLogin::kPasswordLength) {
        // The login window's password box takes no more.
        return Tell(Outcome::BadInput(
            QStringLiteral("The master password may be at most %1 characters long.")
                .arg(CLogin::kPasswordLength)));
    }
    if (newPassword.toUpper() != verify.toUpper())
        return Tell(Outcome::BadInput(
            QStringLiteral("Password not the same. Please enter password again")));
    try {
        pool.Database.SetSetting(kSettingName, HashPassword(newPassword));
    } catch (const GavError& e) {
        ShowError(e);
        return Outcome::Failed(e);
    }
    prompts().Message(QStringLiteral("The master password has been changed."));
    return Outcome::Done();
}

bool IsDefault(CDatabase& db) {
    return Check(db, kDefault);
}

QString DefaultNotice() {
    return QStringLiteral(
               "The master password of this pool is the default, \"%1\": anyone who knows it can "
               "log in as any pool manager. Change it now: a pool manager chooses Manager > Master "
               "Password in the program, or runs \"gavctl --as PLAYER_ID master-password\".")
        .arg(kDefault);
}

void ShowNoticeIfDefault(Pool& pool) {
    bool isDefault = false;
    GoOn(pool, [&] { isDefault = IsDefault(pool.Database); });
    if (isDefault)
        prompts().Message(DefaultNotice(), Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
}

}  // namespace MasterPassword

CLogin::CLogin(Pool& pool) : m_pool(pool) {}

void CLogin::LoadPlayerNames() {
    m_PlayerNames = m_pool.PlayerList.ComboLoad();
    m_SelectedPlayerId = LastPlayerId(m_pool.PlayerList);
    // Made now, so that the first try costs no more than the others.
    GoOn(m_pool, [] { DummyHash(); });
}

Outcome CLogin::Ok(qint32 playerId, const QString& password) {
    if (playerId == 0)
        return Tell(Outcome::BadInput(QStringLiteral("Please select player.")));
    // Never cut to the box's length: a longer text is simply not the password.
    const QString& typed = password;
    const auto player = m_pool.PlayerList.ItemById(playerId);
    // Every refusal costs the same two hash verifications, whoever the player is; the master
    // password is checked only when the player's own did not match, so a player's own login
    // costs one.
    bool own = false;
    bool master = false;
    // A missing or malformed hash is checked as the dummy: a quick refusal would tell it apart.
    const bool usable = player && player->PasswordHash().startsWith(QLatin1String("$argon2id$"));
    GoOn(m_pool,
         [&] { own = CheckPassword(typed, usable ? player->PasswordHash() : DummyHash()); });
    if (!(usable && own))
        GoOn(m_pool, [&] { master = MasterPassword::Check(m_pool.Database, typed); });
    const bool accepted = player && ((usable && own) || (player->Manager() && master));
    if (!accepted)
        return Tell(Outcome::Refused(QStringLiteral("Invalid Password. Try Again.")));
    if (player->PlayerId() == 1)
        player->Manager(true);  // the pool's first player is always a manager
    m_pool.Player = player;
    if (m_RememberPlayer)
        RememberLogin(*player);
    m_LoggedIn = true;
    return Outcome::Done();
}

void CLogin::ChooseNewPlayer() {
    m_NewPlayer = true;
    m_LoggedIn = true;
}
