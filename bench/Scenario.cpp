/*
 * Fills a SQLite pool file with a made-up season whose data comes out the same on each run. Build
 * lays down rules, spreads and players, then plays the weeks in order: it draws a sheet per
 * player, scores it against the week's results, ranks the sheets, carries the totals into the
 * yearly rows and writes them with the corrections and standings. Random draws come from
 * generators with fixed seeds, so results can be worked out again instead of being stored. The
 * season name is shared state that the cached season and game list read once, on first use, so it
 * has to be set before anything else is called.
 */
#include "Scenario.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "base/PoolConstants.h"
#include "store/Schema.h"
#include "store/Season.h"

namespace Scenario {

namespace {

QString g_season = QStringLiteral("1996");

// The season is loaded on the first call and kept for the life of the process; a later SetSeason
// changes the name but not the data returned here.
const Season& TheSeason() {
    static const Season season = BundledSeason(g_season);
    return season;
}

}  // namespace

void SetSeason(const QString& name) {
    g_season = name;
}

const QString& SeasonName() {
    return g_season;
}

int GameRows() {
    return TheSeason().shape.GameRows;
}

int PreseasonWeeks() {
    return TheSeason().shape.PreseasonWeeks;
}

// Reads the name afresh on each call, unlike GameRows and PreseasonWeeks, which go through the
// cached season. A name changed too late would make the lock week disagree with the games.
int LockWeek() {
    return g_season == QLatin1String("current") ? 7 : kLockWeek;
}

namespace {

constexpr double kWeekPoolPoints = 4;
constexpr double kYearPoolPoints = 1;

const char* const kLastParts[] = {"Mar", "Bel", "Kin", "Dor", "Ash", "Wil", "Har", "Sto",
                                  "Bro", "Fen", "Gal", "Hol", "Lan", "Mor", "Pen", "Rad",
                                  "San", "Tal", "Ver", "Wex", "Cor", "Dun", "Elm", "Fro"};
const char* const kLastEnds[] = {"ton",  "ley",   "son", "ford",  "well", "by",   "man", "ridge",
                                 "wood", "field", "er",  "stein", "ski",  "berg", "ham", "dale"};
const char* const kFirstNames[] = {"Al",   "Barb", "Carl",  "Dana", "Ed",  "Fran", "Gus",
                                   "Hank", "Ida",  "Jim",   "Kay",  "Lou", "Mae",  "Ned",
                                   "Olga", "Pete", "Quinn", "Ray",  "Sue", "Ted",  "Uma",
                                   "Vic",  "Walt", "Xena",  "Yul",  "Zoe", "Bart", "Cora"};

template <typename T, size_t n>
const T& pick(const T (&items)[n], std::mt19937& gen) {
    // Both bounds are inclusive, hence n - 1.
    return items[std::uniform_int_distribution<size_t>(0, n - 1)(gen)];
}

// Packs values by GameId into a string with one character per game row, where the character's code
// is the value itself. Cell 0 is unused, so game g lands at position g - 1: cells {unused, 5, 9}
// give a string that starts with the codes 5 and 9. Rows beyond the cells keep kEmptyMarker.
QString codes(const std::vector<int>& cells) {
    const auto rows = static_cast<size_t>(GameRows());
    QString s(static_cast<qsizetype>(rows), QChar(kEmptyMarker));
    for (size_t g = 1; g < cells.size() && g <= rows; ++g)
        s[static_cast<qsizetype>(g - 1)] = QChar(cells[g]);
    return s;
}

// The reverse of codes. The gameId counts from 1 and must not exceed the string's length.
int code(const QString& s, int gameId) {
    return s.at(gameId - 1).unicode();
}

// The winning TeamId of a game, or 254 for a push against the spread.
int winner(const Game& game, int away, int home) {
    // The spread is added to the home score. Away 20, home 17 and spread 3.5 give 20.5 against 20,
    // so the home team wins; with spread 3 it is a push. Spreads are multiples of a half, which a
    // double holds exactly, so the test for equality is reliable.
    const double h = home + game.spread;
    if (h > away)
        return game.homeId;
    if (h < away)
        return game.awayId;
    return kTieMarker;
}

struct Correction {
    QString picks;
    int total = 0;
};

// Works out the right answers in the same string form as a sheet's picks, so score can compare
// them position by position. Rows without a game stay kEmptyMarker. The tie-breaker total is the
// sum of both scores in the last game row, and 0 if the week has no game there, because ResultOf
// fills unused rows with 0.
Correction correctionOf(int weekId) {
    const WeekResult r = ResultOf(weekId);
    const auto last = static_cast<size_t>(GameRows());
    std::vector<int> cells(last + 1, kEmptyMarker);
    for (const Game& g : Games()[static_cast<size_t>(weekId)])
        cells[static_cast<size_t>(g.gameId)] = winner(g, r.awayScore[static_cast<size_t>(g.gameId)],
                                                      r.homeScore[static_cast<size_t>(g.gameId)]);
    return {codes(cells), r.awayScore[last] + r.homeScore[last]};
}

void score(SheetRow& s, const Correction& c) {
    s.correct = s.wrong = s.ratingPoints = 0;
    for (int g = 1; g <= GameRows(); ++g) {
        const int result = code(c.picks, g);
        const int picked = code(s.picks, g);
        // A row without a game, a push or a missing pick counts neither as correct nor as wrong.
        if (result == kEmptyMarker || result == kTieMarker || picked == kEmptyMarker)
            continue;
        if (picked == result) {
            ++s.correct;
            const int rating = code(s.ratings, g);
            s.ratingPoints += rating == kEmptyMarker ? 1 : rating;  // rating r is worth r points
        } else {
            ++s.wrong;
        }
    }
    // The distance counts the same in both directions: a guess of 40 for a total of 33 gives 7,
    // and so does a guess of 26.
    s.tieBreakerDiff = std::abs(s.tieBreakerPoints - c.total);
}

// Ranks 1.. by the keys (smaller is better); equal keys share the rank of the first of them.
template <typename Row, typename Key>
void rankBy(std::vector<Row>& rows, Key key) {
    // Sorts indexes and leaves the rows where they are, because Build finds a yearly row by its
    // position, PlayerId - 1.
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return key(rows[a]) < key(rows[b]); });
    for (size_t i = 0; i < order.size(); ++i) {
        Row& r = rows[order[i]];
        // The row before in sorted order already has its rank, so a tie copies it and the next
        // different key skips ahead: keys 5, 7, 7, 9 get ranks 1, 2, 2, 4.
        if (i > 0 && key(rows[order[i - 1]]) == key(r))
            r.rank = rows[order[i - 1]].rank;
        else
            r.rank = static_cast<int>(i) + 1;
    }
}

}  // namespace

