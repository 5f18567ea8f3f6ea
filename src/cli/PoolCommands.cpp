// The commands on the pool file as a whole and on players: init, check, repair, backup, restore,
// player add and modify, master-password.

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <set>

#include "CliSession.h"
#include "app/DBUtil.h"
#include "app/GoOn.h"
#include "app/Login.h"
#include "app/OpenPool.h"
#include "app/PlayerForm.h"
#include "app/PoolLocation.h"
#include "app/ServerPool.h"
#include "app/Settings.h"
#include "app/StartWeek.h"
#include "base/ControlChars.h"
#include "base/GavError.h"
#include "store/CDatabase.h"
#include "store/Schema.h"
#include "store/Season.h"

namespace {

// Messages show the absolute path, so they name the same file whatever the working directory was.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The single FILE argument of backup and restore.
std::optional<QString> FileArgument(const QStringList& args, const QString& command) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QString());
    if (!ParseOptions(parser, args, command))
        return std::nullopt;
    // The usage message is given here and its status dropped, so a caller that gets nothing back
    // just returns Exit::Usage.
    if (parser.positionalArguments().size() != 1) {
        UsageError(command + QStringLiteral(" takes one FILE"));
        return std::nullopt;
    }
    return parser.positionalArguments().first();
}

// The password of a new player: GAV_NEW_PASSWORD, else typed twice without echo (the player
// form compares the two).
std::optional<std::pair<QString, QString>> NewPassword() {
    // A variable that is set wins even when its value is empty. The value is returned twice, so
    // the form's comparison of the two entries holds without a prompt.
    if (qEnvironmentVariableIsSet("GAV_NEW_PASSWORD")) {
        const QString p = qEnvironmentVariable("GAV_NEW_PASSWORD");
        return std::pair{p, p};
    }
    // Nothing is returned if either prompt yields nothing. Two differing entries are still
    // returned as typed, since the comparison is left to the form.
    const auto first = ReadSecret(QStringLiteral("New player's password: "));
    if (!first)
        return std::nullopt;
    const auto again = ReadSecret(QStringLiteral("Verify password: "));
    if (!again)
        return std::nullopt;
    return std::pair{*first, *again};
}

}  // namespace

int CmdInit(CliSession& s, const QStringList& args) {
    QCommandLineParser parser;
    AddSeasonOptions(parser);
    if (!ParseOptions(parser, args, QStringLiteral("init")))
        return Exit::Usage;
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("init takes no arguments"));
    // An empty text means the season options are acceptable; otherwise it is the message to show.
    const QString fault = SeasonOptionsFault(parser, QStringLiteral("init"));
    if (!fault.isEmpty())
        return UsageError(fault);
    const QString path = s.PoolPath();
    // Only the pool file is tested here, so that init does not write over an existing pool. For a
    // server this function makes no such test before calling CreateServerPool.
    if (!s.OnServer() && QFileInfo::exists(path))
        return Fail(QStringLiteral("%1 already exists.").arg(Native(path)));
    // The season is read and checked completely before anything is written.
    const Season season = SeasonOf(parser);
    if (s.OnServer()) {
        CreateServerPool(s.Server, season);
        std::printf("Created a pool on the server \"%s\"\n", qPrintable(ShownConnInfo(s.Server)));
        std::printf("%s\n", qPrintable(MasterPassword::DefaultNotice()));
        return Exit::Done;
    }
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    if (!QDir().mkpath(s.Folder))
        return Fail(QStringLiteral("The folder %1 cannot be created.").arg(Native(s.Folder)));
    // The master password is put in through the callback given to CreatePool, not by a separate
    // step after it.
    Schema::CreatePool(path, season, &MasterPassword::Install);
    std::printf("Created %s\n", qPrintable(Native(path)));
    std::printf("%s\n", qPrintable(MasterPassword::DefaultNotice()));
    return Exit::Done;
}

