#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "CliPrompts.h"
#include "base/Outcome.h"
#include "model/Pool.h"
#include "reports/ReportOutput.h"
#include "store/Season.h"

class CWeek;
class QJsonDocument;
class QJsonObject;

// Exit status of gavctl.
namespace Exit {
constexpr int Done = 0;
constexpr int Usage = 1;
constexpr int Refused = 2;  // refused or failed; the reason is on stderr
}  // namespace Exit

// One run of gavctl: the global options, the prompts and the pool the command works on.
class CliSession {
  public:
    // An error that a workflow steps past (app/GoOn.h) is shown and fails the command.
    CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    QString Server;                  // the pool's server (--server, gav.ini); empty: a file
    QString Folder;                  // --pool, else the default pool folder; empty on a server
    std::optional<qint32> AsPlayer;  // --as
    bool Yes = false;                // --yes
    std::unique_ptr<CliPrompts> prompts;
    Pool pool;
    bool FaultPassed = false;  // a workflow went on past an error: the command has failed
    // Makes the printer of a PDF report; empty in a build without Qt's GUI modules, which has
    // no PDF output.
    PrinterFactory PdfPrinters;

    bool OnServer() const { return !Server.isEmpty(); }
    // The pool file; empty on a server.
    QString PoolPath() const;

    // Opens the pool: the pool file (a damaged file is repaired on the way, as at start-up;
    // offerRestore decides what happens when it cannot be) or the pool on the server, then loads
    // the players, rules, weeks and teams.
    // False when that failed; the reason has been shown.
    bool OpenPool(const std::function<bool()>& offerRestore = {});
    // Logs in as --as, with the password from GAV_PASSWORD or typed without echo. Without --as
    // nobody is logged in and the result is true. False when the login was refused.
    bool Login();
    // OpenPool, then Login.
    bool OpenAndLogin() { return OpenPool() && Login(); }

    // The week with that id of the loaded pool; null when there is none.
    CWeek* Week(qint16 iWeekId);
    // OpenAndLogin, then the week with that id. Null when one of these failed (the reason has
    // been shown); exitStatus then holds the command's exit status.
    CWeek* OpenWeek(qint16 iWeekId, int& exitStatus);
};

// The exit status of a workflow's outcome; a refusal or failure the prompts have not shown yet
// is printed to stderr.
int ExitStatus(const Outcome& outcome);

// Prints a message to stderr and gives the exit status.
int Fail(const QString& message, int status = Exit::Refused);
// A usage error: the message and the command's usage line.
int UsageError(const QString& message);

// Parses a command's options. args are the words after the command; options and flags are
// declared on parser before. False after a usage error has been printed.
bool ParseOptions(QCommandLineParser& parser, const QStringList& args, const QString& command);

// A whole number from text within low..high; nothing when it is not one.
std::optional<int> WholeNumber(const QString& text, int low, int high);

// The value of a required option parsed as a week id (1 to 21); a usage error otherwise.
std::optional<qint16> WeekOption(const QCommandLineParser& parser, const QString& name);

// The season options of init and season new: --season NAME, one of the seasons that come with
// the program (the 1996 season when none is named), or --teams and --games.
void AddSeasonOptions(QCommandLineParser& parser);
// Why the season options do not go together (a usage error's message); empty when they do.
QString SeasonOptionsFault(const QCommandLineParser& parser, const QString& command);
// The season the options name, read and checked completely; a fault raises GavError.
Season SeasonOf(const QCommandLineParser& parser);

// Writes a JSON document (object or array) to stdout.
void PrintJson(const QJsonDocument& doc);

// The commands. args are the words after the command word.
int CmdInit(CliSession& s, const QStringList& args);
int CmdCheck(CliSession& s, const QStringList& args);
int CmdRepair(CliSession& s, const QStringList& args);
int CmdBackup(CliSession& s, const QStringList& args);
int CmdRestore(CliSession& s, const QStringList& args);
int CmdPlayer(CliSession& s, const QStringList& args);
int CmdMasterPassword(CliSession& s, const QStringList& args);
int CmdRules(CliSession& s, const QStringList& args);
int CmdSheet(CliSession& s, const QStringList& args);
int CmdWeek(CliSession& s, const QStringList& args);
int CmdReport(CliSession& s, const QStringList& args);
int CmdShow(CliSession& s, const QStringList& args);
int CmdSeason(CliSession& s, const QStringList& args);
// The kept seasons of the pool (show history).
QJsonObject ShowHistory(Pool& pool);

// The usage text of every command.
QString UsageText();
