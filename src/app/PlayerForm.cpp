/*
 * Holds the logic behind the player window: loading a player into text boxes, checking what was
 * typed, storing the result, and adding and deleting players. Display() fills the fields and
 * flags, SetText() and its siblings take the edits, and Ok() or QueryClose() goes through
 * SavePlayer(), which asks mayEdit(), then Valid(), then writes a copy of the player to the
 * database before the pool in memory changes. Names are compared by PlayerNameKey(), so that two
 * spellings that look alike count as one name. Refusals travel as Outcome values, with m_Focus
 * naming the box to correct.
 */
#include "PlayerForm.h"

#include <QSet>

#include "app/Login.h"
#include "base/ControlChars.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "base/Random.h"
#include "model/CPlayer.h"
#include "model/CPlayerList.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

// Characters that show nothing although they are not formatting characters: the Hangul fillers,
// the combining grapheme joiner, the Khmer inherent vowels, the Mongolian and other variation
// selectors and the blank Braille pattern.
bool IsFiller(char32_t c) {
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x034F || c == 0x17B4 ||
           c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF) || c == 0x2800;
}

// Cyrillic and Greek letters drawn like a Latin letter, and that letter: a small skeleton table
// for names, not a full table of confusable characters.
char32_t LatinLookAlike(char32_t c) {
    struct Pair {
        char32_t from;
        char to;
    };
    static constexpr Pair kPairs[] = {
        // Cyrillic capitals and small letters
        {0x0405, 'S'},
        {0x0406, 'I'},
        {0x0408, 'J'},
        {0x0410, 'A'},
        {0x0412, 'B'},
        {0x0415, 'E'},
        {0x041A, 'K'},
        {0x041C, 'M'},
        {0x041D, 'H'},
        {0x041E, 'O'},
        {0x0420, 'P'},
        {0x0421, 'C'},
        {0x0422, 'T'},
        {0x0423, 'Y'},
        {0x0425, 'X'},
        {0x04AE, 'Y'},
        {0x04C0, 'I'},
        {0x051A, 'Q'},
        {0x051C, 'W'},
        {0x0430, 'a'},
        {0x0435, 'e'},
        {0x043E, 'o'},
        {0x0440, 'p'},
        {0x0441, 'c'},
        {0x0443, 'y'},
        {0x0445, 'x'},
        {0x0455, 's'},
        {0x0456, 'i'},
        {0x0458, 'j'},
        {0x04BB, 'h'},
        {0x04CF, 'l'},
        {0x0501, 'd'},
        {0x051B, 'q'},
        {0x051D, 'w'},
        // Greek capitals and small letters
        {0x0391, 'A'},
        {0x0392, 'B'},
        {0x0395, 'E'},
        {0x0396, 'Z'},
        {0x0397, 'H'},
        {0x0399, 'I'},
        {0x039A, 'K'},
        {0x039C, 'M'},
        {0x039D, 'N'},
        {0x039F, 'O'},
        {0x03A1, 'P'},
        {0x03A4, 'T'},
        {0x03A5, 'Y'},
        {0x03A7, 'X'},
        {0x03B1, 'a'},
        {0x03B9, 'i'},
        {0x03BA, 'k'},
        {0x03BD, 'v'},
        {0x03BF, 'o'},
        {0x03C1, 'p'},
        {0x03C5, 'u'},
        {0x03C7, 'x'},
    };
    // A character without an entry comes back unchanged, so letters of other scripts still tell
    // names apart.
    for (const Pair& p : kPairs)
        if (p.from == c)
            return char32_t(p.to);
    return c;
}

// Works on whole code points rather than QChars, so a character stored as a surrogate pair is
// looked up and written back as one.
QString WithLatinLookAlikes(const QString& text) {
    QList<uint> ucs = text.toUcs4();
    for (uint& c : ucs)
        c = LatinLookAlike(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), ucs.size());
}

}  // namespace

