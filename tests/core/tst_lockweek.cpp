/*
 * Runs the locking and unlocking of a week on a test pool and checks the result in memory and, by
 * SQL, in the stored tables. FillPool writes the common data, OpenPool loads it into a Pool and
 * chooses the acting player, and CLockWeek is then loaded with a week before it locks it. What a
 * test writes through the fixture after OpenPool plays the part of another program working on the
 * same pool. Prompts that a test expects have to be announced before the call that raises them.
 */
#include <QtTest>

#include "admin/LockWeek.h"
#include "admin/UnlockWeek.h"
#include "app/WeekData.h"
#include "base/Random.h"
#include "model/Pool.h"
#include "support/Ended.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

// The games of a week: 1 to 13 and the Monday night game 15; game g has home team 2g - 1 and
// away team 2g (game 15 the teams 27 and 28).
const QList<qint16> kGames{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};

// The formula would give game 15 team 29, beyond the 28 teams of the pool. Games 1 to 13 use teams
// 1 to 26, so 27 and 28 are left for the Monday night game, and no team plays twice in a week.
qint16 Home(qint16 g) {
    return g == 15 ? 27 : static_cast<qint16>(2 * g - 1);
}
qint16 Away(qint16 g) {
    return g == 15 ? 28 : static_cast<qint16>(2 * g);
}

// Picks of the home team in every game except those in missing.
QString HomePicks(const QList<qint16>& missing = {}) {
    // Starting from a blank string matters: a game that is skipped keeps the empty marker, which
    // is what the lock has to recognise as a missing pick.
    QString s = Picks::Blank();
    for (qint16 g : kGames)
        if (!missing.contains(g))
            Picks::SetCode(s, g, Home(g));
    return s;
}

// The pool of the lock cases: contributions 5.00 a week and 2.00 a year; players 1 (the
// manager) to 10 have saved complete sheets for weeks 1 to 3; 11 and 12 asked for quick picks
// and have no sheet; 13 and 14 have neither.
void FillPool(PoolFixture& f, const QVariantHash& rules = {}) {
    QVariantHash r{{"WeekPoolPoints", 5.0}, {"YearPoolPoints", 2.0}};
    // The caller's rules go in last, so they replace a default of the same name; QVariantHash
    // keeps one value for each key.
    for (auto it = rules.begin(); it != rules.end(); ++it)
        r.insert(it.key(), it.value());
    f.setRules(r);
    f.addTeams(28);
    f.addSeasonWeeks();
    // Only weeks 1 to 3 get games and sheets. Week 4 exists without either, and the cases with
    // nothing to lock rely on that.
    for (qint16 w = 1; w <= 3; ++w)
        for (qint16 g : kGames)
            f.addGame(w, g, Home(g), Away(g));
    for (qint32 p = 1; p <= 10; ++p) {
        f.addPlayer(p, QStringLiteral("First%1").arg(p), QStringLiteral("Last%1").arg(p), p == 1);
        for (qint16 w = 1; w <= 3; ++w)
            f.addSheet(w, p, HomePicks(), Picks::Blank(), {{"TieBreakerPoints", 40}});
    }
    f.addPlayer(11, QStringLiteral("Quincy"), QStringLiteral("Quick"), false, true);
    f.addPlayer(12, QStringLiteral("Rita"), QStringLiteral("Rapid"), false, true);
    // The empty last name gives a list line without a comma, "Carl", which sorts before the other
    // names.
    f.addPlayer(13, QStringLiteral("Carl"), QStringLiteral(""));
    f.addPlayer(14, QStringLiteral("Dana"), QStringLiteral("Doe"));
    f.exec(QStringLiteral("UPDATE Player SET PhoneExt = '4711' WHERE PlayerId = 14"));
}

// Load has to come before the player is chosen, since ItemById searches the list that Load fills.
// The chosen player decides whether locking is allowed: 1 is the manager, the others are not.
void OpenPool(Pool& pool, PoolFixture& f, qint32 playerId = 1) {
    f.openPool(pool);
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(playerId);
}

// Stops at the first step that does not succeed, so false does not tell a refusal from a failure.
// Tests that need the difference call CLockWeek themselves and look at the Outcome.
bool LockWeek(Pool& pool, qint16 w) {
    CLockWeek lock(pool);
    return lock.Load(*pool.WeekList.ItemById(w)) && lock.Lock() && lock.Locked();
}

