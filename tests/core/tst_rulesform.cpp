/*
 * Drives the rules window and the rating points window through their form classes, by typing,
 * clicking, pressing OK or closing, without showing a widget. A test fills the database with
 * FillPool, loads a Pool for a manager or a plain player with OpenPool, and builds a form on that
 * Pool. The results are then checked in the boxes, in pool.Rules in memory, and in the tables.
 * Both forms work on the same pool.Rules: OK in the rating points window only changes it in
 * memory, and OK in the rules window stores it. Expected messages and their answers are queued in
 * ScriptedPrompts before the action that brings them up.
 */
#include <QtTest>

#include "admin/RatingPointsForm.h"
#include "admin/RulesForm.h"
#include "model/Pool.h"
#include "support/Ended.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

using Box = CRulesForm::Box;
using Check = CRulesForm::Check;
using State = CRulesForm::CheckState;

namespace {

// The short names keep the data rows readable. QHash::value gives a default Box for a name it
// doesn't hold, not an error, so a name used in an edit has to be listed here exactly as spelled.
const QHash<QString, Box>& BoxNames() {
    static const QHash<QString, Box> names{
        {"Total", Box::TotalPoints}, {"PPW", Box::PPW},
        {"Pct0", Box::Percentage0},  {"PPY", Box::PPY},
        {"Pct1", Box::Percentage1},  {"Rank1", Box::RankBy1},
        {"Rank2", Box::RankBy2},     {"Rank3", Box::RankBy3},
        {"Rank4", Box::RankBy4},     {"MinWeeks", Box::MinWeeksRequired},
        {"Pot1", Box::PotDist1st},   {"Pot2", Box::PotDist2nd},
        {"Pot3", Box::PotDist3rd}};
    return names;
}

// Types each "Box=text" into its box and leaves the box.
void Type(CRulesForm& form, const QStringList& edits) {
    for (const QString& edit : edits) {
        // The text is what follows the first equals sign. "Total=" therefore empties the box,
        // which is an edit of its own in several rows.
        const qsizetype eq = edit.indexOf(QLatin1Char('='));
        const Box box = BoxNames().value(edit.left(eq));
        form.SetText(box, edit.mid(eq + 1));
        // Each box is left before the next edit is typed, so a later edit starts from settled
        // values. For "Pot2=40" and then "Pot3=90", the second edit finds 40, 40 and 20 in the
        // boxes.
        form.LostFocus(box);
    }
}

// The texts of the named boxes, joined by "|".
QString Texts(const CRulesForm& form, const QStringList& boxes) {
    // An empty box adds an empty part, so the bars always show which box is meant: "100||" is 100
    // in the first box and nothing in the other two.
    QStringList t;
    for (const QString& b : boxes)
        t << form.text(BoxNames().value(b));
    return t.join(QLatin1Char('|'));
}

// A pool with a manager (1) and a player (2) and the given rules columns changed.
void FillPool(PoolFixture& f, const QVariantHash& rules = {}) {
    // Tests that pass no rules rely on the values setRules puts in by itself: 5.00 weekly, 1.00
    // yearly, and shares of 50, 30 and 20.
    f.addPlayer(1, QStringLiteral("Ann"), QStringLiteral("Archer"), true);
    f.addPlayer(2, QStringLiteral("Bob"), QStringLiteral("Baker"));
    f.setRules(rules);
    f.addSeasonWeeks();
}

// The player is taken from the loaded list, so Load has to come first. The choice decides what the
// forms allow: player 1 is a manager and may change the rules, player 2 may not.
void OpenPool(Pool& pool, PoolFixture& f, qint32 playerId = 1) {
    f.openPool(pool);
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(playerId);
}

// The expected strings in the money tests list the boxes in this order, both amounts before both
// percentages. Changing it here means changing those rows too.
const QStringList kMoney{"Total", "PPW", "PPY", "Pct0", "Pct1"};

}  // namespace

// The class holds no data of its own, so a test cannot see what another one left behind. A new
// test has to be declared as a slot here, together with its _data slot if it has rows, or Qt Test
// will not run it.
class TstRulesForm : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void moneyText_data();
    void moneyText();
    void contribution_data();
    void contribution();
    void potDistribution_data();
    void potDistribution();
    void impossibleSharesInTheFile();
    void yearlyMoney_data();
    void yearlyMoney();
    void ratingsNeedRatingPoints_data();
    void ratingsNeedRatingPoints();
    void rankBy_data();
    void rankBy();
    void rankByKeys_data();
    void rankByKeys();
    void confidenceRatingCascade();
    void openingWithConfidenceRatings();
    void ratingTieBreakerCascade();
    void minimumWeeks_data();
    void minimumWeeks();
    void valid_data();
    void valid();
    void okStoresWhatTheWindowShows();
    void preseasonAloneStoresNothing();
    void preseasonRecomputedOnlyByOk_data();
    void preseasonRecomputedOnlyByOk();
    void closing_data();
    void closing();
    void nonManagerStoresNothing();

    void ratingPointsLoad();
    void ratingPointsCheck_data();
    void ratingPointsCheck();
    void ratingPointsOkOnlyInMemory();
    void ratingPointsClosingYesStores();
    void ratingPointsNonManager();
    void okOutcome_data();
    void okOutcome();
    void ratingPointsOkOutcome_data();
    void ratingPointsOkOutcome();
};

void TstRulesForm::moneyText_data() {
    // Money has two decimals and no zero before the point: 0.5 becomes ".50" and 0 becomes ".00".
    // Further decimals are rounded, so 123.456 becomes "123.46".
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 6.0 << QStringLiteral("6.00");
    QTest::newRow("below one") << 0.5 << QStringLiteral(".50");
    QTest::newRow("zero") << 0.0 << QStringLiteral(".00");
    QTest::newRow("hundreds") << 123.456 << QStringLiteral("123.46");
}

void TstRulesForm::moneyText() {
    QFETCH(double, amount);
    QTEST(MoneyText(amount), "text");
}