// Builds a key for comparing names. Compatibility normalization comes first, so full-width letters
// become ordinary ones; then invisible characters go, and look-alikes become Latin on both sides
// of the case folding. Cyrillic U+0412 shows why the first pass is needed: it becomes B and then
// b, while folding it first would give U+0432, which has no entry. U+0500 needs the second pass:
// it has no entry itself, but folds to U+0501, which maps to d.
QString PlayerNameKey(const QString& name) {
    const QList<uint> normal = name.normalized(QString::NormalizationForm_KC).toUcs4();
    QString visible;
    visible.reserve(name.size());
    for (const uint c : normal) {
        if (QChar::category(c) == QChar::Other_Format || IsFiller(c))
            continue;
        const char32_t one = c;
        visible += QString::fromUcs4(&one, 1);
    }
    // Read as Latin before and after folding: a capital maps to its Latin capital, a small
    // letter (or one that folding made small) to its small one.
    const QString folded = WithLatinLookAlikes(WithLatinLookAlikes(visible).toCaseFolded());
    // Trims the ends and joins inner runs of blanks, so "Pat  Manager" and "Pat Manager " share a
    // key and a text of blanks alone gives an empty one.
    return folded.simplified();
}

CPlayerForm::CPlayerForm(Pool& pool) : m_pool(pool) {}

int CPlayerForm::MaxLength(Field field) {
    switch (field) {
        case Field::FirstName:
        case Field::LastName:
            return 20;
        // The same limit as CLogin::kPasswordLength: a longer password could be stored here but
        // not typed at the login. Change the two together.
        case Field::Password:
        case Field::VerPwd:
            return 10;
        case Field::PhoneExt:
            return 15;
        case Field::Email:
            return 30;
        case Field::None:
            break;
    }
    return 0;
}

// Starts the form afresh from m_Player, or with blank fields when there is none. AddPlayer and
// m_Player must be set before the call, because the enabled flags are worked out from them. The
// password boxes are not filled for a stored player; left empty, they mean that his password
// stays.
void CPlayerForm::Display() {
    const auto& loggedIn = m_pool.Player;
    const bool managerLoggedIn = IsManager(m_pool);
    m_TextEnabled = true;
    m_ManagerEnabled = true;
    m_Fields = Fields();
    if (m_Player) {
        m_Fields.LastName = m_Player->LastName();
        m_Fields.FirstName = m_Player->FirstName();
        m_Fields.PhoneExt = m_Player->Phone();
        m_Fields.Email = m_Player->Email();
        m_Fields.QuikPick = m_Player->QuikPik();
        m_Fields.Manager = m_Player->Manager();
        const bool self = loggedIn && loggedIn->PlayerId() == m_Player->PlayerId();
        if (!self && !managerLoggedIn)
            m_TextEnabled = false;  // the window only shows the player
        if (m_Player->PlayerId() == 1) {
            m_Fields.Manager = true;  // the pool's first player is always a manager
            m_ManagerEnabled = false;
        }
    }
    // With somebody logged in, the manager box needs a manager; with nobody logged in, it needs
    // AddPlayer. A person registering himself without AddPlayer therefore gets it disabled, and
    // PlayerFromFields() then leaves the flag alone, except for player 1.
    if (loggedIn ? !managerLoggedIn : !AddPlayer)
        m_ManagerEnabled = false;
    m_Focus = Field::FirstName;
    // Filling the boxes is no edit: QueryClose() would otherwise ask about saving a player nobody
    // touched.
    m_Changed = false;
    NameChanged = false;
}

QString CPlayerForm::Caption() const {
    return m_Player ? QStringLiteral("Player Information") : QStringLiteral("New Player");
}

