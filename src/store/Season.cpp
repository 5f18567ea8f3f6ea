/*
 * Turns a teams table and a games table, both CSV text, into one checked Season, and keeps that
 * season's shape and division names as settings of a pool. ParseSeason reads the teams first,
 * since the games are looked up among them and the number of teams sets the game rows of a week.
 * Both tables come in two forms, told apart by their header line: one carries stored numbers, the
 * other carries names and gets its numbers here. Bad input ends the parse with an error, so a
 * caller gets a complete season or none. The settings functions work on an open pool and are
 * called separately from parsing.
 */
#include "Season.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <map>
#include <tuple>

#include "CDatabase.h"
#include "Csv.h"

#include "base/ControlChars.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"

namespace {

// The 1996 forms, whose divisions, weeks and games carry their stored numbers, and today's,
// which name the divisions and weeks as a schedule does and leave the numbering to the program.
const QString kTeamsHeader =
    QStringLiteral("TeamId,TeamCity,TeamName,TeamAbbrev,DivisionId,ConferenceId");
const QString kTeamsNamedHeader =
    QStringLiteral("TeamId,TeamCity,TeamName,TeamAbbrev,Conference,Division");
const QString kGamesHeader = QStringLiteral("WeekId,GameId,GameDay,AwayAbbrev,HomeAbbrev");
const QString kGamesNamedHeader = QStringLiteral("Week,GameDay,AwayAbbrev,HomeAbbrev");

// The highest id a team may have, one below the lower marker, so a stored team id can't be
// mistaken for a marker.
constexpr int kMaxTeamId = kTieMarker - 1;  // 254 and 255 are markers in a picks string
constexpr int kTeamCityLength = 20;
constexpr int kTeamNameLength = 20;
constexpr int kTeamAbbrevLength = 5;
constexpr int kDivisionNameLength = 20;
constexpr int kMaxConferences = 2;
constexpr int kMaxDivisionTeams = 5;
constexpr int kMaxTeams = 2 * kMaxGameRows;  // every team plays in a full week

using Csv::Fail;
using Csv::ReadRows;
using CsvRow = Csv::Row;

// Fail does not return, so the last line is reached only with a value inside low to high. The cast
// to qint16 loses nothing as long as callers pass bounds that fit in 16 bits.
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
    // Exactly one space must part date and time: two spaces give three parts, which leaves both
    // values invalid and the text refused.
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
    // Written back in fixed width with the largest unit first, so comparing two of these texts as
    // strings compares the times. ParseGames sorts kick-offs that way and depends on this form.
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
    // The length counts UTF-16 units, and blanks at either end count too, because the text is
    // returned untrimmed.
    if (value.size() > maxLength)
        Fail(file, line,
             QStringLiteral("%1 \"%2\" is longer than %3 characters")
                 .arg(column, ShortValue(value))
                 .arg(maxLength));
    return value;
}

