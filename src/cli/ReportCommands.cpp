// report KIND --week W [--player P] --out FILE: the text-file form of a report, through the
// Reports window's print command (its checks, the ranking's sort, the "print to file" choice).
// An existing FILE is replaced only with --yes; the pool file and devices never.
// With --format pdf (or a FILE ending ".pdf") the printed report goes to FILE as PDF, through the
// printer of the windows, on --paper (the printer's own paper when not given) and upright unless
// --landscape; the ranking and All Picks reports always print in landscape.

#include <map>

#include "CliSession.h"
#include "app/GoOn.h"
#include "base/GavError.h"
#include "reports/RecordingPrinter.h"
#include "reports/ReportChecks.h"

namespace {

// The print dialog's answer for --format pdf, --paper and --landscape: with outputFile set for a
// PDF, empty for a text file; nothing (after a usage message) for a bad option.
std::optional<Prompts::PrintSetup> PdfOption(const QCommandLineParser& parser, const QString& out) {
    const QString format = parser.value(QStringLiteral("format")).toLower();
    if (!format.isEmpty() && format != QLatin1String("text") && format != QLatin1String("pdf")) {
        UsageError(QStringLiteral("--format takes text or pdf"));
        return std::nullopt;
    }
    const bool pdf = format == QLatin1String("pdf") ||
                     (format.isEmpty() && out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive));
    Prompts::PrintSetup setup;
    const QString paper = parser.value(QStringLiteral("paper")).toLower();
    static const std::map<QString, QString> papers{
        {QStringLiteral("letter"), QStringLiteral("Letter")},
        {QStringLiteral("a4"), QStringLiteral("A4")},
        {QStringLiteral("legal"), QStringLiteral("Legal")}};
    if (!paper.isEmpty()) {
        const auto it = papers.find(paper);
        if (it == papers.end() || !pdf) {
            UsageError(pdf ? QStringLiteral("--paper takes letter, a4 or legal")
                           : QStringLiteral("--paper is for a PDF report"));
            return std::nullopt;
        }
        setup.paperSize = it->second;
    }
    if (parser.isSet(QStringLiteral("landscape")) && !pdf) {
        UsageError(QStringLiteral("--landscape is for a PDF report"));
        return std::nullopt;
    }
    if (pdf) {
        setup.outputFile = out;
        setup.landscape = parser.isSet(QStringLiteral("landscape"));
    }
    return setup;
}

}  // namespace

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
    parser.addOption({QStringLiteral("format"), QString(), QStringLiteral("text|pdf")});
    parser.addOption({QStringLiteral("paper"), QString(), QStringLiteral("letter|a4|legal")});
    parser.addOption(QCommandLineOption(QStringLiteral("landscape")));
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
    const std::optional<Prompts::PrintSetup> pdf = PdfOption(parser, out);
    if (!pdf)
        return Exit::Usage;
    const bool toPdf = !pdf->outputFile.isEmpty();
    if (toPdf && !s.PdfPrinters)
        return Fail(QStringLiteral(
            "This gavctl was built without Qt's GUI modules and cannot write PDF files; write "
            "the report as a text file instead."));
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
    // asked for its fonts: nothing goes to paper. For a PDF the print dialog answers with the
    // PDF file.
    Prompts::PrintSetup toFile;
    toFile.printToFile = true;
    s.prompts->SetPrintSetup(toPdf ? *pdf : toFile);
    s.prompts->SetFile(out);
    const PrinterFactory printers =
        toPdf ? s.PdfPrinters : [](const Prompts::PrintSetup&) -> std::shared_ptr<ReportPrinter> {
        return std::make_shared<RecordingPrinter>();
    };
    ReportState state;
    state.passed = PassingOn(s.pool);
    const Outcome outcome =
        PrintReport(kind->second, *week, playerId.value_or(s.pool.Player->PlayerId()),
                    *s.pool.Player, QString(), state, printers, ReportInputs::Of(s.pool));
    if (outcome.refused() && outcome.error() == Err::FileExists)
        return Fail(QStringLiteral("%1 was kept; give --yes to replace it.").arg(out));
    return ExitStatus(outcome);
}
