// The reports page and the reports to download: the Reports window's six reports for a week, as
// a text file or, where this gavweb can print, as PDF. Each download runs the window's print
// command (its checks, the ranking's sort, the comment) with the print dialog answered "to a
// PDF file" or "print to file"; the file goes to a private temporary folder, is read back and
// removed before the answer leaves.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <mutex>

#include "app/StartWeek.h"
#include "model/CPlayer.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "reports/RecordingPrinter.h"
#include "reports/ReportChecks.h"
#include "reports/ReportsForm.h"
#include "web/Html.h"
#include "web/PageParts.h"
#include "web/WebApp.h"
#include "web/WebPrompts.h"

namespace {

const QString kNoPdf = QStringLiteral(
    "PDF reports are not available: this server was built without Qt's GUI modules. Download "
    "the text file instead.");

// The reports by the names the addresses use (those of gavctl report), in the window's order.
const QStringList& KindNames() {
    static const QStringList names = {QStringLiteral("allpicks"),    QStringLiteral("blank"),
                                      QStringLiteral("player"),      QStringLiteral("correction"),
                                      QStringLiteral("touchedbase"), QStringLiteral("rank")};
    return names;
}

// The print and file dialogs of one download, answered with the temporary file; messages go to
// the request's own prompts.
class DownloadPrompts final : public Prompts {
  public:
    DownloadPrompts(QString file, bool pdf) : m_file(std::move(file)), m_pdf(pdf) {
        m_previous = SetPrompts(this);
    }
    ~DownloadPrompts() override { SetPrompts(m_previous); }
    DownloadPrompts(const DownloadPrompts&) = delete;
    DownloadPrompts& operator=(const DownloadPrompts&) = delete;

    Answer Message(const QString& text, Buttons buttons, Icon icon, Answer defaultAnswer,
                   const QString& title) override {
        return m_previous->Message(text, buttons, icon, defaultAnswer, title);
    }
    std::optional<QString> ChooseFile(const FileDialog&) override { return m_file; }
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup& initial) override {
        PrintSetup setup = initial;
        setup.copies = 1;
        if (m_pdf)
            setup.outputFile = m_file;
        else
            setup.printToFile = true;
        return setup;
    }
    void WaitShow(const QString&, const QString&, const QString&) override {}
    void WaitUpdate(int, const QString&) override {}
    void WaitClose() override {}

  private:
    QString m_file;
    bool m_pdf;
    Prompts* m_previous = nullptr;
};

// Qt's fonts and PDF writer are shared by the whole process: one PDF is drawn at a time.
std::mutex g_pdfMutex;

}  // namespace

WebResponse WebApp::ReportsPage(Context& c) {
    const auto week = WeekOf(c, StartWeekId(c.pool));
    if (!week)
        return ErrorPage(404, QStringLiteral("The pool has no such week."));
    CReportsForm form(c.pool, week);
    form.SelectReport(static_cast<int>(ReportKind::PlayersSheet));
    const QStringList entries = CReportsForm::ReportEntries();
    QString kinds, list;
    for (int i = 0; i < entries.size(); ++i) {
        const QString refusal = ReportRefusal(static_cast<ReportKind>(i), *week);
        kinds +=
            QStringLiteral("<option value=\"%1\"%2>%3</option>")
                .arg(KindNames().at(i), refusal.isEmpty() ? QString() : QStringLiteral(" disabled"),
                     Html::Escape(entries.at(i)));
        list += QStringLiteral("<li>%1: %2</li>")
                    .arg(Html::Escape(entries.at(i)),
                         refusal.isEmpty() ? QStringLiteral("ready") : Html::Escape(refusal));
    }
    QString players;
    for (const ComboEntry& e : form.PlayerEntries()) {
        if (!form.PlayerListEnabled() && e.itemData != c.session.playerId)
            continue;  // another player's sheet is not his to see yet
        players +=
            QStringLiteral("<option value=\"%1\"%2>%3</option>")
                .arg(e.itemData)
                .arg(e.itemData == c.session.playerId ? QStringLiteral(" selected") : QString(),
                     Html::Escape(e.text));
    }
    const bool pdf = static_cast<bool>(m_config.pdfPrinters);
    QString main = QStringLiteral("<h1>Reports <span class=\"sub\">%1</span></h1>")
                       .arg(Html::Escape(week->WeekName())) +
                   PageParts::Notices(c.prompts);
    main += QStringLiteral(
                "<form method=\"get\" action=\"/report\" class=\"reports\">"
                "<input type=\"hidden\" name=\"week\" value=\"%1\">"
                "<label for=\"kind\">Report Type</label><select id=\"kind\" name=\"kind\">%2"
                "</select><label for=\"player\">Player <span class=\"sub\">(Player's Sheet)"
                "</span></label><select id=\"player\" name=\"player\">%3</select>"
                "<label for=\"comment\">Report Comments <span class=\"sub\">(printed at the "
                "foot of a PDF)</span></label><textarea id=\"comment\" name=\"comment\" "
                "maxlength=\"%4\" rows=\"3\"></textarea><div class=\"buttons\">%5"
                "<button type=\"submit\" name=\"format\" value=\"text\"%6>Download text"
                "</button></div></form>")
                .arg(QString::number(week->WeekId()), kinds, players,
                     QString::number(CReportsForm::kCommentLength),
                     pdf ? QStringLiteral("<button type=\"submit\" name=\"format\" value=\"pdf\" "
                                          "class=\"primary\">Download PDF</button>")
                         : QString(),
                     pdf ? QString() : QStringLiteral(" class=\"primary\""));
    if (!pdf)
        main += QStringLiteral("<p class=\"note\">%1</p>").arg(Html::Escape(kNoPdf));
    main += QStringLiteral("<ul class=\"ready\">%1</ul>").arg(list);
    WebResponse r;
    r.body = Html::Page(QStringLiteral("Reports - ") + week->WeekName(),
                        Nav(c, week->WeekId(), QStringLiteral("/reports")), main);
    return r;
}