// Changes the master password on behalf of a logged-in manager. The checks run before the new
// password is asked for, so a player who may not change it never reaches the prompts.
int CmdMasterPassword(CliSession& s, const QStringList& args) {
    if (!args.isEmpty())
        return UsageError(QStringLiteral("master-password takes no arguments"));
    if (!s.AsPlayer)
        return UsageError(QStringLiteral("master-password needs --as PLAYER_ID (a pool manager)"));
    if (!s.OpenAndLogin())
        return Exit::Refused;
    if (!RequireManager(s.pool,
                        QStringLiteral("Only a pool manager can change the master password.")))
        return Exit::Refused;
    QString first;
    QString again;
    if (qEnvironmentVariableIsSet("GAV_NEW_PASSWORD")) {
        first = again = qEnvironmentVariable("GAV_NEW_PASSWORD");
    } else {
        const auto typed = ReadSecret(QStringLiteral("New master password: "));
        // The second prompt appears only if the first was answered, so testing verify alone covers
        // both and makes *typed valid below.
        const auto verify = typed ? ReadSecret(QStringLiteral("Verify password: ")) : std::nullopt;
        if (!verify)
            return Fail(QStringLiteral("No password given."));
        first = *typed;
        again = *verify;
    }
    // Both entries go to Change uncompared; its outcome decides the exit status.
    return ExitStatus(MasterPassword::Change(s.pool, first, again));
}

// Works on a database of its own and without a login, so --as is not needed. An error thrown while
// opening it is shown by RunGavctl and ends as Exit::Refused.
int CmdCheck(CliSession& s, const QStringList& args) {
    if (!args.isEmpty())
        return UsageError(QStringLiteral("check takes no arguments"));
    CDatabase db;
    if (s.OnServer()) {
        if (!OpenPoolDatabase(db, PoolLocation{s.Server, {}}))
            return Exit::Refused;
    } else {
        db.Open(s.PoolPath());
    }
    // Any result other than "ok" is the description of what is wrong. It is printed as it stands,
    // and the refused status lets a script notice it.
    const QString result = db.IntegrityCheck();
    if (result != QLatin1String("ok")) {
        std::printf("%s\n", qPrintable(result));
        return Exit::Refused;
    }
    // A sound pool without its master password hash: managers can no longer log in by it.
    if (MasterPassword::Missing(db)) {
        std::printf("%s\n", qPrintable(MasterPassword::MissingNotice()));
        return Exit::Refused;
    }
    std::printf("%s\n", qPrintable(result));
    return Exit::Done;
}

namespace {

// A pool file whose stored queries are not the program's own (and whose tables are): a pool
// manager may put the program's own back. Anything else that differs is left for a restore.
int ReinstallQueries(CliSession& s) {
    // Reached from CmdRepair when the ordinary open reported Err::ForeignSchema. The pool is
    // opened here in the session itself, because the login and the manager check need it loaded.
    const QString path = s.PoolPath();
    s.pool.Database.OpenWithOwnQueries(path, BusyTimeoutSetting());
    // Read before the reinstall, because the closing message still has to name the queries that
    // differed.
    const QStringList foreign = s.pool.Database.ForeignQueries();
    s.pool.Folder = s.Folder;
    // The order matters: Login runs only if Load went through, and the manager check below needs
    // the player who logged in.
    if (!ShownOnError([&] { s.pool.Load(PassingOn(s.pool)); }) || !s.Login())
        return Exit::Refused;
    if (!IsManager(s.pool))
        return Fail(QStringLiteral("The stored queries %1 of %2 are not the program's own; only a "
                                   "pool manager (--as) can reinstall them.")
                        .arg(foreign.join(QStringLiteral(", ")), Native(path)));
    Schema::ReinstallQueries(s.pool.Database);
    std::printf("Reinstalled the program's own stored queries in %s (%s differed).\n",
                qPrintable(Native(path)), qPrintable(foreign.join(QStringLiteral(", "))));
    return Exit::Done;
}

}  // namespace