// The text's first line, as the header check reads it.
QString FirstLine(const QString& text) {
    // The header must match a constant exactly, so a byte order mark in front and the carriage
    // return of a CRLF ending are taken off first. Otherwise a file with named columns would be
    // taken for the numbered form.
    QString line = text.section(u'\n', 0, 0);
    if (line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// A conference's or a division's name as it is stored: a short, plain word or two.
QString DivisionText(const QString& value, const QString& column, const QString& file, int line) {
    // Trimmed before it is measured and stored, because names are compared to find their ids:
    // "East" and "East " must end up as the same division.
    const QString v = TeamText(value.trimmed(), column, kDivisionNameLength, file, line);
    if (v.isEmpty())
        Fail(file, line, QStringLiteral("%1 is empty").arg(column));
    return v;
}

// The two results of ParseTeams. An empty divisions list tells later steps that the file gave
// numbers, and WriteSeasonNames then stores no names.
struct ParsedTeams {
    std::vector<SeasonTeam> teams;
    std::vector<SeasonDivision> divisions;  // only when the file names them
};

// Reads the rows once, in file order, and stops at the first one that breaks a rule. Both forms
// end with the same DivisionId and ConferenceId fields filled; in the named form those numbers
// follow from the order in which names first appear, so reordering the file's rows can change
// them.
ParsedTeams ParseTeams(const QString& csv, const QString& file) {
    // The file names its divisions ("AFC","East") or gives the 1996 numbers (DivisionId 1 to 6).
    const bool named = FirstLine(csv) == kTeamsNamedHeader;
    ParsedTeams parsed;
    std::vector<SeasonTeam>& teams = parsed.teams;
    // These tables hold the rows accepted so far. A row is entered only after its own checks, so a
    // duplicate is reported with the line of the earlier row.
    QHash<int, int> idLine;          // TeamId -> line
    QHash<QString, int> abbrevLine;  // TeamAbbrev, trimmed and case-folded -> line
    QStringList conferences;         // in the order they first appear
    QHash<int, int> divisionTeams;   // DivisionId -> teams so far
    for (const CsvRow& row : ReadRows(csv, named ? kTeamsNamedHeader : kTeamsHeader, file)) {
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
        // The trimmed text is only tested here; the abbreviation is stored with its blanks, and
        // the games file has to match that stored form.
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
        if (named) {
            const QString conference =
                DivisionText(f[4], QStringLiteral("Conference"), file, row.line);
            const QString division = DivisionText(f[5], QStringLiteral("Division"), file, row.line);
            // A name not seen before takes the next free place, until kMaxConferences are known.
            // With "AFC" and "NFC" already listed, a third spelling such as "Afc" is refused,
            // since the comparison is case-sensitive.
            if (!conferences.contains(conference)) {
                if (conferences.size() == kMaxConferences)
                    Fail(file, row.line,
                         QStringLiteral("Conference \"%1\" is unknown: a season has %2 "
                                        "conferences, %3")
                             .arg(ShortValue(conference))
                             .arg(kMaxConferences)
                             .arg(conferences.join(QStringLiteral(" and "))));
                conferences << conference;
            }
            // Ids count from 1 in order of appearance: if the first row says "NFC", the NFC is
            // conference 1 in this season.
            t.ConferenceId = static_cast<qint16>(conferences.indexOf(conference) + 1);
            // A division is known by conference and name together, because both conferences may
            // have an "East".
            const auto known = std::find_if(
                parsed.divisions.cbegin(), parsed.divisions.cend(), [&](const SeasonDivision& d) {
                    return d.ConferenceId == t.ConferenceId && d.Division == division;
                });
            if (known != parsed.divisions.cend()) {
                t.DivisionId = known->DivisionId;
            } else {
                // The next number in order of appearance. Rows for AFC East, AFC North, then NFC
                // East give divisions 1, 2 and 3, so here a DivisionId alone does not tell the
                // conference as it does in the numbered form.
                t.DivisionId = static_cast<qint16>(parsed.divisions.size() + 1);
                parsed.divisions.push_back({t.DivisionId, t.ConferenceId, conference, division});
            }
        } else {
            // The columns stand in the opposite order to the named form: the division comes first
            // here, the conference second.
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
        }
        // A missing entry starts at 0, so the count includes this row: a fifth team passes and a
        // sixth is refused.
        if (++divisionTeams[t.DivisionId] > kMaxDivisionTeams) {
            Fail(file, row.line,
                 QStringLiteral("the division of %1 would have more than %2 teams")
                     .arg(t.TeamAbbrev)
                     .arg(kMaxDivisionTeams));
        }
        idLine.insert(t.TeamId, row.line);
        abbrevLine.insert(abbrevKey, row.line);
        teams.push_back(std::move(t));
        // Tested after the row is added, so exactly kMaxTeams teams are accepted and the error
        // points at the first one too many.
        if (static_cast<int>(teams.size()) > kMaxTeams) {
            Fail(file, row.line,
                 QStringLiteral("a season has at most %1 teams (%2 games a week)")
                     .arg(kMaxTeams)
                     .arg(kMaxGameRows));
        }
    }
    if (teams.empty()) {
        Fail(file, 2, QStringLiteral("the file holds no teams"));
    }
    return parsed;
}

// The game ids a week of n games must use, as text: "GameId 15", "GameIds 1 and 15",
// "GameIds 1, 2 and 15", "GameIds 1 to 13 and 15" (with the season's last row for 15).
QString ExpectedIds(int n, int last) {
    // Only the wording of an error message; the rule itself is checked in ParseGames. n is at
    // least 1, as a week is listed there only once it has a game.
    switch (n) {
        case 1:
            return QStringLiteral("GameId %1").arg(last);
        case 2:
            return QStringLiteral("GameIds 1 and %1").arg(last);
        case 3:
            return QStringLiteral("GameIds 1, 2 and %1").arg(last);
        default:
            return QStringLiteral("GameIds 1 to %1 and %2").arg(n - 1).arg(last);
    }
}

// The week column of a season that numbers its games itself: "P1" to "P4" for the preseason
// weeks, "1" on for the regular ones. Gives the preseason week (1 to 4) or the regular week, one
// of them 0.
std::pair<int, int> WeekLabel(const QString& value, const QString& file, int line) {
    // A label that starts with P but has a bad number, such as "P0" or "P9", falls through to the
    // error below; it is not tried as a regular week. The pair is (preseason, regular), so "P2"
    // gives {2, 0} and "7" gives {0, 7}.
    const QString v = value.trimmed();
    bool ok = false;
    if (v.startsWith(u'P') || v.startsWith(u'p')) {
        const int k = v.mid(1).toInt(&ok, 10);
        if (ok && k >= 1 && k <= kMaxPreseasonWeeks)
            return {k, 0};
    } else {
        const int n = v.toInt(&ok, 10);
        if (ok && n >= 1 && n <= kWeekCount)
            return {0, n};
    }
    Fail(file, line,
         QStringLiteral("Week \"%1\" is neither a preseason week P1 to P%2 nor a regular week 1 to "
                        "%3")
             .arg(ShortValue(value))
             .arg(kMaxPreseasonWeeks)
             .arg(kWeekCount));
}

// A game on its way through ParseGames. The line is kept for checks that can run only once the
// whole file is read. Both week labels stay 0 in the numbered form, where game.WeekId is set
// directly.
struct GameRow {
    int line = 0;
    int preseason = 0, regular = 0;  // the week as the file names it
    SeasonGame game;
};

// The teams and the kick-off of a row, shared by both forms of the games file.
void ReadGameFields(GameRow& r, const QString& day, const QString& away, const QString& home,
                    const QHash<QString, qint16>& teamIds, const QString& file,
                    const QString& teamsFile) {
    // The normalised text is stored, not the file's own.
    r.game.GameDay = GameDay(day, file, r.line);
    const QString sides[2] = {QStringLiteral("AwayAbbrev"), QStringLiteral("HomeAbbrev")};
    const QString abbrevs[2] = {away, home};
    qint16 sideIds[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        // The lookup is exact in letter case and blanks, so a games file must write an
        // abbreviation just as the teams file does.
        if (!teamIds.contains(abbrevs[s])) {
            Fail(file, r.line,
                 QStringLiteral("%1 \"%2\" is not a team of %3")
                     .arg(sides[s], ShortValue(abbrevs[s]), teamsFile));
        }
        sideIds[s] = teamIds.value(abbrevs[s]);
    }
    r.game.AwayId = sideIds[0];
    r.game.HomeId = sideIds[1];
    // Compared by id, after both sides are known to be teams.
    if (r.game.AwayId == r.game.HomeId) {
        Fail(file, r.line, QStringLiteral("a team cannot play itself (%1)").arg(away));
    }
}

// Every team at most once a week, and no week of more than G games: rows are added in file
// order with their WeekIds set.
class WeekChecker {
  public:
    // Keeps a reference to abbrevs, so that table must outlive the checker; the file name is
    // copied.
    WeekChecker(int gameRows, const QHash<qint16, QString>& abbrevs, const QString& file)
        : m_gameRows(gameRows), m_abbrevs(abbrevs), m_file(file) {}

    // Counts the game, then books both its teams for the week. It has to see a row once only: a
    // second call with the same row would report its teams as already playing.
    void Add(const GameRow& r) {
        const SeasonGame& g = r.game;
        // This can fail only for the named form. In the numbered form the ids of a week are
        // distinct and lie in 1 to G, so there are never more than G of them.
        if (++m_weekGames[g.WeekId] > m_gameRows) {
            Fail(m_file, r.line,
                 QStringLiteral("week %1 has more than %2 games, the most a week of this season "
                                "holds")
                     .arg(g.WeekId)
                     .arg(m_gameRows));
        }
        for (const qint16 team : {g.AwayId, g.HomeId}) {
            // Week in the upper 16 bits, team in the lower: week 3 and team 7 give 3 * 65536 + 7 =
            // 196615. Team ids are positive, so the two parts cannot overlap.
            const qint32 key = (qint32{g.WeekId} << 16) | team;
            if (m_teamWeekLine.contains(key)) {
                Fail(m_file, r.line,
                     QStringLiteral("%1 already plays in week %2 on line %3")
                         .arg(m_abbrevs.value(team), QString::number(g.WeekId),
                              QString::number(m_teamWeekLine[key])));
            }
            m_teamWeekLine.insert(key, r.line);
        }
    }

  private:
    int m_gameRows;
    const QHash<qint16, QString>& m_abbrevs;
    QString m_file;
    QHash<qint32, int> m_teamWeekLine;  // (WeekId, TeamId) -> line
    QHash<int, int> m_weekGames;        // WeekId -> games so far
};

// Returns the games in file order, with WeekId and GameId set, and fills shape on the way. The
// numbered form checks the ids it is given; the named form must read all rows before it can assign
// any, because the number of preseason weeks shifts the regular ones.
std::vector<SeasonGame> ParseGames(const QString& csv, const QString& file,
                                   const std::vector<SeasonTeam>& teams, const QString& teamsFile,
                                   SeasonShape& shape) {
    QHash<QString, qint16> teamIds;
    QHash<qint16, QString> abbrevs;
    for (const SeasonTeam& t : teams) {
        teamIds.insert(t.TeamAbbrev, t.TeamId);
        abbrevs.insert(t.TeamId, t.TeamAbbrev);
    }
    // Half as many games a week as there are teams, and never fewer rows than a 1996 pool has.
    shape.GameRows = std::max(kDefaultGameRows, static_cast<int>(teams.size() + 1) / 2);
    // The row of a week's final game, however few games the week has. An odd number of teams is
    // rounded up, so 31 and 32 teams both ask for 16 rows. The team limit in ParseTeams keeps that
    // half within kMaxGameRows, the highest value ReadSeasonShape accepts.
    const int last = shape.GameRows;
    std::vector<GameRow> rows;
    WeekChecker weeks(last, abbrevs, file);

    // Any header other than the named one is handled as the numbered form, and ReadRows is given
    // that form's header.
    if (FirstLine(csv) != kGamesNamedHeader) {
        // The 1996 form: WeekIds and GameIds as stored, four preseason weeks.
        shape.PreseasonWeeks = kDefaultPreseasonWeeks;
        // Sorted on both levels, so when several ids are wrong the error names the lowest week
        // and, within it, the lowest wrong id.
        std::map<int, QMap<int, int>> weekGames;  // WeekId -> GameId -> line
        for (const CsvRow& row : ReadRows(csv, kGamesHeader, file)) {
            const QStringList& f = row.fields;
            GameRow r;
            r.line = row.line;
            r.game.WeekId = Number(f[0], QStringLiteral("WeekId"), 1, kWeekCount, file, row.line);
            r.game.GameId = Number(f[1], QStringLiteral("GameId"), 1, last, file, row.line);
            QMap<int, int>& ids = weekGames[r.game.WeekId];
            if (ids.contains(r.game.GameId)) {
                Fail(file, row.line,
                     QStringLiteral("GameId %1 of week %2 is already used on line %3")
                         .arg(r.game.GameId)
                         .arg(r.game.WeekId)
                         .arg(ids[r.game.GameId]));
            }
            ReadGameFields(r, f[2], f[3], f[4], teamIds, file, teamsFile);
            // The week is already set from the file, so the row can be checked at once, while
            // reading.
            weeks.Add(r);
            ids.insert(r.game.GameId, row.line);
            rows.push_back(std::move(r));
        }
        // A week of n games numbers them 1 to n-1; its last game is always row G. The ids are
        // unique, so a week whose ids all lie in that set uses each of them.
        for (const auto& [week, ids] : weekGames) {
            const int n = static_cast<int>(ids.size());
            for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
                // With 15 rows, a week of three games may use 1, 2 and 15. An id of 3 is refused:
                // it is not 15 and is above n - 1 = 2. A week of one game leaves only 15.
                if (it.key() != last && it.key() > n - 1) {
                    throw GavError(
                        Err::InvalidCall,
                        QStringLiteral("%1: week %2: a week of %3 %4 uses %5, but line %6 has "
                                       "GameId %7")
                            .arg(file, QString::number(week), QString::number(n),
                                 n == 1 ? QStringLiteral("game") : QStringLiteral("games"),
                                 ExpectedIds(n, last), QString::number(it.value()),
                                 QString::number(it.key())));
                }
            }
        }
    } else {
        // Today's form: weeks as the schedule names them, games numbered in kick-off order.
        QSet<int> preseasonWeeks;
        // The highest regular week and the line where it first appears, for the check of the
        // season's length.
        int lastRegular = 0, lastRegularLine = 0;
        for (const CsvRow& row : ReadRows(csv, kGamesNamedHeader, file)) {
            const QStringList& f = row.fields;
            GameRow r;
            r.line = row.line;
            std::tie(r.preseason, r.regular) = WeekLabel(f[0], file, row.line);
            ReadGameFields(r, f[1], f[2], f[3], teamIds, file, teamsFile);
            if (r.preseason)
                preseasonWeeks.insert(r.preseason);
            if (r.regular > lastRegular) {
                lastRegular = r.regular;
                lastRegularLine = row.line;
            }
            rows.push_back(std::move(r));
        }
        // The preseason weeks are P1 to PP without a gap.
        const int p = static_cast<int>(preseasonWeeks.size());
        // The set holds distinct weeks, so a label above their count means that a lower one is
        // absent: P1 and P3 give p = 2, and P3 is refused. Regular weeks get no such check; a week
        // without games is accepted.
        for (const GameRow& r : rows)
            if (r.preseason > p)
                Fail(file, r.line,
                     QStringLiteral("preseason week P%1 comes without week P%2")
                         .arg(r.preseason)
                         .arg(p == 0 ? 1 : r.preseason - 1));
        // Preseason and regular weeks share one numbering. With 21 weeks in all, 3 preseason weeks
        // leave room for regular week 18, while 4 would put it at 22. Preseason weeks alone cannot
        // exceed the limit, so the reported line is a real one.
        if (p + lastRegular > kWeekCount)
            Fail(file, lastRegularLine,
                 QStringLiteral("week %1 after %2 preseason weeks is past the season's %3 weeks")
                     .arg(lastRegular)
                     .arg(p)
                     .arg(kWeekCount));
        shape.PreseasonWeeks = static_cast<qint16>(p);
        // Regular weeks follow the preseason ones: with p = 3, "P2" stays week 2 and regular week
        // 1 becomes week 4.
        for (GameRow& r : rows)
            r.game.WeekId = static_cast<qint16>(r.preseason ? r.preseason : p + r.regular);
        // A pass of its own, since WeekChecker goes by WeekId, which was unknown while reading. It
        // must also come before the numbering below, which relies on a week having at most G
        // games.
        for (const GameRow& r : rows)
            weeks.Add(r);
        // Each week's games by kick-off (the file's order among equal kick-offs): 1 to n-1, and
        // the last one, the tie-breaker, row G.
        std::map<int, std::vector<GameRow*>> byWeek;
        // Pointers into rows, which must not grow or be reordered while they are in use. The ids
        // set through them land in the rows themselves.
        for (GameRow& r : rows)
            byWeek[r.game.WeekId].push_back(&r);
        for (auto& [week, games] : byWeek) {
            // Comparing the text is enough because GameDay has a fixed form. A stable sort keeps
            // the numbering the same from run to run when games start together.
            std::stable_sort(games.begin(), games.end(), [](const GameRow* a, const GameRow* b) {
                return a->game.GameDay < b->game.GameDay;
            });
            // Three games in a season of 16 rows get 1, 2 and 16, and a single game gets 16. The
            // others stay below G because n is at most G, so no id occurs twice.
            const int n = static_cast<int>(games.size());
            for (int k = 0; k < n; ++k)
                games[static_cast<size_t>(k)]->game.GameId =
                    static_cast<qint16>(k == n - 1 ? last : k + 1);
        }
    }
    std::vector<SeasonGame> games;
    games.reserve(rows.size());
    for (GameRow& r : rows)
        games.push_back(std::move(r.game));
    return games;
}

QString ReadText(const QString& path) {
    return Csv::ReadFile(path);
}

const QString kGameRowsSetting = QStringLiteral("GameRows");
const QString kPreseasonWeeksSetting = QStringLiteral("PreseasonWeeks");
// A prefix: conference 1 is stored as "Conference1". ClearSeasonSettings deletes by this prefix
// and the next, so any other setting whose name begins with one of them would be deleted too.
const QString kConferenceSetting = QStringLiteral("Conference");  // + ConferenceId
const QString kDivisionSetting = QStringLiteral("Division");      // + DivisionId

// A null text yields the default, which is how a pool with the usual shape is read. A stored value
// that is no number or out of range throws and is not replaced by the default, since the game rows
// would then be misread.
int StoredShapeValue(CDatabase& db, const QString& name, int defaultValue, int low, int high) {
    const QString text = db.Setting(name);
    if (text.isNull())
        return defaultValue;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < low || v > high)
        throw GavError(Err::TypeMismatch,
                       QStringLiteral("The pool's %1 setting \"%2\" is not a whole number from %3 "
                                      "to %4.")
                           .arg(name, ShortValue(text))
                           .arg(low)
                           .arg(high));
    return v;
}

}  // namespace