void TstRulesForm::contribution_data() {
    QTest::addColumn<double>("weekly");
    QTest::addColumn<double>("yearly");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("boxes");  // Total|PPW|PPY|Pct0|Pct1
    QTest::newRow("opening") << 6.0 << 4.0 << QStringList{} << "10.00|6.00|4.00|60|40";
    // The percentage is taken from the total and the other side gets the rest: 60 % of 10.00 is
    // 6.00 weekly, which leaves 4.00 and 40 % for the year.
    QTest::newRow("60 % of 10") << 5.0 << 5.0 << QStringList{"Pct0=60"} << "10.00|6.00|4.00|60|40";
    QTest::newRow("then yearly 3")
        << 5.0 << 5.0 << QStringList{"Pct0=60", "PPY=3"} << "10.00|7.00|3.00|70|30";
    // A weekly amount above the total raises the total to 12.00 instead of being cut, and leaves
    // nothing for the year. The box typed into keeps its text, "12", while the computed ones get
    // two decimals.
    QTest::newRow("weekly above the total")
        << 6.0 << 4.0 << QStringList{"PPW=12"} << "12.00|12|.00|100|0";
    // A percentage, unlike an amount, is limited: 150 becomes 100, so the whole 10.00 goes to the
    // year and the total stays.
    QTest::newRow("yearly percentage above 100")
        << 6.0 << 4.0 << QStringList{"Pct1=150"} << "10.00|.00|10.00|0|100";
    // The percentages hold and the amounts follow: 60 % of 20 is 12.00 and 40 % is 8.00.
    QTest::newRow("new total keeps the split")
        << 6.0 << 4.0 << QStringList{"Total=20"} << "20|12.00|8.00|60|40";
    QTest::newRow("empty total empties the split") << 6.0 << 4.0 << QStringList{"Total="} << "||||";
    // 1 of 8 is 12.5 % and 7 of 8 is 87.5 %. Rounding halves to the even number gives 12 and 88,
    // which add up to 100; rounding both up would give 13 and 88, or 101.
    QTest::newRow("halves to even") << 1.0 << 7.0 << QStringList{} << "8.00|1.00|7.00|12|88";
    QTest::newRow("below one") << 0.5 << 0.5 << QStringList{} << "1.00|.50|.50|50|50";
}