// Decides between three results: a sound file is left as it is, foreign stored queries are
// reinstalled, and a damaged file is rebuilt. Only the reinstall asks for a login.
int CmdRepair(CliSession& s, const QStringList& args) {
    if (!args.isEmpty())
        return UsageError(QStringLiteral("repair takes no arguments"));
    if (s.OnServer())
        return Fail(
            QStringLiteral("repair belongs to the pool file; a pool on a server is kept "
                           "by the server itself (check reports its consistency). "
                           "Nothing was changed."));
    const QString path = s.PoolPath();
    // A sound file is left alone: other copies of the program may have it open, and swapping
    // in a rebuilt file would lose what they write.
    try {
        // db lives only inside the try block, so it is destroyed before ReinstallQueries or
        // CDatabase::Repair works on the same path.
        CDatabase db;
        db.Open(path);
        // Damage shows itself in two ways: as a result other than "ok", which falls through to the
        // repair, or as Err::Damaged thrown on the way. Both must reach the repair below.
        if (db.IntegrityCheck() == QLatin1String("ok")) {
            std::printf("%s is not damaged; nothing was changed.\n", qPrintable(Native(path)));
            return Exit::Done;
        }
    } catch (const GavError& e) {
        if (e.number() == Err::ForeignSchema)
            return ReinstallQueries(s);
        // Other errors do not say that the file is damaged, so they go on to RunGavctl and no
        // rebuild is tried.
        if (e.number() != Err::Damaged)
            throw;
    }
    // Returns the path under which the damaged file was kept, which the message passes on to the
    // user.
    const QString kept = CDatabase::Repair(path);
    std::printf("Repaired %s; the damaged file is kept as %s\n", qPrintable(Native(path)),
                qPrintable(Native(kept)));
    return Exit::Done;
}

// Runs the program's own backup form without a window: SetFile supplies the answer to its file
// question, so it must come before FormLoad.
int CmdBackup(CliSession& s, const QStringList& args) {
    const auto file = FileArgument(args, QStringLiteral("backup"));
    if (!file)
        return Exit::Usage;
    if (!s.OpenAndLogin())
        return Exit::Refused;
    s.prompts->SetFile(*file);
    CDBUtil util(s.pool);
    util.Action = CDBUtil::Backup;
    return ExitStatus(util.FormLoad());
}

// Has three routes: a server pool is filled directly, a pool file that cannot be opened may be
// restored while opening, and an ordinary one is restored through the form after a login.
int CmdRestore(CliSession& s, const QStringList& args) {
    const auto file = FileArgument(args, QStringLiteral("restore"));
    if (!file)
        return Exit::Usage;
    if (s.OnServer()) {
        // Into an empty server pool only, before anybody can log in to it.
        RestoreFileToServer(*file, s.Server);
        std::printf("Restored %s into the pool on the server \"%s\"\n", qPrintable(Native(*file)),
                    qPrintable(ShownConnInfo(s.Server)));
        return Exit::Done;
    }
    s.prompts->SetFile(*file);
    // A pool file that is damaged beyond repair can only be restored the way start-up does it,
    // before anybody logs in.
    bool restoredAtStart = false;
    // Handed to OpenPool as the way to restore during opening. StartupRestore returns a callable
    // that is run at once, and its answer is also kept in restoredAtStart for the test below.
    const auto offer = [&] {
        restoredAtStart = StartupRestore(s.PoolPath())();
        return restoredAtStart;
    };
    if (!s.OpenPool(offer))
        return Exit::Refused;
    // The pool already comes from FILE here. Going on would ask for a login and restore the same
    // file a second time.
    if (restoredAtStart)
        return Exit::Done;
    if (!s.Login())
        return Exit::Refused;
    CDBUtil util(s.pool);
    util.Action = CDBUtil::Restore;
    return ExitStatus(util.FormLoad());
}