// The counterpart of WriteSeasonShape: both must use the same names and defaults, because a
// default value is not written and has to be supplied here. The bounds allow a season with no
// preseason weeks.
SeasonShape ReadSeasonShape(CDatabase& db) {
    SeasonShape shape;
    shape.GameRows =
        StoredShapeValue(db, kGameRowsSetting, kDefaultGameRows, kMinGameRows, kMaxGameRows);
    shape.PreseasonWeeks = static_cast<qint16>(StoredShapeValue(
        db, kPreseasonWeeksSetting, kDefaultPreseasonWeeks, 0, kMaxPreseasonWeeks));
    return shape;
}

// A value equal to its default is skipped, and an older setting is not removed. When one season
// replaces another, ClearSeasonSettings has to run first: otherwise a stored 16 would survive a
// new season that uses the default.
void WriteSeasonShape(CDatabase& db, const SeasonShape& shape) {
    if (shape.GameRows != kDefaultGameRows)
        db.SetSetting(kGameRowsSetting, QString::number(shape.GameRows));
    if (shape.PreseasonWeeks != kDefaultPreseasonWeeks)
        db.SetSetting(kPreseasonWeeksSetting, QString::number(shape.PreseasonWeeks));
}

// Removes what WriteSeasonShape and WriteSeasonNames store, so that the next season starts from
// the defaults. The names are matched by prefix because their ids differ from season to season.
void ClearSeasonSettings(CDatabase& db) {
    db.Execute(QStringLiteral("DELETE FROM PoolSetting WHERE Name = :pRows OR Name = :pWeeks OR "
                              "Name LIKE :pConference OR Name LIKE :pDivision"),
               {Param::T(QStringLiteral("pRows"), kGameRowsSetting),
                Param::T(QStringLiteral("pWeeks"), kPreseasonWeeksSetting),
                Param::T(QStringLiteral("pConference"), kConferenceSetting + QLatin1Char('%')),
                Param::T(QStringLiteral("pDivision"), kDivisionSetting + QLatin1Char('%'))});
}

