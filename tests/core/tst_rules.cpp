/*
 * Checks CRules as an object in memory and as the one row of the Rules table. The database tests
 * build a PoolFixture, call Save or Fetch, and then compare either a second CRules or the raw
 * column values with what was set. Tests that can bring up a message queue its text in
 * ScriptedPrompts before the action and call VERIFY_PROMPTS after it, so an unexpected message
 * fails as well as a missing one. The slots ending in _data supply rows, and Qt Test runs the slot
 * of the same name once for each row.
 */
#include <QtTest>

#include "model/CRules.h"
#include "model/Picks.h"
#include "support/PoolFixture.h"
#include "support/Raised.h"
#include "support/ScriptedPrompts.h"

namespace {

// Rules with a distinct value in every property.
CRules DistinctRules() {
    // The two amounts are exact binary fractions, so neither they nor their sum, 4.5 + 1.25 =
    // 5.75, pick up a rounding error on the way through the database.
    CRules r;
    r.WeekPoolPoints(4.5);
    r.YearPoolPoints(1.25);
    r.MondayTieBreaker(true);
    r.TotalOver(false);
    r.Vouyerism(true);
    r.ConRating(true);
    r.DisplayPercentage(false);
    r.ConRatingCorrectTB(true);
    r.ConRatingCorrectTBFirst(false);
    r.ConRatingRequired(12);
    // The positions 3, 1, 4, 2 are all different and none equals its own index, so two swapped
    // criteria, or an index stored in place of its position, would show.
    r.RankBySet(1, 3);
    r.RankBySet(2, 1);
    r.RankBySet(3, 4);
    r.RankBySet(4, 2);
    r.YearlyDist1st(60);
    r.YearlyDist2nd(25);
    r.YearlyDist3rd(15);
    r.Playoffs(true);
    r.Preseason(false);
    r.NumberOfDropWeeks(2);
    r.Spread(true);
    r.MinWeeksRequired(9);
    // Fifteen codes fill the whole string, so no slot is left to a default. The last one is 255,
    // the code of a rating without points, which has to survive storing like the others.
    r.CRatings(Picks::FromCodes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 255}));
    return r;
}

}  // namespace

class TstRules : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void fetchSaveRoundTrip();
    void saveKeepsOneRow();
    void yearPotFollowsYearlyContribution_data();
    void yearPotFollowsYearlyContribution();
    void missingRowShowsNoCurrentRow();
    void failedSaveKeepsOldRow();
    void yearRankBys_data();
    void yearRankBys();
    void yearlyPoolFirstWeekId_data();
    void yearlyPoolFirstWeekId();
    void rankByAccessors();
    void ratingsAccessors_data();
    void ratingsAccessors();
    void ratingsRejectBadIndexOrCode_data();
    void ratingsRejectBadIndexOrCode();
    void ratingsRoundTrip();
};