// Reads through the fixture and not through the Pool, so a test sees what was really stored and
// not just what the program holds in memory.
QString StoredPicks(PoolFixture& f, qint16 w, qint32 p) {
    return f
        .scalar(QStringLiteral("SELECT Picks FROM Sheet WHERE WeekId = ? AND PlayerId = ?"), {w, p})
        .toString();
}

// The column name is put into the SQL text because a placeholder can stand for a value only. Week
// and player are bound as usual.
int StoredInt(PoolFixture& f, const QString& column, qint16 w, qint32 p) {
    return f
        .scalar(
            QStringLiteral("SELECT %1 FROM Sheet WHERE WeekId = ? AND PlayerId = ?").arg(column),
            {w, p})
        .toInt();
}

// The start of the wait message for one player; the first and last name follow. Tests also use it
// to count how many sheets were filled in.
const QString kMaking = QStringLiteral("Making Quick Pick for ");

}  // namespace

// Each test builds its own fixture and pool, so no stored data passes from one case to the next.
// The fixture is declared before the pool, and the pool before the lock that refers to it; C++
// destroys them in the reverse order.
class TstLockWeek : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test calls init before each test and also before each row of a table. The random picks of
    // a row therefore do not depend on the rows that ran before it.
    void init() { Rng().Seed(4711); }

    void lockWindowCounts();
    void lockDisabledWithoutPlayers();
    void pots_data();
    void pots();
    void quickPickSheets();
    void completesSavedSheets_data();
    void completesSavedSheets();
    void completesRatings();
    void completesPartlyRatedSheets_data();
    void completesPartlyRatedSheets();
    void countsTakenAgainWhenLocking();
    void refused_data();
    void refused();
    void failureStoresNothing();
    void lockOutcomes_data();
    void lockOutcomes();
    void percentagesStoredWithLock();
    void percentagesFailureLeavesWeekOpen();
    void unlock_data();
    void unlock();
};

// Load alone gives the figures of the lock window; nothing is locked here. The 15 players divide
// into 10 with a sheet, 2 quick picks without one and 3 who are not playing. Player 15 is stored
// after the pool was loaded, so he can be among them only if Load reads the list again.
void TstLockWeek::lockWindowCounts() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    f.addPlayer(15, QStringLiteral("Late"), QStringLiteral("Comer"));  // added by another copy
    CLockWeek lock(pool);
    QVERIFY(lock.Load(*pool.WeekList.ItemById(1)));
    VERIFY_PROMPTS(p);
    QCOMPARE(pool.PlayerList.count(), 15);  // the player list was read again
    QCOMPARE(lock.PlayerCountCaption(), QStringLiteral("Number of players for Preseason 1:"));
    QCOMPARE(lock.PlayerCount(), qint16(10));
    QCOMPARE(lock.QuikPickCount(), qint16(2));
    QVERIFY(lock.LockEnabled());
    QStringList lines;
    for (const CLockWeek::NonPlayer& n : lock.NotPlaying())
        lines << CLockWeek::ListLine(n);
    // Exactly the players without sheet and without quick picks, by last name.
    QCOMPARE(lines, (QStringList{QStringLiteral("Carl\t"), QStringLiteral("Comer,Late\t"),
                                 QStringLiteral("Doe,Dana\t4711")}));
    // The argument is the number of spaces put between "Player" and the tab.
    QCOMPARE(CLockWeek::HeaderText(3), QStringLiteral("Player   \tPhone"));
}

void TstLockWeek::lockDisabledWithoutPlayers() {
    PoolFixture f;
    FillPool(f);
    // Without this, players 11 and 12 would still count as quick picks for week 4 and the week
    // could be locked.
    f.exec(QStringLiteral("UPDATE Player SET QuikPik = 0"));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CLockWeek lock(pool);
    QVERIFY(lock.Load(*pool.WeekList.ItemById(4)));  // no sheets in week 4
    QVERIFY(!lock.LockEnabled());
    // Lock has to refuse by itself and must not rely on the disabled button. No prompt is
    // announced, as this refusal is a silent one.
    QVERIFY(!lock.Lock());
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 4")).toInt(), 1);
}