// Outside any namespace: the macro declares the resource's registration function.
static void InitSeasonResources() {
    // Qt does not register resources by itself when they are linked in from a static library;
    // without this call their ":/" paths could not be opened there.
    Q_INIT_RESOURCE(season);
}

// The names serve only for error messages. The teams are moved into the season before the games
// are parsed, so ParseGames must be given season.teams and not the emptied local list.
Season ParseSeason(const QString& teamsCsv, const QString& gamesCsv, const QString& teamsName,
                   const QString& gamesName) {
    Season season;
    ParsedTeams teams = ParseTeams(teamsCsv, teamsName);
    season.teams = std::move(teams.teams);
    season.divisions = std::move(teams.divisions);
    season.games = ParseGames(gamesCsv, gamesName, season.teams, teamsName, season.shape);
    return season;
}

// Both files are read before either is parsed, so an unreadable games file is reported ahead of a
// mistake in the teams. Messages show the file names without their folders.
Season ReadSeasonFiles(const QString& teamsPath, const QString& gamesPath) {
    const QString teams = ReadText(teamsPath);
    const QString games = ReadText(gamesPath);
    return ParseSeason(teams, games, QFileInfo(teamsPath).fileName(),
                       QFileInfo(gamesPath).fileName());
}

// The order matters: BundledSeason takes the first name for the ":/season/" folder and any other
// for ":/season-current/". A third name would need a folder choice of its own.
QStringList BundledSeasonNames() {
    return {QStringLiteral("1996"), QStringLiteral("current")};
}

