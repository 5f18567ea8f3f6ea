// report KIND --week W [--player P] --out FILE: the text-file form of a report, through the
// Reports window's print command (its checks, the ranking's sort, the "print to file" choice).
// An existing FILE is replaced only with --yes; the pool file and devices never.

#include <map>

#include "CliSession.h"
#include "base/GavError.h"
#include "reports/RecordingPrinter.h"
#include "reports/ReportChecks.h"

int CmdReport(CliSession& s, const QStringList& args) {
    static const std::map<QString, ReportKind> kinds{
        {QStringLiteral("allpicks"), ReportKind::AllPicks},
        {QStringLiteral("blank"), ReportKind::BlankSheet},
        {QStringLiteral("player"), ReportKind::PlayersSheet},
        {QStringLiteral("correction"), ReportKind::CorrectionSheet},
        {QStringLiteral("touchedbase"), ReportKind::TouchedBase},
        {QStringLiteral("rank"), ReportKind::Ranking},
    };
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("week"), QString(), QStringLiteral("W")});
    parser.addOption({QStringLiteral("player"), QString(), QStringLiteral("P")});
    parser.addOption({QStringLiteral("out"), QString(), QStringLiteral("FILE")});
    if (!ParseOptions(parser, args, QStringLiteral("report")))
        return Exit::Usage;
    const QStringList pos = parser.positionalArguments();
    const auto kind = pos.size() == 1 ? kinds.find(pos[0]) : kinds.end();
    if (kind == kinds.end())
        return UsageError(QStringLiteral(
            "report takes one of allpicks, blank, player, correction, touchedbase, rank"));
    const auto weekId = WeekOption(parser, QStringLiteral("week"));
    if (!weekId)
        return Exit::Usage;
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty())
        return UsageError(QStringLiteral("report needs --out FILE"));
    std::optional<int> playerId;
    if (parser.isSet(QStringLiteral("player"))) {
        playerId = WholeNumber(parser.value(QStringLiteral("player")), 1, 32767);
        if (!playerId)
            return UsageError(QStringLiteral("--player takes a PlayerId"));
    }
    // Reports are printed by a logged-in player: what he may see decides what is printed.
    if (!s.AsPlayer)
        return UsageError(QStringLiteral("report needs --as PLAYER_ID"));
    int status;
    CWeek* week = s.OpenWeek(*weekId, status);
    if (!week)
        return status;
    week->FetchWeekStatus(s.pool.Database);

    // The print dialog answers "Print to file", the file dialog with FILE. The printer is only
    // asked for its fonts: nothing goes to paper.
    Prompts::PrintSetup toFile;
    toFile.printToFile = true;
    s.prompts->SetPrintSetup(toFile);
    s.prompts->SetFile(out);
    const PrinterFactory printers = [](const Prompts::PrintSetup&) {
        return std::make_shared<RecordingPrinter>();
    };
    ReportState state;
    const Outcome outcome =
        PrintReport(kind->second, *week, playerId.value_or(s.pool.Player->PlayerId()),
                    *s.pool.Player, QString(), state, printers, ReportInputs::Of(s.pool));
    if (outcome.refused() && outcome.error() == Err::FileExists)
        return Fail(QStringLiteral("%1 was kept; give --yes to replace it.").arg(out));
    return ExitStatus(outcome);
}