namespace {

// player modify ID [--first F] [--last L] [--phone P] [--email E] [--password]
// [--quikpik|--no-quikpik] [--manager|--no-manager]: the player window on an existing player,
// filled in with what is given (the rest stays as it is).
int PlayerModify(CliSession& s, const QStringList& args) {
    QCommandLineParser parser;
    for (const char* name : {"first", "last", "phone", "email"})
        parser.addOption({QLatin1String(name), QString(), QStringLiteral("TEXT")});
    for (const char* flag : {"password", "quikpik", "no-quikpik", "manager", "no-manager"})
        parser.addOption({QLatin1String(flag), QString()});
    if (!ParseOptions(parser, args, QStringLiteral("player modify")))
        return Exit::Usage;
    const QStringList pos = parser.positionalArguments();
    // A missing ID, several IDs and one outside 1 to kMaxPlayerId all end as no value, so one
    // message serves them all.
    const auto id = pos.size() == 1 ? WholeNumber(pos[0], 1, kMaxPlayerId) : std::nullopt;
    if (!id)
        return UsageError(QStringLiteral("player modify takes one PlayerId"));
    if (!s.AsPlayer)
        return UsageError(QStringLiteral("player modify needs --as PLAYER_ID"));
    if (!s.OpenAndLogin())
        return Exit::Refused;
    // Can only be looked up after OpenAndLogin, which gets the player list loaded.
    const auto player = s.pool.PlayerList.ItemById(*id);
    if (!player)
        return Fail(QStringLiteral("The pool has no player %1.").arg(*id));
    CPlayerForm form(s.pool);
    form.m_Player = player;
    // Display must come before the edits below: it fills the form from the player, so fields
    // without an option keep their present values when Ok is called.
    form.Display();
    if (!form.TextEnabled())
        return Fail(QStringLiteral("Only a pool manager can change another player's details."));
    const std::pair<const char*, CPlayerForm::Field> texts[] = {
        {"first", CPlayerForm::Field::FirstName},
        {"last", CPlayerForm::Field::LastName},
        {"phone", CPlayerForm::Field::PhoneExt},
        {"email", CPlayerForm::Field::Email}};
    // The test is whether the option was given, not whether it has text: --phone "" hands the form
    // an empty text, while leaving --phone out does not touch the field.
    for (const auto& [name, field] : texts)
        if (parser.isSet(QLatin1String(name)))
            form.SetText(field, parser.value(QLatin1String(name)));
    // A password is asked for only with --password, so other changes run without that prompt.
    if (parser.isSet(QStringLiteral("password"))) {
        const auto password = NewPassword();
        if (!password)
            return Fail(QStringLiteral("No password given."));
        form.SetText(CPlayerForm::Field::Password, password->first);
        form.SetText(CPlayerForm::Field::VerPwd, password->second);
    }
    // With neither option the box stays as it is. If both are given, the positive one wins, as
    // only its presence is passed on; the manager pair below works the same way.
    if (parser.isSet(QStringLiteral("quikpik")) || parser.isSet(QStringLiteral("no-quikpik")))
        form.SetQuikPick(parser.isSet(QStringLiteral("quikpik")));
    if (parser.isSet(QStringLiteral("manager")) || parser.isSet(QStringLiteral("no-manager"))) {
        // Tested only when a manager option was given, so a player who may not change this box can
        // still change the rest.
        if (!form.ManagerEnabled())
            return Fail(QStringLiteral("The Pool Manager box cannot be changed here."));
        form.SetManager(parser.isSet(QStringLiteral("manager")));
    }
    // The returns above leave without calling Ok, so a refused option or a missing password
    // abandons the edits made to the form so far.
    return ExitStatus(form.Ok());
}

}  // namespace