// Looks up a club by "City Name", joined by one space and matched exactly, among the teams of the
// 1996 season. The table is built on the first call and kept. 0 means no such club and cannot
// clash with a team, as ids start at 1.
int HelmetClubId(const QString& cityAndName) {
    static const QHash<QString, int> clubs = [] {
        QHash<QString, int> h;
        for (const SeasonTeam& t : BundledSeason(QStringLiteral("1996")).teams)
            h.insert(t.TeamCity + QLatin1Char(' ') + t.TeamName, t.TeamId);
        return h;
    }();
    return clubs.value(cityAndName, 0);
}

Season BundledSeason(const QString& name) {
    // The comma expression registers the resources and yields true; being a static's initialiser,
    // it runs once, before the first read below.
    static const bool registered = (InitSeasonResources(), true);
    Q_UNUSED(registered);
    const QStringList names = BundledSeasonNames();
    if (!names.contains(name))
        throw GavError(Err::InvalidCall,
                       QStringLiteral("There is no bundled season \"%1\"; the program has %2.")
                           .arg(ShortValue(name), names.join(QStringLiteral(" and "))));
    const QString folder =
        name == names.first() ? QStringLiteral(":/season/") : QStringLiteral(":/season-current/");
    // The bundled files pass through the same parser and checks as a user's, and they are read and
    // parsed again on each call.
    return ParseSeason(ReadText(folder + QStringLiteral("teams.csv")),
                       ReadText(folder + QStringLiteral("games.csv")), QStringLiteral("teams.csv"),
                       QStringLiteral("games.csv"));
}