void CPlayerForm::SetText(Field field, const QString& text) {
    // Kept whole: an over-long text is refused by Valid(), never cut (a password cut to its
    // first ten characters would let in any text that starts with them).
    const QString& value = text;
    QString* box = nullptr;
    switch (field) {
        case Field::FirstName:
            box = &m_Fields.FirstName;
            break;
        case Field::LastName:
            box = &m_Fields.LastName;
            break;
        case Field::Password:
            box = &m_Fields.Password;
            break;
        case Field::VerPwd:
            box = &m_Fields.VerPwd;
            break;
        case Field::PhoneExt:
            box = &m_Fields.PhoneExt;
            break;
        case Field::Email:
            box = &m_Fields.Email;
            break;
        case Field::None:
            return;
    }
    // Setting the text a box already holds is no edit and leaves both change flags as they are.
    if (*box == value)
        return;
    *box = value;
    if (field == Field::FirstName || field == Field::LastName)
        NameChanged = true;
    if (field != Field::Email)
        m_Changed = true;
}

void CPlayerForm::SetQuikPick(bool checked) {
    m_Fields.QuikPick = checked;
    m_Changed = true;
}

// Ignored while the box is disabled, so the tick that Display() forces for player 1 cannot be
// taken away here.
void CPlayerForm::SetManager(bool checked) {
    if (m_ManagerEnabled)
        m_Fields.Manager = checked;
}

QString CPlayerForm::FieldName(Field field) {
    switch (field) {
        case Field::FirstName:
            return QStringLiteral("first name");
        case Field::LastName:
            return QStringLiteral("last name");
        case Field::Password:
        case Field::VerPwd:
            return QStringLiteral("password");
        case Field::PhoneExt:
            return QStringLiteral("phone/ext.");
        case Field::Email:
            return QStringLiteral("e-mail address");
        case Field::None:
            break;
    }
    return {};
}

// Returns the reason for refusing text, or an empty string when it is acceptable. The check sees
// the value as it will be stored: a 20-letter first name followed by blanks passes, while a
// ten-character password followed by one blank counts 11 and is refused.
QString CPlayerForm::TextRefusal(Field field, const QString& text) {
    // Names, phone and e-mail are stored trimmed; a password as typed.
    const bool password = field == Field::Password || field == Field::VerPwd;
    const QString value = password ? text : text.trimmed();
    if (HasControlCharacter(value))
        return QStringLiteral(
                   "The %1 may not contain control characters (line breaks, tabs, escapes or "
                   "direction marks).")
            .arg(FieldName(field));
    // The size counts UTF-16 units, so a character outside the basic plane uses up two of the
    // allowed places.
    if (value.size() > MaxLength(field))
        return QStringLiteral("The %1 may be at most %2 characters long.")
            .arg(FieldName(field))
            .arg(MaxLength(field));
    return {};
}

// Stops at the first fault, puts the focus on a box to correct and returns the refusal, so the
// order of the checks decides which message comes first. The fields stay as typed, except after a
// password mismatch.
Outcome CPlayerForm::Valid() {
    if (m_Fields.FirstName.isEmpty()) {
        m_Focus = Field::FirstName;
        return Tell(Outcome::BadInput(QStringLiteral("First name required")));
    }
    const std::pair<Field, const QString*> texts[] = {
        {Field::FirstName, &m_Fields.FirstName}, {Field::LastName, &m_Fields.LastName},
        {Field::Password, &m_Fields.Password},   {Field::VerPwd, &m_Fields.VerPwd},
        {Field::PhoneExt, &m_Fields.PhoneExt},   {Field::Email, &m_Fields.Email}};
    for (const auto& [field, text] : texts) {
        const QString why = TextRefusal(field, *text);
        if (!why.isEmpty()) {
            // Either password box sends the focus to the first one, as a mismatch does below.
            m_Focus = field == Field::VerPwd ? Field::Password : field;
            return Tell(Outcome::BadInput(why));
        }
    }
    // A name of nothing but invisible characters would show as an empty line.
    for (const auto& [field, text] : {std::pair{Field::FirstName, &m_Fields.FirstName},
                                      std::pair{Field::LastName, &m_Fields.LastName}}) {
        // The trimmed test comes first because a last name may be left empty; only a text that has
        // something in it, such as a lone U+3164, is refused for an empty key.
        if (!text->trimmed().isEmpty() && PlayerNameKey(*text).isEmpty()) {
            m_Focus = field;
            return Tell(Outcome::BadInput(
                QStringLiteral("The %1 may not be made only of invisible characters or blanks.")
                    .arg(FieldName(field))));
        }
    }
    // Letter case does not count: "abc" and "ABC" agree. The text of the first box is the one that
    // gets hashed.
    if (m_Fields.Password.toUpper() != m_Fields.VerPwd.toUpper()) {
        const Outcome refused = Tell(Outcome::BadInput(
            QStringLiteral("Password not the same. Please enter password again")));
        m_Fields.Password.clear();
        m_Fields.VerPwd.clear();
        m_Focus = Field::Password;
        return refused;
    }
    // Comes last because it builds a key for the players in the list; by now each text has passed
    // its own checks.
    if (NameTaken()) {
        m_Focus = Field::LastName;
        return Tell(Outcome::BadInput(
            QStringLiteral("Player with this name already exists. Please enter different name.")));
    }
    return Outcome::Done();
}