// Adds a player, or passes "modify" on to PlayerModify. value(0) gives an empty string for an
// empty list, so no arguments lead to the usage message.
int CmdPlayer(CliSession& s, const QStringList& args) {
    if (args.value(0) == QLatin1String("modify"))
        return PlayerModify(s, args.mid(1));
    if (args.isEmpty() || args.first() != QLatin1String("add"))
        return UsageError(QStringLiteral("player takes: add, modify"));
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("first"), QString(), QStringLiteral("F")});
    parser.addOption({QStringLiteral("last"), QString(), QStringLiteral("L")});
    parser.addOption({QStringLiteral("phone"), QString(), QStringLiteral("P")});
    parser.addOption({QStringLiteral("email"), QString(), QStringLiteral("E")});
    parser.addOption({QStringLiteral("quikpik"), QString()});
    parser.addOption({QStringLiteral("manager"), QString()});
    if (!ParseOptions(parser, args.mid(1), QStringLiteral("player add")))
        return Exit::Usage;
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("player add takes no arguments"));
    if (!parser.isSet(QStringLiteral("first")))
        return UsageError(QStringLiteral("player add needs --first"));
    // Opened without a login, because a new pool has no player yet who could log in; the login
    // follows below for a pool that has players.
    if (!s.OpenPool())
        return Exit::Refused;

    // Both flags are shared with fill by reference: filled stops a second round, and noPassword
    // tells a missing password apart from a refusal by the form.
    bool filled = false;
    bool noPassword = false;
    // Fills the form once, as the user would type into it; a second call (after a refused
    // check, or after "Add Another Player?") stops.
    const auto fill = [&](CPlayerForm& form) {
        if (filled)
            return false;
        // Set before the password is asked for, so a failed prompt is not repeated if the form
        // comes round again.
        filled = true;
        const auto password = NewPassword();
        if (!password) {
            noPassword = true;
            return false;
        }
        form.SetText(CPlayerForm::Field::FirstName, parser.value(QStringLiteral("first")));
        form.SetText(CPlayerForm::Field::LastName, parser.value(QStringLiteral("last")));
        form.SetText(CPlayerForm::Field::Password, password->first);
        form.SetText(CPlayerForm::Field::VerPwd, password->second);
        form.SetText(CPlayerForm::Field::PhoneExt, parser.value(QStringLiteral("phone")));
        form.SetText(CPlayerForm::Field::Email, parser.value(QStringLiteral("email")));
        form.SetQuikPick(parser.isSet(QStringLiteral("quikpik")));
        form.SetManager(parser.isSet(QStringLiteral("manager")));
        return true;
    };

    // Remembers the ids present now, so that the new one can be found at the end: with 1 and 2
    // before and 1, 2 and 3 after, 3 is printed.
    std::set<qint32> before;
    for (const auto& p : s.pool.PlayerList)
        before.insert(p->PlayerId());
    bool added;
    if (IsNewPool(s.pool)) {
        // The first player of a new pool registers himself as player 1, the pool's manager.
        StartUpForms forms;
        // This route has to press OK itself, and only on a filled form. Whether the registration
        // worked is taken from RegisterFirstPlayer, not from Ok.
        forms.player = [&](CPlayerForm& form) {
            if (fill(form))
                form.Ok();
        };
        added = RegisterFirstPlayer(s.pool, forms);
    } else {
        if (!s.Login())
            return Exit::Refused;
        // AddPlayers asks fill for its entries; a false from fill ends the adding.
        added = AddPlayers(s.pool, fill).done();
    }
    // Comes before the test of added, since a missing password also leaves nothing added and would
    // otherwise end without this message.
    if (noPassword)
        return Fail(QStringLiteral("No password given."));
    if (!added)
        return Exit::Refused;
    // Prints the bare id on a line of its own, which a script can pass on to --as or player
    // modify.
    for (const auto& p : s.pool.PlayerList)
        if (!before.count(p->PlayerId()))
            std::printf("%d\n", p->PlayerId());
    return Exit::Done;
}