// A conference is repeated in each of its divisions, so its name is written only the first time
// its id turns up. An empty list writes nothing.
void WriteSeasonNames(CDatabase& db, const std::vector<SeasonDivision>& divisions) {
    QSet<int> conferences;
    for (const SeasonDivision& d : divisions) {
        if (!conferences.contains(d.ConferenceId)) {
            conferences.insert(d.ConferenceId);
            db.SetSetting(kConferenceSetting + QString::number(d.ConferenceId), d.Conference);
        }
        db.SetSetting(kDivisionSetting + QString::number(d.DivisionId), d.Division);
    }
}

// Looks up only the ids it is given. One without a stored name is left out of the result, so
// callers must expect gaps: a season read from the numbered form has no names at all.
SeasonNames ReadSeasonNames(CDatabase& db, const QList<int>& conferenceIds,
                            const QList<int>& divisionIds) {
    SeasonNames names;
    for (int id : conferenceIds) {
        const QString v = db.Setting(kConferenceSetting + QString::number(id));
        if (!v.isNull())
            names.conferences.insert(id, v);
    }
    for (int id : divisionIds) {
        const QString v = db.Setting(kDivisionSetting + QString::number(id));
        if (!v.isNull())
            names.divisions.insert(id, v);
    }
    return names;
}
