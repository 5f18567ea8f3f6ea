/*
 * Runs gavctl commands against a pool and compares their JSON output with results worked out here
 * in plain C++. The slots run in the order they are declared and share the pool named by m_pool:
 * the first plays a whole current season, the second makes a 1996 pool and plays one week in it,
 * and the third rolls that same pool over, so it needs the second to have run. Commands go through
 * gav(), show() reads what the program reports, and CliPools looks into the stored data directly.
 * The first season's scores, picks, ratings and guesses come from the Mix hash, so each run draws
 * the same ones.
 */
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "cli/CliPools.h"
#include "support/GavctlRun.h"

namespace {

// An aggregate that the season test fills with braces in the order id, day, away, home; reordering
// the strings would swap them without a compile error. The scores stay 0 until they are drawn.
struct Game {
    int id = 0;
    QString day, away, home;
    int awayScore = 0, homeScore = 0;
    // The winner's abbreviation; empty for a tie.
    QString winner() const {
        return awayScore == homeScore ? QString() : awayScore > homeScore ? away : home;
    }
};

// The running totals the test keeps for a team or a player, worked out from the season's games
// and the sheets it saved, without the program.
struct Record {
    // Wins, losses and ties, then the points scored and the points allowed.
    int w = 0, l = 0, t = 0, pf = 0, pa = 0;
};
// The four counts cover the regular weeks only, while account also takes the preseason pots and,
// at the end, the yearly prizes.
struct Totals {
    int weeks = 0, correct = 0, wrong = 0, points = 0;
    double account = 0;
};

// Shares of a pot need not be whole cents, so amounts less than half a cent apart are equal: 60
// split seven ways is 8.5714, which matches 8.57.
bool SameMoney(double a, double b) {
    return std::abs(a - b) < 0.005;
}

// A small deterministic hash: the season's scores, picks and ratings come from it.
quint32 Mix(quint32 a, quint32 b, quint32 c) {
    // Unsigned arithmetic wraps modulo 2^32, so the same arguments give the same value on every
    // platform. Callers pass a different c for each purpose (1 and 2 for scores, 3 for ties, 4 for
    // picks, 5 for the rating order, 7 for guesses) to keep the draws apart. Changing a constant
    // here changes the whole season and can close the gaps between the first four places that the
    // yearly check needs.
    quint32 h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= c * 40503u + (h << 7);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// kWeekPoints and kYearPoints have to match the WeekPoolPoints=5 and YearPoolPoints=2 given to the
// rules command below. The 21 weeks less 3 of preseason leave the 18 that each player must be
// shown to have played.
constexpr int kPlayers = 12;
constexpr int kWeeks = 21;
constexpr int kPreseason = 3;
constexpr double kWeekPoints = 5, kYearPoints = 2;

}  // namespace

// Today's season played through the real gavctl from the first week to the yearly winners:
// 32 teams, 3 preseason and 18 regular weeks with byes, 16-game weeks and weeks that end with a
// second Monday night game, 12 players with confidence ratings 1 to 16. Every weekly and yearly
// result, the standings and the yearly prizes are compared with what the test works out itself.
class TestFullSeason : public QObject {
    Q_OBJECT