// No setRules call comes first, so the table is empty and Save has to insert a row without finding
// one to replace.
void TstRules::fetchSaveRoundTrip() {
    PoolFixture f;
    ScriptedPrompts p;
    const CRules saved = DistinctRules();
    // A copy is saved so that the constant original stays untouched as the reference for the
    // ratings compared at the end.
    CRules toSave = saved;
    toSave.Save(f.db());
    // A depth of 0 shows that Save closed the transaction it worked in. One left open would take
    // in whatever the caller writes next.
    QCOMPARE(f.db().TransactionDepth(), 0);

    CRules r;
    r.Fetch(f.db());
    VERIFY_PROMPTS(p);
    QCOMPARE(r.WeekPoolPoints(), 4.5);
    QCOMPARE(r.YearPoolPoints(), 1.25);
    // Neither the total nor the yearly pot flag was set by DistinctRules. Both come out of the
    // read: 4.5 + 1.25 gives 5.75, and a yearly contribution above 0 turns the pot on.
    QCOMPARE(r.TotalPoints(), 5.75);
    QCOMPARE(r.YearPot(), true);
    QCOMPARE(r.MondayTieBreaker(), true);
    QCOMPARE(r.TotalOver(), false);
    QCOMPARE(r.Vouyerism(), true);
    QCOMPARE(r.ConRating(), true);
    QCOMPARE(r.DisplayPercentage(), false);
    QCOMPARE(r.ConRatingCorrectTB(), true);
    QCOMPARE(r.ConRatingCorrectTBFirst(), false);
    QCOMPARE(r.ConRatingRequired(), qint16(12));
    // The positions were set by number and are read by named constant, so this also ties the
    // constants to the indexes: RankTotalCorrect must be 1 to give 3, and RankByTBDifference must
    // be 4 to give 2.
    QCOMPARE(r.RankByGet(CRules::RankTotalCorrect), qint16(3));
    QCOMPARE(r.RankByGet(CRules::RankPercentageCorrect), qint16(1));
    QCOMPARE(r.RankByGet(CRules::RankByConRatingPoints), qint16(4));
    QCOMPARE(r.RankByGet(CRules::RankByTBDifference), qint16(2));
    QCOMPARE(r.YearlyDist1st(), qint16(60));
    QCOMPARE(r.YearlyDist2nd(), qint16(25));
    QCOMPARE(r.YearlyDist3rd(), qint16(15));
    QCOMPARE(r.Playoffs(), true);
    QCOMPARE(r.Preseason(), false);
    QCOMPARE(r.NumberOfDropWeeks(), qint16(2));
    QCOMPARE(r.Spread(), true);
    QCOMPARE(r.MinWeeksRequired(), qint16(9));
    QCOMPARE(r.CRatings(), saved.CRatings());

    // The criteria land in their own columns, not in each other's.
    QCOMPARE(f.scalar(QStringLiteral("SELECT RankTotalCorrect FROM Rules")).toInt(), 3);
    QCOMPARE(f.scalar(QStringLiteral("SELECT RankPercentageCorrect FROM Rules")).toInt(), 1);
    // The column name has the words of the property MinWeeksRequired in another order, so one
    // cannot be derived from the other.
    QCOMPARE(f.scalar(QStringLiteral("SELECT MinRequiredWeeks FROM Rules")).toInt(), 9);
    // Yes/No columns hold -1 for true.
    QCOMPARE(f.scalar(QStringLiteral("SELECT Spread FROM Rules")).toInt(), -1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT TotalOver FROM Rules")).toInt(), 0);
}

// The table starts with a row and is saved to twice. One row at the end, holding the second
// amount, shows that Save replaces the row instead of adding to it.
void TstRules::saveKeepsOneRow() {
    PoolFixture f;
    f.setRules();
    ScriptedPrompts p;
    CRules r = DistinctRules();
    r.Save(f.db());
    r.WeekPoolPoints(8);
    r.Save(f.db());
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Rules")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekPoolPoints FROM Rules")).toDouble(), 8.0);
}

void TstRules::yearPotFollowsYearlyContribution_data() {
    // Contribution and flag are combined both ways to show that only the contribution decides what
    // is stored: 0.0 with the flag set stores false, and 2.5 with the flag clear stores true.
    QTest::addColumn<double>("yearPool");
    QTest::addColumn<bool>("flagInMemory");
    QTest::addColumn<bool>("stored");
    QTest::newRow("no yearly contribution, flag set") << 0.0 << true << false;
    QTest::newRow("no yearly contribution, flag clear") << 0.0 << false << false;
    QTest::newRow("yearly contribution, flag clear") << 2.5 << false << true;
    QTest::newRow("yearly contribution, flag set") << 1.0 << true << true;
}

void TstRules::yearPotFollowsYearlyContribution() {
    QFETCH(double, yearPool);
    QFETCH(bool, flagInMemory);
    QFETCH(bool, stored);
    PoolFixture f;
    ScriptedPrompts p;
    CRules r;
    r.CRatings(Picks::Blank());
    r.WeekPoolPoints(5);
    r.YearPoolPoints(yearPool);
    r.YearPot(flagInMemory);
    r.Save(f.db());
    QCOMPARE(r.YearPot(), flagInMemory);  // the flag changes only by reading
    QCOMPARE(f.scalar(QStringLiteral("SELECT YearPot FROM Rules")).toInt(), stored ? -1 : 0);
    r.Fetch(f.db());
    QCOMPARE(r.YearPot(), stored);
    VERIFY_PROMPTS(p);
}

void TstRules::missingRowShowsNoCurrentRow() {
    PoolFixture f;
    CRules r;
    r.WeekPoolPoints(7);
    r.Preseason(true);
    ScriptedPrompts p;
    p.expect(QStringLiteral("Error 3021 occurred for reason: No current record."));
    // ShownOnError gives false when the call raised an error that was shown to the user, so the
    // negation demands that Fetch fails.
    QVERIFY(!ShownOnError([&] { r.Fetch(f.db()); }));
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().first().icon, Prompts::Icon::Critical);
    // Nothing was read: the properties keep their values.
    QCOMPARE(r.WeekPoolPoints(), 7.0);
    QCOMPARE(r.Preseason(), true);
    // The weekly amount is 7 but the total is still 0, because the total is worked out by a
    // successful read and not by the setters.
    QCOMPARE(r.TotalPoints(), 0.0);
}

