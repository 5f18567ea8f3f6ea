#include "PageParts.h"

#include <QRegularExpression>

#include "model/CTeam.h"
#include "store/Season.h"
#include "web/Html.h"
#include "web/WebPrompts.h"

namespace PageParts {

QString Notices(const WebPrompts& prompts) {
    QString n;
    for (const auto& notice : prompts.Notices())
        n += QStringLiteral("<p class=\"notice%1\">%2</p>")
                 .arg(notice.error ? QStringLiteral(" error") : QString(),
                      Html::Escape(notice.text));
    return QStringLiteral("<div id=\"notices\" role=\"status\" aria-live=\"polite\">%1</div>")
        .arg(n);
}

QString HelmetPath(const CTeam& team, bool away) {
    const QString side = away ? QStringLiteral("away") : QStringLiteral("home");
    const int club = HelmetClubId(team.TeamCity() + QLatin1Char(' ') + team.TeamName());
    if (club > 0)
        return QStringLiteral("/helmets/%1_%2.svg").arg(side).arg(club, 2, 10, QLatin1Char('0'));
    // Only letters and digits reach the address (the plain helmet shows at most three).
    QString letters = team.TeamAbbrev().toUpper();
    letters.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    return QStringLiteral("/helmets/plain_%1_%2.svg").arg(side, letters.left(3));
}

QString HelmetImage(const CTeam* team, bool away) {
    if (!team)
        return {};
    return QStringLiteral(
               "<img class=\"helmet\" src=\"%1\" alt=\"\" width=\"45\" height=\"36\" "
               "loading=\"lazy\">")
        .arg(Html::Escape(HelmetPath(*team, away)));
}

}  // namespace PageParts
