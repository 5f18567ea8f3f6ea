// The manager's week on the web: the spreads, the correction, the unlock of a week, adding a
// player and setting a player's password. Each page drives the form state of its window, one
// request at a time: the page sends the boxes back, the handler loads the form state afresh,
// puts the boxes into it as the window's edits and runs the command. Questions come back as
// confirmations on the page and return with their answers, as on the pick sheet. Every handler
// checks the manager's right first, before it reads or changes anything.
#include "admin/CorrectionForm.h"
#include "admin/SpreadsForm.h"
#include "admin/UnlockWeek.h"
#include "app/Login.h"
#include "app/PlayerForm.h"
#include "app/StartWeek.h"
#include "base/Globals.h"
#include "base/Outcome.h"
#include "model/CPlayer.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "web/Html.h"
#include "web/PageParts.h"
#include "web/WebApp.h"
#include "web/WebPrompts.h"

namespace {

using PageParts::Hidden;

const QString kPost = QStringLiteral("POST");

// The forms' commands, each run from this one place (their results may become outcomes).
QString Disabled(bool disabled) {
    // The leading space lets the result follow an attribute directly in a tag.
    return disabled ? QStringLiteral(" disabled") : QString();
}

// What a manager page's post asks for, and the answers given so far to the questions of its
// command ("answer:yes" runs the command the question came from again, with the answer).
struct Command {
    // The command to run; after an answer it is the command that asked, not "answer:...".
    QString action;
    // In the order the questions were asked, the newest last; PlayerAddPage() relies on that.
    QList<WebPrompts::Given> answers;
};

// Rebuilds a command from the post. With q = "Q1", a = "yes", pending = "Q2", then = "save" and
// action = "answer:no", the result is the action "save" with the answers Q1 yes and Q2 no, so the
// command runs again from its start and gets past both questions.
Command CommandOf(const WebRequest& r) {
    Command c{r.Param(QStringLiteral("action")), {}};
    const QStringList qs = r.Params(QStringLiteral("q")), as = r.Params(QStringLiteral("a"));
    // Questions and answers belong together by position; a question without an answer, or the
    // reverse, is dropped.
    for (int i = 0; i < qs.size() && i < as.size(); ++i)
        c.answers.push_back({qs.at(i), WebPrompts::ParseAnswer(as.at(i))});
    if (c.action.startsWith(QLatin1String("answer:"))) {
        // "answer:" has 7 characters, so mid(7) turns "answer:yes" into "yes". This has to come
        // before the action is replaced below, as the answer is part of it.
        c.answers.push_back(
            {r.Param(QStringLiteral("pending")), WebPrompts::ParseAnswer(c.action.mid(7))});
        c.action = r.Param(QStringLiteral("then"));
    }
    return c;
}

// The open question of a command as a Yes/No confirmation inside its form, with the answers
// used so far; empty when nothing is asked.
QString Confirmation(const WebPrompts& prompts, const QString& action) {
    return PageParts::QuestionFields(prompts, action) + PageParts::QuestionBox(prompts);
}

// The messages of a request (errors marked as such, and everything when the command was
// refused), then done when the command succeeded.
QString Notices(const WebPrompts& prompts, int status, const QString& done = {}) {
    QString n;
    // Call this after the command has run, since it copies the messages given up to then. Both
    // texts go in with one arg() call, so a "%2" inside a notice stays as it is.
    for (const auto& notice : prompts.Notices())
        n += QStringLiteral("<p class=\"notice%1\">%2</p>")
                 .arg(notice.error || status >= 400 ? QStringLiteral(" error") : QString(),
                      Html::Escape(notice.text));
    if (!done.isEmpty())
        n += QStringLiteral("<p class=\"notice ok\">%1</p>").arg(Html::Escape(done));
    // The div is written even when there is no message, so each page that calls this has an
    // element with this id.
    return QStringLiteral("<div id=\"notices\" role=\"status\" aria-live=\"polite\">%1</div>")
        .arg(n);
}

// The status of a command that was run: 200 when it was done, asks a question or stopped at a
// No, 500 after an error, 409 when it was refused (a refusal always says why).
// The HTTP status of a page after a form's OK: a question waiting on the page or a No to one is
// no error; a refusal is a conflict with the pool's state, a failure the server's own.
int StatusOf(const Outcome& outcome, const WebPrompts& prompts) {
    // A command that stops to ask is not done either, so the pending question has to be looked at
    // before the outcome is taken for a refusal. Example: an Ok() that is not done gives 200 with
    // a question waiting, 409 without one if it neither failed nor was declined.
    if (outcome.done() || !prompts.Pending().isEmpty() || outcome.declined())
        return 200;
    return outcome.failed() ? 500 : 409;
}

// main is finished HTML here: stored or typed text must have been escaped by the page that built
// it.
WebResponse PageResponse(int status, const QString& title, const QString& nav,
                         const QString& main) {
    WebResponse r;
    r.status = status;
    r.body = Html::Page(title, nav, main);
    return r;
}

QString TeamText(const QString& city, const QString& name) {
    // Trimming removes the space left by an empty part: "" and "Smith" give "Smith". Player names
    // are joined with it as well.
    return (city + QLatin1Char(' ') + name).trimmed();
}

// "Game 3", the tie-breaker game "Monday night" (in a week of 15 rows) or "Last game".
QString GameLegend(int g, int rows, const QString& away, const QString& home) {
    // rows must be the form's full row count, not the number of visible rows: hidden rows keep
    // their numbers, and only the last row is the tie-breaker. With 14 rows, row 3 is "Game 3" and
    // row 14 "Last game".
    const QString title = g != rows                  ? QStringLiteral("Game %1").arg(g)
                          : rows == kDefaultGameRows ? QStringLiteral("Monday night")
                                                     : QStringLiteral("Last game");
    // The teams are for screen readers, as the page shows them in the row anyway. The result is
    // HTML with the names already escaped; escaping it again would show the tags.
    return QStringLiteral("%1<span class=\"sr-only\">: %2 at %3</span>")
        .arg(title, Html::Escape(away), Html::Escape(home));
}

QString SpreadLabel(const SpreadDisplay& s) {
    // Without a spread the middle reads "at"; it is hidden from screen readers because the legend
    // already says who plays at whom.
    if (s.label.isEmpty())
        return QStringLiteral("<span class=\"spread\" aria-hidden=\"true\">at</span>");
    // The arrow stands on the side it points to, before the label for Left and after it for Right.
    return QStringLiteral("<span class=\"spread\">%1%2%3</span>")
        .arg(s.arrow == SpreadArrow::Left ? QStringLiteral("&#9664; ") : QString(),
             Html::Escape(s.label),
             s.arrow == SpreadArrow::Right ? QStringLiteral(" &#9654;") : QString());
}

// --- the correction sheet's marks as a page field: "away", "home", "tie" or ""

using CSide = CCorrectionForm::Side;

QString MarkOf(const CCorrectionForm::Row& row) {
    // These words are also the values of the radio buttons in ResultRow() and the ones SetMark()
    // compares with, so the three must change together. A row without a mark gives the empty
    // string, which is the "No result" choice.
    return row.AwayMarked   ? QStringLiteral("away")
           : row.HomeMarked ? QStringLiteral("home")
           : row.Tie        ? QStringLiteral("tie")
                            : QString();
}

// Brings row g to mark through the window's own clicks: a team's frame, the Tie box.
void SetMark(CCorrectionForm& form, int g, const QString& mark) {
    const CCorrectionForm::Row& row = form.row(g);
    // Needed and not just a shortcut: a click on a team that is already marked takes its mark
    // away, which is how the last branches below clear a row. Setting "away" on a row marked away
    // would otherwise end with no mark.
    if (mark == MarkOf(row))
        return;
    // Any other word than the three counts as no result. For a row marked home and an empty mark,
    // the chain falls through to the second click on the home team, which clears it.
    if (mark == QLatin1String("away"))
        form.ClickTeam(g, CSide::Away);
    else if (mark == QLatin1String("home"))
        form.ClickTeam(g, CSide::Home);
    else if (mark == QLatin1String("tie"))
        form.SetTie(g, true);
    else if (row.AwayMarked)
        form.ClickTeam(g, CSide::Away);
    else if (row.HomeMarked)
        form.ClickTeam(g, CSide::Home);
    else
        form.SetTie(g, false);
}

// The correction sheet as the page last showed it (the w... fields), then what was changed on
// the page since: scores typed (as if their box had been left: they mark the winner), a mark
// chosen, the total typed.
void RestoreCorrection(CCorrectionForm& form, const WebRequest& r) {
    // Reads one row's field, trimmed: p("wa%1", 3) is the value of "wa3".
    const auto p = [&](const char* name, int g) {
        return r.Param(QString::fromLatin1(name).arg(g)).trimmed();
    };
    // First pass: back to the state the page was drawn from. The scores are set without
    // LeaveScore(), because leaving a box marks the winner by the scores and could replace a mark
    // that was chosen by hand. Hidden rows are skipped as they have no fields on the page; reading
    // them would give empty values.
    for (int g = 1; g <= form.Rows(); ++g) {
        if (!form.row(g).Visible)
            continue;
        SetMark(form, g, p("wm%1", g));
        form.SetScore(g, CSide::Away, p("wa%1", g));
        form.SetScore(g, CSide::Home, p("wh%1", g));
    }
    form.SetTotal(r.Param(QStringLiteral("wt")).trimmed());
    // Second pass: what the user changed. A box counts as changed when it differs from its w...
    // field, so the comparison is with the page and not with what the pool holds by now.
    for (int g = 1; g <= form.Rows(); ++g) {
        if (!form.row(g).Visible)
            continue;
        // Browsers do not send disabled boxes, so a missing score box is not taken for an emptied
        // one. The away box stands for both, since ResultRow() writes and disables them together.
        if (r.Has(QStringLiteral("a%1").arg(g)) &&
            (p("a%1", g) != p("wa%1", g) || p("h%1", g) != p("wh%1", g))) {
            // Both scores go in before LeaveScore(), even if one changed, so the winner is found
            // from the new pair. With wa3 = 10, wh3 = 7, a3 = 10 and h3 = 14 the row is left at 10
            // to 14.
            form.SetScore(g, CSide::Away, p("a%1", g));
            form.SetScore(g, CSide::Home, p("h%1", g));
            form.LeaveScore(g);
        }
        // After the scores, so that a mark chosen by hand wins over the one they produced. The
        // comparison is with wm and not with the row's present mark: an untouched radio button
        // still holds the old mark and would undo the winner that new scores have just set.
        if (r.Has(QStringLiteral("m%1").arg(g)) && p("m%1", g) != p("wm%1", g))
            SetMark(form, g, p("m%1", g));
    }
    const QString total = r.Param(QStringLiteral("total")).trimmed();
    // The total follows the same rule: a missing box changes nothing, and an equal one leaves the
    // value restored above.
    if (r.Has(QStringLiteral("total")) && total != r.Param(QStringLiteral("wt")).trimmed())
        form.SetTotal(total);
}

// Writes one row of the form. The hidden wm, wa and wh fields and the visible controls are filled
// from the same row state, so on the next post a difference between them is what the user did.
// RestoreCorrection() depends on these names and on both being written from one state.
QString ResultRow(const CCorrectionForm& form, int g, bool readOnly, int focusRow) {
    const CCorrectionForm::Row& row = form.row(g);
    const QString away = TeamText(row.AwayCity, row.AwayName);
    const QString home = TeamText(row.HomeCity, row.HomeName);
    const QString mark = MarkOf(row);
    const QString off = Disabled(readOnly);
    // An empty value makes the "No result" button, whose class is "none". The label goes in as
    // HTML, so a caller has to escape any names in it, as team does.
    const auto choice = [&](const QString& value, const QString& label) {
        return QStringLiteral(
                   "<label class=\"mark %1\"><input type=\"radio\" name=\"m%2\" value=\"%3\"%4%5>"
                   " %6</label>")
            .arg(value.isEmpty() ? QStringLiteral("none") : value, QString::number(g), value,
                 mark == value ? QStringLiteral(" checked") : QString(), off, label);
    };
    const auto team = [&](const QString& city, const QString& name) {
        return QStringLiteral(
                   "<span><span class=\"city\">%1</span> <span class=\"name\">%2</span></span>")
            .arg(Html::Escape(city), Html::Escape(name));
    };
    // %1%2 becomes the field name, such as "a3" or "h3", for both name and id. The typed value
    // goes in with the last arg() call, so a percent sign in it is not replaced. A focusRow of 0
    // matches no row, since rows start at 1.
    const auto score = [&](char side, const QString& value, const QString& who) {
        return QStringLiteral(
                   "<label class=\"score\">Score <input name=\"%1%2\" id=\"%1%2\" value=\"%3\" "
                   "inputmode=\"numeric\" pattern=\"[0-9]*\" size=\"3\" autocomplete=\"off\" "
                   "aria-label=\"Score of %4\"%5%6></label>")
            .arg(QChar::fromLatin1(side))
            .arg(g)
            .arg(Html::Escape(value), Html::Escape(who), off,
                 focusRow == g ? QStringLiteral(" autofocus") : QString());
    };
    // The hidden fields are never disabled: a read-only sheet still sends them, though its boxes
    // are not sent.
    return Hidden(QStringLiteral("wm%1").arg(g), mark) +
           Hidden(QStringLiteral("wa%1").arg(g), row.AwayScore) +
           Hidden(QStringLiteral("wh%1").arg(g), row.HomeScore) +
           QStringLiteral(
               "<fieldset class=\"game result\" id=\"game%1\"><legend>%2</legend>"
               "<div class=\"teams\">%3%4%5</div><div class=\"extras\">%6<span "
               "class=\"middle\">%7%8"
               "</span>%9</div>"
               "</fieldset>")
               .arg(QString::number(g), GameLegend(g, form.Rows(), away, home),
                    choice(QStringLiteral("away"), team(row.AwayCity, row.AwayName)),
                    SpreadLabel(row.Spread),
                    choice(QStringLiteral("home"), team(row.HomeCity, row.HomeName)),
                    score('a', row.AwayScore, away),
                    choice(QStringLiteral("tie"), QStringLiteral("Tie")),
                    choice(QString(), QStringLiteral("No result")),
                    score('h', row.HomeScore, home));
}

// The player choice of the password page: every player, as the login lists them.
QString PlayerOptions(Pool& pool, qint32 selected) {
    // Going through CLogin keeps this list the same as the one on the login page.
    CLogin login(pool);
    login.LoadPlayerNames();
    return PageParts::PlayerOptions(login.PlayerNames(), selected,
                                    QStringLiteral("Choose a player"));
}

// A labelled text box of the player form; passwords are never filled in.
QString PlayerBox(CPlayerForm::Field field, const QString& id, const QString& label,
                  const QString& value, CPlayerForm::Field focus, const QString& type,
                  const QString& autocomplete) {
    // id is also the field name the handlers read, such as "first" or "verify", so both sides must
    // agree. The length limit comes from the form class, which keeps the box in step with the
    // field. Field::None as focus gives no box the focus.
    return QStringLiteral(
               "<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" type=\"%3\" "
               "value=\"%4\" maxlength=\"%5\" autocomplete=\"%6\"%7>")
        .arg(id, Html::Escape(label), type,
             type == QLatin1String("password") ? QString() : Html::Escape(value))
        .arg(CPlayerForm::MaxLength(field))
        .arg(autocomplete, focus == field ? QStringLiteral(" autofocus") : QString());
}

QString ManagerLinks() {
    return QStringLiteral(
        "<p class=\"choose\"><a href=\"/manager/player\">Add a player</a> "
        "<a href=\"/manager/password\">Set a player&#39;s password</a></p>");
}

}  // namespace