// The amounts follow from 12 players, 10 with sheets and 2 quick picks: 12 * 5.00 = 60 for the
// week and 12 * 2.00 = 24 for the year. The yearly pot adds the 24 to the pot of the last week
// locked before it, so a second week has 24 + 24 = 48.
void TstLockWeek::pots_data() {
    QTest::addColumn<QList<int>>("steps");  // weeks locked in order; -w unlocks week w
    QTest::addColumn<int>("week");
    QTest::addColumn<double>("weekPot");
    QTest::addColumn<double>("yearPot");
    QTest::newRow("week 1") << QList<int>{1} << 1 << 60.0 << 24.0;
    // The second lock must not add to the week's own earlier pot. The quick picks already have
    // sheets by then, so the count is 12 + 0 instead of 10 + 2 and the pots stay the same.
    QTest::newRow("week 1 locked again") << QList<int>{1, -1, 1} << 1 << 60.0 << 24.0;
    QTest::newRow("week 2 after week 1") << QList<int>{1, 2} << 2 << 60.0 << 48.0;
    // Unlocking leaves the yearly pot of week 1 in place, so week 2 still builds on its 24.
    QTest::newRow("week 2 after an unlocked week 1") << QList<int>{1, -1, 2} << 2 << 60.0 << 48.0;
    // A week never locked has no yearly pot: the pot comes from the last week that was locked.
    QTest::newRow("week 3 after an open week 2") << QList<int>{1, 3} << 3 << 60.0 << 48.0;
    // Weeks 1 and 2 have sheets but were not locked, so there is no earlier pot to add.
    QTest::newRow("first locked week") << QList<int>{3} << 3 << 60.0 << 24.0;
}

void TstLockWeek::pots() {
    QFETCH(QList<int>, steps);
    QFETCH(int, week);
    QFETCH(double, weekPot);
    QFETCH(double, yearPot);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    for (int step : steps) {
        if (step > 0)
            QVERIFY(LockWeek(pool, static_cast<qint16>(step)));
        else
            QVERIFY(UnlockWeek(pool, *pool.WeekList.ItemById(-step)));
    }
    VERIFY_PROMPTS(p);
    // The week is looked up again after the last step and checked twice, first the object in
    // memory and then the stored row. Both have to carry the pots and also the yearly contribution
    // they were worked out from.
    const CWeek& w = *pool.WeekList.ItemById(week);
    QCOMPARE(w.WeekStatus(), WeekStatusCode::Locked);
    QCOMPARE(w.WeekPot(), weekPot);
    QCOMPARE(w.YearPot(), yearPot);
    QCOMPARE(w.WeekPoolPoints(), 5.0);
    QCOMPARE(w.YearPoolPoints(), 2.0);
    const QVariantList stored{week};
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = ?"), stored).toInt(),
        2);
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT WeekPot FROM Week WHERE WeekId = ?"), stored).toDouble(),
        weekPot);
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT YearPot FROM Week WHERE WeekId = ?"), stored).toDouble(),
        yearPot);
    QCOMPARE(f.scalar(QStringLiteral("SELECT YearPoolPoints FROM Week WHERE WeekId = ?"), stored)
                 .toDouble(),
             2.0);
}

void TstLockWeek::quickPickSheets() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    QVERIFY(LockWeek(pool, 1));
    VERIFY_PROMPTS(p);
    // The log must match in full and in order: one general message, then one for each quick-pick
    // player. The ten complete sheets cause no message.
    QCOMPARE(p.waitLog(),
             (QStringList{QStringLiteral("Locking Week."), kMaking + QStringLiteral("Quincy Quick"),
                          kMaking + QStringLiteral("Rita Rapid")}));
    QVERIFY(!p.waitOpen());
    for (qint32 player : {11, 12}) {
        const QString picks = StoredPicks(f, 1, player);
        for (qint16 g : kGames) {
            const int pick = Picks::Code(picks, g);
            QVERIFY2(pick == Home(g) || pick == Away(g), qPrintable(QString::number(g)));
        }
        // The loop above has found a valid team in each of the 14 games. A total of 14 then shows
        // that no other cell, such as the unused 14, was filled.
        QCOMPARE(Picks::Count(picks), int(kGames.size()));
        const int guess = StoredInt(f, QStringLiteral("TieBreakerPoints"), 1, player);
        QVERIFY(guess >= 28 && guess <= 59);
        // The new sheet must also be in the week's list in memory, so that the program can go on
        // without loading the week again.
        QVERIFY(pool.WeekList.ItemById(1)->m_SheetList.Contains(player));
    }
    // The players who are not playing get nothing.
    for (qint32 player : {13, 14})
        QVERIFY(!f.scalar(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE PlayerId = ?"), {player})
                     .toBool());
    // Ten saved sheets and two made by the lock; players 13 and 14 add none.
    QCOMPARE(pool.WeekList.ItemById(1)->m_SheetList.count(), 12);
}