void TstRulesForm::contribution() {
    QFETCH(double, weekly);
    QFETCH(double, yearly);
    QFETCH(QStringList, edits);
    PoolFixture f;
    FillPool(f, {{"WeekPoolPoints", weekly}, {"YearPoolPoints", yearly}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    // Load fills the boxes itself, and that must not count as a change, or closing an untouched
    // window would ask to save.
    QVERIFY(!form.Changed());
    Type(form, edits);
    VERIFY_PROMPTS(p);
    QTEST(Texts(form, kMoney), "boxes");
    QCOMPARE(form.Changed(), !edits.isEmpty());
    // With the total gone the split has nothing to divide, so the focus goes back to the box that
    // has to be filled.
    if (edits == QStringList{"Total="})
        QCOMPARE(form.focus(), Box::TotalPoints);
}

void TstRulesForm::potDistribution_data() {
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("pots");
    QTest::newRow("opening") << QStringList{} << "50|30|20";
    // A new first share gives the whole rest to the second and clears the third: 60 leaves 40 and
    // 0, whatever stood there before.
    QTest::newRow("1st 60") << QStringList{"Pot1=60"} << "60|40|0";
    // At 100 the other two boxes are emptied, not set to 0. They are stored as 0 all the same.
    QTest::newRow("1st 100") << QStringList{"Pot1=100"} << "100||";
    // 150 is limited to 100, and a full 100 typed for second or third place is moved to first
    // place, since a pot with one winner goes to the first.
    QTest::newRow("2nd 150") << QStringList{"Pot2=150"} << "100|0|0";
    QTest::newRow("3rd 150") << QStringList{"Pot3=150"} << "100|0|0";
    // A new second or third share is balanced by the first: 100 - 40 - 20 leaves 40.
    QTest::newRow("2nd 40 with a 3rd") << QStringList{"Pot2=40"} << "40|40|20";
    QTest::newRow("3rd 10") << QStringList{"Pot3=10"} << "60|30|10";
    QTest::newRow("2nd emptied") << QStringList{"Pot2="} << "80|0|20";
    // An emptied first share counts as 0, so the second takes the full 100.
    QTest::newRow("1st emptied") << QStringList{"Pot1="} << "0|100|0";
    // 40 in one place, then 90 in the next: stored -30 / 40 / 90 before.
    QTest::newRow("1st 40, then 2nd 90") << QStringList{"Pot1=40", "Pot2=90"} << "10|90|0";
    // After the first edit the boxes hold 40, 40 and 20. With 90 for third place only 10 is left,
    // so the second share is cut from 40 to 10 and the first drops to 0.
    QTest::newRow("2nd 40, then 3rd 90") << QStringList{"Pot2=40", "Pot3=90"} << "0|10|90";
    QTest::newRow("3rd 90 beside 2nd 30") << QStringList{"Pot3=90"} << "0|10|90";
    QTest::newRow("2nd 90 beside 3rd 20") << QStringList{"Pot2=90"} << "0|90|10";
    QTest::newRow("3rd 100") << QStringList{"Pot3=100"} << "100|0|0";
    QTest::newRow("0 everywhere but 1st") << QStringList{"Pot2=0", "Pot3=0"} << "100|0|0";
    QTest::newRow("0 everywhere but 2nd") << QStringList{"Pot1=0"} << "0|100|0";
    // The first edit gives 0, 100, 0. Taking the second share away as well leaves no place with a
    // share, so the first gets 100 back.
    QTest::newRow("0 in 1st, then 0 in 2nd") << QStringList{"Pot1=0", "Pot2=0"} << "100|0|0";
    // Typing 99 cuts the third share from 20 to 1 and the first to 0. The 1 typed afterwards
    // already fits and changes nothing.
    QTest::newRow("2nd 99, then 3rd 1") << QStringList{"Pot2=99", "Pot3=1"} << "0|99|1";
}

void TstRulesForm::potDistribution() {
    QFETCH(QStringList, edits);
    PoolFixture f;
    FillPool(f);  // 50 / 30 / 20
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    Type(form, edits);
    QTEST(Texts(form, {"Pot1", "Pot2", "Pot3"}), "pots");
    // What is stored: each share 0 to 100, the three adding up to 100 (an empty box is 0).
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    CRules stored;
    stored.Fetch(f.db());
    const QList<int> shares{stored.YearlyDist1st(), stored.YearlyDist2nd(), stored.YearlyDist3rd()};
    // An empty box is compared as 0, so the stored numbers can be held against the window even
    // where it shows "100||".
    QStringList shown;
    for (const QString& t : Texts(form, {"Pot1", "Pot2", "Pot3"}).split(QLatin1Char('|')))
        shown << (t.isEmpty() ? QStringLiteral("0") : t);
    QCOMPARE(QStringList({QString::number(shares[0]), QString::number(shares[1]),
                          QString::number(shares[2])}),
             shown);
    // The sum alone is not enough: -30, 40 and 90 also add up to 100. Each share is therefore
    // checked against its range first.
    for (int share : shares)
        QVERIFY(share >= 0 && share <= 100);
    QCOMPARE(shares[0] + shares[1] + shares[2], 100);
}

// The stored shares -10, 20 and 90 add up to 100 but cannot be paid out. The first is raised to 0,
// the second stays at 20, and the third is cut to the 80 that is left.
void TstRulesForm::impossibleSharesInTheFile() {
    PoolFixture f;
    FillPool(f, {{"YearlyDist1st", -10}, {"YearlyDist2nd", 20}, {"YearlyDist3rd", 90}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    // Only a check box unrelated to the shares is clicked, so the correction has to come from
    // loading and storing, not from typing into a share box.
    form.Click(Check::ViewPicks);
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    CRules stored;
    stored.Fetch(f.db());
    QCOMPARE(stored.YearlyDist1st(), qint16(0));
    QCOMPARE(stored.YearlyDist2nd(), qint16(20));
    QCOMPARE(stored.YearlyDist3rd(), qint16(80));
}

void TstRulesForm::yearlyMoney_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("yearly");
    QTest::addColumn<double>("weekly");
    QTest::addColumn<QString>("boxes");  // Total|PPW|PPY|Pct0|Pct1
    // Total 6.00: weekly 5.00, yearly 1.00. Typing the yearly amount keeps the total.
    QTest::newRow(".5") << ".5" << 0.5 << 5.5 << "6.00|5.50|.50|92|8";
    // Both spellings must give the same amount. 0.5 of 6.00 is 8.3 %, shown as 8, and the 5.50
    // left is 91.7 %, shown as 92.
    QTest::newRow("0.5") << "0.5" << 0.5 << 5.5 << "6.00|5.50|.50|92|8";
    // A point with no digits after it is read as 5. That leaves 1.00 weekly, and 5 of 6 is 83.3 %,
    // shown as 83 beside 17.
    QTest::newRow("5.") << "5." << 5.0 << 1.0 << "6.00|1.00|5.00|17|83";
    QTest::newRow("0") << "0" << 0.0 << 6.0 << "6.00|6.00|.00|100|0";
}

void TstRulesForm::yearlyMoney() {
    QFETCH(QString, typed);
    QFETCH(double, yearly);
    QFETCH(double, weekly);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    Type(form, {QStringLiteral("PPY=") + typed});
    QTEST(Texts(form, kMoney), "boxes");
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    CRules stored;
    stored.Fetch(f.db());
    QCOMPARE(stored.YearPoolPoints(), yearly);
    QCOMPARE(stored.WeekPoolPoints(), weekly);
    QCOMPARE(stored.YearPot(), yearly > 0);  // the yearly pot stays on for a half dollar
}

void TstRulesForm::ratingsNeedRatingPoints_data() {
    QTest::addColumn<QString>("points");  // the rating points in the file, "" for none
    QTest::addColumn<int>("required");
    QTest::addColumn<bool>("closing");  // closing with Yes instead of OK
    QTest::addColumn<bool>("stored");
    QTest::newRow("no points: OK refused") << "" << 0 << false << false;
    QTest::newRow("no points: Yes on closing refused") << "" << 0 << true << false;
    // Three ratings are required but only two have points. Rating 3 would be worth nothing
    // defined, so one missing code is enough for a refusal.
    QTest::newRow("a rating in use without points") << "5,7" << 3 << false << false;
    QTest::newRow("points for every rating in use") << "5,7,9" << 3 << false << true;
    QTest::newRow("with points, closing with Yes") << "5,7,9" << 3 << true << true;
}

void TstRulesForm::ratingsNeedRatingPoints() {
    QFETCH(QString, points);
    QFETCH(int, required);
    QFETCH(bool, closing);
    QFETCH(bool, stored);
    QString codes = Picks::Blank();
    // Skipping empty parts matters for the rows without points. Splitting "" would otherwise give
    // one empty text, which toInt turns into 0, and 0 is a valid number of points.
    const QStringList given = points.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int r = 1; r <= given.size(); ++r)
        Picks::SetCode(codes, r, given[r - 1].toInt());
    PoolFixture f;
    FillPool(f, {{"ConRatingRequired", required}, {"CRatings", codes}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    form.Click(Check::CRating);
    // Closing with Yes brings up two messages in a refused row, first the question and then the
    // refusal, so they are queued in that order.
    if (closing)
        p.expect(QStringLiteral("Changes have been made. Save changes?"), Prompts::Answer::Yes);
    if (!stored)
        p.expect(QStringLiteral("Confidence ratings need rating points."));
    // Refused, the window stays open for the rating points window.
    QCOMPARE(closing ? form.QueryClose() : form.Ok().done(), stored);
    VERIFY_PROMPTS(p);
    // The flag tells the caller that the refusal can be cured in the rating points window, which
    // the rest of the test then does.
    QCOMPARE(form.NeedsRatingPoints(), !stored);
    QCOMPARE(f.scalar(QStringLiteral("SELECT ConRating FROM Rules")).toInt() != 0, stored);
    if (stored)
        return;
    // The points given in the rating points window, OK stores the rules with them.
    CRatingPointsForm window(pool);
    // This window is built on the same Pool, so the rules window, still open with its unsaved
    // click, finds the new points without being loaded again.
    window.Load();
    for (int r = 1; r <= 3; ++r)
        window.SetText(r, QString::number(10 * r));
    // This OK also sets the number of ratings required to 3, from the three boxes filled, which
    // covers the row that started with 0.
    QVERIFY(window.Ok());
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    QVERIFY(!form.NeedsRatingPoints());
    QCOMPARE(f.scalar(QStringLiteral("SELECT ConRating FROM Rules")).toInt(), -1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT CRatings FROM Rules")).toString(),
             Picks::FromCodes({10, 20, 30}));
}

void TstRulesForm::rankBy_data() {
    QTest::addColumn<bool>("ratings");
    QTest::addColumn<QVariantList>("file");  // the stored positions of criteria 1 to 4
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("ranks");   // Rank1|Rank2|Rank3|Rank4 after the edits
    QTest::addColumn<QString>("stored");  // RankBy 1 to 4 after OK
    // The rating points criterion, the third, has no position while confidence ratings are off, so
    // the other three share positions 1 to 3. With ratings on there are four positions.
    const QVariantList plain{1, 2, 0, 3};
    const QVariantList rated{1, 2, 3, 4};
    QTest::newRow("opening") << false << plain << QStringList{} << "1|2||3"
                             << "1|2|0|3";
    // The typed position is taken and the ones it passes move along: the difference goes from 3 to
    // 1, so total correct becomes 2 and percentage correct 3.
    QTest::newRow("difference first pushes the others down")
        << false << plain << QStringList{"Rank4=1"} << "2|3||1"
        << "2|3|0|1";
    QTest::newRow("percentage last moves the difference up")
        << false << plain << QStringList{"Rank2=3"} << "1|3||2"
        << "1|3|0|2";
    // Only three positions exist here, so 4 is limited to 3. The two criteria that stood behind
    // move up by one.
    QTest::newRow("4 without ratings is the last, 3")
        << false << plain << QStringList{"Rank1=4"} << "3|1||2"
        << "3|1|0|2";
    QTest::newRow("above 4") << false << plain << QStringList{"Rank1=9"} << "3|1||2"
                             << "3|1|0|2";
    // A position of 0 is read as having none, and such a criterion is put behind the others. An
    // emptied box is treated the same way.
    QTest::newRow("0 goes last") << false << plain << QStringList{"Rank2=0"} << "1|3||2"
                                 << "1|3|0|2";
    QTest::newRow("emptied goes last") << false << plain << QStringList{"Rank1="} << "3|1||2"
                                       << "3|1|0|2";
    // Typed 3, 2, 2 into three boxes: stored 4, 2, 3, 5 before.
    QTest::newRow("3, 2, 2 with ratings")
        << true << rated << QStringList{"Rank1=3", "Rank2=2", "Rank3=2"} << "3|1|2|4"
        << "3|1|2|4";
    // The first edit gives 3, 1 and 2, the second moves the difference to 1. The third goes to a
    // disabled box and is ignored, so the third criterion stays empty and is stored as 0.
    QTest::newRow("3, 2, 2 without ratings")
        << false << plain << QStringList{"Rank1=3", "Rank2=2", "Rank3=2"} << "3|2||1"
        << "3|2|0|1";
    QTest::newRow("4 with ratings stays 4") << true << rated << QStringList{"Rank1=4"} << "4|1|2|3"
                                            << "4|1|2|3";
    // On loading the criteria are ordered by stored position, and on a tie by their number. The 1
    // comes first, then the two 2s in criterion order, then the 5, which gives 2, 3, 4, 1 without
    // gaps.
    QTest::newRow("a repeat and a 5 in the file")
        << true << QVariantList{2, 2, 5, 1} << QStringList{} << "2|3|4|1"
        << "2|3|4|1";
    QTest::newRow("a criterion left out in the file")
        << false << QVariantList{1, 0, 0, 2} << QStringList{} << "1|3||2"
        << "1|3|0|2";
    // Switching off frees position 1, and percentage correct takes it. Total correct keeps 2 and
    // the difference moves from 4 to 3.
    QTest::newRow("ratings switched off close the gap")
        << true << QVariantList{2, 3, 1, 4} << QStringList{"click"} << "2|1||3"
        << "2|1|0|3";
}

void TstRulesForm::rankBy() {
    QFETCH(bool, ratings);
    QFETCH(QVariantList, file);
    QFETCH(QStringList, edits);
    PoolFixture f;
    QVariantHash rules{{"RankTotalCorrect", file[0]},
                       {"RankPercentageCorrect", file[1]},
                       {"RankByConRatingPoints", file[2]},
                       {"RankByTBDifference", file[3]}};
    // Ratings that are on need points for the three required, otherwise OK would refuse and there
    // would be no stored positions to compare.
    if (ratings) {
        rules.insert("ConRating", -1);
        rules.insert("ConRatingRequired", 3);
        rules.insert("CRatings", Picks::FromCodes({1, 2, 3}));
    }
    FillPool(f, rules);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    QCOMPARE(form.enabled(Box::RankBy3), ratings);
    // "click" is not an edit but stands for a click on the confidence ratings box, so it must not
    // reach Type, which would look for a box of that name.
    if (edits == QStringList{"click"})
        form.Click(Check::CRating);
    else
        Type(form, edits);
    QTEST(Texts(form, {"Rank1", "Rank2", "Rank3", "Rank4"}), "ranks");
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    CRules stored;
    stored.Fetch(f.db());
    QStringList positions;
    for (int k = 1; k <= 4; ++k)
        positions << QString::number(stored.RankByGet(k));
    QTEST(positions.join(QLatin1Char('|')), "stored");
}

void TstRulesForm::rankByKeys_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("position 3") << "Rank1" << int('3') << true;
    // A position box takes the digits 1 to 4 only. Backspace is refused there too, while the weeks
    // box accepts it.
    QTest::newRow("position 5") << "Rank1" << int('5') << false;
    QTest::newRow("position 0") << "Rank1" << int('0') << false;
    QTest::newRow("backspace in a position") << "Rank1" << 8 << false;
    QTest::newRow("backspace in the weeks") << "MinWeeks" << 8 << true;
    QTest::newRow("point in the weeks") << "MinWeeks" << int('.') << false;
    QTest::newRow("point in money") << "PPW" << int('.') << false;  // "5.00" has one
    // A percentage is shown without decimals, so it can still take its one point. The weekly
    // amount "5.00" already has one and refuses a second.
    QTest::newRow("point in a percentage") << "Pct0" << int('.') << true;
}

void TstRulesForm::rankByKeys() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    // AcceptKey takes the key by reference and sets it to 0 when it refuses it, so the row's value
    // is copied to stay available for the comparison.
    int ascii = key;
    QCOMPARE(form.AcceptKey(BoxNames().value(box), ascii, 0), accepted);
    QCOMPARE(ascii, accepted ? key : 0);
    // An accepted key marks the window as changed at once, before any text has been set. A refused
    // one must leave it unchanged.
    QCOMPARE(form.Changed(), accepted);
}

void TstRulesForm::confidenceRatingCascade() {
    PoolFixture f;
    FillPool(f, {{"RankTotalCorrect", 1},
                 {"RankPercentageCorrect", 2},
                 {"RankByTBDifference", 3},
                 {"MondayTieBreaker", -1}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    QVERIFY(!form.ChangeHeaders());
    QCOMPARE(form.state(Check::Monday), State::Checked);
    QVERIFY(!form.PointsEnabled());

    // On: the rating points criterion takes the empty position 1 and pushes the others down.
    form.Click(Check::CRating);
    QCOMPARE(Texts(form, {"Rank1", "Rank2", "Rank3", "Rank4"}), QStringLiteral("2|3|1|4"));
    QVERIFY(form.enabled(Box::RankBy3));
    QVERIFY(form.PointsEnabled());
    // With ratings on, the Monday night tie breaker is grayed and disabled, and the first rating
    // tie breaker becomes available in its place. The second one stays disabled until the first is
    // checked.
    QCOMPARE(form.state(Check::Monday), State::Grayed);
    QVERIFY(!form.enabled(Check::Monday));
    QCOMPARE(form.state(Check::GamesCorrectTB0), State::Unchecked);
    QVERIFY(form.enabled(Check::GamesCorrectTB0));
    QVERIFY(!form.enabled(Check::GamesCorrectTB1));
    QVERIFY(form.Changed());
    QVERIFY(form.ChangeHeaders());

    // Off: percentage correct first, the gap closed.
    form.Click(Check::CRating);
    QCOMPARE(Texts(form, {"Rank1", "Rank2", "Rank3", "Rank4"}), QStringLiteral("2|1||3"));
    QVERIFY(!form.PointsEnabled());
    // The Monday night box was checked at opening but comes back unchecked, because its earlier
    // state is not kept while it is grayed.
    QCOMPARE(form.state(Check::Monday), State::Unchecked);
    QVERIFY(form.enabled(Check::Monday));
    QCOMPARE(form.state(Check::GamesCorrectTB0), State::Grayed);
    QVERIFY(!form.enabled(Check::GamesCorrectTB0));
    VERIFY_PROMPTS(p);
}

void TstRulesForm::openingWithConfidenceRatings() {
    PoolFixture f;
    FillPool(f, {{"ConRating", -1},
                 {"MondayTieBreaker", -1},
                 {"ConRatingCorrectTB", -1},
                 {"ConRatingCorrectTBFirst", -1},
                 {"RankByConRatingPoints", 2}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    VERIFY_PROMPTS(p);
    // Load applies the same graying as a click on the ratings box, but without marking a change.
    QVERIFY(!form.Changed());
    QVERIFY(form.ChangeHeaders());
    QVERIFY(form.PointsEnabled());
    QCOMPARE(form.text(Box::RankBy3), QStringLiteral("2"));
    QCOMPARE(form.state(Check::Monday), State::Grayed);
    QVERIFY(!form.enabled(Check::Monday));
    QCOMPARE(form.state(Check::GamesCorrectTB0), State::Checked);
    QCOMPARE(form.state(Check::GamesCorrectTB1), State::Checked);
    QVERIFY(form.enabled(Check::GamesCorrectTB1));
    // The grayed Monday night box counts as off.
    form.Retrieve();
    // The row in the file has the Monday night tie breaker on, so the false found here comes from
    // Retrieve, which copies the window into pool.Rules.
    QVERIFY(!pool.Rules.MondayTieBreaker());
    QVERIFY(pool.Rules.ConRatingCorrectTBFirst());
    QCOMPARE(pool.Rules.RankByGet(3), qint16(2));
}

void TstRulesForm::ratingTieBreakerCascade() {
    PoolFixture f;
    FillPool(f, {{"ConRating", -1}, {"ConRatingCorrectTB", -1}, {"ConRatingCorrectTBFirst", -1}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    form.Click(Check::GamesCorrectTB0);
    // The second tie breaker only means something together with the first, so clearing the first
    // grays and disables it, although it was checked in the file.
    QCOMPARE(form.state(Check::GamesCorrectTB1), State::Grayed);
    QVERIFY(!form.enabled(Check::GamesCorrectTB1));
    form.Click(Check::GamesCorrectTB1);  // disabled: ignored
    QCOMPARE(form.state(Check::GamesCorrectTB1), State::Grayed);
    form.Click(Check::GamesCorrectTB0);
    // Checking the first again makes the second available but unchecked. The user has to choose it
    // anew.
    QCOMPARE(form.state(Check::GamesCorrectTB1), State::Unchecked);
    QVERIFY(form.enabled(Check::GamesCorrectTB1));
    QVERIFY(form.Changed());
    VERIFY_PROMPTS(p);
}

void TstRulesForm::minimumWeeks_data() {
    QTest::addColumn<bool>("storedPreseason");
    QTest::addColumn<bool>("clickPreseason");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterBox");        // after leaving the weeks box
    QTest::addColumn<QString>("afterPreseason");  // after leaving the preseason box
    // 17 is the highest number without preseason and 21 the highest with it. Someone who required
    // the full season keeps doing so: 17 becomes 21 when preseason is checked, and 21 becomes 17
    // when it is unchecked.
    QTest::newRow("17 with preseason checked") << false << true << QStringLiteral("17") << "17"
                                               << "21";
    QTest::newRow("21 with preseason unchecked") << true << true << QStringLiteral("21") << "21"
                                                 << "17";
    QTest::newRow("capped at 17 without stored preseason")
        << false << false << QStringLiteral("25") << "17"
        << "17";
    QTest::newRow("capped at 21 with stored preseason")
        << true << false << QStringLiteral("25") << "21"
        << "21";
    // 10 is below both limits, so it is a free choice and does not move with preseason.
    QTest::newRow("10 stays") << false << true << QStringLiteral("10") << "10"
                              << "10";
    // Leaving the weeks box accepts an empty text. It is turned into 0 only when the preseason box
    // is left.
    QTest::newRow("empty becomes 0") << false << false << QString() << ""
                                     << "0";
}

void TstRulesForm::minimumWeeks() {
    QFETCH(bool, storedPreseason);
    QFETCH(bool, clickPreseason);
    QFETCH(QString, typed);
    PoolFixture f;
    FillPool(f, {{"Preseason", storedPreseason ? -1 : 0}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    QCOMPARE(form.text(Box::MinWeeksRequired), QString());  // a stored 0 shows empty
    Type(form, {QStringLiteral("MinWeeks=") + typed});
    QTEST(form.text(Box::MinWeeksRequired), "afterBox");
    if (clickPreseason)
        form.Click(Check::Preseason);
    // This runs in rows without a click too, which shows that leaving the preseason box unchanged
    // does not shift a number already at its limit.
    form.PreseasonLostFocus();
    QTEST(form.text(Box::MinWeeksRequired), "afterPreseason");
    VERIFY_PROMPTS(p);
}

void TstRulesForm::valid_data() {
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::newRow("weekly") << "PPW"
                            << "Weekly pool points required." << int(Box::PPW);
    QTest::newRow("yearly") << "PPY"
                            << "Yearly pool points required." << int(Box::PPY);
}

void TstRulesForm::valid() {
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    form.Click(Check::Spread);
    // The text is set without leaving the box, as when OK is pressed while the focus is still in
    // it, so OK has to notice the empty box itself.
    form.SetText(BoxNames().value(emptied), QString());
    p.expect(message);
    QVERIFY(!form.Ok());
    VERIFY_PROMPTS(p);
    QTEST(int(form.focus()), "focus");
    // The checks run before anything is taken over: after a refusal the clicked Spread is neither
    // in memory nor in the table.
    QVERIFY(!pool.Rules.Spread());
    QCOMPARE(f.scalar(QStringLiteral("SELECT Spread FROM Rules")).toInt(), 0);
}

void TstRulesForm::okStoresWhatTheWindowShows() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    // The order matters for the money: the total becomes 10 first, and 60 % of it then gives 6.00
    // weekly and 4.00 yearly.
    Type(form, {"Total=10", "Pct0=60", "Pot1=60", "MinWeeks=12"});
    form.Click(Check::Spread);
    form.Click(Check::ViewPicks);
    form.Click(Check::DisplayPercentages);
    form.Click(Check::CRating);
    // Ratings were just switched on, so at least one rating needs points before OK in the rules
    // window can succeed. This window puts them into the shared pool.Rules.
    CRatingPointsForm points(pool);
    points.Load();
    points.SetText(1, QStringLiteral("4"));
    QVERIFY(points.Ok());
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    QVERIFY(!form.Changed());

    CRules stored;
    stored.Fetch(f.db());
    QCOMPARE(stored.WeekPoolPoints(), 6.0);
    QCOMPARE(stored.YearPoolPoints(), 4.0);
    QCOMPARE(stored.TotalPoints(), 10.0);
    QVERIFY(stored.Spread());
    QVERIFY(stored.Vouyerism());
    QVERIFY(stored.DisplayPercentage());
    QVERIFY(stored.ConRating());
    QVERIFY(!stored.MondayTieBreaker());
    // Switching ratings on put the rating points criterion at position 1 and pushed total correct
    // to 2.
    QCOMPARE(stored.RankByGet(1), qint16(2));
    QCOMPARE(stored.RankByGet(3), qint16(1));
    QCOMPARE(stored.MinWeeksRequired(), qint16(12));
    QCOMPARE(stored.YearlyDist1st(), qint16(60));
    QCOMPARE(stored.YearlyDist2nd(), qint16(40));
    QCOMPARE(stored.YearlyDist3rd(), qint16(0));
    QVERIFY(form.ChangeHeaders());
}

void TstRulesForm::preseasonAloneStoresNothing() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;  // no question may be asked
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    form.Click(Check::Preseason);
    // Preseason has its own flag apart from Changed. Closing asks only about Changed, so a
    // preseason click with nothing else is dropped without a question.
    QVERIFY(form.PreseasonChanged());
    QVERIFY(!form.Changed());
    QVERIFY(form.QueryClose());
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Preseason FROM Rules")).toInt(), 0);
    QVERIFY(!pool.Rules.Preseason());
}

void TstRulesForm::preseasonRecomputedOnlyByOk_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK recomputes") << true;
    QTest::newRow("closing with Yes does not") << false;
}

void TstRulesForm::preseasonRecomputedOnlyByOk() {
    QFETCH(bool, ok);
    PoolFixture f;
    FillPool(f);
    // A finished week 1 with two ranked sheets gives the recomputation something to count. Before
    // the click, week 1 is a preseason week and stays out of the yearly pool.
    f.addSheet(1, 1, Picks::Blank(), Picks::Blank(),
               {{"CorrectCount", 10}, {"WrongCount", 4}, {"Rank", 1}, {"TieBreakerDiff", 3}});
    f.addSheet(1, 2, Picks::Blank(), Picks::Blank(),
               {{"CorrectCount", 8}, {"WrongCount", 6}, {"Rank", 2}, {"TieBreakerDiff", 5}});
    f.setWeekStatus(1, WeekStatusCode::Finished);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    form.Click(Check::Preseason);
    // The second click is needed for the closing row: preseason alone would not bring up the
    // question.
    form.Click(Check::ViewPicks);
    if (ok) {
        QVERIFY(form.Ok());
    } else {
        p.expect(QStringLiteral("Changes have been made. Save changes?"), Prompts::Answer::Yes);
        QVERIFY(form.QueryClose());
    }
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Preseason FROM Rules")).toInt(), -1);
    // The new preseason setting is stored both ways, so the yearly sheet is what tells them apart.
    // An invalid QVariant means that no row was found for the player.
    const QVariant correct = f.scalar(
        QStringLiteral("SELECT CorrectCount FROM YearSheet WHERE WeekId = 1 AND PlayerId = 1"));
    if (ok)
        QCOMPARE(correct.toInt(), 10);  // week 1 now counts for the yearly pool
    else
        QVERIFY(!correct.isValid());
    QCOMPARE(f.db().TransactionDepth(), 0);
}

void TstRulesForm::closing_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("stored");  // the stored Vouyerism
    // Yes and No both let the window close, but only Yes stores. Cancel keeps it open with the
    // change still unsaved in its boxes.
    QTest::newRow("Yes") << int(Prompts::Answer::Yes) << true << -1;
    QTest::newRow("No") << int(Prompts::Answer::No) << true << 0;
    QTest::newRow("Cancel") << int(Prompts::Answer::Cancel) << false << 0;
}

void TstRulesForm::closing() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(int, stored);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRulesForm form(pool);
    form.Load();
    form.Click(Check::ViewPicks);
    p.expect(QStringLiteral("Changes have been made. Save changes?"),
             static_cast<Prompts::Answer>(answer));
    QCOMPARE(form.QueryClose(), closes);
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Vouyerism FROM Rules")).toInt(), stored);
}

void TstRulesForm::nonManagerStoresNothing() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, 2);
    CRulesForm form(pool);
    form.Load();
    QVERIFY(!form.OkEnabled());
    form.Click(Check::ViewPicks);
    // The refusal is queued only after this call, so a question asked while closing would be
    // unexpected and fail the test.
    QVERIFY(form.QueryClose());  // closing never asks
    p.expect(QStringLiteral("Only a pool manager can change the rules."));
    // OK is called although its button is disabled, to show that the form itself refuses and does
    // not rely on the button.
    QVERIFY(!form.Ok());
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Vouyerism FROM Rules")).toInt(), 0);
    QVERIFY(!pool.Rules.Vouyerism());
}

void TstRulesForm::ratingPointsLoad() {
    PoolFixture f;
    FillPool(f, {{"CRatings", Picks::FromCodes({1, 2, 3, 5, 8})}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRatingPointsForm form(pool);
    form.Load();
    VERIFY_PROMPTS(p);
    QVERIFY(form.Enabled());
    QCOMPARE(form.text(4), QStringLiteral("5"));
    QCOMPARE(form.text(5), QStringLiteral("8"));
    // Rating 6 has code 255, no points, which is shown as an empty box and not as a number.
    QCOMPARE(form.text(6), QString());
    QVERIFY(!form.Changed());
}

void TstRulesForm::ratingPointsCheck_data() {
    QTest::addColumn<QStringList>("boxes");  // ratings 1.. in order
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("required");
    QTest::addColumn<QString>("message");
    // Ratings are used from 1 upwards, so an empty box may only be followed by empty ones. The
    // focus goes to the first one missing: 4 for the texts 1, 2, 3, empty, 5.
    const QString gap = QStringLiteral("Ratings must be sequential.");
    QTest::newRow("1 to 10") << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}
                             << true << 0 << 10 << QString();
    QTest::newRow("gap at 4") << QStringList{"1", "2", "3", "", "5"} << false << 4 << 0 << gap;
    QTest::newRow("rating 1 blank") << QStringList{"", "2"} << false << 1 << 0 << gap;
    // No points at all is accepted and means that no rating is required, so the number falls from
    // 3 to 0.
    QTest::newRow("none") << QStringList{} << true << 0 << 0 << QString();
    // 254 is the highest number of points because 255 already stands for a rating without any.
    QTest::newRow("254 fits") << QStringList{"254"} << true << 0 << 1 << QString();
    QTest::newRow("255 does not") << QStringList{"10", "255"} << false << 2 << 0
                                  << QStringLiteral("Points must be from 0 to 254.");
}

void TstRulesForm::ratingPointsCheck() {
    QFETCH(QStringList, boxes);
    QFETCH(bool, accepted);
    QFETCH(int, focus);
    QFETCH(int, required);
    QFETCH(QString, message);
    PoolFixture f;
    // Starting from 3 lets a refusal be told from an accepted row: a refused OK must leave the 3,
    // while none of the accepted rows ends with it.
    FillPool(f, {{"ConRatingRequired", 3}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRatingPointsForm form(pool);
    form.Load();
    for (int r = 1; r <= boxes.size(); ++r)
        form.SetText(r, boxes[r - 1]);
    if (!accepted)
        p.expect(message);
    QCOMPARE(form.Ok().done(), accepted);
    VERIFY_PROMPTS(p);
    QCOMPARE(form.focus(), focus);
    QCOMPARE(int(pool.Rules.ConRatingRequired()), accepted ? required : 3);
    // With ten boxes filled, rating 10 has its points and rating 11 has to stay without.
    if (accepted && required == 10) {
        QCOMPARE(pool.Rules.CRatingsRatingGet(10), QStringLiteral("10"));
        QCOMPARE(pool.Rules.CRatingsRatingGet(11), QStringLiteral("255"));
    }
}

void TstRulesForm::ratingPointsOkOnlyInMemory() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRatingPointsForm form(pool);
    form.Load();
    form.SetText(1, QStringLiteral("5"));
    form.SetText(2, QStringLiteral("7"));
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    QCOMPARE(pool.Rules.ConRatingRequired(), qint16(2));
    // Both tables are read because the points could have gone to either: the list in RatingPoints
    // or the number and codes in Rules.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM RatingPoints")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT ConRatingRequired FROM Rules")).toInt(), 0);
    // The rules window's OK stores them with the rules.
    CRulesForm rules(pool);
    rules.Load();
    // Nothing was edited in this window, yet OK stores the rules. Otherwise points entered in the
    // other window would be lost here.
    QVERIFY(rules.Ok());
    QCOMPARE(f.scalar(QStringLiteral("SELECT ConRatingRequired FROM Rules")).toInt(), 2);
    QCOMPARE(f.scalar(QStringLiteral("SELECT CRatings FROM Rules")).toString(),
             Picks::FromCodes({5, 7}));
}

void TstRulesForm::ratingPointsClosingYesStores() {
    PoolFixture f;
    FillPool(f);
    // Rating 9 is not among the three entered below. The count of 3 at the end shows that saving
    // replaces the old list, where adding to it would give 4.
    f.exec(QStringLiteral("INSERT INTO RatingPoints (Rating, Points) VALUES (9, 99)"));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CRatingPointsForm form(pool);
    form.Load();
    form.SetText(1, QStringLiteral("2"));
    form.SetText(2, QStringLiteral("4"));
    form.SetText(3, QStringLiteral("6"));
    p.expect(QStringLiteral("Changes have been made. Save changes?"), Prompts::Answer::Yes);
    // Closing with Yes goes further than OK in this window: it writes the RatingPoints table as
    // well as updating pool.Rules.
    QVERIFY(form.QueryClose());
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM RatingPoints")).toInt(), 3);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Points FROM RatingPoints WHERE Rating = 3")).toInt(),
             6);
    QCOMPARE(pool.Rules.ConRatingRequired(), qint16(3));
    QCOMPARE(pool.Rules.CRatingsRatingGet(2), QStringLiteral("4"));
}

void TstRulesForm::ratingPointsNonManager() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, 2);
    CRatingPointsForm form(pool);
    form.Load();
    QVERIFY(!form.Enabled());
    // For a player who is no manager the form ignores the text itself, so the box stays empty and
    // closing has nothing to ask about.
    form.SetText(1, QStringLiteral("5"));
    int key = '5';
    QVERIFY(!form.AcceptKey(1, key, 0));
    QCOMPARE(key, 0);
    QCOMPARE(form.text(1), QString());
    QVERIFY(!form.Changed());
    QVERIFY(form.QueryClose());
    p.expect(QStringLiteral("Only a pool manager can change the rating points."));
    // Saving is called directly, past the disabled boxes, to show that it makes its own check and
    // says why it refuses.
    QVERIFY(!form.SaveRatingPoints());
    VERIFY_PROMPTS(p);
}

