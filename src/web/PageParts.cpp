/*
 * Builds HTML fragments for the pages and escapes the texts in them, so callers insert the results
 * as they are. A question spans two requests: QuestionFields stores the answers so far, the open
 * question and the command in hidden fields, and QuestionBox adds the buttons that send the next
 * answer. Both belong in the same form and depend on the same Pending() text.
 */
#include "PageParts.h"

#include <QRegularExpression>

#include "model/CTeam.h"
#include "store/Season.h"
#include "web/Html.h"
#include "web/WebPrompts.h"

namespace PageParts {

// The region is written even when there are no notices, so its id is on the page either way.
QString Notices(const WebPrompts& prompts) {
    QString n;
    for (const auto& notice : prompts.Notices())
        n += QStringLiteral("<p class=\"notice%1\">%2</p>")
                 .arg(notice.error ? QStringLiteral(" error") : QString(),
                      Html::Escape(notice.text));
    return QStringLiteral("<div id=\"notices\" role=\"status\" aria-live=\"polite\">%1</div>")
        .arg(n);
}

QString Hidden(const QString& name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(Html::Escape(name), Html::Escape(value));
}

QString QuestionFields(const WebPrompts& prompts, const QString& action) {
    if (prompts.Pending().isEmpty())
        return {};
    QString html;
    // Each answer adds one q and one a, so the two repeated fields pair up by position and their
    // order must be kept.
    for (const auto& given : prompts.Used()) {
        html += Hidden(QStringLiteral("q"), given.question);
        html += Hidden(QStringLiteral("a"), WebPrompts::AnswerText(given.answer));
    }
    return html + Hidden(QStringLiteral("pending"), prompts.Pending()) +
           Hidden(QStringLiteral("then"), action);
}

QString QuestionBox(const WebPrompts& prompts) {
    if (prompts.Pending().isEmpty())
        return {};
    // The buttons use the action field for the answer, which is why the command itself travels in
    // the then field.
    return QStringLiteral(
               "<div class=\"confirm\" role=\"alertdialog\" aria-modal=\"false\" "
               "aria-labelledby=\"question\"><p id=\"question\">%1</p>"
               "<button type=\"submit\" name=\"action\" value=\"answer:yes\" "
               "class=\"primary\" autofocus>Yes</button> <button type=\"submit\" "
               "name=\"action\" value=\"answer:no\">No</button></div>")
        .arg(Html::Escape(prompts.Pending()));
}

// An id that is not in the list marks no option as selected, and the browser then shows the first
// one, the prompt.
QString PlayerOptions(const QList<ComboEntry>& players, qint32 selected, const QString& prompt) {
    QString options =
        QStringLiteral("<option value=\"0\"%1>%2</option>")
            .arg(selected == 0 ? QStringLiteral(" selected") : QString(), Html::Escape(prompt));
    for (const ComboEntry& e : players)
        options += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                       .arg(e.itemData)
                       .arg(e.itemData == selected ? QStringLiteral(" selected") : QString(),
                            Html::Escape(e.text));
    return options;
}

QString HelmetPath(const CTeam& team, bool away) {
    const QString side = away ? QStringLiteral("away") : QStringLiteral("home");
    // A club number above 0 picks the club's own picture, padded to two digits: club 7 at home
    // gives home_07.svg.
    const int club = HelmetClubId(team.TeamCity() + QLatin1Char(' ') + team.TeamName());
    if (club > 0)
        return QStringLiteral("/helmets/%1_%2.svg").arg(side).arg(club, 2, 10, QLatin1Char('0'));
    // Only letters and digits reach the address (the plain helmet shows at most three).
    QString letters = team.TeamAbbrev().toUpper();
    // Upper case has to come first, as the pattern would drop small letters: "n.y.g" becomes
    // "N.Y.G", then "NYG", and at home plain_home_NYG.svg.
    letters.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    return QStringLiteral("/helmets/plain_%1_%2.svg").arg(side, letters.left(3));
}

QString HelmetImage(const CTeam* team, bool away) {
    if (!team)
        return {};
    // The fixed width and height reserve the space, so the page does not shift when the lazily
    // loaded picture arrives.
    return QStringLiteral(
               "<img class=\"helmet\" src=\"%1\" alt=\"\" width=\"45\" height=\"36\" "
               "loading=\"lazy\">")
        .arg(Html::Escape(HelmetPath(*team, away)));
}

}  // namespace PageParts