// A guess of 255 marks a sheet without one, and the lock replaces it with a number from 28 to 59.
// The wait message belongs to missing picks only: a sheet that lacks just the guess is completed
// without it.
void TstLockWeek::completesSavedSheets_data() {
    QTest::addColumn<QList<qint16>>("missing");
    QTest::addColumn<int>("guess");
    QTest::addColumn<bool>("message");
    QTest::newRow("12 of 14 picks") << QList<qint16>{3, 7} << 44 << true;
    QTest::newRow("Monday night pick missing") << QList<qint16>{15} << 44 << true;
    QTest::newRow("no guess") << QList<qint16>{} << 255 << false;
    QTest::newRow("complete") << QList<qint16>{} << 44 << false;
}

void TstLockWeek::completesSavedSheets() {
    QFETCH(QList<qint16>, missing);
    QFETCH(int, guess);
    QFETCH(bool, message);
    PoolFixture f;
    FillPool(f);
    // With the quick-pick players switched off, a message in the log can only come from completing
    // a saved sheet.
    f.exec(QStringLiteral("UPDATE Player SET QuikPik = 0"));
    f.exec(QStringLiteral("UPDATE Sheet SET Picks = ?, TieBreakerPoints = ? "
                          "WHERE WeekId = 1 AND PlayerId = 5"),
           {HomePicks(missing), guess});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    QVERIFY(LockWeek(pool, 1));
    VERIFY_PROMPTS(p);
    QCOMPARE(p.waitLog().contains(kMaking + QStringLiteral("First5 Last5")), message);
    // Checks the whole log, so a message for one of the nine other, complete sheets would fail the
    // case too.
    QCOMPARE(p.waitLog().filter(kMaking).size(), message ? 1 : 0);
    const QString picks = StoredPicks(f, 1, 5);
    for (qint16 g : kGames) {
        const int pick = Picks::Code(picks, g);
        if (missing.contains(g))
            QVERIFY(pick == Home(g) || pick == Away(g));
        else
            QCOMPARE(pick, int(Home(g)));  // his own picks stay
    }
    const int stored = StoredInt(f, QStringLiteral("TieBreakerPoints"), 1, 5);
    if (guess == 255)
        QVERIFY(stored >= 28 && stored <= 59);
    else
        QCOMPARE(stored, guess);
}

// Player 5 has rated game 1 with 3 and game 2 with 1. With five ratings required, the lock has to
// place the remaining 2, 4 and 5 on games 3, 4 and 15. Player 6 starts with no ratings and player
// 11 with no sheet at all, and both end up with a full set.
void TstLockWeek::completesRatings() {
    PoolFixture f;
    FillPool(f, {{"ConRating", -1}, {"ConRatingRequired", 5}});
    f.exec(QStringLiteral("UPDATE Sheet SET CRatings = ? WHERE WeekId = 1 AND PlayerId = 5"),
           {Picks::FromCodes({3, 1})});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    QVERIFY(LockWeek(pool, 1));
    VERIFY_PROMPTS(p);
    QCOMPARE(pool.WeekList.ItemById(1)->ConRatingRequired(), qint16(5));
    for (qint32 player : {5, 6, 11}) {
        const QString ratings =
            f.scalar(QStringLiteral("SELECT CRatings FROM Sheet WHERE WeekId = 1 AND PlayerId = ?"),
                     {player})
                .toString();
        QList<int> given;
        // Five ratings go to the first four games and the Monday night game. Together with the
        // count of 5 below, this shows that no other game got one.
        for (int cell : {1, 2, 3, 4, 15})
            given << Picks::Code(ratings, cell);
        QCOMPARE(Picks::Count(ratings), 5);
        if (player == 5)  // his own ratings stay
            QCOMPARE(given.mid(0, 2), (QList<int>{3, 1}));
        // Sorted because the test does not fix which game gets which rating, only that 1 to 5
        // occur once each.
        std::sort(given.begin(), given.end());
        QCOMPARE(given, (QList<int>{1, 2, 3, 4, 5}));
    }
}