// The numbers must stay in step with the column list of the Sheet insert in Build. Parameters are
// matched by position alone, so two swapped integers would be stored without an error.
void BindSheet(sqlite3_stmt* st, const SheetRow& s) {
    sqlite3_bind_int(st, 1, s.playerId);
    sqlite3_bind_int(st, 2, s.weekId);
    BindText(st, 3, s.picks);
    BindText(st, 4, s.ratings);
    sqlite3_bind_int(st, 5, s.touchedBase);
    sqlite3_bind_int(st, 6, s.tieBreakerPoints);
    sqlite3_bind_int(st, 7, s.tieBreakerDiff);
    sqlite3_bind_int(st, 8, s.rank);
    sqlite3_bind_int(st, 9, s.ratingPoints);
    sqlite3_bind_int(st, 10, s.correct);
    sqlite3_bind_int(st, 11, s.wrong);
    BindText(st, 12, s.chancesAre);
}

void BindYearSheet(sqlite3_stmt* st, const YearSheetRow& y) {
    sqlite3_bind_int(st, 1, y.playerId);
    sqlite3_bind_int(st, 2, y.weekId);
    sqlite3_bind_int(st, 3, y.tieBreakerDiff);
    sqlite3_bind_int(st, 4, y.rank);
    sqlite3_bind_double(st, 5, y.account);
    sqlite3_bind_int(st, 6, y.ratingPoints);
    sqlite3_bind_int(st, 7, y.correct);
    sqlite3_bind_int(st, 8, y.wrong);
    sqlite3_bind_int(st, 9, y.weeksPlayed);
}