void TstRulesForm::okOutcome_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<bool>("ratings");       // the confidence ratings box is clicked
    QTest::addColumn<bool>("refuseWrites");  // the store refuses to store the rules
    // The ways OK can end are kept apart: "refused" for a player who may not do it, "input" for
    // something to fill in or correct, and "failed" when the store gives an error.
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QString>("message");  // shown, and the refusal's reason
    QTest::newRow("stored") << 1 << QStringList{"PPW=3"} << false << false << "done" << QString();
    QTest::newRow("not a manager") << 2 << QStringList{"PPW=3"} << false << false << "refused"
                                   << QStringLiteral("Only a pool manager can change the rules.");
    QTest::newRow("weekly points missing") << 1 << QStringList{"PPW="} << false << false << "input"
                                           << QStringLiteral("Weekly pool points required.");
    QTest::newRow("ratings without points")
        << 1 << QStringList{} << true << false << "input"
        << QStringLiteral(
               "Confidence ratings need rating points. Enter the points of each rating used.");
    QTest::newRow("rules not stored") << 1 << QStringList{"PPW=3"} << false << true << "failed"
                                      << QStringLiteral("occurred for reason");
}

// What OK tells the window and the command line; every refusal has been shown, with the reason
// it gives.
void TstRulesForm::okOutcome() {
    QFETCH(qint32, player);
    QFETCH(QStringList, edits);
    QFETCH(bool, ratings);
    QFETCH(bool, refuseWrites);
    QFETCH(QString, ended);
    QFETCH(QString, message);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    CRulesForm form(pool);
    form.Load();
    Type(form, edits);
    if (ratings)
        form.Click(Check::CRating);
    // The refusal is set up only now, because FillPool has to write the Rules row itself first.
    if (refuseWrites)
        f.refuseWrites(QStringLiteral("INSERT"), QStringLiteral("Rules"));
    if (!message.isEmpty())
        p.expect(message);
    const Outcome ok = form.Ok();
    VERIFY_PROMPTS(p);
    QCOMPARE(Ended(ok), ended);
    // None of the rows enters rating points, so switching ratings on is exactly what makes them
    // needed.
    QCOMPARE(form.NeedsRatingPoints(), ratings);
    if (!ok.done())
        QVERIFY(ok.told());
    // The row with the failing store queues only a part of its message, so the exact text is
    // compared for refusals alone.
    if (ok.refused())
        QCOMPARE(ok.message(), message);
    // When OK does not succeed, memory and table have to agree, so the 3 typed in the window must
    // not stay behind in pool.Rules.
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekPoolPoints FROM Rules")).toDouble(),
             ok.done() ? 3.0 : pool.Rules.WeekPoolPoints());
}