std::optional<WebResponse> WebApp::ManagerWeek(Context& c, const QString& managersOnly,
                                               std::shared_ptr<CWeek>& week) {
    // The right is checked before the week is looked up, so a player without it gets 403 whether
    // or not the week exists. When nothing is returned, week is set and not null; otherwise the
    // caller must return the page it got and leave week alone.
    if (!RequireManager(c.pool, managersOnly))
        return ErrorPage(403, managersOnly);
    week = WeekOf(c, StartWeekId(c.pool));
    if (!week)
        return ErrorPage(404, QStringLiteral("The pool has no such week."));
    return std::nullopt;
}

// Shows the spreads of a week and, on a post, puts the typed boxes into a freshly loaded form and
// runs its Ok(). The page is drawn from the form afterwards, so after a refusal or a question the
// typed texts are still in the boxes.
WebResponse WebApp::SpreadsPage(Context& c) {
    std::shared_ptr<CWeek> week;
    if (const auto refused =
            ManagerWeek(c, QStringLiteral("Only a pool manager can enter spreads."), week))
        return *refused;
    const qint16 weekId = week->WeekId();
    const Command command = CommandOf(c.request);
    // These prompts know the answers given so far, unlike those in the context. They must exist
    // before the form is loaded and run, as its messages and its open question are read from here.
    WebPrompts prompts(command.answers);
    CSpreadsForm form(c.pool);
    if (!form.Load(*week))
        return PageResponse(500, QStringLiteral("Enter Spreads"), Nav(c, weekId),
                            Notices(prompts, 500));
    // Read before the save, so it is the status the week had when the request came in.
    const qint16 status = week->WeekStatus();
    // Offered as the Manager menu offers the window: the rules use spreads, the week is open.
    const bool open = status == WeekStatusCode::Open || status == WeekStatusCode::Unlocked;
    // Decides about the boxes and the button only. A post does not look at it; there the result of
    // form.Ok() counts.
    const bool offered = open && c.pool.Rules.Spread();
    int code = 200;
    bool saved = false;
    if (c.request.method == kPost) {
        if (command.action != QLatin1String("save"))
            return ErrorPage(400, QStringLiteral("Unknown command."));
        // Only boxes that were sent are set; a row without one keeps the value loaded from the
        // pool. The text is passed on as typed, so a wrong entry comes back for correction.
        for (int g = 1; g <= form.Rows(); ++g)
            if (form.row(g).Visible && c.request.Has(QStringLiteral("s%1").arg(g)))
                form.SetText(g, c.request.Param(QStringLiteral("s%1").arg(g)));
        // form.Ok() is not run at all here. No notice is needed for the 409, as the page gives the
        // reason in its read-only line below.
        if (!c.pool.Rules.Spread()) {
            code = 409;
        } else {
            const Outcome ok = form.Ok();
            // Kept apart from the code, since 200 also stands for a question that waits or was
            // answered with No, and neither may show the success text.
            saved = ok.done();
            code = StatusOf(ok, prompts);
        }
    }
    // Built after the command, because Notices() can only show what has been said by then.
    QString main =
        QStringLiteral("<h1>Enter Spreads <span class=\"sub\">%1</span></h1>")
            .arg(Html::Escape(week->WeekName())) +
        QStringLiteral("<p class=\"facts\"><span>Status: %1</span></p>")
            .arg(Html::Escape(WeekStatusName(status))) +
        Notices(prompts, code, saved ? QStringLiteral("The spreads have been saved.") : QString());
    if (!c.pool.Rules.Spread())
        main += QStringLiteral(
            "<p class=\"readonly\">The rules use no spreads: they can be entered once the rules "
            "use them.</p>");
    else if (!open)
        main += QStringLiteral(
            "<p class=\"readonly\">Spreads can only be entered while the week is open or "
            "unlocked.</p>");
    QString rows;
    for (int g = 1; g <= form.Rows(); ++g) {
        const CSpreadsForm::Row& row = form.row(g);
        if (!row.Visible)
            continue;
        const QString away = TeamText(row.AwayCity, row.AwayName);
        const QString home = TeamText(row.HomeCity, row.HomeName);
        // BoxNumber() gets only a text that is in range and not blank; the others are shown as no
        // spread. The box itself keeps the text as it was typed.
        const SpreadDisplay shown = SpreadDisplayFor(
            SpreadInRange(row.Spread) && !row.Spread.trimmed().isEmpty() ? BoxNumber(row.Spread)
                                                                         : kNoSpread);
        rows +=
            QStringLiteral(
                "<fieldset class=\"game spreadrow\" id=\"game%1\"><legend>%2</legend>"
                "<div class=\"teams\"><span class=\"side\">%3</span>%4"
                "<span class=\"side\">%5</span></div><div class=\"extras\">"
                "<label class=\"rating\">Spread <input name=\"s%1\" id=\"s%1\" value=\"%6\" "
                "inputmode=\"decimal\" maxlength=\"6\" size=\"5\" autocomplete=\"off\" "
                "aria-label=\"Spread of %7: points to %8\"%9></label></div></fieldset>")
                .arg(QString::number(g), GameLegend(g, form.Rows(), away, home), Html::Escape(away),
                     SpreadLabel(shown), Html::Escape(home), Html::Escape(row.Spread),
                     Html::Escape(away + QStringLiteral(" at ") + home), Html::Escape(home),
                     Disabled(!offered));
    }
    // The week goes into the form's address, because a post finds its week through ManagerWeek()
    // like a GET does; without it the post would work on the pool's current week. The confirmation
    // sits inside the form so that the typed spreads travel with the answer.
    main +=
        QStringLiteral("<form method=\"post\" action=\"/manager/spreads?week=%1\" id=\"spreads\">")
            .arg(weekId) +
        Html::CsrfField(c.session.csrf) +
        QStringLiteral(
            "<p class=\"note\">The spread is the points the home team receives (a negative "
            "number: the away team receives them); empty for no spread.</p>") +
        QStringLiteral("<div class=\"games\">%1</div>").arg(rows) +
        QStringLiteral(
            "<div class=\"commands\">%1<button type=\"submit\" name=\"action\" "
            "value=\"save\" class=\"primary\"%2>OK</button></div></form>")
            .arg(Confirmation(prompts, command.action), Disabled(!offered));
    return PageResponse(code, QStringLiteral("Enter Spreads"),
                        Nav(c, weekId, QStringLiteral("/manager/spreads")), main);
}