void TstLockWeek::completesPartlyRatedSheets_data() {
    QTest::addColumn<int>("required");
    QTest::addColumn<QList<int>>("own");  // pairs: game, rating
    // 13 ratings in a week of 14 games: the quick ratings go to games 1 to 12 and 15, game 13
    // is the one they leave out.
    QTest::newRow("only game 13 rated") << 13 << QList<int>{13, 4};
    // Games 13, 1, 15 and 6 use up the ratings 13, 1, 7 and 2. The nine ratings left have ten
    // unrated games to go to, so one game stays without a rating.
    QTest::newRow("game 13 and others") << 13 << QList<int>{13, 13, 1, 1, 15, 7, 6, 2};
    // The highest rating is taken, so the lock has 1 to 12 to give to the 13 other games.
    QTest::newRow("game 13 with the last rating") << 13 << QList<int>{13, 13};
    QTest::newRow("all but the Monday night game")
        << 13
        << QList<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12};
    // Twelve games hold 1 to 12. Only rating 13 is left, and it has to go to game 11 or 12, as
    // both 13 and 15 are taken.
    QTest::newRow("one rating left, game 13 and 15 rated")
        << 13
        << QList<int>{13, 1, 15, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5, 7, 6, 8, 7, 9, 8, 10, 9, 11, 10, 12};
    // Here no game may stay empty: ratings 2 to 13 have to fill games 1 to 12 exactly.
    QTest::newRow("as many ratings as games") << 14 << QList<int>{13, 14, 15, 1};
    QTest::newRow("a few ratings, game 13 unrated") << 5 << QList<int>{2, 5, 15, 1};
}

void TstLockWeek::completesPartlyRatedSheets() {
    QFETCH(int, required);
    QFETCH(QList<int>, own);
    PoolFixture f;
    FillPool(f, {{"ConRating", -1},
                 {"ConRatingRequired", required},
                 {"CRatings", Picks::FromCodes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})}});
    QString saved = Picks::Blank();
    // Steps by two because own is a flat list: own[i] is the game and own[i + 1] its rating.
    for (int i = 0; i < own.size(); i += 2)
        Picks::SetCode(saved, own[i], own[i + 1]);
    f.exec(QStringLiteral("UPDATE Sheet SET CRatings = ? WHERE WeekId = 1 AND PlayerId = 5"),
           {saved});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    QVERIFY(LockWeek(pool, 1));
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 1")).toInt(), 2);
    const QString ratings =
        f.scalar(QStringLiteral("SELECT CRatings FROM Sheet WHERE WeekId = 1 AND PlayerId = 5"))
            .toString();
    // The player's own ratings stay; the sheet holds each of 1 to q once, on games of the week.
    for (int i = 0; i < own.size(); i += 2)
        QCOMPARE(Picks::Code(ratings, own[i]), own[i + 1]);
    QList<int> held;
    // Looks at cell 14 as well, although the week has no such game, so a rating that landed there
    // is caught by the check below.
    for (int cell = 1; cell <= 15; ++cell) {
        const int r = Picks::Code(ratings, cell);
        if (r == kEmptyMarker)
            continue;
        QVERIFY(kGames.contains(static_cast<qint16>(cell)));
        held << r;
    }
    std::sort(held.begin(), held.end());
    QList<int> all;
    for (int r = 1; r <= required; ++r)
        all << r;
    // One comparison of the sorted list finds a missing rating, a double one and one above the
    // required number.
    QCOMPARE(held, all);
}

