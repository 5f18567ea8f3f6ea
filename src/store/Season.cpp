#include "Season.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTime>
#include <map>

#include "Csv.h"

#include "base/ControlChars.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"

namespace {

const QString kTeamsHeader =
    QStringLiteral("TeamId,TeamCity,TeamName,TeamAbbrev,DivisionId,ConferenceId");
const QString kGamesHeader = QStringLiteral("WeekId,GameId,GameDay,AwayAbbrev,HomeAbbrev");

constexpr int kMaxTeamId = kTieMarker - 1;  // 254 and 255 are markers in a picks string
constexpr int kTeamCityLength = 20;
constexpr int kTeamNameLength = 20;
constexpr int kTeamAbbrevLength = 5;

using Csv::Fail;
using Csv::ReadRows;
using CsvRow = Csv::Row;

qint16 Number(const QString& value, const QString& column, int low, int high, const QString& file,
              int line) {
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    if (!ok || v < low || v > high) {
        Fail(file, line,
             QStringLiteral("%1 \"%2\" is not a whole number from %3 to %4")
                 .arg(column, ShortValue(value), QString::number(low), QString::number(high)));
    }
    return static_cast<qint16>(v);
}

// "yyyy-MM-dd HH:mm" as a calendar date and a clock time, free of any time zone.
QString GameDay(const QString& value, const QString& file, int line) {
    const QStringList parts = value.split(u' ');
    const QDate date =
        parts.size() == 2 ? QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd")) : QDate();
    const QTime time =
        parts.size() == 2 ? QTime::fromString(parts[1], QStringLiteral("HH:mm")) : QTime();
    if (!date.isValid() || !time.isValid()) {
        Fail(file, line,
             QStringLiteral("GameDay \"%1\" is not a date and time of the form YYYY-MM-DD HH:MM")
                 .arg(ShortValue(value)));
    }
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           time.toString(QStringLiteral("HH:mm"));
}

// A team's text as it is stored: no control characters (they would reach every report and
// window) and no longer than its column.
QString TeamText(const QString& value, const QString& column, int maxLength, const QString& file,
                 int line) {
    if (HasControlCharacter(value))
        Fail(file, line,
             QStringLiteral("%1 \"%2\" holds a control character (a line break, tab, escape or "
                            "direction mark)")
                 .arg(column, ShortValue(value)));
    if (value.size() > maxLength)
        Fail(file, line,
             QStringLiteral("%1 \"%2\" is longer than %3 characters")
                 .arg(column, ShortValue(value))
                 .arg(maxLength));
    return value;
}

std::vector<SeasonTeam> ParseTeams(const QString& csv, const QString& file) {
    std::vector<SeasonTeam> teams;
    QHash<int, int> idLine;          // TeamId -> line
    QHash<QString, int> abbrevLine;  // TeamAbbrev, trimmed and case-folded -> line
    for (const CsvRow& row : ReadRows(csv, kTeamsHeader, file)) {
        const QStringList& f = row.fields;
        SeasonTeam t;
        t.TeamId = Number(f[0], QStringLiteral("TeamId"), 1, kMaxTeamId, file, row.line);
        if (idLine.contains(t.TeamId)) {
            Fail(file, row.line,
                 QStringLiteral("TeamId %1 is already used on line %2")
                     .arg(t.TeamId)
                     .arg(idLine[t.TeamId]));
        }
        t.TeamCity = TeamText(f[1], QStringLiteral("TeamCity"), kTeamCityLength, file, row.line);
        t.TeamName = TeamText(f[2], QStringLiteral("TeamName"), kTeamNameLength, file, row.line);
        t.TeamAbbrev =
            TeamText(f[3], QStringLiteral("TeamAbbrev"), kTeamAbbrevLength, file, row.line);
        if (t.TeamAbbrev.trimmed().isEmpty()) {
            Fail(file, row.line, QStringLiteral("TeamAbbrev is empty"));
        }
        // Picks name a team by its abbreviation in any letter case, so two abbreviations that
        // differ only in case (or in blanks around them) would name the same team.
        const QString abbrevKey = t.TeamAbbrev.trimmed().toCaseFolded();
        if (abbrevLine.contains(abbrevKey)) {
            Fail(file, row.line,
                 QStringLiteral("TeamAbbrev \"%1\" is already used on line %2 (letter case "
                                "and blanks do not tell abbreviations apart)")
                     .arg(t.TeamAbbrev, QString::number(abbrevLine[abbrevKey])));
        }
        t.DivisionId = Number(f[4], QStringLiteral("DivisionId"), 1, 6, file, row.line);
        t.ConferenceId = Number(f[5], QStringLiteral("ConferenceId"), 1, 2, file, row.line);
        // Divisions 1 to 3 are the AFC (conference 1), 4 to 6 the NFC (conference 2).
        const int conference = t.DivisionId <= 3 ? 1 : 2;
        if (t.ConferenceId != conference) {
            Fail(file, row.line,
                 QStringLiteral("DivisionId %1 belongs to ConferenceId %2, not %3")
                     .arg(t.DivisionId)
                     .arg(conference)
                     .arg(t.ConferenceId));
        }
        idLine.insert(t.TeamId, row.line);
        abbrevLine.insert(abbrevKey, row.line);
        teams.push_back(std::move(t));
    }
    if (teams.empty()) {
        Fail(file, 2, QStringLiteral("the file holds no teams"));
    }
    return teams;
}

// The game ids a week of n games must use, as text: "GameId 15", "GameIds 1 and 15",
// "GameIds 1, 2 and 15", "GameIds 1 to 13 and 15".
QString ExpectedIds(int n) {
    switch (n) {
        case 1:
            return QStringLiteral("GameId %1").arg(kMondayGameId);
        case 2:
            return QStringLiteral("GameIds 1 and %1").arg(kMondayGameId);
        case 3:
            return QStringLiteral("GameIds 1, 2 and %1").arg(kMondayGameId);
        default:
            return QStringLiteral("GameIds 1 to %1 and %2").arg(n - 1).arg(kMondayGameId);
    }
}

std::vector<SeasonGame> ParseGames(const QString& csv, const QString& file,
                                   const std::vector<SeasonTeam>& teams, const QString& teamsFile) {
    QHash<QString, qint16> teamIds;
    for (const SeasonTeam& t : teams) {
        teamIds.insert(t.TeamAbbrev, t.TeamId);
    }
    std::vector<SeasonGame> games;
    std::map<int, QMap<int, int>> weekGames;  // WeekId -> GameId -> line
    QHash<qint32, int> teamWeekLine;          // (WeekId, TeamId) -> line
    for (const CsvRow& row : ReadRows(csv, kGamesHeader, file)) {
        const QStringList& f = row.fields;
        SeasonGame g;
        g.WeekId = Number(f[0], QStringLiteral("WeekId"), 1, kWeekCount, file, row.line);
        g.GameId = Number(f[1], QStringLiteral("GameId"), 1, kMondayGameId, file, row.line);
        QMap<int, int>& ids = weekGames[g.WeekId];
        if (ids.contains(g.GameId)) {
            Fail(file, row.line,
                 QStringLiteral("GameId %1 of week %2 is already used on line %3")
                     .arg(g.GameId)
                     .arg(g.WeekId)
                     .arg(ids[g.GameId]));
        }
        g.GameDay = GameDay(f[2], file, row.line);
        const QString sides[2] = {QStringLiteral("AwayAbbrev"), QStringLiteral("HomeAbbrev")};
        qint16 sideIds[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            const QString& abbrev = f[3 + s];
            if (!teamIds.contains(abbrev)) {
                Fail(file, row.line,
                     QStringLiteral("%1 \"%2\" is not a team of %3")
                         .arg(sides[s], ShortValue(abbrev), teamsFile));
            }
            sideIds[s] = teamIds.value(abbrev);
        }
        g.AwayId = sideIds[0];
        g.HomeId = sideIds[1];
        if (g.AwayId == g.HomeId) {
            Fail(file, row.line, QStringLiteral("a team cannot play itself (%1)").arg(f[3]));
        }
        for (int s = 0; s < 2; ++s) {
            const qint32 key = (qint32{g.WeekId} << 16) | sideIds[s];
            if (teamWeekLine.contains(key)) {
                Fail(file, row.line,
                     QStringLiteral("%1 already plays in week %2 on line %3")
                         .arg(f[3 + s], QString::number(g.WeekId),
                              QString::number(teamWeekLine[key])));
            }
            teamWeekLine.insert(key, row.line);
        }
        ids.insert(g.GameId, row.line);
        games.push_back(std::move(g));
    }
    // A week of n games numbers them 1 to n-1; its last, the Monday night game, is always 15.
    // The ids are unique, so a week whose ids all lie in that set uses each of them.
    for (const auto& [week, ids] : weekGames) {
        const int n = static_cast<int>(ids.size());
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            if (it.key() != kMondayGameId && it.key() > n - 1) {
                throw GavError(Err::InvalidCall,
                               QStringLiteral("%1: week %2: a week of %3 %4 uses %5, but "
                                              "line %6 has GameId %7")
                                   .arg(file, QString::number(week), QString::number(n),
                                        n == 1 ? QStringLiteral("game") : QStringLiteral("games"),
                                        ExpectedIds(n), QString::number(it.value()),
                                        QString::number(it.key())));
            }
        }
    }
    return games;
}

QString ReadText(const QString& path) {
    return Csv::ReadFile(path);
}

}  // namespace

// Outside any namespace: the macro declares the resource's registration function.
static void InitSeasonResources() {
    Q_INIT_RESOURCE(season);
}

Season ParseSeason(const QString& teamsCsv, const QString& gamesCsv, const QString& teamsName,
                   const QString& gamesName) {
    Season season;
    season.teams = ParseTeams(teamsCsv, teamsName);
    season.games = ParseGames(gamesCsv, gamesName, season.teams, teamsName);
    return season;
}

Season ReadSeasonFiles(const QString& teamsPath, const QString& gamesPath) {
    const QString teams = ReadText(teamsPath);
    const QString games = ReadText(gamesPath);
    return ParseSeason(teams, games, QFileInfo(teamsPath).fileName(),
                       QFileInfo(gamesPath).fileName());
}

Season BundledSeason() {
    static const bool registered = (InitSeasonResources(), true);
    Q_UNUSED(registered);
    return ParseSeason(ReadText(QStringLiteral(":/season/teams.csv")),
                       ReadText(QStringLiteral(":/season/games.csv")), QStringLiteral("teams.csv"),
                       QStringLiteral("games.csv"));
}