// Compares with the players loaded in the pool, by key rather than by exact text: "ann" "LEE" is
// taken when "Ann" "Lee" exists.
bool CPlayerForm::NameTaken() const {
    const QString first = m_Fields.FirstName.trimmed();
    const QString last = m_Fields.LastName.trimmed();
    // A player who keeps his name is not checked again: names stored before this check stay
    // editable.
    if (m_Player && first == m_Player->FirstName() && last == m_Player->LastName())
        return false;
    // First and last name together: "Pat" "Manager" reads as "Pat Manager" "" in every list.
    const QString key = PlayerNameKey(first + QLatin1Char(' ') + last);
    for (const auto& p : m_pool.PlayerList) {
        // His own entry is skipped, so a player can change "pat" to "Pat" without colliding with
        // himself.
        if (m_Player && p->PlayerId() == m_Player->PlayerId())
            continue;
        if (PlayerNameKey(p->FirstName() + QLatin1Char(' ') + p->LastName()) == key)
            return true;
    }
    return false;
}

// Copies the fields into player, which SavePlayer() passes as a copy of the stored one. The id
// must be set before the call, since the rule for player 1 at the end depends on it. An empty
// password box keeps a hash that is already there.
void CPlayerForm::PlayerFromFields(CPlayer& player) const {
    player.LastName(m_Fields.LastName.trimmed());
    player.FirstName(m_Fields.FirstName.trimmed());
    // A new player always gets a hash, of the empty password when none was typed, so that he
    // can log in with what he typed.
    if (!m_Fields.Password.isEmpty() || player.PasswordHash().isEmpty())
        player.PasswordHash(HashPassword(m_Fields.Password));
    player.Phone(m_Fields.PhoneExt.trimmed());
    player.Email(m_Fields.Email.trimmed());
    player.QuikPik(m_Fields.QuikPick);
    if (m_ManagerEnabled)
        player.Manager(m_Fields.Manager);
    if (player.PlayerId() == 1)
        player.Manager(true);
}

// Two cases pass without a manager: a person registering himself (NewPlayer, no player loaded,
// AddPlayer off) and a logged-in player changing his own details. Adding players or editing
// somebody else requires one.
Outcome CPlayerForm::mayEdit() const {
    if (AddPlayer || (!m_Player && !NewPlayer))
        return RequireManager(m_pool, QStringLiteral("Only a pool manager can add players."));
    if (m_Player) {
        const bool self = m_pool.Player && m_pool.Player->PlayerId() == m_Player->PlayerId();
        if (!self)
            return RequireManager(
                m_pool, QStringLiteral("Only a pool manager can change another player's details."));
    }
    return Outcome::Done();
}