void TstLockWeek::countsTakenAgainWhenLocking() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CLockWeek lock(pool);
    // At this point the lock has counted 10 sheets and 2 quick picks. Lock must not use these
    // figures, because the sheets stored below change them to 12 and 1.
    QVERIFY(lock.Load(*pool.WeekList.ItemById(1)));
    // Meanwhile another copy saves a sheet for quick-pick player 11 and for player 13.
    const QString own = HomePicks();
    f.addSheet(1, 11, own, Picks::Blank(), {{"TieBreakerPoints", 33}});
    f.addSheet(1, 13, own, Picks::Blank(), {{"TieBreakerPoints", 35}});
    QVERIFY(lock.Lock());
    VERIFY_PROMPTS(p);
    QCOMPARE(lock.PlayerCount(), qint16(12));
    QCOMPARE(lock.QuikPickCount(), qint16(1));
    // 12 sheets and 1 quick pick make 13 players, and 13 * 5.00 = 65. The old count of 12 would
    // give 60.
    QCOMPARE(pool.WeekList.ItemById(1)->WeekPot(), 65.0);
    QCOMPARE(StoredPicks(f, 1, 11), own);  // his own sheet is kept
    QCOMPARE(StoredInt(f, QStringLiteral("TieBreakerPoints"), 1, 11), 33);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 1")).toInt(), 13);
}

// A positive status is stored before the pool is opened, so the program knows it from the start. A
// negative one is stored after Load with its sign removed: -2 means that the week turns to 2,
// locked, while the lock still remembers it as open.
void TstLockWeek::refused_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a manager")
        << 2 << 1 << QStringLiteral("Only a pool manager can lock a week.");
    QTest::newRow("finished week")
        << 1 << 4 << QStringLiteral("Only an open or unlocked week can be locked.");
    QTest::newRow("locked meanwhile")
        << 1 << -2 << QStringLiteral("Only an open or unlocked week can be locked.");
}

void TstLockWeek::refused() {
    QFETCH(qint32, player);
    QFETCH(int, status);
    QFETCH(QString, message);
    PoolFixture f;
    FillPool(f);
    if (status > 0)
        f.setWeekStatus(1, static_cast<qint16>(status));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    CLockWeek lock(pool);
    // Load succeeds even for a player who is no manager and for a finished week. The refusal comes
    // from Lock.
    QVERIFY(lock.Load(*pool.WeekList.ItemById(1)));
    if (status < 0)  // another copy of the program locks the week
        f.setWeekStatus(1, static_cast<qint16>(-status));
    p.expect(message);
    QVERIFY(!lock.Lock());
    VERIFY_PROMPTS(p);
    QVERIFY(!lock.Locked());
    // Still the ten saved sheets: the refusal must come before any quick pick is made. The pot
    // that is still NULL shows that the week's row was not written either.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 1")).toInt(), 10);
    QVERIFY(f.scalar(QStringLiteral("SELECT WeekPot FROM Week WHERE WeekId = 1")).isNull());
}

// What the lock did, as a front end reads it: why a refusal came and whether the person has
// already read it (the window disables its button instead of saying there is nothing to lock).
void TstLockWeek::lockOutcomes_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<qint16>("week");
    QTest::addColumn<QString>("setup");    // SQL run on the pool before it is opened
    QTest::addColumn<int>("kind");         // Outcome::Kind
    QTest::addColumn<QString>("message");  // the outcome's message
    QTest::addColumn<bool>("told");
    // QTest accepts a value only in the exact type of its column. A plain 1 fits the qint32
    // player, but the week needs the cast to qint16.
    QTest::newRow("locked") << 1 << qint16(1) << QString() << int(Outcome::Kind::Done) << QString()
                            << false;
    QTest::newRow("not a manager")
        << 2 << qint16(1) << QString() << int(Outcome::Kind::Refused)
        << QStringLiteral("Only a pool manager can lock a week.") << true;
    QTest::newRow("finished week")
        << 1 << qint16(1) << QStringLiteral("UPDATE Week SET WeekStatus = 4 WHERE WeekId = 1")
        << int(Outcome::Kind::Refused)
        << QStringLiteral("Only an open or unlocked week can be locked.") << true;
    // The one refusal here with told false: no prompt appears, and the reason is in the outcome's
    // message for the caller to show.
    QTest::newRow("nothing to lock")
        << 1 << qint16(4) << QStringLiteral("UPDATE Player SET QuikPik = 0")
        << int(Outcome::Kind::Refused)
        << QStringLiteral("Preseason 4 has no sheets and no quick-pick players to lock.") << false;
}