    CliPools m_pools;
    // Holds the file pools, the results files and gavctl's config and data folders, and removes
    // them all when the test object goes.
    QTemporaryDir m_dir;
    QString m_pool;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // The environment keeps a run away from the user's own setup: config and data go to the
    // temporary folder, and GAV_POOL_DIR is removed so that the pool is named by the options
    // alone. The global options come ahead of the command in args. init and the first player add
    // pass asManager as false, because player 1 does not exist until they are done.
    Run gav(const QStringList& args, bool asManager = true) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("GAV_POOL_DIR"));
        env.insert(QStringLiteral("GAV_PASSWORD"), QStringLiteral("pw"));
        env.insert(QStringLiteral("GAV_NEW_PASSWORD"), QStringLiteral("pw"));
        QStringList all = m_pools.Options(m_pool);
        if (asManager)
            all << QStringLiteral("--as") << QStringLiteral("1");
        return LaunchGavctl(all + args, env);
    }
    // A failed command is only logged here, because QVERIFY returns without a value and so does
    // not fit a function that returns one. The caller's own comparisons have to notice the
    // failure.
    QJsonObject show(const QString& what, int w) {
        const Run r = gav({QStringLiteral("show"), what, QString::number(w)});
        if (r.code != 0)
            qWarning("show %s %d: %s", qPrintable(what), w, qPrintable(r.err));
        return r.json();
    }
    // An id without a row gives an empty object, whose missing numbers read as 0, so the season
    // test also checks how many rows there are.
    static QJsonObject byPlayer(const QJsonArray& rows, int id) {
        for (const QJsonValue& v : rows)
            if (v.toObject().value(QStringLiteral("PlayerId")).toInt() == id)
                return v.toObject();
        return {};
    }

  private Q_SLOTS:
    // On file pools Start returns true at once; in server mode it finds a server or starts a
    // cluster. A failure in this slot keeps QtTest from running the others.
    void initTestCase() {
        QString why;
        QVERIFY2(m_pools.Start(&why), qPrintable(why));
        QVERIFY(m_dir.isValid());
    }

    // Each pass of the week loop reads the schedule, draws scores, saves twelve sheets, locks and
    // corrects the week, and then compares sheets and standings. The expected records and yearly
    // totals build up from pass to pass, so a change to one week's draws also moves what is
    // expected of the later weeks and of the final prizes.
    void todaysSeasonThroughGavctl() {
        m_pool = m_dir.filePath(QStringLiteral("pool"));
        Run r = gav({QStringLiteral("init"), QStringLiteral("--season"), QStringLiteral("current")},
                    false);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The manager, the first player, then eleven more; every password is "pw".
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Boss")},
                false);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // gav() passes --as 1 from here on, so the manager must have been given exactly this id.
        QCOMPARE(r.out.trimmed(), QByteArray("1"));
        QList<int> ids{1};
        for (int k = 2; k <= kPlayers; ++k) {
            r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                     QStringLiteral("Player%1").arg(k)});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            ids << r.out.trimmed().toInt();
        }
        // With the list 1,2,...,16 rating k is worth k points. The expected results below rely on
        // this when they add up the ratings themselves.
        QStringList points;
        for (int k = 1; k <= 16; ++k)
            points << QString::number(k);
        r = gav({QStringLiteral("rules"), QStringLiteral("set"), QStringLiteral("WeekPoolPoints=5"),
                 QStringLiteral("YearPoolPoints=2"), QStringLiteral("ConRating=true"),
                 QStringLiteral("CRatings=") + points.join(u',')});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject rules = gav({QStringLiteral("rules"), QStringLiteral("show")}).json();
        QCOMPARE(rules.value(QStringLiteral("ConRatingRequired")).toInt(), 16);
        QCOMPARE(rules.value(QStringLiteral("CRatings")).toArray().size(), 16);

        std::map<QString, Record> regular, preseason;  // by abbreviation
        std::map<int, Totals> year;                    // by PlayerId
        double yearPot = 0;
        // Each flag is set once the schedule shows such a week and is checked after the last one.
        // Without them a schedule that lost its byes or its double Mondays would still pass, with
        // that case no longer covered.
        bool sawSixteen = false, sawTwoMondays = false, sawBye = false;

        for (int w = 1; w <= kWeeks; ++w) {
            const QJsonObject week = show(QStringLiteral("week"), w);
            const QString name = week.value(QStringLiteral("WeekName")).toString();
            // Week numbers run on through both parts of the season: 3 is Preseason 3, 4 is Week 1
            // and 21 is Week 18.
            QCOMPARE(name, w <= kPreseason ? QStringLiteral("Preseason %1").arg(w)
                                           : QStringLiteral("Week %1").arg(w - kPreseason));
            // The week's games as the pick sheet has them: 1 to n-1 by kick-off, the last game
            // in row 16.
            std::vector<Game> games;
            for (const QJsonValue& v : week.value(QStringLiteral("Games")).toArray()) {
                const QJsonObject g = v.toObject();
                games.push_back({g.value(QStringLiteral("GameId")).toInt(),
                                 g.value(QStringLiteral("GameDay")).toString(),
                                 g.value(QStringLiteral("AwayAbbrev")).toString(),
                                 g.value(QStringLiteral("HomeAbbrev")).toString()});
            }
            // Sixteen games mean that all 32 teams play; the lower bound of 13 leaves room for six
            // teams with a bye.
            const int n = static_cast<int>(games.size());
            QVERIFY2(n >= 13 && n <= 16, qPrintable(name));
            for (int k = 0; k < n; ++k) {
                // In a 14-game week the ids are 1 to 13 and then 16. The days are compared as
                // text, which orders them by date because they begin with yyyy-MM-dd.
                QCOMPARE(games[size_t(k)].id, k == n - 1 ? 16 : k + 1);
                if (k > 0)
                    QVERIFY(games[size_t(k - 1)].day <= games[size_t(k)].day);
            }
            sawSixteen = sawSixteen || n == 16;
            sawBye = sawBye || n < 16;
            // Only the first ten characters are the date. One that does not parse gives weekday 0,
            // which is not Monday.
            const auto weekday = [](const Game& g) {
                return QDate::fromString(g.day.left(10), QStringLiteral("yyyy-MM-dd")).dayOfWeek();
            };
            if (n >= 2 && weekday(games[size_t(n - 1)]) == Qt::Monday &&
                weekday(games[size_t(n - 2)]) == Qt::Monday)
                sawTwoMondays = true;

            // Scores: now and then a tie; the last game's total below 100.
            for (int k = 0; k < n; ++k) {
                Game& g = games[size_t(k)];
                // The remainders give the away side 0 to 37 and the home side 0 to 40, so a game
                // has at most 77 points. About one game in 29 is then made a tie by copying the
                // away score, besides those that come out level by themselves.
                g.awayScore = int(Mix(w, k, 1) % 38);
                g.homeScore = int(Mix(w, k, 2) % 41);
                if (Mix(w, k, 3) % 29 == 0)
                    g.homeScore = g.awayScore;
            }
            // The guesses are measured against the points of this one game, the one in row 16, and
            // the same total is handed to week correct as --total.
            const Game& last = games.back();
            const int total = last.awayScore + last.homeScore;

            // Every player's sheet: picks from the scores for a skilled share of the games,
            // ratings 1 to n in a shuffled order, a guess near the total.
            struct Sheet {
                int id;
                std::map<int, QString> picks;  // GameId -> abbreviation
                std::map<int, int> ratings;    // GameId -> rating
                int guess;
            };
            std::vector<Sheet> sheets;
            for (int p = 0; p < kPlayers; ++p) {
                Sheet s{ids[p], {}, {}, int(Mix(w, p, 7) % 90)};
                // Sorting the game indexes by a hash shuffles them. The key w * 100 + p differs
                // for every week and player, as p stays below 100: week 3 with p 5 uses 305. Since
                // order stays a permutation of 0 to n-1, order[k] + 1 gives each rating from 1 to
                // n exactly once, and a 14-game week leaves 15 and 16 unused.
                std::vector<int> order(static_cast<size_t>(n));
                for (int k = 0; k < n; ++k)
                    order[size_t(k)] = k;
                // A stable sort leaves equal hashes in game order, so the shuffle does not depend
                // on the standard library's sorting method.
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return Mix(w * 100 + p, a, 5) < Mix(w * 100 + p, b, 5);
                });
                for (int k = 0; k < n; ++k) {
                    const Game& g = games[size_t(k)];
                    // The chance of a right pick grows from 45 % for the first player to 78 % for
                    // the twelfth, which helps to pull the yearly totals apart. p * 31 + k is
                    // different for every player and game, because k stays below 31.
                    const bool right = int(Mix(w, p * 31 + k, 4) % 100) < 45 + 3 * p;
                    // In a tie better falls to the home side. That has no effect on the results,
                    // as tied games are not counted.
                    const QString better = g.awayScore > g.homeScore ? g.away : g.home;
                    const QString worse = better == g.away ? g.home : g.away;
                    s.picks[g.id] = right ? better : worse;
                    s.ratings[g.id] = order[size_t(k)] + 1;
                }
                sheets.push_back(s);
                // The maps run in order of GameId, so the option texts come out sorted by game, as
                // in 1:7,2:12,3:4 for ratings.
                QStringList pickText, ratingText;
                for (const auto& [id, team] : s.picks)
                    pickText << QStringLiteral("%1:%2").arg(id).arg(team);
                for (const auto& [id, rating] : s.ratings)
                    ratingText << QStringLiteral("%1:%2").arg(id).arg(rating);
                // The manager saves all the sheets: --as 1 says who acts and --player whose sheet
                // it is.
                r = gav({QStringLiteral("sheet"), QStringLiteral("save"), QStringLiteral("--week"),
                         QString::number(w), QStringLiteral("--player"), QString::number(s.id),
                         QStringLiteral("--picks"), pickText.join(u','),
                         QStringLiteral("--ratings"), ratingText.join(u','),
                         QStringLiteral("--tiebreaker"), QString::number(s.guess)});
                QVERIFY2(r.code == 0, qPrintable(name + QStringLiteral(": ") + r.err));
            }
            r = gav({QStringLiteral("week"), QStringLiteral("lock"), QString::number(w)});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QFile results(file(QStringLiteral("results%1.csv").arg(w)));
            QVERIFY(results.open(QIODevice::WriteOnly | QIODevice::Truncate));
            results.write("GameId,AwayScore,HomeScore,Mark\n");
            for (const Game& g : games) {
                const char* mark = g.awayScore == g.homeScore  ? "tie"
                                   : g.awayScore > g.homeScore ? "away"
                                                               : "home";
                results.write(QStringLiteral("%1,%2,%3,%4\n")
                                  .arg(g.id)
                                  .arg(g.awayScore)
                                  .arg(g.homeScore)
                                  .arg(QLatin1String(mark))
                                  .toUtf8());
            }
            // Closing writes out QFile's buffer. The next command opens the file by its name and
            // could otherwise find it short or empty.
            results.close();
            r = gav({QStringLiteral("week"), QStringLiteral("correct"), QString::number(w),
                     QStringLiteral("--results"), results.fileName(), QStringLiteral("--total"),
                     QString::number(total), QStringLiteral("--yes")});
            QVERIFY2(r.code == 0, qPrintable(name + QStringLiteral(": ") + r.err));

            // The week's results as the test works them out: correct and wrong picks, rating
            // points of the correct ones, the guess's distance from the total; the winners have
            // the most points, then the smallest distance, and share 12 x 5.
            struct Result {
                int id, correct = 0, wrong = 0, points = 0, diff = 0;
            };
            std::vector<Result> expected;
            for (const Sheet& s : sheets) {
                Result e{s.id};
                for (const Game& g : games) {
                    // A tie is neither correct nor wrong, so with one tie in a 16-game week the
                    // two counts add up to 15.
                    if (g.winner().isEmpty())
                        continue;
                    if (s.picks.at(g.id) == g.winner()) {
                        ++e.correct;
                        e.points += s.ratings.at(g.id);
                    } else {
                        ++e.wrong;
                    }
                }
                e.diff = std::abs(total - s.guess);
                expected.push_back(e);
            }
            // The comparison says which result is worse: fewer points or, on equal points, a
            // larger distance. 80 points at distance 3 beat 80 at distance 9, and 81 at distance
            // 40 beat both. max_element returns just one of several equal best results, so the
            // loop after it collects everyone who matches it.
            const auto best = std::max_element(
                expected.begin(), expected.end(), [](const Result& a, const Result& b) {
                    return a.points != b.points ? a.points < b.points : a.diff > b.diff;
                });
            QList<int> winners;
            for (const Result& e : expected)
                if (e.points == best->points && e.diff == best->diff)
                    winners << e.id;
            // The week's pot is 5 x 12 = 60, so two winners get 30 each. The yearly pot grows by 2
            // x 12 = 24 in every week, preseason included, and reaches 504 after 21 weeks.
            const double pot = kWeekPoints * kPlayers;
            yearPot += kYearPoints * kPlayers;

            const QJsonObject done = show(QStringLiteral("week"), w);
            QCOMPARE(done.value(QStringLiteral("WeekStatus")).toInt(), 4);
            QVERIFY(SameMoney(done.value(QStringLiteral("WeekPot")).toDouble(), pot));
            const QJsonArray shown = done.value(QStringLiteral("Sheets")).toArray();
            QCOMPARE(shown.size(), kPlayers);
            for (const Result& e : expected) {
                const QJsonObject s = byPlayer(shown, e.id);
                const QString who = QStringLiteral("%1, player %2").arg(name).arg(e.id);
                QVERIFY2(s.value(QStringLiteral("CorrectCount")).toInt() == e.correct,
                         qPrintable(who));
                QVERIFY2(s.value(QStringLiteral("WrongCount")).toInt() == e.wrong, qPrintable(who));
                QVERIFY2(s.value(QStringLiteral("RatingPoints")).toInt() == e.points,
                         qPrintable(who));
                QVERIFY2(s.value(QStringLiteral("TieBreakerDiff")).toInt() == e.diff,
                         qPrintable(who));
                // Rank 1 must belong to all the winners and to nobody else; the order of the
                // places below is not compared.
                QVERIFY2((s.value(QStringLiteral("Rank")).toInt() == 1) == winners.contains(e.id),
                         qPrintable(who));
                Totals& y = year[e.id];
                if (winners.contains(e.id))
                    y.account += pot / winners.size();
                // Preseason weeks pay out their pots but stay out of the yearly counts, which is
                // why the account is added to before this check.
                if (w > kPreseason) {
                    ++y.weeks;
                    y.correct += e.correct;
                    y.wrong += e.wrong;
                    y.points += e.points;
                }
            }

            // The standings: the preseason's own, then the regular season's from week 4.
            auto& records = w <= kPreseason ? preseason : regular;
            for (const Game& g : games) {
                // Both references remain valid even when the second lookup inserts a team, because
                // std::map does not move its elements. Each game enters the two records from
                // opposite sides: 10 to 20 adds 10 to the away team's pf and 20 to its pa, and the
                // reverse for the home team.
                Record& a = records[g.away];
                Record& h = records[g.home];
                a.pf += g.awayScore;
                a.pa += g.homeScore;
                h.pf += g.homeScore;
                h.pa += g.awayScore;
                if (g.awayScore == g.homeScore) {
                    ++a.t;
                    ++h.t;
                } else if (g.awayScore > g.homeScore) {
                    ++a.w;
                    ++h.l;
                } else {
                    ++a.l;
                    ++h.w;
                }
            }
            // Every week's standings are the records its results and the earlier ones give.
            const QJsonObject standings = show(QStringLiteral("standings"), w);
            const QJsonArray teams = standings.value(QStringLiteral("Teams")).toArray();
            QCOMPARE(teams.size(), 32);
            for (const QJsonValue& v : teams) {
                const QJsonObject t = v.toObject();
                // A team that has not played yet gets a record of zeros from operator[], and the
                // program has to show zeros for it too.
                const Record e = records[t.value(QStringLiteral("TeamAbbrev")).toString()];
                const QString who = QStringLiteral("%1, %2").arg(
                    name, t.value(QStringLiteral("TeamAbbrev")).toString());
                QVERIFY2(t.value(QStringLiteral("Win")).toInt() == e.w, qPrintable(who));
                QVERIFY2(t.value(QStringLiteral("Loss")).toInt() == e.l, qPrintable(who));
                QVERIFY2(t.value(QStringLiteral("Tie")).toInt() == e.t, qPrintable(who));
                QVERIFY2(t.value(QStringLiteral("PointsFor")).toInt() == e.pf, qPrintable(who));
                QVERIFY2(t.value(QStringLiteral("PointsAgainst")).toInt() == e.pa, qPrintable(who));
            }
            // Eight divisions of four, each listed by record.
            const QJsonArray divisions = standings.value(QStringLiteral("Divisions")).toArray();
            QCOMPARE(divisions.size(), 8);
            for (const QJsonValue& v : divisions) {
                const QJsonArray order = v.toObject().value(QStringLiteral("Teams")).toArray();
                QCOMPARE(order.size(), 4);
                for (int k = 1; k < order.size(); ++k) {
                    const Record a = records[order[k - 1].toString()];
                    const Record b = records[order[k].toString()];
                    // A tie counts as half a win: 2 wins, 1 loss and 1 tie give 2.5 / 4 = 0.625.
                    // The max keeps a team without games from dividing by zero and gives it 0.
                    // Equal shares such as 1/3 and 2/6 round to the same double, so == finds them,
                    // and the points scored then decide.
                    const double pa = (a.w + a.t / 2.0) / std::max(1, a.w + a.l + a.t);
                    const double pb = (b.w + b.t / 2.0) / std::max(1, b.w + b.l + b.t);
                    QVERIFY(pa > pb || (pa == pb && a.pf >= b.pf));
                }
            }
        }
        QVERIFY(sawSixteen);
        QVERIFY(sawTwoMondays);
        QVERIFY(sawBye);
        // Every team played 17 regular games.
        for (const auto& [team, rec] : regular)
            QVERIFY2(rec.w + rec.l + rec.t == 17, qPrintable(team));

        // The year: totals of the regular weeks, ranked by rating points; the prizes 60, 30 and
        // 10 % of 21 x 12 x 2.
        std::vector<std::pair<int, int>> byPoints;  // (points, id)
        for (const auto& [id, y] : year)
            byPoints.emplace_back(y.points, id);
        // Sorting through reverse iterators puts the largest pair first, that is, the most points.
        std::sort(byPoints.rbegin(), byPoints.rend());
        // Level points would need a rule for sharing prizes that this test does not work out, so
        // it insists on clear gaps. Fourth place is included because it could otherwise tie for
        // the third prize.
        QVERIFY2(byPoints[0].first > byPoints[1].first && byPoints[1].first > byPoints[2].first &&
                     byPoints[2].first > byPoints[3].first,
                 "the season's first four places must be apart");
        // From a pot of 504 these are 302.40, 151.20 and 50.40. They have to be added to the
        // accounts before the yearly table is compared, since its Account includes them.
        const double prizes[3] = {yearPot * 0.6, yearPot * 0.3, yearPot * 0.1};
        for (int k = 0; k < 3; ++k)
            year[byPoints[size_t(k)].second].account += prizes[k];

        const QJsonObject yearRank = show(QStringLiteral("yearrank"), kWeeks);
        QVERIFY(SameMoney(yearRank.value(QStringLiteral("YearPot")).toDouble(), yearPot));
        const QJsonArray rows = yearRank.value(QStringLiteral("YearSheets")).toArray();
        QCOMPARE(rows.size(), kPlayers);
        for (const auto& [id, y] : year) {
            const QJsonObject row = byPlayer(rows, id);
            const QString who = QStringLiteral("player %1").arg(id);
            QVERIFY2(row.value(QStringLiteral("WeeksPlayed")).toInt() == y.weeks, qPrintable(who));
            QCOMPARE(y.weeks, kWeeks - kPreseason);
            QVERIFY2(row.value(QStringLiteral("CorrectCount")).toInt() == y.correct,
                     qPrintable(who));
            QVERIFY2(row.value(QStringLiteral("WrongCount")).toInt() == y.wrong, qPrintable(who));
            QVERIFY2(row.value(QStringLiteral("RatingPoints")).toInt() == y.points,
                     qPrintable(who));
            QVERIFY2(SameMoney(row.value(QStringLiteral("Account")).toDouble(), y.account),
                     qPrintable(who + QStringLiteral(": %1, expected %2")
                                          .arg(row.value(QStringLiteral("Account")).toDouble())
                                          .arg(y.account)));
        }
        for (int k = 0; k < 3; ++k)
            QCOMPARE(
                byPlayer(rows, byPoints[size_t(k)].second).value(QStringLiteral("Rank")).toInt(),
                k + 1);
        const Run winners = gav({QStringLiteral("show"), QStringLiteral("winners")});
        QVERIFY2(winners.code == 0, qPrintable(winners.err));
        const QJsonArray paid = winners.json().value(QStringLiteral("YearWinners")).toArray();
        QCOMPARE(paid.size(), 3);
        // Account is the yearly prize alone in this list, while in YearSheets above it also holds
        // the weekly winnings.
        for (int k = 0; k < 3; ++k)
            QVERIFY(SameMoney(byPlayer(paid, byPoints[size_t(k)].second)
                                  .value(QStringLiteral("Account"))
                                  .toDouble(),
                              prizes[k]));
    }

    // A pool made the way every existing pool was (the 1996 season) stores no season shape, and
    // plays on with 15-cell sheets after the change: four preseason weeks, row 15 the last game.
    void oldPoolPlaysOn() {
        // The next slot goes on with this pool, so its name and the one week played here are part
        // of what that slot expects.
        m_pool = m_dir.filePath(QStringLiteral("old"));
        Run r = gav({QStringLiteral("init")}, false);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Boss")},
                false);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Two")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const int two = r.out.trimmed().toInt();
        // The 15 rows and four preseason weeks checked below have to come out without any of these
        // settings being stored. The same goes for the divisions, whose names must not be in the
        // table either.
        QCOMPARE(
            m_pools
                .Scalar(m_pool, QStringLiteral("SELECT COUNT(*) FROM PoolSetting WHERE Name IN "
                                               "('GameRows', 'PreseasonWeeks') OR Name LIKE "
                                               "'Division%' OR Name LIKE 'Conference%'"))
                .toInt(),
            0);
        QCOMPARE(
            m_pools.Scalar(m_pool, QStringLiteral("SELECT length(CRatings) FROM Rules")).toInt(),
            15);

        // With four preseason weeks the first regular week is number 5, where the current season
        // has it at 4.
        const QJsonObject week = show(QStringLiteral("week"), 5);
        QCOMPARE(week.value(QStringLiteral("WeekName")).toString(), QStringLiteral("Week 1"));
        QCOMPARE(show(QStringLiteral("week"), 4).value(QStringLiteral("WeekName")).toString(),
                 QStringLiteral("Preseason 4"));
        const QJsonArray games = week.value(QStringLiteral("Games")).toArray();
        QCOMPARE(games.last().toObject().value(QStringLiteral("GameId")).toInt(), 15);
        QStringList picks, otherPicks;
        QFile results(file(QStringLiteral("old-results.csv")));
        QVERIFY(results.open(QIODevice::WriteOnly | QIODevice::Truncate));
        results.write("GameId,AwayScore,HomeScore,Mark\n");
        for (const QJsonValue& v : games) {
            const QJsonObject g = v.toObject();
            const int id = g.value(QStringLiteral("GameId")).toInt();
            // The home side wins every game; the manager picks it, the other player the away side.
            picks << QStringLiteral("%1:%2").arg(id).arg(
                g.value(QStringLiteral("HomeAbbrev")).toString());
            otherPicks << QStringLiteral("%1:%2").arg(id).arg(
                g.value(QStringLiteral("AwayAbbrev")).toString());
            // Every game ends 10 to 20, so the total is 30, just what both players guess. The
            // tiebreaker therefore cannot decide, and rank 1 has to come from the picks.
            results.write(QStringLiteral("%1,10,20,home\n").arg(id).toUtf8());
        }
        results.close();
        for (const auto& [player, text] : {std::pair{1, picks}, std::pair{two, otherPicks}}) {
            // No --ratings are given, yet the query on Sheet below expects 15 characters in
            // CRatings as well as in Picks.
            r = gav({QStringLiteral("sheet"), QStringLiteral("save"), QStringLiteral("--week"),
                     QStringLiteral("5"), QStringLiteral("--player"), QString::number(player),
                     QStringLiteral("--picks"), text.join(u','), QStringLiteral("--tiebreaker"),
                     QStringLiteral("30")});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        r = gav({QStringLiteral("week"), QStringLiteral("lock"), QStringLiteral("5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = gav({QStringLiteral("week"), QStringLiteral("correct"), QStringLiteral("5"),
                 QStringLiteral("--results"), results.fileName(), QStringLiteral("--total"),
                 QStringLiteral("30"), QStringLiteral("--yes")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject done = show(QStringLiteral("week"), 5);
        QCOMPARE(done.value(QStringLiteral("WeekStatus")).toInt(), 4);
        const QJsonObject boss = byPlayer(done.value(QStringLiteral("Sheets")).toArray(), 1);
        // Picks has a cell for each of the 15 rows, while the correct count goes by the number of
        // games the week really has.
        QCOMPARE(boss.value(QStringLiteral("Picks")).toArray().size(), 15);
        QCOMPARE(boss.value(QStringLiteral("CorrectCount")).toInt(), int(games.size()));
        QCOMPARE(boss.value(QStringLiteral("Rank")).toInt(), 1);
        QCOMPARE(byPlayer(done.value(QStringLiteral("Sheets")).toArray(), two)
                     .value(QStringLiteral("WrongCount"))
                     .toInt(),
                 int(games.size()));
        QCOMPARE(
            m_pools
                .Scalar(m_pool, QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE "
                                               "length(Picks) <> 15 OR length(CRatings) <> 15"))
                .toInt(),
            0);
        QCOMPARE(
            m_pools
                .Scalar(m_pool, QStringLiteral(
                                    "SELECT length(Picks) FROM CorrectionSheet WHERE WeekId = 5"))
                .toInt(),
            15);
        // The standings of the first regular week leave the preseason out.
        const QJsonObject standings = show(QStringLiteral("standings"), 5);
        QCOMPARE(standings.value(QStringLiteral("Divisions")).toArray().size(), 6);
        for (const QJsonValue& v : standings.value(QStringLiteral("Teams")).toArray()) {
            const QJsonObject t = v.toObject();
            // Only one week has been corrected, so a team has one win or one loss if it played and
            // neither if it did not.
            QVERIFY(t.value(QStringLiteral("Win")).toInt() +
                        t.value(QStringLiteral("Loss")).toInt() <=
                    1);
        }
    }

    // That pool (one regular week played, the 1996 season) rolled over to today's league with
    // season new --season current: 16 rows and 3 preseason weeks, the rating points text one
    // cell a row, the players kept; the kept copy is the 15-row season it was. A season name the
    // program does not have is a usage error that changes nothing.
    void oldPoolIntoTodaysLeague() {
        // Run without oldPoolPlaysOn, this slot has no pool to roll over and stops here.
        QVERIFY(m_pool.endsWith(QLatin1String("old")));
        const QByteArray before = m_pools.Digest(m_pool);
        Run r = gav({QStringLiteral("season"), QStringLiteral("new"), QStringLiteral("--season"),
                     QStringLiteral("2030"), QStringLiteral("--yes")});
        // The refusal has to come before anything is written: exit code 1, a message naming the
        // accepted seasons, and a digest equal to the one taken before.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--season takes 1996 or current")),
                 qPrintable(r.err));
        QCOMPARE(m_pools.Digest(m_pool), before);

        r = gav({QStringLiteral("season"), QStringLiteral("new"), QStringLiteral("--season"),
                 QStringLiteral("current"), QStringLiteral("--yes")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The command prints where the old season went. keptScalar uses this text as a file path
        // for a file pool and as a schema name on a server.
        const QString kept = QString::fromUtf8(r.out.trimmed());
        // Week 4 was Preseason 4 in this pool before; with three preseason weeks it is now Week 1.
        QCOMPARE(show(QStringLiteral("week"), 3).value(QStringLiteral("WeekName")).toString(),
                 QStringLiteral("Preseason 3"));
        const QJsonObject week1 = show(QStringLiteral("week"), 4);
        QCOMPARE(week1.value(QStringLiteral("WeekName")).toString(), QStringLiteral("Week 1"));
        QCOMPARE(week1.value(QStringLiteral("WeekStatusName")).toString(), QStringLiteral("Open"));
        const QJsonArray games = week1.value(QStringLiteral("Games")).toArray();
        QCOMPARE(games.size(), 16);
        QCOMPARE(games.last().toObject().value(QStringLiteral("GameId")).toInt(), 16);
        QCOMPARE(
            m_pools.Scalar(m_pool, QStringLiteral("SELECT length(CRatings) FROM Rules")).toInt(),
            16);
        QCOMPARE(m_pools.Scalar(m_pool, QStringLiteral("SELECT COUNT(*) FROM Player")).toInt(), 2);
        QCOMPARE(m_pools.Scalar(m_pool, QStringLiteral("SELECT COUNT(*) FROM Sheet")).toInt(), 0);
        // The manager logs in to the new season with his password.
        QVERIFY(gav({QStringLiteral("show"), QStringLiteral("players")}).code == 0);

        // On a server the kept season is in the same database under another schema. The options
        // entry makes the connection start with that schema as its search_path, so the same
        // unqualified table names read the old season instead of the new one.
        const auto keptScalar = [&](const QString& sql) {
            return CliPools::ServerMode()
                       ? CliPools::ServerScalar(
                             m_pools.ConnInfo(m_pool) +
                                 QStringLiteral(" options='-c search_path=%1'").arg(kept),
                             sql)
                       : CliPools::FileScalar(kept, sql);
        };
        QCOMPARE(keptScalar(QStringLiteral("SELECT length(CRatings) FROM Rules")).toInt(), 15);
        // An empty table would satisfy this as well, so the next check makes sure that both saved
        // sheets are still there.
        QCOMPARE(keptScalar(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE length(Picks) <> 15"))
                     .toInt(),
                 0);
        QCOMPARE(keptScalar(QStringLiteral("SELECT COUNT(*) FROM Sheet")).toInt(), 2);
        QCOMPARE(keptScalar(QStringLiteral("SELECT COUNT(*) FROM PoolSetting WHERE Name = "
                                           "'GameRows'"))
                     .toInt(),
                 0);
        // The single entry also shows that the refused attempt with 2030 left no season behind.
        const QJsonArray seasons = gav({QStringLiteral("show"), QStringLiteral("history")})
                                       .json()
                                       .value(QStringLiteral("Seasons"))
                                       .toArray();
        QCOMPARE(seasons.size(), 1);
        QCOMPARE(seasons.at(0).toObject().value(QStringLiteral("Year")).toString(),
                 QStringLiteral("1996"));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFullSeason)
#include "tst_fullseason.moc"