// Shows the correction sheet and takes two commands: "apply" works out the marks from the typed
// scores and draws the sheet again without form.Ok(), "correct" runs form.Ok(). Between requests
// the unsaved sheet lives only in the page's fields, from which RestoreCorrection() rebuilds it.
WebResponse WebApp::CorrectPage(Context& c) {
    std::shared_ptr<CWeek> week;
    if (const auto refused =
            ManagerWeek(c, QStringLiteral("Only a pool manager can correct a week."), week))
        return *refused;
    const qint16 weekId = week->WeekId();
    const Command command = CommandOf(c.request);
    WebPrompts prompts(command.answers);
    CCorrectionForm form(c.pool);
    if (!form.Load(*week))
        return PageResponse(500, QStringLiteral("Correction Sheet"), Nav(c, weekId),
                            Notices(prompts, 500));
    int code = 200;
    if (c.request.method == kPost) {
        // The page always sends wt, even for a read-only sheet. A post without it does not come
        // with the sheet's fields, and restoring from it would read them as empty and clear every
        // mark and score.
        if (c.request.Has(QStringLiteral("wt")))
            RestoreCorrection(form, c.request);
        // When Ok() asks something, the page comes back with the question and the whole sheet. The
        // answer's post restores the sheet again and arrives here as "correct" with that answer
        // added, so the run can go further than the last one.
        if (command.action == QLatin1String("correct")) {
            const Outcome corrected = form.Ok();
            // As the window: the ranking of the corrected week follows (the year's winners
            // when the season's last week is done).
            if (corrected.done())
                return Redirect(form.YearOver() ? QStringLiteral("/winners")
                                                : QStringLiteral("/rank?week=%1").arg(weekId));
            code = StatusOf(corrected, prompts);
        } else if (command.action != QLatin1String("apply")) {
            return ErrorPage(400, QStringLiteral("Unknown command."));
        }
    }
    const bool readOnly = form.IsReadOnly();
    // While a question waits, no score box takes the focus. 0 means no row, as rows start at 1.
    const int focusRow =
        prompts.Pending().isEmpty() && form.focus() == CCorrectionForm::Focus::Score
            ? form.focusRow()
            : 0;
    // At most one of focusRow and focusTotal is in effect, since both look at the form's single
    // focus.
    const bool focusTotal =
        prompts.Pending().isEmpty() && form.focus() == CCorrectionForm::Focus::Total;
    QString main = QStringLiteral("<h1>Correction Sheet <span class=\"sub\">%1</span></h1>")
                       .arg(Html::Escape(week->WeekName())) +
                   QStringLiteral("<p class=\"facts\"><span>Status: %1</span></p>")
                       .arg(Html::Escape(WeekStatusName(week->WeekStatus()))) +
                   Notices(prompts, code);
    if (readOnly)
        main += QStringLiteral("<p class=\"readonly\">%1</p>")
                    .arg(Html::Escape(QStringLiteral(
                        "Only a locked, correcting or finished week can be corrected.")));
    QString rows;
    // The same rows are left out here as in RestoreCorrection(), so a row without fields is never
    // read back.
    for (int g = 1; g <= form.Rows(); ++g)
        if (form.row(g).Visible)
            rows += ResultRow(form, g, readOnly, focusRow);
    // The same test as in GameLegend(), so the total's label and the last row's title name the
    // same game.
    const QString totalText = form.Rows() == kDefaultGameRows
                                  ? QStringLiteral("Monday night total score")
                                  : QStringLiteral("Last game total score");
    // wt and the total box start from the same value, as the rows' hidden fields and boxes do; the
    // next post compares the two.
    main +=
        QStringLiteral("<form method=\"post\" action=\"/manager/correct?week=%1\" id=\"correct\">")
            .arg(weekId) +
        Html::CsrfField(c.session.csrf) + Hidden(QStringLiteral("wt"), form.Total()) +
        QStringLiteral("<div class=\"games\">%1</div>").arg(rows) +
        QStringLiteral(
            "<div class=\"tiebreak\"><label for=\"total\">%1</label><input id=\"total\" "
            "name=\"total\" value=\"%2\" inputmode=\"numeric\" pattern=\"[0-9]*\" maxlength=\"3\" "
            "size=\"3\" autocomplete=\"off\"%3%4><span class=\"note\">NOTE: Game scores are not "
            "required.</span></div>")
            .arg(totalText, Html::Escape(form.Total()), Disabled(readOnly),
                 focusTotal ? QStringLiteral(" autofocus") : QString()) +
        QStringLiteral(
            "<div class=\"commands\">%1<button type=\"submit\" name=\"action\" value=\"apply\"%2>"
            "Apply scores</button><button type=\"submit\" name=\"action\" value=\"correct\" "
            "class=\"primary\"%2>OK</button></div></form>")
            .arg(Confirmation(prompts, command.action), Disabled(readOnly));
    return PageResponse(code, QStringLiteral("Correction Sheet"),
                        Nav(c, weekId, QStringLiteral("/manager/correct")), main);
}

