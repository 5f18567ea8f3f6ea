// The manager's lock page: the lock window's counts and the not-playing list, and the lock.
#include "admin/LockWeek.h"
#include "app/Login.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "web/Html.h"
#include "web/WebApp.h"
#include "web/WebPrompts.h"

// Serves both the view and the lock. A POST tries the lock first and the page is built afterwards
// from what lock then reports, so the counts, the list and the notices belong to the state after
// the attempt.
WebResponse WebApp::LockPage(Context& c) {
    // Checked before anything is read or done; the lock checks it once more itself.
    if (!IsManager(c.pool))
        return ErrorPage(403, QStringLiteral("Only a pool manager can lock a week."));
    // A missing or non-numeric week leaves ok false and ends in the same 404 as an id that
    // WeekList does not have.
    bool ok = false;
    const int weekId = c.request.Param(QStringLiteral("week")).toInt(&ok);
    const auto week = ok ? c.pool.WeekList.ItemById(weekId) : nullptr;
    if (!week)
        return ErrorPage(404, QStringLiteral("The pool has no such week."));
    CLockWeek lock(c.pool);
    // Load comes first: when it fails the POST branch is not reached, so no lock is tried on a
    // week that did not load.
    int status = 200;
    if (!lock.Load(*week))
        status = 500;
    else if (c.request.method == QLatin1String("POST")) {
        // A week that may not be locked answers 409. After a failed Lock() the prompts tell the
        // causes apart: an error among them gives 500, otherwise it counts as a refusal, 409.
        if (!lock.LockEnabled())
            status = 409;
        else if (!lock.Lock())
            status = c.prompts.HasError() ? 500 : 409;
    }
    // Collected after the lock attempt, so that its messages are included.
    QString notices;
    for (const auto& n : c.prompts.Notices())
        notices += QStringLiteral("<p class=\"notice%1\">%2</p>")
                       .arg(n.error ? QStringLiteral(" error") : QString(), Html::Escape(n.text));
    if (lock.Locked())
        notices += QStringLiteral("<p class=\"notice ok\">The week has been locked.</p>");
    QString list;
    for (const auto& p : lock.NotPlaying())
        list += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(Html::Escape(p.Name), Html::Escape(p.Phone));
    // This only greys out the button; a POST sent anyway still meets the LockEnabled() test above.
    const bool canLock = !lock.Locked() && lock.LockEnabled() &&
                         (week->WeekStatus() == WeekStatusCode::Open ||
                          week->WeekStatus() == WeekStatusCode::Unlocked);
    // The form's address repeats the week, which the POST reads back through Param. The button
    // part stays separate because it has a %1 of its own.
    const QString main =
        QStringLiteral(
            "<h1>Lock %1</h1><div id=\"notices\" role=\"status\" aria-live=\"polite\">%2</div>"
            "<dl class=\"facts\"><dt>%3</dt><dd>%4</dd><dt>%5</dt><dd>%6</dd></dl>"
            "<table><caption>%7</caption><thead><tr><th scope=\"col\">Player</th>"
            "<th scope=\"col\">Phone</th></tr></thead><tbody>%8</tbody></table>"
            "<form method=\"post\" action=\"/manager/lock?week=%9\">")
            .arg(Html::Escape(week->WeekName()), notices, Html::Escape(lock.PlayerCountCaption()),
                 QString::number(lock.PlayerCount()), Html::Escape(CLockWeek::QuikPickCaption()),
                 QString::number(lock.QuikPickCount()), Html::Escape(CLockWeek::FrameCaption()),
                 list, QString::number(weekId)) +
        Html::CsrfField(c.session.csrf) +
        QStringLiteral("<button type=\"submit\" class=\"primary\"%1>Lock Week</button></form>")
            .arg(canLock ? QString() : QStringLiteral(" disabled"));
    WebResponse r;
    r.status = status;
    // The week name goes in unescaped here, since Page escapes the title; in the heading above it
    // had to be escaped by hand.
    r.body = Html::Page(QStringLiteral("Lock ") + week->WeekName(),
                        Nav(c, static_cast<qint16>(weekId), QStringLiteral("/manager/lock")), main);
    return r;
}