WebResponse WebApp::ReportDownload(Context& c) {
    const WebRequest& r = c.request;
    const int index = static_cast<int>(KindNames().indexOf(r.Param(QStringLiteral("kind"))));
    const QString format = r.Param(QStringLiteral("format"));
    if (index < 0 || (format != QLatin1String("pdf") && format != QLatin1String("text")))
        return ErrorPage(400, QStringLiteral("Choose a report and text or PDF."));
    const bool pdf = format == QLatin1String("pdf");
    if (pdf && !m_config.pdfPrinters)
        return ErrorPage(501, kNoPdf);
    bool ok = false;
    const int weekId = r.Param(QStringLiteral("week")).toInt(&ok);
    const auto week = ok ? c.pool.WeekList.ItemById(weekId) : nullptr;
    if (!week)
        return ErrorPage(404, QStringLiteral("The pool has no such week."));
    const auto kind = static_cast<ReportKind>(index);
    // The same checks as the print command's, before anything is read; its refusals are the
    // window's words.
    if (const QString refusal = ReportRefusal(kind, *week); !refusal.isEmpty())
        return ErrorPage(403, refusal);
    CReportsForm form(c.pool, week);
    form.SelectReport(index);
    qint32 playerId = c.session.playerId;
    if (kind == ReportKind::PlayersSheet && r.Has(QStringLiteral("player"))) {
        playerId = r.Param(QStringLiteral("player")).toInt(&ok);
        if (!ok || !c.pool.PlayerList.ItemById(playerId))
            return ErrorPage(404, QStringLiteral("The pool has no such player."));
        if (playerId != c.session.playerId && !form.PlayerListEnabled())
            return ErrorPage(403, OtherPlayersSheetRefusal());
    }
    form.SelectPlayer(playerId);
    form.SetComment(r.Param(QStringLiteral("comment")));

    const QString name = ReportFileName(kind, week->WeekAbbrev());
    const QString download = pdf ? name.chopped(4) + QStringLiteral(".pdf") : name;
    QTemporaryDir dir;
    if (!dir.isValid())
        return ErrorPage(500,
                         QStringLiteral("The report cannot be made: %1").arg(dir.errorString()));
    const QString file = dir.filePath(download);
    const Outcome outcome = [&] {
        std::unique_lock<std::mutex> oneAtATime(g_pdfMutex, std::defer_lock);
        if (pdf)
            oneAtATime.lock();
        const DownloadPrompts answers(file, pdf);
        // A text file asks the printer only for its fonts. A PDF's font is chosen on the PDF
        // printer too, which writes nothing when it prints nothing: the server's own printers
        // are never asked.
        PrinterFactory printers = [](const Prompts::PrintSetup&) -> std::shared_ptr<ReportPrinter> {
            return std::make_shared<RecordingPrinter>();
        };
        if (pdf)
            printers = [&](Prompts::PrintSetup setup) {
                if (setup.outputFile.isEmpty())
                    setup.outputFile = file;
                return m_config.pdfPrinters(setup);
            };
        ReportState state;
        return PrintReport(kind, *week, form.PlayerId(), *c.pool.Player, form.Comment(), state,
                           printers, ReportInputs::Of(c.pool));
    }();
    QFile made(file);
    if (!outcome || !made.open(QIODevice::ReadOnly)) {
        QString why;
        for (const auto& n : c.prompts.Notices())
            why += n.text + QLatin1Char(' ');
        return ErrorPage(outcome.refused() ? 409 : 500,
                         QStringLiteral("The report was not made. ") + why.trimmed());
    }
    WebResponse response;
    response.contentType = pdf ? "application/pdf" : "text/plain; charset=utf-8";
    response.body = made.readAll();
    made.close();
    response.headers.push_back(
        {"Content-Disposition", "attachment; filename=\"" + download.toLatin1() + '"'});
    return response;  // the temporary folder goes with its file
}