// Unlocking is the page's one command, so its button sends no action and any post that passed
// WithSession() and the manager check runs it. No answers are read from the post either, and the
// context's own prompts take the messages.
WebResponse WebApp::UnlockPage(Context& c) {
    std::shared_ptr<CWeek> week;
    if (const auto refused =
            ManagerWeek(c, QStringLiteral("Only a pool manager can unlock a week."), week))
        return *refused;
    int code = 200;
    bool unlocked = false;
    if (c.request.method == kPost) {
        const Outcome ok = UnlockWeek(c.pool, *week);
        unlocked = ok.done();
        code = StatusOf(ok, c.prompts);
    }
    // Read after the command, unlike on the spreads page, so that the status line and the button
    // follow what UnlockWeek() has done to the week.
    const qint16 status = week->WeekStatus();
    // These are the states in which the button can be pressed; it is shown disabled in the others.
    const bool offered = status == WeekStatusCode::Locked || status == WeekStatusCode::Correcting ||
                         status == WeekStatusCode::Finished;
    const QString main =
        QStringLiteral("<h1>Unlock %1</h1><p class=\"facts\"><span>Status: %2</span></p>")
            .arg(Html::Escape(week->WeekName()), Html::Escape(WeekStatusName(status))) +
        Notices(c.prompts, code,
                unlocked ? QStringLiteral("The week has been unlocked.") : QString()) +
        QStringLiteral(
            "<p>An unlocked week takes changes to its sheets and spreads again, by a pool "
            "manager; lock it again when they are done.</p>") +
        QStringLiteral("<form method=\"post\" action=\"/manager/unlock?week=%1\" id=\"unlock\">")
            .arg(week->WeekId()) +
        Html::CsrfField(c.session.csrf) +
        QStringLiteral("<button type=\"submit\" class=\"primary\"%1>Unlock Week</button></form>")
            .arg(Disabled(!offered));
    return PageResponse(code, QStringLiteral("Unlock ") + week->WeekName(),
                        Nav(c, week->WeekId(), QStringLiteral("/manager/unlock")), main);
}

