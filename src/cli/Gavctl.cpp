/*
 * Reads the options that stand before the command name, looks that name up in a table of handlers,
 * and turns the handler's result or a thrown GavError into the exit status. RunGavctl fills one
 * CliSession with the answer to questions, the player, the printer factory and the pool's
 * location, then passes it on with the remaining arguments, which the handler parses itself. Usage
 * errors found here return before the settings are read. The prompts must exist before the
 * location is chosen, since reading gav.ini may show an error.
 */
#include "Gavctl.h"

#include <functional>
#include <map>

#include "CliSession.h"
#include "app/PoolLocation.h"
#include "app/Settings.h"
#include "base/GavError.h"

QString UsageText() {
    return QStringLiteral(
        "usage: gavctl [--pool DIR | --server CONNINFO] [--as PLAYER_ID] [--yes] COMMAND ...\n"
        "  init [--season 1996|current | --teams TEAMS.csv --games GAMES.csv]\n"
        "  player add --first F [--last L] [--phone P] [--email E] [--quikpik] [--manager]\n"
        "  player modify ID [--first F] [--last L] [--phone P] [--email E] [--password]\n"
        "                [--quikpik|--no-quikpik] [--manager|--no-manager]\n"
        "  rules show\n"
        "  rules set NAME=VALUE ...            (CRatings=p1,p2,...,pk)\n"
        "  sheet save --week W --player P --picks G:T,... [--ratings G:R,...]\n"
        "             [--tiebreaker N] [--touched-base] [--yes]\n"
        "  week spreads W --file SPREADS.csv\n"
        "  week lock W | week unlock W\n"
        "  week correct W --results RESULTS.csv [--total N] [--yes]\n"
        "  report allpicks|blank|player|correction|touchedbase|rank --week W [--player P]\n"
        "         --out FILE [--format text|pdf] [--paper letter|a4|legal] [--landscape]\n"
        "         [--yes]                      (a FILE ending .pdf is a PDF; --yes replaces\n"
        "                                       an existing FILE)\n"
        "  show week W | show rank W | show yearrank W | show standings W\n"
        "  show winners | show players          (show players needs --as)\n"
        "  season new [--season 1996|current | --teams TEAMS.csv --games GAMES.csv] [--yes]\n"
        "                                      (a manager)\n"
        "  show history\n"
        "  master-password                     (a manager; the new one from GAV_NEW_PASSWORD)\n"
        "  backup FILE [--yes] | restore FILE | check | repair\n"
        "--server names a pool on a PostgreSQL server (a libpq connection string without a\n"
        "password: the account's password comes from ~/.pgpass, PGPASSFILE or PGPASSWORD);\n"
        "without --pool or --server, [database] Server= of gav.ini, else the pool file.\n"
        "On a server, init starts a new pool, restore loads a pool file into an empty one\n"
        "and backup writes a pool file.\n"
        "The password of --as comes from GAV_PASSWORD, that of a new player from\n"
        "GAV_NEW_PASSWORD; otherwise they are asked for. Questions are answered No\n"
        "unless --yes is given. Exit status: 0 done, 1 usage error, 2 refused or failed.\n");
}

// Searches for the bare word instead of parsing, so it leans towards yes: a text report counts,
// and so does a folder of that name in "--pool report check". mid(1) leaves out the program's own
// name.
bool NeedsPrinter(const QStringList& arguments) {
    return arguments.mid(1).contains(QStringLiteral("report"));
}

int RunGavctl(const QStringList& arguments, const PrinterFactory& pdfPrinters) {
    CliSession s;
    s.PdfPrinters = pdfPrinters;
    QString serverOption;
    QString poolOption;
    QStringList args = arguments.mid(1);
    // --yes may stand anywhere: it answers the questions of whatever command runs.
    s.Yes = args.removeAll(QStringLiteral("--yes")) > 0;
    // The first word without "--" ends this loop and is the command; options after it belong to
    // the handler. From "--as 3 show week 2" the loop takes "--as 3" and leaves "show week 2".
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        // Each option tests that a value follows before taking it. An option standing last
        // therefore falls through to the final branch and is reported as unknown.
        if (opt == QLatin1String("--pool") && !args.isEmpty()) {
            poolOption = args.takeFirst();
            if (poolOption.isEmpty())
                return UsageError(QStringLiteral("--pool takes a folder"));
        } else if (opt == QLatin1String("--server") && !args.isEmpty()) {
            // Trimming first makes a value of blanks count as empty, so it is refused below.
            serverOption = args.takeFirst().trimmed();
            if (serverOption.isEmpty())
                return UsageError(QStringLiteral("--server takes a connection string"));
        } else if (opt == QLatin1String("--as") && !args.isEmpty()) {
            const auto id = WholeNumber(args.takeFirst(), 1, 32767);
            if (!id)
                return UsageError(QStringLiteral("--as takes a PlayerId"));
            s.AsPlayer = *id;
        } else {
            return UsageError(QStringLiteral("unknown option %1").arg(opt));
        }
    }
    // Both may be empty here; ChoosePoolLocation then decides from the settings.
    if (!serverOption.isEmpty() && !poolOption.isEmpty())
        return UsageError(QStringLiteral("--pool and --server name two pools; give one"));
    if (args.isEmpty())
        return UsageError(QStringLiteral("no command given"));
    const QString command = args.takeFirst();
    // Built on the first call and shared afterwards. Every handler has the same signature, and
    // names match exactly, including case.
    static const std::map<QString, std::function<int(CliSession&, const QStringList&)>> commands = {
        {QStringLiteral("init"), CmdInit},
        {QStringLiteral("check"), CmdCheck},
        {QStringLiteral("repair"), CmdRepair},
        {QStringLiteral("backup"), CmdBackup},
        {QStringLiteral("restore"), CmdRestore},
        {QStringLiteral("player"), CmdPlayer},
        {QStringLiteral("rules"), CmdRules},
        {QStringLiteral("sheet"), CmdSheet},
        {QStringLiteral("week"), CmdWeek},
        {QStringLiteral("report"), CmdReport},
        {QStringLiteral("show"), CmdShow},
        {QStringLiteral("master-password"), CmdMasterPassword},
        {QStringLiteral("season"), CmdSeason},
    };
    // Looked up before the prompts and settings are touched, so a mistyped command ends as a plain
    // usage error.
    const auto it = commands.find(command);
    if (it == commands.end())
        return UsageError(QStringLiteral("unknown command %1").arg(command));
    s.prompts = std::make_unique<CliPrompts>(s.Yes);
    // A settings file that cannot be read fails the command: each setting read then shows
    // error 75 and goes on with its default.
    const bool settingsRead = SettingsFileReadable();
    // After the prompts: reading gav.ini may show an error.
    const PoolLocation where = ChoosePoolLocation(serverOption, poolOption);
    s.Server = where.server;
    s.Folder = where.folder;
    // Needs no initial value: either the handler's return or the catch block sets it.
    int status;
    try {
        status = it->second(s, args);
    } catch (const GavError& e) {
        // Handlers may let a GavError escape and rely on this to show it. Exceptions of other
        // types are not caught here.
        ShowError(e);
        status = Exit::Refused;
    }
    // A command whose workflow went on past an error, or that could not read its settings, has
    // failed, whatever it returned.
    if (status == Exit::Done && (s.FaultPassed || !settingsRead))
        status = Exit::Refused;
    return status;
}
