// The pick sheet page: the window's form state (CSheetForm) driven by one request at a time. The
// page carries the sheet as the form state last left it in hidden fields; each request loads the
// week afresh, puts that sheet back into the form state, replays what was typed into the boxes
// as the window does when a box is left, runs the command (a pick, Quick Picks, Erase, Save) and
// shows the result. Questions come back as confirmations and return with their answers.
#include <QList>

#include "admin/SheetForm.h"
#include "app/Login.h"
#include "app/StartWeek.h"
#include "base/Globals.h"
#include "model/CPlayer.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "reports/ReportChecks.h"
#include "web/Html.h"
#include "web/PageParts.h"
#include "web/WebApp.h"
#include "web/WebPrompts.h"

namespace {

using PageParts::Hidden;

using Side = CSheetForm::Side;

// The two words used in the hidden pick fields and in the button values. SideOf reads them back,
// so both functions have to know the same words; None is written as empty text, which SideOf turns
// into None again.
QString SideName(Side s) {
    return s == Side::Away   ? QStringLiteral("away")
           : s == Side::Home ? QStringLiteral("home")
                             : QString();
}

// Anything but the two exact words counts as no side, so an empty or unknown value leads to a game
// without a pick and not to an error.
Side SideOf(const QString& text) {
    return text == QLatin1String("away")   ? Side::Away
           : text == QLatin1String("home") ? Side::Home
                                           : Side::None;
}

// Accepts 0 up to one less than kEmptyMarker. Empty text, letters, negative numbers and larger
// ones all give kEmptyMarker, the code for "nothing entered". The upper limit keeps an entered
// number from being mistaken for that marker, and 0 stays a real value.
qint16 Number(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 && v < kEmptyMarker ? static_cast<qint16>(v) : kEmptyMarker;
}

// The sheet as the page last showed it, back in the form state.
void RestoreSheet(CSheetForm& form, const WebRequest& r, qint32 playerId) {
    // Built from nothing but the posted fields; a game whose field names no side gets no pick set
    // here.
    CSheet sheet(form.Rows());
    sheet.PlayerId(playerId);
    // Games count from 1, and rows that are not visible are skipped just as they are when
    // SheetPage writes the hidden fields. Both loops must go on using the same numbers and names.
    for (int g = 1; g <= form.Rows(); ++g) {
        const CSheetForm::Row& row = form.row(g);
        if (!row.Visible)
            continue;
        const Side side = SideOf(r.Param(QStringLiteral("p%1").arg(g)));
        // The browser sends a side and never a team id. The id comes from the row just loaded, so
        // "home" for game 3 means whichever team is now at home in that game.
        if (side != Side::None)
            sheet.PicksTeamIdSet(static_cast<qint16>(g),
                                 side == Side::Away ? row.Away.TeamId : row.Home.TeamId);
        sheet.CRatingsRatingSet(static_cast<qint16>(g),
                                Number(r.Param(QStringLiteral("r%1").arg(g))));
    }
    // "t0" is the tie breaker as the form state last held it; the box the player types in is "tie"
    // and is applied further down.
    sheet.TieBreakerPoints(Number(r.Param(QStringLiteral("t0"))));
    sheet.TouchedBase(r.Param(QStringLiteral("tb")) == QLatin1String("1"));
    // Has to come before the boxes are replayed: the comparison below needs the old ratings in the
    // rows, and putting the sheet back afterwards would overwrite what was typed.
    form.DisplaySheet(sheet);
    // What was typed since: each box as if the cursor had entered and left it.
    for (int g = 1; g <= form.Rows(); ++g) {
        // "r3" carries the old rating of game 3 and "rate3" is its box. Only a box that was sent
        // and belongs to a visible rating is replayed; browsers leave disabled inputs out of a
        // request.
        const QString name = QStringLiteral("rate%1").arg(g);
        if (!form.row(g).RatingVisible || !r.Has(name))
            continue;
        const QString typed = r.Param(name).trimmed();
        // A box that still shows the row's rating was not touched and is skipped. With r3=5 and
        // rate3=7, game 3 gets the focus, the text "7" and the loss of focus. The row is read
        // again for each game, so a change made while an earlier box was replayed is taken into
        // account.
        if (typed == form.row(g).Rating)
            continue;
        // The three calls belong together and in this order: the form state is told of the entry
        // while the old rating is still there, and handles the new one when the box is left.
        form.RatingFocusIn(g);
        form.SetRating(g, typed);
        form.RatingLostFocus(g);
    }
    if (r.Has(QStringLiteral("tie")))
        form.SetTieBreaker(r.Param(QStringLiteral("tie")).trimmed());
    // Browsers send nothing for an unticked checkbox. The extra field "tbshown" tells a box that
    // was unticked from one that was not on the page; without it, a page lacking the box would
    // count as a request to clear the tick.
    if (form.TouchedBaseEnabled() && r.Has(QStringLiteral("tbshown")))
        form.ClickTouchedBase(r.Has(QStringLiteral("touched")));
}

// Why the shown sheet cannot be changed, for the player to read.
QString ReadOnlyReason(const CSheetForm& form, bool own) {
    // The tests go from the special to the general: someone else's sheet is named first whatever
    // the week's status, then the unlocked week, and all other states share the last sentence with
    // the status name in lower case.
    const qint16 status = form.ShownWeekStatus();
    if (!own)
        return QStringLiteral("This is another player's sheet: only a pool manager can change it.");
    if (status == WeekStatusCode::Unlocked)
        return QStringLiteral(
            "This week has been unlocked for corrections: only a pool manager "
            "can change sheets.");
    return QStringLiteral("This week is %1: it is too late to save picks.")
        .arg(WeekStatusName(status).toLower());
}

// Each team is a submit button, so a click posts the whole form, typed boxes included, along with
// the pick. For the home team of game 3 the value is "pick:3:home" and the id "g3home"; SheetPage
// takes the value apart again.
QString TeamButton(const CSheetForm::Row& row, int g, Side side, bool enabled,
                   const CTeamList& teams) {
    const CSheetForm::Team& t = side == Side::Away ? row.Away : row.Home;
    const QString helmet =
        PageParts::HelmetImage(teams.ItemById(t.TeamId).get(), side == Side::Away);
    const bool picked = row.Picked == side;
    // The record and the percentage are optional and escaped here, because the finished markup
    // goes into the button as it is.
    QString extra;
    if (!t.Record.isEmpty())
        extra += QStringLiteral("<span class=\"record\">%1</span>").arg(Html::Escape(t.Record));
    if (row.PercentVisible && !t.Percent.isEmpty())
        extra += QStringLiteral("<span class=\"pct\" title=\"Picked by\">%1</span>")
                     .arg(Html::Escape(t.Percent));
    // All nine values go in through a single arg call. Qt then replaces the placeholders in one
    // pass, so a percent sign followed by a digit in a team's name or percentage is not taken for
    // another placeholder. Splitting the call would lose that.
    return QStringLiteral(
               "<button type=\"submit\" name=\"action\" value=\"pick:%1:%2\" id=\"g%1%2\" "
               "class=\"team %2%3\" aria-pressed=\"%4\"%5>%9<span class=\"city\">%6</span> "
               "<span class=\"name\">%7</span>%8</button>")
        .arg(QString::number(g), SideName(side), picked ? QStringLiteral(" picked") : QString(),
             picked ? QStringLiteral("true") : QStringLiteral("false"),
             enabled ? QString() : QStringLiteral(" disabled"), Html::Escape(t.City),
             Html::Escape(t.Name), extra, helmet);
}

// The two team buttons stand left and right of the spread, away first, followed by the rating box
// and the mark for a correct pick. The names "rate%1" and the pick values are what RestoreSheet
// and SheetPage read from the next request.
QString GameRow(const CSheetForm& form, int g, bool enabled, const CTeamList& teams) {
    const CSheetForm::Row& row = form.row(g);
    const QString away = row.Away.City + QLatin1Char(' ') + row.Away.Name;
    const QString home = row.Home.City + QLatin1Char(' ') + row.Home.Name;
    QString spread;
    // The arrow points to the team that gets the points: right for home, left for away, matching
    // the order of the buttons. A spread of 3 with a right arrow is shown as 3 followed by the
    // arrow and read aloud as "Spread: 3 points to" the home team. With neither arrow the label
    // says the spread is even.
    if (row.SpreadVisible && !row.Spread.isEmpty()) {
        const bool toHome = row.SpreadArrow == CSheetForm::Arrow::Right;
        const bool toAway = row.SpreadArrow == CSheetForm::Arrow::Left;
        const QString who = toHome ? home : toAway ? away : QString();
        spread = QStringLiteral("<span class=\"spread\" aria-label=\"%1\">%2%3%4</span>")
                     .arg(Html::Escape(
                              who.isEmpty()
                                  ? QStringLiteral("Spread: even")
                                  : QStringLiteral("Spread: %1 points to %2").arg(row.Spread, who)),
                          toAway ? QStringLiteral("&#9664; ") : QString(), Html::Escape(row.Spread),
                          toHome ? QStringLiteral(" &#9654;") : QString());
    } else {
        // Hidden from screen readers, as the legend already reads out "at" between the teams.
        spread = QStringLiteral("<span class=\"spread\" aria-hidden=\"true\">at</span>");
    }
    QString rating;
    // On a sheet that cannot be edited the box is disabled, so the browser does not send it and
    // RestoreSheet finds nothing to replay.
    if (row.RatingVisible)
        rating = QStringLiteral(
                     "<label class=\"rating\">Rating <input name=\"rate%1\" id=\"rate%1\" "
                     "value=\"%2\" inputmode=\"numeric\" pattern=\"[0-9]*\" maxlength=\"2\" "
                     "size=\"2\" autocomplete=\"off\"%3></label>")
                     .arg(QString::number(g), Html::Escape(row.Rating),
                          enabled ? QString() : QStringLiteral(" disabled"));
    const QString correct = row.CorrectVisible
                                ? QStringLiteral("<span class=\"correct\">&#10003; correct</span>")
                                : QString();
    // Seen: "Game 3"; heard: "Game 3: Away at Home" (the buttons show the teams).
    const QString legend =
        QStringLiteral("%1<span class=\"sr-only\">: %2 at %3</span>")
            .arg(g == 15 ? QStringLiteral("Monday night") : QStringLiteral("Game %1").arg(g),
                 Html::Escape(away), Html::Escape(home));
    return QStringLiteral(
               "<fieldset class=\"game\" id=\"game%1\"><legend>%2</legend>"
               "<div class=\"teams\">%3%4%5</div><div class=\"extras\">%6%7</div>"
               "</fieldset>")
        .arg(QString::number(g), legend, TeamButton(row, g, Side::Away, enabled, teams), spread,
             TeamButton(row, g, Side::Home, enabled, teams), rating, correct);
}

}  // namespace

