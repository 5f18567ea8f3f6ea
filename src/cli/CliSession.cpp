/*
 * Takes a gavctl command from its option texts to an open pool, a logged-in player and an exit
 * status. Options are parsed first; then the pool is opened and loaded, and only after that can a
 * login check a name and password against it. Steps that fail report on stderr and hand back
 * false, null or a status, while JSON results go to stdout. The season helpers also work in order:
 * declare the options, check that they fit together, then read the season.
 */
#include "CliSession.h"

#include <QJsonDocument>
#include <cstdio>

#include "app/GoOn.h"
#include "app/Login.h"
#include "app/OpenPool.h"
#include "app/PoolLocation.h"
#include "base/ControlChars.h"
#include "base/GavError.h"
#include "model/CWeek.h"

CliSession::CliSession() {
    // Loading can succeed although an error was stepped past, so the flag carries that failure on
    // to the end of the command. The callback holds this session's address, so the session must
    // outlive its use.
    pool.OnPassedFault = [this](const GavError& e) {
        ShowError(e);
        FaultPassed = true;
    };
}

QString CliSession::PoolPath() const {
    return OnServer() ? QString() : PoolFilePath(Folder);
}

bool CliSession::OpenPool(const std::function<bool()>& offerRestore) {
    if (!OpenPoolDatabase(pool.Database, PoolLocation{Server, Folder}, offerRestore))
        return false;
    pool.Folder = Folder;
    // As at start-up, the loading goes on past the players, the rules or a row that cannot be
    // read (the command then fails once it is done), and stops at anything else.
    return ShownOnError([this] { pool.Load(PassingOn(pool)); });
}

bool CliSession::Login() {
    if (!AsPlayer)
        return true;
    QString password = qEnvironmentVariable("GAV_PASSWORD");
    // Asks whether the variable is set, not whether it has text: a GAV_PASSWORD set to nothing is
    // tried as an empty password, with no question on the terminal.
    if (!qEnvironmentVariableIsSet("GAV_PASSWORD")) {
        const std::optional<QString> typed = ReadSecret(QStringLiteral("Password: "));
        if (!typed) {
            Fail(QStringLiteral("No password given."));
            return false;
        }
        password = *typed;
    }
    CLogin login(pool);
    login.LoadPlayerNames();
    return login.Ok(*AsPlayer, password).done();
}

CWeek* CliSession::Week(qint16 iWeekId) {
    return pool.WeekList.ItemById(iWeekId).get();
}

CWeek* CliSession::OpenWeek(qint16 iWeekId, int& exitStatus) {
    // Set beforehand for a failed opening or login, whose reason has already been shown. It stays
    // at Refused on success too, so the caller may use it only when the result is null.
    exitStatus = Exit::Refused;
    if (!OpenAndLogin())
        return nullptr;
    CWeek* week = Week(iWeekId);
    if (!week)
        exitStatus = Fail(QStringLiteral("The pool has no week %1.").arg(iWeekId));
    return week;
}

int ExitStatus(const Outcome& outcome) {
    if (outcome.done())
        return Exit::Done;
    // A refusal already shown through the prompts is not printed a second time; the status is
    // Refused either way.
    if (!outcome.told() && !outcome.message().isEmpty())
        return Fail(outcome.message());
    return Exit::Refused;
}

int Fail(const QString& message, int status) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return status;
}

int UsageError(const QString& message) {
    std::fprintf(stderr, "gavctl: %s\n\n%s", qPrintable(message), qPrintable(UsageText()));
    return Exit::Usage;
}

bool ParseOptions(QCommandLineParser& parser, const QStringList& args, const QString& command) {
    // Reads "-teams" as --teams instead of a run of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // parse() takes the first word as the program's name and skips it, so one is put in front;
    // without it the first real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("gavctl")} + args)) {
        UsageError(command + QStringLiteral(": ") + parser.errorText());
        return false;
    }
    return true;
}

void AddSeasonOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("teams"), QString(), QStringLiteral("TEAMS.csv")});
    parser.addOption({QStringLiteral("games"), QString(), QStringLiteral("GAMES.csv")});
    parser.addOption({QStringLiteral("season"), QString(), QStringLiteral("NAME")});
}

QString SeasonOptionsFault(const QCommandLineParser& parser, const QString& command) {
    const bool files = parser.isSet(QStringLiteral("teams"));
    // Differs when just one of the two files is given; from here on, files stands for both.
    if (files != parser.isSet(QStringLiteral("games")))
        return QStringLiteral("%1 takes --teams and --games together").arg(command);
    if (!parser.isSet(QStringLiteral("season")))
        return {};
    if (files)
        return QStringLiteral("%1 takes either --season or --teams and --games").arg(command);
    const QString name = parser.value(QStringLiteral("season"));
    if (!BundledSeasonNames().contains(name))
        return QStringLiteral("--season takes %1, not \"%2\"")
            .arg(BundledSeasonNames().join(QStringLiteral(" or ")), ShortValue(name));
    return {};
}

Season SeasonOf(const QCommandLineParser& parser) {
    // Relies on SeasonOptionsFault having found nothing: --games is not checked here, and a
    // --season given beside the files would be ignored.
    if (parser.isSet(QStringLiteral("teams")))
        return ReadSeasonFiles(parser.value(QStringLiteral("teams")),
                               parser.value(QStringLiteral("games")));
    return parser.isSet(QStringLiteral("season"))
               ? BundledSeason(parser.value(QStringLiteral("season")))
               : BundledSeason(BundledSeasonNames().first());
}

std::optional<int> WholeNumber(const QString& text, int low, int high) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    // toInt accepts a leading plus sign, which is refused here: for 1 to 21, "5" gives 5, while
    // "+5", "22" and "x" give nothing.
    if (!ok || v < low || v > high || text.startsWith(u'+'))
        return std::nullopt;
    return v;
}

std::optional<qint16> WeekOption(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) {
        UsageError(QStringLiteral("--%1 is required").arg(name));
        return std::nullopt;
    }
    const auto week = WholeNumber(parser.value(name), 1, kWeekCount);
    if (!week) {
        UsageError(QStringLiteral("--%1 takes a week from 1 to %2").arg(name).arg(kWeekCount));
        return std::nullopt;
    }
    // The range check above keeps the value within 1 to kWeekCount, so the narrowing loses
    // nothing.
    return static_cast<qint16>(*week);
}

void PrintJson(const QJsonDocument& doc) {
    const QByteArray bytes = doc.toJson(QJsonDocument::Indented);
    // toJson gives UTF-8, written byte for byte so that names do not pass through the locale's
    // encoding.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