void TstRulesForm::ratingPointsOkOutcome_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QString>("message");
    QTest::newRow("taken") << 1 << QStringList{"5", "7"} << "done" << QString();
    QTest::newRow("not a manager")
        << 2 << QStringList{"5", "7"} << "refused"
        << QStringLiteral("Only a pool manager can change the rating points.");
    // The gap is at rating 2. The 7 entered for rating 3 does not count, and none of the three is
    // taken over.
    QTest::newRow("not sequential") << 1 << QStringList{"5", "", "7"} << "input"
                                    << QStringLiteral("Ratings must be sequential.");
    QTest::newRow("too many points") << 1 << QStringList{"5", "255"} << "input"
                                     << QStringLiteral("Points must be from 0 to 254.");
}

void TstRulesForm::ratingPointsOkOutcome() {
    QFETCH(qint32, player);
    QFETCH(QStringList, boxes);
    QFETCH(QString, ended);
    QFETCH(QString, message);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    CRatingPointsForm form(pool);
    form.Load();
    for (int r = 1; r <= boxes.size(); ++r)
        form.SetText(r, boxes[r - 1]);
    if (!message.isEmpty())
        p.expect(message);
    const Outcome ok = form.Ok();
    VERIFY_PROMPTS(p);
    QCOMPARE(Ended(ok), ended);
    if (ok.refused()) {
        QVERIFY(ok.told());
        QCOMPARE(ok.message(), message);
    }
    // Two filled boxes make two ratings required. In the other rows the number stays at the 0
    // FillPool left, even where the first box held a valid 5.
    QCOMPARE(int(pool.Rules.ConRatingRequired()), ok.done() ? 2 : 0);
}

// The form classes are tested without widgets, so no GUI application object is needed here either.
QTEST_GUILESS_MAIN(TstRulesForm)
#include "tst_rulesform.moc"