namespace {

// The statement can be reused for row after row: StepDone resets it, and BindSheet overwrites all
// twelve parameters, so nothing is left over from the row before.
void insertSheet(sqlite3* db, sqlite3_stmt* st, const SheetRow& s) {
    BindSheet(st, s);
    StepDone(db, st);
}

void insertYearSheet(sqlite3* db, sqlite3_stmt* st, const YearSheetRow& y) {
    BindYearSheet(st, y);
    StepDone(db, st);
}

}  // namespace

const std::vector<std::vector<Game>>& Games() {
    static const std::vector<std::vector<Game>> games = [] {
        // One slot more than there are weeks, so that a WeekId is the index and slot 0 stays free.
        std::vector<std::vector<Game>> byWeek(kWeekCount + 1);
        for (const SeasonGame& sg : TheSeason().games) {
            Game g;
            g.weekId = sg.WeekId;
            g.gameId = sg.GameId;
            g.homeId = sg.HomeId;
            g.awayId = sg.AwayId;
            // A generator per game ties the spread to the game's ids and not to the order of the
            // list: week 3, game 7 uses seed 307.
            std::mt19937 gen(static_cast<unsigned>(g.weekId * 100 + g.gameId));
            // Whole numbers from -20 to 20, halved, give spreads from -10 to 10 in steps of a
            // half.
            g.spread = std::uniform_int_distribution<int>(-20, 20)(gen) / 2.0;
            byWeek.at(static_cast<size_t>(g.weekId)).push_back(g);
        }
        return byWeek;
    }();
    return games;
}

WeekResult ResultOf(int weekId) {
    // The seed depends on the week alone. Build and correctionOf each ask for the scores
    // separately and must get the same ones, or the standings would contradict the correction
    // sheet.
    std::mt19937 gen(static_cast<unsigned>(7000 + weekId));
    std::uniform_int_distribution<int> points(0, 42);
    WeekResult r;
    r.awayScore.assign(static_cast<size_t>(GameRows()) + 1, 0);
    r.homeScore.assign(static_cast<size_t>(GameRows()) + 1, 0);
    for (const Game& g : Games()[static_cast<size_t>(weekId)]) {
        r.awayScore[static_cast<size_t>(g.gameId)] = points(gen);
        r.homeScore[static_cast<size_t>(g.gameId)] = points(gen);
    }
    return r;
}

// The draws are taken from the caller's generator in a fixed order: ratings, picks, touched base,
// guess. Adding or moving a draw changes the rest of this sheet and the sheets drawn after it. The
// scoring fields keep their defaults until score and rankBy fill them.
SheetRow RandomSheet(int playerId, int weekId, std::mt19937& gen) {
    const std::vector<Game>& games = Games()[static_cast<size_t>(weekId)];
    std::vector<int> picks(static_cast<size_t>(GameRows()) + 1, kEmptyMarker),
        ratings(static_cast<size_t>(GameRows()) + 1, kEmptyMarker);
    // A shuffled run of 1 to the number of games, so that no rating is used twice. A week of 14
    // games hands out 1 to 14, which is 105 points at most.
    std::vector<int> values(games.size());
    std::iota(values.begin(), values.end(), 1);
    std::shuffle(values.begin(), values.end(), gen);
    std::bernoulli_distribution home(0.6);
    for (size_t i = 0; i < games.size(); ++i) {
        const Game& g = games[i];
        picks[static_cast<size_t>(g.gameId)] = home(gen) ? g.homeId : g.awayId;
        ratings[static_cast<size_t>(g.gameId)] = values[i];
    }
    SheetRow s;
    s.playerId = playerId;
    s.weekId = weekId;
    s.picks = codes(picks);
    s.ratings = codes(ratings);
    s.touchedBase = std::bernoulli_distribution(0.5)(gen) ? -1 : 0;
    s.tieBreakerPoints = std::uniform_int_distribution<int>(28, 59)(gen);
    return s;
}