void TstLockWeek::lockOutcomes() {
    QFETCH(qint32, player);
    QFETCH(qint16, week);
    QFETCH(QString, setup);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(bool, told);
    PoolFixture f;
    FillPool(f);
    if (!setup.isEmpty())
        f.exec(setup);
    ScriptedPrompts p;
    // Announced only if the person is told. In the other rows a prompt would be unexpected.
    if (told)
        p.expect(message);
    Pool pool;
    OpenPool(pool, f, player);
    CLockWeek lock(pool);
    QVERIFY(lock.Load(*pool.WeekList.ItemById(week)));
    const Outcome outcome = lock.Lock();
    VERIFY_PROMPTS(p);
    QCOMPARE(int(outcome.kind()), kind);
    QCOMPARE(outcome.message(), message);
    QCOMPARE(outcome.told(), told);
    QCOMPARE(lock.Locked(), outcome.done());
}

void TstLockWeek::failureStoresNothing() {
    PoolFixture f;
    FillPool(f);
    // Every sheet of the week needs a guess, so the sheets before player 7's are changed.
    f.exec(QStringLiteral("UPDATE Sheet SET TieBreakerPoints = 255 WHERE WeekId = 1"));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    // Another hand adds a trigger to the open file: the sheets can no longer be written, after
    // the week itself has been.
    f.refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Sheet"),
                   QStringLiteral("NEW.PlayerId = 7"));
    CWeek& week = *pool.WeekList.ItemById(1);
    // Kept from before the attempt, so the test compares the pot in memory with its real earlier
    // value and not with an assumed one.
    const double potSoFar = week.WeekPot();
    CLockWeek lock(pool);
    QVERIFY(lock.Load(week));
    p.expect(QStringLiteral("occurred for reason"));
    // Checks failed and not just the absence of success, because a refusal would be false as well.
    QVERIFY(lock.Lock().failed());
    VERIFY_PROMPTS(p);
    QVERIFY(!lock.Locked());
    QVERIFY(!p.waitOpen());
    // Neither connection may be left inside a transaction; a later write would otherwise become
    // part of the abandoned lock.
    QCOMPARE(f.db().TransactionDepth(), 0);
    QCOMPARE(pool.Database.TransactionDepth(), 0);
    // The week is as it was, in the file and in memory.
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 1")).toInt(), 1);
    QVERIFY(f.scalar(QStringLiteral("SELECT WeekPot FROM Week WHERE WeekId = 1")).isNull());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 1")).toInt(), 10);
    // The guesses filled in before the trigger stopped the lock must be back at 255 too, so all
    // ten sheets have to match.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 1 AND "
                                     "TieBreakerPoints = 255"))
                 .toInt(),
             10);
    QCOMPARE(week.WeekStatus(), WeekStatusCode::Open);
    QCOMPARE(week.WeekPot(), potSoFar);
    // After a successful lock this list holds 12 sheets. Here none of the half-finished ones may
    // stay behind.
    QCOMPARE(week.m_SheetList.count(), 0);
}