// Permission is tested before the input, so a person who may not save is told that first. Until
// Save() succeeds, only the local copy is altered, and a refusal or error leaves m_Player and the
// pool's list as they were.
Outcome CPlayerForm::SavePlayer() {
    if (Outcome may = mayEdit(); !may)
        return may;
    if (Outcome valid = Valid(); !valid)
        return valid;
    const bool isNew = !m_Player;
    // The player in memory changes only once his row is stored.
    auto player = std::make_shared<CPlayer>(isNew ? CPlayer() : *m_Player);
    player->MustBeNew(isNew);
    // A new player's id is drawn again when another copy took it between the draw and the save.
    constexpr int kSaveTries = 5;
    // A false from Save() goes round again, up to five saves in all. A GavError, including the one
    // NewPlayerId() throws when no id is free, ends the loop at once, and so does FirstTaken(),
    // where another id would not help.
    for (int attempt = 1;; ++attempt) {
        try {
            if (isNew)
                player->PlayerId(NewPlayerId(m_pool.Database));
            PlayerFromFields(*player);
            if (player->Save(m_pool.Database))
                break;
        } catch (const GavError& e) {
            ShowError(e);
            return Outcome::Failed(e);
        }
        if (player->FirstTaken())
            return Tell(Outcome::Refused(
                QStringLiteral("Someone else has registered as the first player of this pool "
                               "meanwhile. Please start GAV 96 again and log in, or register "
                               "as a new player.")));
        if (attempt == kSaveTries)
            return Tell(Outcome::Refused(QStringLiteral(
                "The player could not be added: other players were added at the same time. "
                "Please try again.")));
    }
    // A new player joins the list as the same object the form holds. An existing one is assigned
    // in place rather than replaced, so the other holders of that object, such as the pool's list,
    // see the new details.
    if (isNew) {
        m_Player = player;
        m_pool.PlayerList.Add(m_Player);
    } else {
        *m_Player = *player;
    }
    if (NewPlayer)
        m_pool.Player = m_Player;  // a player who registers himself is logged in as that player
    m_Changed = false;
    PlayersAdded = true;
    return Outcome::Done();
}

// m_Saved is set only when the form is finished. After a Yes to another player the call still
// succeeds but m_Saved stays false, and that is how AddPlayers() knows to go on.
Outcome CPlayerForm::Ok() {
    Outcome saved = SavePlayer();
    if (!saved)
        return saved;
    if (AddPlayer && prompts().Message(QStringLiteral("Add Another Player?"),
                                       Prompts::Buttons::YesNo) == Prompts::Answer::Yes) {
        ClearFields();
        // Without this the next save would treat the player just added as the one being edited and
        // overwrite him. He lives on in the pool's list.
        m_Player.reset();
        return saved;
    }
    m_Saved = true;
    return saved;
}

void CPlayerForm::ClearFields() {
    m_Fields = Fields();
    m_Focus = Field::FirstName;
}

// Returns true when the window may close. After Yes it closes only if the save went through, so a
// refused text can still be corrected; an answer other than Yes or No keeps it open.
bool CPlayerForm::QueryClose() {
    if (m_Saved || !m_Changed)
        return true;
    switch (prompts().Message(QStringLiteral("Data has changed.  Do you wish to save?"),
                              Prompts::Buttons::YesNoCancel)) {
        case Prompts::Answer::Yes:
            return SavePlayer().done();
        case Prompts::Answer::No:
            return true;
        default:
            return false;
    }
}

