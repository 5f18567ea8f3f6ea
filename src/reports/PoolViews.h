#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Pool;

// What the NFL standings and the yearly winner windows show, built without widgets.

// One team row of the standings: "Dallas Cowboys", its record ("9-6-1", or "9-7" without ties),
// points for and against.
struct StandingsRow {
    QString team;
    QString record;
    QString pointsFor;
    QString pointsAgainst;
};

// "NFL Standings - " and the week's name.
QString StandingsCaption(const QString& sWeekName);

// The standings as of week iWeekId, one row per team in the order conference, division (the
// windows place row k in slot k: AFC East, Central, West, then NFC East, Central, West). Errors
// are shown; the rows read so far are kept.
QList<StandingsRow> StandingsRows(Pool& pool, qint16 iWeekId);

// The yearly winners: up to three names of the rank-1 players of the season's last week, and
// one row per player paid from the yearly pot ("name\trank\tprize"), in rank order.
struct YearWinnerView {
    QStringList winners;
    QStringList paid;
};
YearWinnerView YearWinners(Pool& pool);
// "Player" followed by nameSpaces spaces, then "Rank" and "Pool Points", separated by tabs.
QString YearWinnerHeader(int nameSpaces);