void TstLockWeek::percentagesStoredWithLock() {
    PoolFixture f;
    FillPool(f, {{"DisplayPercentage", -1}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    QVERIFY(LockWeek(pool, 1));
    VERIFY_PROMPTS(p);
    // Ten sheets pick every home team; the two quick picks pick at random.
    const CWeek& week = *pool.WeekList.ItemById(1);
    // Makes sure that the loop below really runs over 14 games and does not pass on an empty list.
    QCOMPARE(week.m_GameList.count(), int(kGames.size()));
    for (const CGameList::Ptr& game : week.m_GameList) {
        const QVariantList key{game->GameId()};
        const int home =
            f.scalar(QStringLiteral("SELECT HomeOdds FROM Game WHERE WeekId = 1 AND GameId = ?"),
                     key)
                .toInt();
        const int away =
            f.scalar(QStringLiteral("SELECT AwayOdds FROM Game WHERE WeekId = 1 AND GameId = ?"),
                     key)
                .toInt();
        QCOMPARE(home + away, 100);
        // At least 10 of the 12 sheets have the home team: 10 / 12 is 83.3 percent, so 83 is the
        // lowest possible value. It is 100 if both quick picks chose the home team too.
        QVERIFY2(home >= 83, qPrintable(QString::number(home)));
        QCOMPARE(game->HomeOdds(), home);
        QCOMPARE(game->AwayOdds(), away);
    }
}

void TstLockWeek::percentagesFailureLeavesWeekOpen() {
    PoolFixture f;
    FillPool(f, {{"DisplayPercentage", -1}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CWeek& week = *pool.WeekList.ItemById(1);
    // Reads the games into memory now, before game 20 is stored. Otherwise the program could know
    // that game, and writing the percentages might not fail.
    QVERIFY(EnsureWeekGames(pool, week));
    // Another copy stores a game this copy does not know: the percentages cannot be written.
    f.addGame(1, 20, Home(1), Away(1));
    CLockWeek lock(pool);
    QVERIFY(lock.Load(week));
    p.expect(QStringLiteral("occurred for reason"));
    QVERIFY(!lock.Lock());
    VERIFY_PROMPTS(p);
    // By the time the percentages fail, the lock has more than these to take back: status, pot,
    // quick-pick sheets and odds must all be as they were before.
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 1")).toInt(), 1);
    QVERIFY(f.scalar(QStringLiteral("SELECT WeekPot FROM Week WHERE WeekId = 1")).isNull());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 1")).toInt(), 10);
    QCOMPARE(f.scalar(QStringLiteral("SELECT MAX(HomeOdds) FROM Game WHERE WeekId = 1")).toInt(),
             0);
    QCOMPARE(week.WeekStatus(), WeekStatusCode::Open);
    // The odds in memory must not keep values that the file does not have.
    for (const CGameList::Ptr& game : week.m_GameList)
        QCOMPARE(game->HomeOdds(), qint16(0));
}

// Status 2, 3 and 4 all lead to 5, unlocked. Otherwise after equals status: neither a refusal nor
// a failed write may change the week.
void TstLockWeek::unlock_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ended");
    QTest::addColumn<bool>("refuseWrites");  // the store refuses to change the week
    QTest::newRow("locked") << 1 << 2 << 5 << QString() << "done" << false;
    QTest::newRow("correcting") << 1 << 3 << 5 << QString() << "done" << false;
    QTest::newRow("finished") << 1 << 4 << 5 << QString() << "done" << false;
    QTest::newRow("open") << 1 << 1 << 1
                          << QStringLiteral(
                                 "Only a locked, correcting or finished week can be "
                                 "unlocked.")
                          << "refused" << false;
    QTest::newRow("not a manager")
        << 2 << 4 << 4 << QStringLiteral("Only a pool manager can unlock a week.") << "refused"
        << false;
    QTest::newRow("week not stored")
        << 1 << 2 << 2 << QStringLiteral("occurred for reason") << "failed" << true;
}

void TstLockWeek::unlock() {
    QFETCH(qint32, player);
    QFETCH(int, status);
    QFETCH(int, after);
    QFETCH(QString, message);
    QFETCH(QString, ended);
    QFETCH(bool, refuseWrites);
    PoolFixture f;
    FillPool(f);
    f.setWeekStatus(1, static_cast<qint16>(status));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    // Added after the pool is open and the status is set, as the trigger would refuse the
    // fixture's own update of the week too.
    if (refuseWrites)
        f.refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Week"));
    if (!message.isEmpty())
        p.expect(message);
    const Outcome unlocked = UnlockWeek(pool, *pool.WeekList.ItemById(1));
    // An empty message column also means that the unlock is expected to succeed.
    QCOMPARE(unlocked.done(), message.isEmpty());
    VERIFY_PROMPTS(p);
    // What the Manager menu and gavctl week unlock act on; a refusal gives the reason shown.
    QCOMPARE(Ended(unlocked), ended);
    // Only a refusal is compared in full. For the failure the table holds just a fragment of the
    // text.
    if (unlocked.refused())
        QCOMPARE(unlocked.message(), message);
    // Memory and file are both compared with the same number, so an unlock that reached only one
    // of them is noticed.
    QCOMPARE(int(pool.WeekList.ItemById(1)->WeekStatus()), after);
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 1")).toInt(),
             after);
}

QTEST_GUILESS_MAIN(TstLockWeek)
#include "tst_lockweek.moc"
