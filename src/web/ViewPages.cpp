// The pages everybody may see: the weekly and the yearly ranking, the NFL standings and the
// yearly winners, from the same view forms as their windows.
#include "model/CWeek.h"
#include "model/Pool.h"
#include "reports/PoolViews.h"
#include "reports/RankForm.h"
#include "web/Html.h"
#include "web/PageParts.h"
#include "web/WebApp.h"
#include "web/WebPrompts.h"

namespace {

// A table from tab-separated lines: the header's cells as column heads, the first cell of a row
// as its row head.
QString Table(const QString& caption, const QString& header, const QStringList& rows) {
    // Cells are trimmed and escaped here, so callers pass plain text. Without rows the table still
    // has its caption and heads.
    QString head;
    for (const QString& cell : header.split(QLatin1Char('\t')))
        head += QStringLiteral("<th scope=\"col\">%1</th>").arg(Html::Escape(cell.trimmed()));
    QString body;
    for (const QString& row : rows) {
        // Empty cells are kept, so later ones stay under their heads: a name, two tabs and a 5
        // give three cells with the middle one empty.
        const QStringList cells = row.split(QLatin1Char('\t'));
        body += QStringLiteral("<tr>");
        for (int i = 0; i < cells.size(); ++i)
            body += (i == 0 ? QStringLiteral("<th scope=\"row\">%1</th>")
                            : QStringLiteral("<td>%1</td>"))
                        .arg(Html::Escape(cells.at(i).trimmed()));
        body += QStringLiteral("</tr>");
    }
    // Filled in by one call, so a percent sign with a digit inside a cell is left alone.
    return QStringLiteral(
               "<div class=\"scroll\"><table class=\"list\"><caption>%1</caption>"
               "<thead><tr>%2</tr></thead><tbody>%3</tbody></table></div>")
        .arg(Html::Escape(caption), head, body);
}

}  // namespace

// The fallback counts only when the request names no week. A week that is not a number gives null
// instead of the fallback, so that a wrong address ends in the callers' 404 and does not quietly
// show another week.
std::shared_ptr<CWeek> WebApp::WeekOf(Context& c, qint16 fallback) {
    if (!c.request.Has(QStringLiteral("week")))
        return c.pool.WeekList.ItemById(fallback);
    bool ok = false;
    const int w = c.request.Param(QStringLiteral("week")).toInt(&ok);
    return ok ? c.pool.WeekList.ItemById(w) : nullptr;
}

// One function serves both rankings; the flag chooses the form's kind, the path and the label of
// the pot.
WebResponse WebApp::RankPage(Context& c, bool yearly) {
    const auto week = WeekOf(c, 1);
    if (!week)
        return ErrorPage(404, QStringLiteral("The pool has no such week."));
    CRankForm form(yearly ? CRankForm::Kind::Yearly : CRankForm::Kind::Weekly, c.pool);
    form.Load(*week, 0);
    bool ok = false;
    // The sort is a position in SortEntries, the same index written as the option's value below.
    // If it is missing or not a number, the order the form starts with is kept.
    const int sort = c.request.Param(QStringLiteral("sort")).toInt(&ok);
    if (ok)
        form.SelectSort(sort);
    const QString path = yearly ? QStringLiteral("/yearrank") : QStringLiteral("/rank");
    QString sorts;
    // The marked entry comes from the form, after SelectSort, so the list shows the order really
    // in use and not just the one asked for.
    for (int i = 0; i < form.SortEntries().size(); ++i)
        sorts += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                     .arg(i)
                     .arg(i == form.SortIndex() ? QStringLiteral(" selected") : QString(),
                          Html::Escape(form.SortEntries().at(i).text));
    QString main = QStringLiteral("<h1>%1 <span class=\"sub\">%2</span></h1>%3")
                       .arg(Html::Escape(form.Caption()), Html::Escape(week->WeekName()),
                            PageParts::Notices(c.prompts));
    // A GET form sends only its own fields, so the week has to go along as a hidden one. Without
    // it, changing the order would jump back to week 1, the fallback above.
    main += QStringLiteral(
                "<form method=\"get\" action=\"%1\" class=\"choose\">"
                "<input type=\"hidden\" name=\"week\" value=\"%2\">"
                "<label for=\"sort\">Sort by</label><select id=\"sort\" name=\"sort\">"
                "%3</select><button type=\"submit\">Sort</button></form>")
                .arg(path, QString::number(week->WeekId()), sorts);
    main += QStringLiteral("<p class=\"facts\"><span>Players: %1</span> <span>%2: %3</span></p>")
                .arg(QString::number(form.TotalPlayers()),
                     yearly ? QStringLiteral("Yearly pot") : QStringLiteral("Pot"),
                     Html::Escape(form.PotText()));
    main += Table(form.Caption(), form.Header(), form.Rows());
    // The note explains the star and is left out when no star is shown.
    if (form.StarShown())
        main += QStringLiteral("<p class=\"note\">%1</p>").arg(Html::Escape(form.MinWeeksNote()));
    WebResponse r;
    r.body = Html::Page(form.Caption(), Nav(c, week->WeekId(), path), main);
    return r;
}

// Turns the standings into tab-separated lines so that Table can be used for them as for the
// rankings.
WebResponse WebApp::StandingsPage(Context& c) {
    const auto week = WeekOf(c, 1);
    if (!week)
        return ErrorPage(404, QStringLiteral("The pool has no such week."));
    const QList<StandingsRow> rows = StandingsRows(c.pool, week->WeekId());
    QStringList lines;
    // The order of the four fields must match the heading text passed to Table below: team,
    // record, points for, points against.
    for (const StandingsRow& row : rows)
        lines << row.team + QLatin1Char('\t') + row.record + QLatin1Char('\t') + row.pointsFor +
                     QLatin1Char('\t') + row.pointsAgainst;
    const QString caption = StandingsCaption(week->WeekName());
    const QString main =
        QStringLiteral("<h1>%1</h1>").arg(Html::Escape(caption)) + PageParts::Notices(c.prompts) +
        Table(caption, QStringLiteral("Team\tRecord\tPoints for\tPoints against"), lines);
    WebResponse r;
    r.body = Html::Page(caption, Nav(c, week->WeekId(), QStringLiteral("/standings")), main);
    return r;
}

WebResponse WebApp::WinnersPage(Context& c) {
    const YearWinnerView view = YearWinners(c.pool);
    QString main = QStringLiteral("<h1>Yearly winners</h1>") + PageParts::Notices(c.prompts);
    // An empty list of winners is taken to mean the season is still running; the payments are then
    // left out as well.
    if (view.winners.isEmpty()) {
        main += QStringLiteral("<p>The season is not over yet.</p>");
    } else {
        QString names;
        for (const QString& w : view.winners)
            names += QStringLiteral("<li>%1</li>").arg(Html::Escape(w));
        main += QStringLiteral("<ul class=\"winners\">%1</ul>").arg(names);
        main += Table(QStringLiteral("Paid from the yearly pot"), YearWinnerHeader(0), view.paid);
    }
    WebResponse r;
    // Week 0 because this page covers the whole year: its links to the other pages carry no week,
    // and they open on their own default.
    r.body =
        Html::Page(QStringLiteral("Yearly winners"), Nav(c, 0, QStringLiteral("/winners")), main);
    return r;
}