// Finds a free id but does not reserve it; another program can take it before the save, which is
// why SavePlayer() draws again. Id 1 is never returned, as it marks the first player, who is
// always a manager.
qint32 NewPlayerId(CDatabase& db) {
    constexpr int kDraws = 64;  // random draws before the ids are searched in order
    for (int i = 0; i < kDraws; ++i) {
        // A random value from 0 to just below 1 gives an id from 2 to 32767; 0.5, for example,
        // gives 16383 + 2 = 16385.
        const auto id = static_cast<qint32>(32766 * Rng().Rnd() + 2);
        const CRecordset rs = db.OpenRecordset(
            QStringLiteral("select PlayerId from Player where PlayerId = :pPlayerId"),
            dbOpenSnapshot, {Param::I32(QStringLiteral("pPlayerId"), id)});
        if (rs.Eof())
            return id;
    }
    // A pool this full: the lowest free id, or a refusal when every one is taken.
    QSet<qint32> taken;
    // Reads the ids in one pass, so the search below needs no query for each candidate. With 1, 2,
    // 3 and 5 taken it returns 4.
    for (CRecordset rs = db.OpenRecordset(QStringLiteral("select PlayerId from Player")); !rs.Eof();
         rs.MoveNext())
        taken.insert(rs.Value(0).toInt());
    for (qint32 id = 2; id <= kMaxPlayerId; ++id)
        if (!taken.contains(id))
            return id;
    throw GavError(Err::Overflow,
                   QStringLiteral("Every player id from 2 to %1 is taken: the pool can take no "
                                  "more players.")
                       .arg(kMaxPlayerId));
}

// Runs one form for a whole series of players. fill puts the input into the form and returns false
// to stop. After a refusal it is called again with the fields still there, and after a Yes to
// another player with blank ones. The result is Done once a player has been saved, even if a later
// round was cancelled, and Declined otherwise.
Outcome AddPlayers(Pool& pool, const std::function<bool(CPlayerForm&)>& fill) {
    if (Outcome manager =
            RequireManager(pool, QStringLiteral("Only a pool manager can add players."));
        !manager)
        return manager;
    CPlayerForm form(pool);
    form.AddPlayer = true;
    form.Display();
    while (fill(form)) {
        if (form.Ok() && form.Saved())
            break;
    }
    return form.PlayersAdded ? Outcome::Done() : Outcome::Declined();
}

bool ConfirmDeletePlayer(const QString& name) {
    return prompts().Message(
               QStringLiteral("Are you sure you wish to delete ") + name + QLatin1Char('?'),
               Prompts::Buttons::YesNo, Prompts::Icon::Exclamation,
               Prompts::Answer::No) == Prompts::Answer::Yes;
}

// Removes the player's row and his sheets, yearly wins and year sheets from the database.
// pool.PlayerList is not touched here, so the deleted player is still in it on return.
Outcome DeletePlayer(Pool& pool, qint32 playerId) {
    if (Outcome manager =
            RequireManager(pool, QStringLiteral("Only a pool manager can delete players."));
        !manager)
        return manager;
    // pool.Player can be used without a null test here: RequireManager() has already refused when
    // nobody is logged in.
    if (pool.Player->PlayerId() == playerId)
        return Tell(Outcome::Refused(QStringLiteral("You cannot delete yourself.")));
    try {
        CTransaction trans(pool.Database);
        const Params id{Param::I32(QStringLiteral("pPlayerId"), playerId)};
        // A count other than 1 means there is no such player, perhaps because he was deleted
        // elsewhere. The throw comes before the other deletes and skips Commit().
        if (pool.Database.Execute(QStringLiteral("delete from Player where PlayerId = :pPlayerId"),
                                  id) != 1)
            throw RowNotFound(QStringLiteral("Player"));
        pool.Database.Execute(QStringLiteral("delete from Sheet where PlayerId = :pPlayerId"), id);
        pool.Database.Execute(QStringLiteral("delete from YearWinner where PlayerId = :pPlayerId"),
                              id);
        pool.Database.Execute(QStringLiteral("delete from YearSheet where PlayerId = :pPlayerId"),
                              id);
        trans.Commit();
        return Outcome::Done();
    } catch (const GavError& e) {
        ShowError(e);
        return Outcome::Failed(e);
    }
}

// Removes an entry and returns the index to select next, or -1 when nothing is left or index is
// out of range. Of three entries, removing index 1 gives 1, the entry that moved up, and removing
// index 2 gives 1, the new last one.
int RemovePlayerEntry(ComboEntries& entries, int index) {
    if (index < 0 || index >= entries.size())
        return -1;
    entries.removeAt(index);
    if (entries.isEmpty())
        return -1;
    return index < entries.size() ? index : static_cast<int>(entries.size()) - 1;
}