void TstRules::failedSaveKeepsOldRow() {
    PoolFixture f;
    f.setRules({{QStringLiteral("WeekPoolPoints"), 3.0}});
    // Only the insert is refused. The delete that Save runs first succeeds, so the failure comes
    // halfway, when the old row is already gone inside the transaction.
    f.refuseWrites(QStringLiteral("INSERT"), QStringLiteral("Rules"));
    CRules r = DistinctRules();
    ScriptedPrompts p;
    p.expect(QStringLiteral("occurred for reason"));
    QVERIFY(!ShownOnError([&] { r.Save(f.db()); }));
    VERIFY_PROMPTS(p);
    QCOMPARE(f.db().TransactionDepth(), 0);
    // The delete before the failed insert was rolled back.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Rules")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekPoolPoints FROM Rules")).toDouble(), 3.0);
}

void TstRules::yearRankBys_data() {
    // The result is the inverse of the orders: entry n holds the criterion whose order is n. With
    // orders 2, 1, 0, 3, criterion 2 comes first, criterion 1 second and criterion 4 third, giving
    // 2, 1, 4. Criterion 3 has order 0 and is left out.
    QTest::addColumn<QList<qint16>>("orders");  // RankBy(1) to RankBy(4)
    QTest::addColumn<QList<qint16>>("before");
    QTest::addColumn<QList<qint16>>("after");
    using L = QList<qint16>;
    QTest::newRow("2,1,0,3") << L{2, 1, 0, 3} << L{} << L{2, 1, 4};
    QTest::newRow("duplicate keeps lower criterion") << L{1, 1, 2, 0} << L{} << L{1, 3};
    QTest::newRow("gap stays 0") << L{0, 2, 0, 0} << L{} << L{0, 2};
    QTest::newRow("reversed") << L{4, 3, 2, 1} << L{} << L{4, 3, 2, 1};
    // Order 5 is still accepted although there are four criteria, so the list can grow to five
    // entries. From 6 on an order is ignored.
    QTest::newRow("order 5") << L{5, 0, 0, 0} << L{} << L{0, 0, 0, 0, 1};
    QTest::newRow("order above 5 ignored") << L{6, 1, 0, 0} << L{} << L{2};
    QTest::newRow("none: array as it came") << L{0, 0, 0, 0} << L{7, 8} << L{7, 8};
    QTest::newRow("none: empty stays empty") << L{0, 0, 0, 0} << L{} << L{};
    // The highest order in use sets the length, 1 here, so the two old entries behind it are
    // dropped.
    QTest::newRow("longer array is cut") << L{1, 0, 0, 0} << L{9, 9, 9} << L{1};
    // The list grows to 3 for criterion 3. No criterion claims the first two positions, so the
    // first keeps its old 9 and the added second is 0.
    QTest::newRow("contents kept below") << L{0, 0, 3, 0} << L{9} << L{9, 0, 3};
}

void TstRules::yearRankBys() {
    QFETCH(QList<qint16>, orders);
    QFETCH(QList<qint16>, before);
    QFETCH(QList<qint16>, after);
    CRules r;
    for (int j = 1; j <= 4; ++j)
        r.RankBySet(j, orders[j - 1]);
    // YearRankBysGet changes the list it is given, so its starting contents matter and the fetched
    // row is copied first.
    QList<qint16> result = before;
    r.YearRankBysGet(result);
    QCOMPARE(result, after);
}

void TstRules::yearlyPoolFirstWeekId_data() {
    // With preseason the yearly pool starts at week 1. Without it the preseason weeks are skipped,
    // so the first week is their number plus 1: 4 gives 5, 3 gives 4, and 0 gives 1 again.
    QTest::addColumn<int>("preseason");          // as stored
    QTest::addColumn<qint16>("preseasonWeeks");  // the pool's P
    QTest::addColumn<qint16>("first");
    QTest::newRow("with preseason") << -1 << qint16(4) << qint16(1);
    QTest::newRow("without preseason") << 0 << qint16(4) << qint16(5);
    QTest::newRow("3 preseason weeks, with preseason") << -1 << qint16(3) << qint16(1);
    QTest::newRow("3 preseason weeks, without preseason") << 0 << qint16(3) << qint16(4);
    QTest::newRow("no preseason weeks") << 0 << qint16(0) << qint16(1);
}

void TstRules::yearlyPoolFirstWeekId() {
    QFETCH(int, preseason);
    PoolFixture f;
    f.setRules({{QStringLiteral("Preseason"), preseason}});
    CRules r;
    r.Fetch(f.db());
    QFETCH(qint16, preseasonWeeks);
    SeasonShape shape;
    shape.PreseasonWeeks = preseasonWeeks;
    QTEST(r.YearlyPoolFirstWeekId(shape), "first");
}