void Build(const QString& path, int players, State state) {
    QFile::remove(path);
    Schema::CreatePool(path, TheSeason());
    // Db opens existing files only, so CreatePool has to come first.
    Db db(path);
    sqlite3* h = db.handle();
    // Takes the write lock at once and keeps all the rows in one transaction, which spares a
    // separate commit for each insert.
    db.exec("BEGIN IMMEDIATE");

    // Confidence ratings (rating r worth r points, all G required), spreads, yearly ranking by
    // rating points and then the Monday night difference.
    {
        QString points;
        for (int r = 1; r <= GameRows(); ++r)
            points += QChar(r);
        // The parameters are numbered, so the bind calls below follow the numbers and not the
        // order in which they appear in the text.
        sqlite3_stmt* st = db.prepare(
            "UPDATE Rules SET ConRating = -1, ConRatingRequired = ?4, Spread = -1, CRatings = ?1, "
            "RankTotalCorrect = 0, RankByConRatingPoints = 1, RankByTBDifference = 2, "
            "WeekPoolPoints = ?2, YearPoolPoints = ?3, YearPot = -1");
        BindText(st, 1, points);
        sqlite3_bind_double(st, 2, kWeekPoolPoints);
        sqlite3_bind_double(st, 3, kYearPoolPoints);
        sqlite3_bind_int(st, 4, GameRows());
        StepDone(h, st);
        sqlite3_finalize(st);
    }
    {
        // Stores the same spreads that winner uses, so the file agrees with the scores computed
        // here.
        sqlite3_stmt* st = db.prepare("UPDATE Game SET Spread = ? WHERE WeekId = ? AND GameId = ?");
        for (const auto& week : Games())
            for (const Game& g : week) {
                sqlite3_bind_double(st, 1, g.spread);
                sqlite3_bind_int(st, 2, g.weekId);
                sqlite3_bind_int(st, 3, g.gameId);
                StepDone(h, st);
            }
        sqlite3_finalize(st);
    }

    // One generator serves players and sheets, seeded by the player count: 100 players use 12445.
    // Another count gives other names and picks, while spreads and scores stay the same.
    std::mt19937 gen(12345u + static_cast<unsigned>(players));
    {
        sqlite3_stmt* st = db.prepare(
            "INSERT INTO Player (PlayerId, LastName, FirstName, Password, PhoneExt, QuikPik, "
            "WeekResultsViewed, Email, Manager) VALUES (?, ?, ?, 'placeholder', ?, ?, 0, '', ?)");
        for (int p = 1; p <= players; ++p) {
            // There are 24 beginnings and 16 endings, so at most 384 last names; players may share
            // a name and are told apart by PlayerId.
            const QString last = QString::fromLatin1(pick(kLastParts, gen)) +
                                 QString::fromLatin1(pick(kLastEnds, gen)).toLower();
            sqlite3_bind_int(st, 1, p);
            BindText(st, 2, last);
            BindText(st, 3, QString::fromLatin1(pick(kFirstNames, gen)));
            // Stays within four digits, 1000 to 9999, and starts over at player 9000, who gets
            // 1000.
            BindText(st, 4, QString::number(1000 + p % 9000));
            sqlite3_bind_int(st, 5, p % kQuikPikEvery == 0 ? -1 : 0);
            sqlite3_bind_int(st, 6, p == kManagerId ? -1 : 0);
            StepDone(h, st);
        }
        sqlite3_finalize(st);
    }

    sqlite3_stmt* sheetSt = db.prepare(
        "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, "
        "TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* yearSt = db.prepare(
        "INSERT INTO YearSheet (PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, "
        "CorrectCount, WrongCount, WeeksPlayed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* weekSt = db.prepare(
        "UPDATE Week SET WeekStatus = ?, WeekPot = ?, YearPot = ?, WeekPoolPoints = ?, "
        "YearPoolPoints = ? WHERE WeekId = ?");
    sqlite3_stmt* correctionSt = db.prepare(
        "INSERT INTO CorrectionSheet (WeekId, Picks, TieBreakerPoints) VALUES (?, ?, ?)");
    sqlite3_stmt* standingSt = db.prepare(
        "INSERT INTO TeamStandings (WeekId, TeamId, GamePF, GamePA, GameW, GameL, GameT, "
        "ConferenceRank) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");

    // An update that matches no row still succeeds, so the Week rows must already exist. A week
    // that is not passed through here keeps the status and pots that CreatePool gave it.
    auto saveWeek = [&](int weekId, int status, double weekPot, double yearPot) {
        sqlite3_bind_int(weekSt, 1, status);
        sqlite3_bind_double(weekSt, 2, weekPot);
        sqlite3_bind_double(weekSt, 3, yearPot);
        sqlite3_bind_double(weekSt, 4, kWeekPoolPoints);
        sqlite3_bind_double(weekSt, 5, kYearPoolPoints);
        sqlite3_bind_int(weekSt, 6, weekId);
        StepDone(h, weekSt);
    };

    // Without a finished season, play stops just before the lock week: after week 9 in the 1996
    // season, after week 6 in the current one.
    const int finished = state == State::SeasonFinished ? kWeekCount : LockWeek() - 1;
    // Running totals that live across the weeks, indexed by PlayerId - 1.
    std::vector<YearSheetRow> year(static_cast<size_t>(players));
    for (int p = 1; p <= players; ++p)
        year[static_cast<size_t>(p - 1)].playerId = p;
    double yearPot = 0;
    for (int w = 1; w <= finished; ++w) {
        const Correction c = correctionOf(w);
        std::vector<SheetRow> sheets;
        sheets.reserve(static_cast<size_t>(players));
        for (int p = 1; p <= players; ++p) {
            SheetRow s = RandomSheet(p, w, gen);
            score(s, c);
            sheets.push_back(std::move(s));
        }
        // Points are negated because rankBy puts smaller keys first: 80 points with difference 3
        // comes before 80 with 5, and both before 79 with 0.
        rankBy(sheets,
               [](const SheetRow& s) { return std::make_pair(-s.ratingPoints, s.tieBreakerDiff); });
        const double weekPot = kWeekPoolPoints * players;
        yearPot += kYearPoolPoints * players;
        // Counted before the payout, since tied winners share the pot: 100 players make a pot of
        // 400, and two winners get 200 each.
        const auto winners = std::count_if(sheets.begin(), sheets.end(),
                                           [](const SheetRow& s) { return s.rank == 1; });
        for (YearSheetRow& y : year)
            y.weekId = w;
        for (SheetRow& s : sheets) {
            YearSheetRow& y = year[static_cast<size_t>(s.playerId - 1)];
            if (w > PreseasonWeeks()) {  // no preseason in the yearly pool
                ++y.weeksPlayed;
                y.tieBreakerDiff += s.tieBreakerDiff;
                y.ratingPoints += s.ratingPoints;
                y.correct += s.correct;
                y.wrong += s.wrong;
            }
            // Stands outside the preseason test, so weekly winnings from preseason weeks go into
            // the yearly account although their points do not.
            if (s.rank == 1) {
                s.chancesAre = QStringLiteral("Winner");
                y.account += weekPot / static_cast<double>(winners);
            }
            // Inserted only now, when rank and winner's text are set.
            insertSheet(h, sheetSt, s);
        }
        // Until the preseason is over the yearly ranks stay 0.
        if (w > PreseasonWeeks())
            rankBy(year, [](const YearSheetRow& y) {
                // Ties in points are broken by the average difference per week played, so 30 over
                // 4 weeks counts as 7.5.
                return std::make_pair(-y.ratingPoints,
                                      y.weeksPlayed ? double(y.tieBreakerDiff) / y.weeksPlayed : 0);
            });
        // Each finished week gets its own row per player with the totals up to then, preseason
        // weeks included.
        for (const YearSheetRow& y : year)
            insertYearSheet(h, yearSt, y);

        sqlite3_bind_int(correctionSt, 1, w);
        BindText(correctionSt, 2, c.picks);
        sqlite3_bind_int(correctionSt, 3, c.total);
        StepDone(h, correctionSt);

        const WeekResult r = ResultOf(w);
        for (const Game& g : Games()[static_cast<size_t>(w)]) {
            const int a = r.awayScore[static_cast<size_t>(g.gameId)];
            const int hs = r.homeScore[static_cast<size_t>(g.gameId)];
            const int win = winner(g, a, hs);
            // Two rows per game, one from each team's side, with points for and against swapped.
            // Win, loss and tie come from winner, so they count against the spread, and exactly
            // one of them is 1.
            for (const bool isHome : {false, true}) {
                sqlite3_bind_int(standingSt, 1, w);
                sqlite3_bind_int(standingSt, 2, isHome ? g.homeId : g.awayId);
                sqlite3_bind_int(standingSt, 3, isHome ? hs : a);
                sqlite3_bind_int(standingSt, 4, isHome ? a : hs);
                const int mine = isHome ? g.homeId : g.awayId;
                sqlite3_bind_int(standingSt, 5, win == mine ? 1 : 0);
                sqlite3_bind_int(standingSt, 6, win != mine && win != kTieMarker ? 1 : 0);
                sqlite3_bind_int(standingSt, 7, win == kTieMarker ? 1 : 0);
                StepDone(h, standingSt);
            }
        }
        saveWeek(w, 4, weekPot, yearPot);
    }

    if (state != State::SeasonFinished) {
        const bool locked = state == State::LockWeekLocked;
        for (int p = 1; p <= players; ++p) {
            // Skips before drawing, so the two lock-week states differ from here on: with the week
            // open, player 11 gets the draws that player 10 gets when it is locked. These sheets
            // are stored without scores or ranks.
            if (!locked && p % kQuikPikEvery == 0)
                continue;
            insertSheet(h, sheetSt, RandomSheet(p, LockWeek(), gen));
        }
        // Locking adds this week's stakes: with 100 players in the 1996 season the yearly pot goes
        // from 900 to 1000.
        if (locked)
            saveWeek(LockWeek(), 2, kWeekPoolPoints * players, yearPot + kYearPoolPoints * players);
    }

    // Statements must be finalized before the connection closes, because sqlite3_close refuses
    // while one is left.
    for (sqlite3_stmt* st : {sheetSt, yearSt, weekSt, correctionSt, standingSt})
        sqlite3_finalize(st);
    db.exec("COMMIT");
}

Db::Db(const QString& path) {
    // Without the create flag, a missing file is an error and not a new empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It holds the message, so the
        // text is copied before the handle is closed.
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error(why);
    }
    // Waits up to two seconds for another connection's lock before giving up.
    sqlite3_busy_timeout(m_db, 2000);
}

Db::~Db() {
    sqlite3_close(m_db);
}

void Db::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before sqlite3_free, and it may be null.
        const std::string why = std::string(sql) + ": " + (error ? error : "?");
        sqlite3_free(error);
        throw std::runtime_error(why);
    }
}

// The caller owns the statement and must finalize it before this Db goes away. Only the first
// statement in the text is compiled.
sqlite3_stmt* Db::prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
    return st;
}

void BindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the buffer dies on return. A null
    // QString is stored as empty text, not as NULL.
    sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void StepDone(sqlite3* db, sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The message is read before the reset, while it still describes the failed step.
        const std::string why = std::string(sqlite3_errmsg(db)) + " in " + sqlite3_sql(st);
        sqlite3_reset(st);
        throw std::runtime_error(why);
    }
    sqlite3_reset(st);
}

}  // namespace Scenario