// Builds the log-out form, the page links and the week chooser. A weekId of 0 stands for a page
// without a week: the links then carry no week. The page argument is the path of the current page;
// it marks the matching link and is where the week chooser leads.
QString WebApp::Nav(const Context& c, qint16 weekId, const QString& page) const {
    QString weeks;
    // The number is filled in by itself and the two texts together afterwards, so that a percent
    // sign in a week's name cannot act as a placeholder.
    for (const auto& w : c.pool.WeekList)
        weeks += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                     .arg(w->WeekId())
                     .arg(w->WeekId() == weekId ? QStringLiteral(" selected") : QString(),
                          Html::Escape(w->WeekName()));
    const QString name =
        c.pool.Player ? c.pool.Player->FirstName() + QLatin1Char(' ') + c.pool.Player->LastName()
                      : QString();
    struct Link {
        QString path, text;
    };
    QList<Link> links = {{QStringLiteral("/sheet"), QStringLiteral("Pick sheet")},
                         {QStringLiteral("/rank"), QStringLiteral("Weekly ranking")},
                         {QStringLiteral("/yearrank"), QStringLiteral("Yearly ranking")},
                         {QStringLiteral("/standings"), QStringLiteral("Standings")},
                         {QStringLiteral("/winners"), QStringLiteral("Winners")}};
    // The week's picks and results once they may be seen (the pages check it themselves).
    if (const auto w = c.pool.WeekList.ItemById(weekId)) {
        // An empty refusal means the report may be seen. WeekFor puts the same question when the
        // page is asked for, so a link appears under the same rule that later opens the page.
        if (ReportRefusal(ReportKind::AllPicks, *w).isEmpty())
            links.push_back({QStringLiteral("/allpicks"), QStringLiteral("All Picks")});
        if (ReportRefusal(ReportKind::CorrectionSheet, *w).isEmpty())
            links.push_back({QStringLiteral("/results"), QStringLiteral("Results")});
    }
    links.push_back({QStringLiteral("/reports"), QStringLiteral("Reports")});
    // Decides only whether the links are listed.
    if (IsManager(c.pool))
        links += {{QStringLiteral("/manager/lock"), QStringLiteral("Lock week")},
                  {QStringLiteral("/manager/spreads"), QStringLiteral("Spreads")},
                  {QStringLiteral("/manager/correct"), QStringLiteral("Correct week")},
                  {QStringLiteral("/manager/unlock"), QStringLiteral("Unlock week")},
                  {QStringLiteral("/manager/player"), QStringLiteral("Players")}};
    QString items;
    const QString week = weekId ? QStringLiteral("?week=%1").arg(weekId) : QString();
    // Links keep the week being looked at, so moving from the ranking to the standings stays in
    // week 5, say. The winners belong to the whole year and get no week.
    for (const Link& l : links)
        items += QStringLiteral("<li><a href=\"%1%2\"%3>%4</a></li>")
                     .arg(l.path, l.path == QLatin1String("/winners") ? QString() : week,
                          l.path == page ? QStringLiteral(" aria-current=\"page\"") : QString(),
                          Html::Escape(l.text));
    // These three pages do not depend on a week, so they get no week chooser. On the others it
    // sends a GET to the same path; a browser replaces the query when it does so, which means
    // other choices, such as the sort order of a ranking, start afresh.
    const bool weekly = page != QLatin1String("/winners") &&
                        page != QLatin1String("/manager/player") &&
                        page != QLatin1String("/manager/password");
    // Logging out changes the session, so it is a POST carrying the form token and not a plain
    // link.
    return QStringLiteral(
               "<form method=\"post\" action=\"/logout\" class=\"logout\">%1"
               "<span class=\"who\">%2</span><button type=\"submit\">Log out</button></form>"
               "<nav aria-label=\"Pool\"><ul class=\"pages\">%3</ul>%4</nav>")
        .arg(Html::CsrfField(c.session.csrf), Html::Escape(name.trimmed()), items,
             weekly ? QStringLiteral("<form method=\"get\" action=\"%1\" class=\"weeks\"><label "
                                     "for=\"week\">Week</label><select id=\"week\" name=\"week\">%2"
                                     "</select><button type=\"submit\">Show</button></form>")
                          .arg(Html::Escape(page), weeks)
                    : QString());
}