// The values 11 to 14 are no valid positions, yet they come back unchanged: the accessors check
// the index and leave the value alone.
void TstRules::rankByAccessors() {
    CRules r;
    for (int j = 1; j <= 4; ++j)
        r.RankBySet(j, static_cast<qint16>(j + 10));
    ScriptedPrompts p;
    for (int j = 1; j <= 4; ++j)
        QCOMPARE(r.RankByGet(j), qint16(j + 10));
    VERIFY_PROMPTS(p);

    QCOMPARE(RaisedError([&] { r.RankByGet(0); }), 9);
    QCOMPARE(RaisedError([&] { r.RankByGet(5); }), 9);
    QCOMPARE(RaisedError([&] { r.RankBySet(0, 1); }), 9);
    QCOMPARE(RaisedError([&] { r.RankBySet(5, 1); }), 9);
    VERIFY_PROMPTS(p);
    // The two refused sets must not have written into a neighbouring criterion, so the four values
    // are read again.
    for (int j = 1; j <= 4; ++j)
        QCOMPARE(r.RankByGet(j), qint16(j + 10));
}

void TstRules::ratingsAccessors_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::newRow("first") << 1 << 10;
    QTest::newRow("last") << 15 << 3;
    QTest::newRow("zero points") << 7 << 0;
    QTest::newRow("back to unset") << 2 << 255;
}

void TstRules::ratingsAccessors() {
    QFETCH(int, index);
    QFETCH(int, code);
    CRules r;
    // Only two codes are given. The remaining places up to 15 are filled with 255, which the check
    // of rating 3 relies on.
    r.CRatings(Picks::FromCodes({5, 6}));
    ScriptedPrompts p;
    QCOMPARE(r.CRatingsRatingGet(3), QStringLiteral("255"));
    r.CRatingsRatingSet(index, code);
    QCOMPARE(r.CRatingsRatingGet(index), QString::number(code));
    // The length must stay 15 even after storing code 0, since each rating is found by its place
    // in the string.
    QCOMPARE(r.CRatings().size(), 15);
    for (int i = 1; i <= 15; ++i) {
        if (i == index)
            continue;
        const int unchanged = i == 1 ? 5 : (i == 2 ? 6 : 255);
        QCOMPARE(r.CRatingsRatingGet(i), QString::number(unchanged));
    }
    VERIFY_PROMPTS(p);
}

void TstRules::ratingsRejectBadIndexOrCode_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::newRow("index 0") << 0 << 1;
    QTest::newRow("index 16") << 16 << 1;
    QTest::newRow("code 256") << 4 << 256;
    QTest::newRow("code -1") << 4 << -1;
}

void TstRules::ratingsRejectBadIndexOrCode() {
    QFETCH(int, index);
    QFETCH(int, code);
    CRules r;
    const QString ratings = Picks::FromCodes({1, 2, 3, 4});
    r.CRatings(ratings);
    ScriptedPrompts p;
    QVERIFY(RaisedError([&] { r.CRatingsRatingSet(index, code); }) != 0);
    QCOMPARE(r.CRatings(), ratings);
    // The rows with a bad code use index 4, which is valid for reading, so the getter is expected
    // to raise an error only for a bad index.
    if (index < 1 || index > 15)
        QVERIFY(RaisedError([&] { r.CRatingsRatingGet(index); }) != 0);
    VERIFY_PROMPTS(p);
}

void TstRules::ratingsRoundTrip() {
    PoolFixture f;
    f.setRules();
    CRules r;
    r.Fetch(f.db());
    ScriptedPrompts p;
    for (int i = 1; i <= 15; ++i)
        QCOMPARE(r.CRatingsRatingGet(i), QStringLiteral("255"));
    // These codes sit at the edges of the range: 0 and 254 are the lowest and highest that mean
    // points, and 0 and 128 are characters a text column could cut off or convert.
    r.CRatingsRatingSet(1, 0);
    r.CRatingsRatingSet(2, 1);
    r.CRatingsRatingSet(3, 128);
    r.CRatingsRatingSet(4, 254);
    r.Save(f.db());
    // A second object is read, so the values can only come from the table and not from what the
    // first still holds.
    CRules read;
    read.Fetch(f.db());
    QCOMPARE(read.CRatingsRatingGet(1), QStringLiteral("0"));
    QCOMPARE(read.CRatingsRatingGet(2), QStringLiteral("1"));
    QCOMPARE(read.CRatingsRatingGet(3), QStringLiteral("128"));
    QCOMPARE(read.CRatingsRatingGet(4), QStringLiteral("254"));
    QCOMPARE(read.CRatingsRatingGet(5), QStringLiteral("255"));
    VERIFY_PROMPTS(p);
}

// The tests need no GUI application object. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstRules)
#include "tst_rules.moc"