// Adds a player, then asks whether another one follows. The page belongs to no week, so it checks
// the manager's right directly and gives Nav() the week 0.
WebResponse WebApp::PlayerAddPage(Context& c) {
    const QString managersOnly = QStringLiteral("Only a pool manager can add players.");
    if (!RequireManager(c.pool, managersOnly))
        return ErrorPage(403, managersOnly);
    using Field = CPlayerForm::Field;
    const WebRequest& r = c.request;
    // The answers are not handed to any prompts: the context's prompts start without them, so the
    // question after a save stays open and is shown, and its answer is dealt with below under
    // "added".
    const Command command = CommandOf(r);
    CPlayerForm form(c.pool);
    // The mode is set before Display(), and the texts come after it; PasswordPage() keeps the same
    // order with m_Player.
    form.AddPlayer = true;
    form.Display();
    int code = 200;
    QString added;
    bool askAnother = false;
    if (r.method == kPost) {
        // Yes falls through with nothing set, so the new, empty form is drawn. Only No as the last
        // answer leaves the page.
        if (command.action == QLatin1String("added")) {
            // The answer to "Add Another Player?": No closes the window, Yes empties it.
            if (!command.answers.isEmpty() && command.answers.last().answer == Prompts::Answer::No)
                return Redirect(QStringLiteral("/sheet"));
        } else if (command.action == QLatin1String("save")) {
            // The names are the ids given to PlayerBox() below; a renamed box has to change here
            // too.
            const std::pair<Field, const char*> boxes[] = {
                {Field::FirstName, "first"},   {Field::LastName, "last"},
                {Field::Password, "password"}, {Field::VerPwd, "verify"},
                {Field::PhoneExt, "phone"},    {Field::Email, "email"}};
            for (const auto& [field, name] : boxes)
                form.SetText(field, r.Param(QLatin1String(name)));
            form.SetQuikPick(r.Has(QStringLiteral("quikpick")));
            // A browser sends a checkbox only when it is ticked, so the field's presence is its
            // value.
            form.SetManager(r.Has(QStringLiteral("manager")));
            // The question after the save is shown, and its answer handled, by this page: the
            // player is stored already when it is asked.
            const Outcome stored = form.Ok();
            // Success is read from PlayersAdded and not from the outcome: with the follow-up
            // question still open, the outcome need not be done although the player is stored.
            if (form.PlayersAdded) {
                // The name is taken before ClearFields(), and a missing m_Player gives an empty
                // name.
                added = QStringLiteral("%1 has been added.")
                            .arg(TeamText(form.m_Player ? form.m_Player->FirstName() : QString(),
                                          form.m_Player ? form.m_Player->LastName() : QString()));
                askAnother = !c.prompts.Pending().isEmpty();
                form.ClearFields();
            } else {
                code = StatusOf(stored, c.prompts);
            }
        } else {
            return ErrorPage(400, QStringLiteral("Unknown command."));
        }
    }
    const CPlayerForm::Fields& f = form.fields();
    // A new or emptied form starts at the first name; after a refusal the form says which box to
    // go to.
    const Field focus = code == 200 ? Field::FirstName : form.Focus();
    QString main =
        QStringLiteral("<h1>New Player</h1>") + ManagerLinks() + Notices(c.prompts, code, added);
    main += QStringLiteral(
                "<section class=\"narrow\"><form method=\"post\" "
                "action=\"/manager/player\" id=\"player\" class=\"login\">") +
            Html::CsrfField(c.session.csrf);
    // The question is shown alone, without the player's boxes. Its post returns as "added" and not
    // as "save", so answering cannot store the player a second time.
    if (askAnother) {
        main +=
            Confirmation(c.prompts, QStringLiteral("added")) + QStringLiteral("</form></section>");
        return PageResponse(code, QStringLiteral("New Player"),
                            Nav(c, 0, QStringLiteral("/manager/player")), main);
    }
    // After a refusal the names, phone and e-mail come back filled in, while both passwords are
    // passed as empty and have to be typed again.
    main += PlayerBox(Field::FirstName, QStringLiteral("first"), QStringLiteral("First name"),
                      f.FirstName, focus, QStringLiteral("text"), QStringLiteral("off")) +
            PlayerBox(Field::LastName, QStringLiteral("last"), QStringLiteral("Last name"),
                      f.LastName, focus, QStringLiteral("text"), QStringLiteral("off")) +
            PlayerBox(Field::Password, QStringLiteral("password"), QStringLiteral("Password"), {},
                      focus, QStringLiteral("password"), QStringLiteral("new-password")) +
            PlayerBox(Field::VerPwd, QStringLiteral("verify"), QStringLiteral("Verify password"),
                      {}, Field::None, QStringLiteral("password"), QStringLiteral("new-password")) +
            PlayerBox(Field::PhoneExt, QStringLiteral("phone"), QStringLiteral("Phone/Ext."),
                      f.PhoneExt, focus, QStringLiteral("text"), QStringLiteral("off")) +
            PlayerBox(Field::Email, QStringLiteral("email"), QStringLiteral("E-mail"), f.Email,
                      focus, QStringLiteral("text"), QStringLiteral("off")) +
            QStringLiteral(
                "<label class=\"check\"><input type=\"checkbox\" name=\"quikpik\" value=\"1\"%1> "
                "Quick Picks</label><label class=\"check\"><input type=\"checkbox\" "
                "name=\"manager\" value=\"1\"%2%3> Pool Manager</label>")
                .arg(f.QuikPick ? QStringLiteral(" checked") : QString(),
                     f.Manager ? QStringLiteral(" checked") : QString(),
                     Disabled(!form.ManagerEnabled())) +
            QStringLiteral(
                "<button type=\"submit\" name=\"action\" value=\"save\" "
                "class=\"primary\">OK</button></form></section>");
    return PageResponse(code, QStringLiteral("New Player"),
                        Nav(c, 0, QStringLiteral("/manager/player")), main);
}