// A GET shows the sheet as loaded. A POST goes through fixed steps: load the week, put the posted
// sheet back, run the command, then write the page from whatever the form state holds. No form
// state is kept between requests; what must survive has to be in the page's fields.
WebResponse WebApp::SheetPage(Context& c) {
    const WebRequest& r = c.request;
    Pool& pool = c.pool;
    qint16 weekId = 0;
    // A week that is named must exist and is never replaced by another; only a request without one
    // gets the start week.
    if (r.Has(QStringLiteral("week"))) {
        bool ok = false;
        const int w = r.Param(QStringLiteral("week")).toInt(&ok);
        if (!ok || !pool.WeekList.ItemById(w))
            return ErrorPage(404, QStringLiteral("The pool has no such week."));
        weekId = static_cast<qint16>(w);
    } else {
        weekId = StartWeekId(pool);
        if (!pool.WeekList.ItemById(weekId))
            return ErrorPage(404, QStringLiteral("The pool has no weeks yet."));
    }
    const qint32 me = c.session.playerId;
    CSheetForm form(pool);
    form.LoadWindow(weekId, me);
    // Checked before any posted field is used. If the form state had ended up on another week, the
    // picks would be applied to that week's games.
    if (!form.Week() || form.ShownWeekId() != weekId)
        return ErrorPage(500, QStringLiteral("The week cannot be read."));

    // The command and the answers to the questions asked so far.
    QString action = r.Param(QStringLiteral("action"));
    QList<WebPrompts::Given> answers;
    // Questions and answers are two parallel lists matched by position; a surplus entry in either
    // is ignored.
    const QStringList qs = r.Params(QStringLiteral("q")), as = r.Params(QStringLiteral("a"));
    for (int i = 0; i < qs.size() && i < as.size(); ++i)
        answers.push_back({qs.at(i), WebPrompts::ParseAnswer(as.at(i))});
    // An answer button sends "answer:" and the reply; mid(7) drops those seven characters, so
    // "answer:yes" leaves "yes". The question comes from "pending" and the interrupted command
    // from "then". That command runs again from its beginning, now with one more answer at hand.
    if (action.startsWith(QLatin1String("answer:"))) {
        answers.push_back(
            {r.Param(QStringLiteral("pending")), WebPrompts::ParseAnswer(action.mid(7))});
        action = r.Param(QStringLiteral("then"));
    }
    // Not handed to the form state, yet its notices and its pending question are read after the
    // command. It therefore has to be made, with all the answers, before the command runs, and to
    // live until the page is written.
    WebPrompts prompts(answers);
    int status = 200;
    // The form state is new for each request and knows nothing of edits made in earlier ones, so
    // the page carries the flag along.
    bool changed = r.Param(QStringLiteral("changed")) == QLatin1String("1");
    bool focusTie = false;
    bool saved = false;
    if (r.method == QLatin1String("POST")) {
        // When editing is not allowed the posted fields are ignored and the sheet stays as loaded.
        if (form.EditEnabled())
            RestoreSheet(form, r, me);
        // Asked before the command, so that edits from the typed boxes count even if the command
        // itself changes nothing.
        changed = changed || form.Changed();
        if (action.startsWith(QLatin1String("pick:"))) {
            // "pick:3:home" gives three parts and becomes Pick(3, Home). With any other number of
            // parts no pick is made and the sheet is just shown again.
            const QStringList parts = action.split(QLatin1Char(':'));
            if (parts.size() == 3)
                form.Pick(parts.at(1).toInt(), SideOf(parts.at(2)));
        } else if (action == QLatin1String("quick")) {
            form.QuickPicks();
        } else if (action == QLatin1String("erase")) {
            form.ErasePicks();
        } else if (action == QLatin1String("save")) {
            // Also on a sheet shown read-only: the save itself refuses, with the window's words.
            // No to a question (or one still to be answered) shows the sheet again as it is.
            const Outcome save = form.SaveSheet();
            // A finished save clears the unsaved flag. A failure answers 500, and a refusal that
            // is neither a failure nor a "no" answers 409. A declined save keeps status 200 and
            // the flag as it was.
            saved = save.done();
            if (saved)
                changed = false;
            else if (save.failed())
                status = 500;
            else if (!save.declined())
                status = 409;
        } else if (!action.isEmpty() && action != QLatin1String("rate")) {
            // An empty command and "rate" are valid: they post the boxes without doing more, and
            // the page comes back with the typed values worked in.
            return ErrorPage(400, QStringLiteral("Unknown command."));
        }
        // Adds what the command changed. After a save the flag stays off only if the form state
        // reports no change either.
        changed = changed || form.Changed();
        // With a question open the focus is not moved to the tie breaker, so the player is not
        // drawn away from the question.
        if (form.TakeFocusRequest() == CSheetForm::Focus::TieBreaker && prompts.Pending().isEmpty())
            focusTie = true;
    }
    // Asked after the command, so that the page follows the state the command left.
    const bool edit = form.EditEnabled();
    const bool own = form.Player() && form.Player()->PlayerId() == me;

    // --- the page
    QString notices;
    // With an error status each notice is styled as an error, even one not marked so itself; a
    // save refused with 409 is an example.
    for (const auto& n : prompts.Notices())
        notices += QStringLiteral("<p class=\"notice%1\">%2</p>")
                       .arg(n.error || status >= 400 ? QStringLiteral(" error") : QString(),
                            Html::Escape(n.text));
    if (saved)
        notices += QStringLiteral("<p class=\"notice ok\">Your sheet has been saved.</p>");
    QString main =
        QStringLiteral("<h1>%1 <span class=\"sub\">%2</span></h1>")
            .arg(Html::Escape(form.Week()->WeekName()),
                 Html::Escape(form.Player() ? form.Player()->FirstName() + QLatin1Char(' ') +
                                                  form.Player()->LastName()
                                            : QString()));
    // The points are nested inside the part for the correct picks: they show only if both the
    // total and the rating headers are visible, never alone.
    main += QStringLiteral(
                "<p class=\"facts\"><span>Status: %1</span> <span>Sheets: %2</span> "
                "<span>Pot: %3</span>%4</p>")
                .arg(Html::Escape(WeekStatusName(form.ShownWeekStatus())),
                     Html::Escape(form.SheetCount()), Html::Escape(form.Pot()),
                     form.TotalCorrectVisible()
                         ? QStringLiteral(" <span>Correct: %1</span>%2")
                               .arg(Html::Escape(form.NumberCorrect()),
                                    form.RatingHeadersVisible()
                                        ? QStringLiteral(" <span>Points: %1</span>")
                                              .arg(Html::Escape(form.ConfidencePoints()))
                                        : QString())
                         : QString());
    // Hidden writes nothing and Medal names the winner; any other status reads as still in the
    // running.
    if (form.ShownPlayerStatus() != CSheetForm::PlayerStatus::Hidden)
        main += QStringLiteral("<p class=\"chances\">%1</p>")
                    .arg(form.ShownPlayerStatus() == CSheetForm::PlayerStatus::Medal
                             ? QStringLiteral("Winner!")
                             : QStringLiteral("Still in the running."));
    main += QStringLiteral("<div id=\"notices\" role=\"status\" aria-live=\"polite\">%1</div>")
                .arg(notices);
    if (!edit)
        main += QStringLiteral("<p class=\"readonly\">%1</p>")
                    .arg(Html::Escape(ReadOnlyReason(form, own)));

    // The week is part of the address because a POST without it would fall back to the start week,
    // and the picks would be applied there.
    QString form_ =
        QStringLiteral("<form method=\"post\" action=\"/sheet?week=%1\" id=\"sheet\">").arg(weekId);
    form_ += Html::CsrfField(c.session.csrf);
    // The counterpart of RestoreSheet. Game 3 picked at home with rating 7 becomes p3=home and
    // r3=7. These are the values after the command, so the next request starts from exactly this
    // state.
    for (int g = 1; g <= form.Rows(); ++g) {
        const CSheetForm::Row& row = form.row(g);
        if (!row.Visible)
            continue;
        form_ += Hidden(QStringLiteral("p%1").arg(g), SideName(row.Picked));
        if (row.RatingVisible)
            form_ += Hidden(QStringLiteral("r%1").arg(g), row.Rating);
    }
    form_ += Hidden(QStringLiteral("t0"), form.TieBreaker());
    form_ += Hidden(QStringLiteral("tb"), form.TouchedBase() == CSheetForm::Check::Checked
                                              ? QStringLiteral("1")
                                              : QStringLiteral("0"));
    form_ += Hidden(QStringLiteral("changed"), changed ? QStringLiteral("1") : QStringLiteral("0"));
    // By now an "answer:" command has been replaced by the one it belongs to, so a second question
    // returns to the original command too.
    form_ += PageParts::QuestionFields(prompts, action);
    // The open question, shown in the command bar above the buttons.
    const QString confirm = PageParts::QuestionBox(prompts);
    form_ += QStringLiteral("<div class=\"games\">");
    for (int g = 1; g <= form.Rows(); ++g)
        if (form.row(g).Visible)
            form_ += GameRow(form, g, edit, pool.TeamList);
    form_ += QStringLiteral("</div>");
    form_ +=
        QStringLiteral(
            "<div class=\"tiebreak\"><label for=\"tie\">Monday night's total points</label>"
            "<input id=\"tie\" name=\"tie\" value=\"%1\" inputmode=\"numeric\" "
            "pattern=\"[0-9]*\" maxlength=\"2\" size=\"2\" autocomplete=\"off\"%2%3>")
            .arg(Html::Escape(form.TieBreaker()), edit ? QString() : QStringLiteral(" disabled"),
                 focusTie ? QStringLiteral(" autofocus") : QString());
    // "tbshown" goes out only along with the checkbox; RestoreSheet relies on the pair.
    if (form.TouchedBaseEnabled())
        form_ +=
            Hidden(QStringLiteral("tbshown"), QStringLiteral("1")) +
            QStringLiteral(
                "<label class=\"touched\"><input type=\"checkbox\" "
                "name=\"touched\" value=\"1\"%1> Touched Base</label>")
                .arg(form.TouchedBase() == CSheetForm::Check::Checked ? QStringLiteral(" checked")
                                                                      : QString());
    form_ += QStringLiteral("</div>");
    const QString disabled = edit ? QString() : QStringLiteral(" disabled");
    // The question, if there is one, stands before the three buttons. The "Not saved" hint needs
    // an editable sheet, as nothing could be saved otherwise.
    form_ +=
        QStringLiteral(
            "<div class=\"commands\">%3<button type=\"submit\" name=\"action\" value=\"quick\"%1>"
            "Quick Picks</button><button type=\"submit\" name=\"action\" value=\"erase\"%1>"
            "Erase</button><button type=\"submit\" name=\"action\" value=\"save\" "
            "class=\"primary\"%1>Save</button>%2</div></form>")
            .arg(disabled,
                 changed && edit ? QStringLiteral("<span class=\"unsaved\">Not saved</span>")
                                 : QString(),
                 confirm);
    main += form_;

    // The full page is also sent with 409 or 500, so the player gets the picks back, unsaved but
    // still in the fields, together with the reason.
    WebResponse response;
    response.status = status;
    response.body = Html::Page(form.Week()->WeekName(), Nav(c, weekId), main);
    return response;
}