// Sets a player's password through the same form class as PlayerAddPage(), here with an existing
// player. The chosen id may also come with a GET and then selects the player in the list.
WebResponse WebApp::PasswordPage(Context& c) {
    const QString managersOnly =
        QStringLiteral("Only a pool manager can change another player's details.");
    if (!RequireManager(c.pool, managersOnly))
        return ErrorPage(403, managersOnly);
    using Field = CPlayerForm::Field;
    const WebRequest& r = c.request;
    bool ok = false;
    const int id = r.Param(QStringLiteral("player")).toInt(&ok);
    // A missing or unreadable number gives 0, which stands for no player: "12" gives 12, "abc"
    // gives 0.
    const qint32 chosen = ok ? id : 0;
    int code = 200;
    QString done;
    CPlayerForm form(c.pool);
    if (r.method == kPost) {
        if (r.Param(QStringLiteral("action")) != QLatin1String("save"))
            return ErrorPage(400, QStringLiteral("Unknown command."));
        // Ids start above 0 here, so a zero or negative one is not looked up. An id the list does
        // not know is expected to end as null and is answered like no choice.
        form.m_Player = chosen > 0 ? c.pool.PlayerList.ItemById(chosen) : nullptr;
        const QString password = r.Param(QStringLiteral("password"));
        // Both checks come before the form is filled, so a post without a player or a password
        // never reaches Ok(). They set 400 themselves, which also makes Notices() mark the message
        // as an error.
        if (!form.m_Player) {
            code = 400;
            prompts().Message(QStringLiteral("Please select player."));
        } else if (password.isEmpty() && r.Param(QStringLiteral("verify")).isEmpty()) {
            // Empty boxes keep the stored password in the player window: nothing to set.
            code = 400;
            prompts().Message(QStringLiteral("Please enter the new password twice."));
        } else {
            form.Display();
            form.SetText(Field::Password, password);
            form.SetText(Field::VerPwd, r.Param(QStringLiteral("verify")));
            const Outcome ok = form.Ok();
            // Both are required for the success text: done() alone does not say that something was
            // stored. If done() holds without Saved(), StatusOf() gives 200 and the page comes
            // back without that text.
            if (ok.done() && form.Saved())
                done = QStringLiteral("The password of %1 has been set.")
                           .arg(TeamText(form.m_Player->FirstName(), form.m_Player->LastName()));
            else
                code = StatusOf(ok, c.prompts);
        }
    }
    // After a success the list goes back to no player, so the next password is not set for the
    // same one by accident; after a refusal the choice is kept. The focus goes to the password box
    // only after a refusal.
    const QString main =
        QStringLiteral("<h1>Set a player&#39;s password</h1>") + ManagerLinks() +
        Notices(c.prompts, code, done) +
        QStringLiteral(
            "<section class=\"narrow\"><p>For a player who has forgotten his password: the "
            "password he logs in with from now on.</p><form method=\"post\" "
            "action=\"/manager/password\" id=\"password-form\" class=\"login\">") +
        Html::CsrfField(c.session.csrf) +
        QStringLiteral(
            "<label for=\"player\">Player</label><select id=\"player\" name=\"player\">"
            "%1</select>")
            .arg(PlayerOptions(c.pool, done.isEmpty() ? chosen : 0)) +
        PlayerBox(Field::Password, QStringLiteral("password"), QStringLiteral("New password"), {},
                  code == 200 ? Field::None : Field::Password, QStringLiteral("password"),
                  QStringLiteral("new-password")) +
        PlayerBox(Field::VerPwd, QStringLiteral("verify"), QStringLiteral("Verify password"), {},
                  Field::None, QStringLiteral("password"), QStringLiteral("new-password")) +
        QStringLiteral(
            "<button type=\"submit\" name=\"action\" value=\"save\" "
            "class=\"primary\">OK</button></form></section>");
    return PageResponse(code, QStringLiteral("Set a player's password"),
                        Nav(c, 0, QStringLiteral("/manager/password")), main);
}
