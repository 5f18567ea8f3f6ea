/*
 * Checks how the sheets of a week are sorted, ranked and searched for winners. It goes from the
 * parts to the whole: the middle position of a range, the comparison of one sheet with a value,
 * the text keys, the choice of ranking fields, then Rank, Sort, SortByName and RankOnesGet on
 * lists built from short rows. Sheets are compared by field codes, and the results are read back
 * as lists of player ids and ranks. The sort is not stable, so expected orders among equal sheets
 * hold for one starting order, and tests that need the same order build the list anew from the
 * same rows.
 */
#include <QtTest>
#include <memory>

#include "base/GavError.h"
#include "engine/RankingSort.h"
#include "engine/WeekRanking.h"
#include "model/CPlayerList.h"
#include "model/CRules.h"
#include "model/CSheet.h"
#include "model/CSheetList.h"
#include "support/ScriptedPrompts.h"

namespace {

// One sheet of a ranking case: the player, and the fields the ranking looks at.
struct Row {
    qint32 player;
    int correct;
    int diff;
    // Cases without confidence ratings leave this out; it counts when the first ranking field is
    // the rating points.
    int points = 0;
};

// The counts are plain int in the rows and are narrowed to 16 bits here, so a row has to keep them
// within that range.
CSheetList::Ptr makeSheet(const Row& r) {
    auto s = std::make_shared<CSheet>();
    s->PlayerId(r.player);
    s->CorrectCount(static_cast<qint16>(r.correct));
    s->TieBreakerDiff(static_cast<qint16>(r.diff));
    s->RatingPoints(r.points);
    return s;
}

// Keeps the order of the rows. The place where a sheet starts has a say in where it ends among its
// equals.
CSheetList listOf(const QList<Row>& rows) {
    CSheetList list;
    for (const Row& r : rows)
        list.Add(makeSheet(r));
    return list;
}

// Players of those ids and last names, each first name "X".
CPlayerList playersNamed(const QList<std::pair<qint32, QString>>& names) {
    CPlayerList players;
    for (const auto& [id, last] : names) {
        auto p = std::make_shared<CPlayer>();
        p->PlayerId(id);
        p->LastName(last);
        p->FirstName(QStringLiteral("X"));
        players.Add(p);
    }
    return players;
}

// The player ids from the head of the list down, which is how the tests name an order.
QList<qint32> order(const CSheetList& list) {
    QList<qint32> ids;
    for (const CSheetList::Ptr& s : list)
        ids << s->PlayerId();
    return ids;
}

QList<int> ranks(const CSheetList& list) {
    QList<int> r;
    for (const CSheetList::Ptr& s : list)
        r << s->Rank();
    return r;
}

// The two tie-breaker settings matter when conRating is on; without it WeekRankFields gives the
// same fields whatever they are.
CRules rules(bool conRating, bool correctTB = false, bool correctTBFirst = false) {
    CRules r;
    r.ConRating(conRating);
    r.ConRatingCorrectTB(correctTB);
    r.ConRatingCorrectTBFirst(correctTBFirst);
    return r;
}

}  // namespace

// Lets the data tables carry these types as columns. The macro has to stand outside any namespace,
// hence its place after the unnamed one.
Q_DECLARE_METATYPE(QList<Row>)
Q_DECLARE_METATYPE(CRules)

class TestRanking : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void pivotPosition_data() {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("pivot");
        // The middle is half the sum, and a half goes to the even number: 1..4 gives 2.5 and so 2,
        // 1..6 gives 3.5 and so 4. Plain integer division would give 3 for 1..6 and 1 for 1..2,
        // and equal sheets would end in another order.
        QTest::newRow("1..4 -> 2") << 1 << 4 << 2;
        QTest::newRow("1..6 -> 4") << 1 << 6 << 4;
        QTest::newRow("1..5 -> 3") << 1 << 5 << 3;
        QTest::newRow("1..2 -> 2") << 1 << 2 << 2;
        QTest::newRow("2..3 -> 2") << 2 << 3 << 2;
        QTest::newRow("4..5 -> 4") << 4 << 5 << 4;
        QTest::newRow("7..7 -> 7") << 7 << 7 << 7;
    }
    void pivotPosition() {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, pivot);
        QCOMPARE(RankingSort::PivotPosition(lower, upper), pivot);
    }

    void memberCompare_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("desc");
        // 1 means that the sheet goes before one with the value, 2 that it goes after, 3 that they
        // are equal. Reversing swaps 1 and 2 and leaves 3.
        QTest::addColumn<int>("result");
        // The sheet: 10 correct, 3 wrong, 50 points, difference 4, rank 2, guess 38, "Baker,Al".
        QTest::newRow("more correct is before") << 5 << QVariant(9) << false << 1;
        QTest::newRow("fewer correct is after") << 5 << QVariant(11) << false << 2;
        QTest::newRow("equal correct") << 5 << QVariant(10) << false << 3;
        QTest::newRow("reversed") << 5 << QVariant(9) << true << 2;
        // Points, correct and wrong counts put the higher number first without desc being set;
        // difference, rank, name and guess put the lower first. desc turns the field's own
        // direction round, it does not mean high to low.
        QTest::newRow("points descending") << 6 << QVariant(49) << false << 1;
        QTest::newRow("lower difference is before") << 7 << QVariant(5) << false << 1;
        QTest::newRow("higher difference is after") << 7 << QVariant(3) << false << 2;
        QTest::newRow("difference reversed") << 7 << QVariant(5) << true << 2;
        QTest::newRow("rank ascending") << 8 << QVariant(3) << false << 1;
        QTest::newRow("name ascending") << 12 << QVariant(QStringLiteral("Cole,Bo")) << false << 1;
        // Upper case B is 66 and lower case b is 98, so the sheet's name goes before; a comparison
        // without case would call them equal.
        QTest::newRow("name by character codes")
            << 12 << QVariant(QStringLiteral("baker,al")) << false << 1;
        QTest::newRow("equal name") << 12 << QVariant(QStringLiteral("Baker,Al")) << false << 3;
        QTest::newRow("guess ascending") << 13 << QVariant(40) << false << 1;
        QTest::newRow("wrong count descending") << 15 << QVariant(2) << false << 1;
        // A code without a field gives an empty value. Compared with another empty value it is
        // equal, and the row after this shows that reversing does not change that.
        QTest::newRow("unknown code: empty equals empty") << 3 << QVariant() << false << 3;
        QTest::newRow("unknown code reversed") << 99 << QVariant() << true << 3;
    }
    void memberCompare() {
        QFETCH(int, field);
        QFETCH(QVariant, value);
        QFETCH(bool, desc);
        QFETCH(int, result);
        CPlayerList players;
        auto p = std::make_shared<CPlayer>();
        p->PlayerId(7);
        p->LastName(QStringLiteral("Baker"));
        p->FirstName(QStringLiteral("Al"));
        players.Add(p);
        CSheet s;
        s.PlayerId(7);
        s.CorrectCount(10);
        s.WrongCount(3);
        s.RatingPoints(50);
        s.TieBreakerDiff(4);
        s.Rank(2);
        s.TieBreakerPoints(38);
        // The sheet holds a player id but no name, so the name rows need the list to turn id 7
        // into "Baker,Al".
        QCOMPARE(MemberCompare(s, static_cast<qint16>(field), value, desc, &players),
                 qint16(result));
    }

    // Text keys compare through their first eight code units where those decide, else through
    // the texts: either way in the order of QString::compare.
    void textKeys_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("first letter") << QStringLiteral("Adams,X") << QStringLiteral("Baker,X");
        // Both begin with the eight units "Smith,Jo", so the ninth, a against h, has to decide.
        QTest::newRow("past eight characters")
            << QStringLiteral("Smith,Joan") << QStringLiteral("Smith,John");
        QTest::newRow("eight and nine")
            << QStringLiteral("Smith,Jo") << QStringLiteral("Smith,Jon");
        QTest::newRow("equal, eight") << QStringLiteral("Abcdefgh") << QStringLiteral("Abcdefgh");
        QTest::newRow("equal, long")
            << QStringLiteral("Bartholomew,Finch") << QStringLiteral("Bartholomew,Finch");
        QTest::newRow("seven and eight") << QStringLiteral("Abcdefg") << QStringLiteral("Abcdefgh");
        QTest::newRow("empty and a name") << QString() << QStringLiteral("A");
        QTest::newRow("two empty") << QString() << QString();
        // A key that fills a short text up with zeros would look the same for both. The longer
        // text must still come after the shorter one.
        QTest::newRow("a NUL after the name")
            << QStringLiteral("AB") << QString(QStringLiteral("AB") + QChar(0));
        QTest::newRow("case") << QStringLiteral("adams,X") << QStringLiteral("Adams,X");
        QTest::newRow("accent") << QStringLiteral("Zo\u00eb") << QStringLiteral("Zoe");
        QTest::newRow("high code units") << QStringLiteral("\uffff") << QStringLiteral("\u0100");
        // The order goes by code units, not by characters: the pair begins with D83D, which is
        // below FFFD, although the character it stands for has the higher number.
        QTest::newRow("surrogate pair")
            << QStringLiteral("A\U0001F600") << QStringLiteral("A\ufffd");
    }
    void textKeys() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // QString::compare promises a sign and no particular size, so it is brought down to -1, 0
        // or 1 before the comparison.
        const auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        const int expected = sign(QString::compare(a, b, Qt::CaseSensitive));
        const RankingSort::SortKey ka = RankingSort::KeyOf(a), kb = RankingSort::KeyOf(b);
        QCOMPARE(RankingSort::CompareKeys(ka, kb), expected);
        // With the sides exchanged the sign must turn round; a sort can go wrong on a comparison
        // that breaks this.
        QCOMPARE(RankingSort::CompareKeys(kb, ka), -expected);
        QCOMPARE(RankingSort::CompareValues(a, b), expected);
    }

    void rankFields_data() {
        QTest::addColumn<bool>("conRating");
        QTest::addColumn<bool>("correctTB");
        QTest::addColumn<bool>("correctTBFirst");
        QTest::addColumn<QList<qint16>>("fields");
        // 5 is the correct count, 6 the rating points and 7 the tie-breaker difference. Both
        // tie-breaker settings are on here to show that they have no effect without ratings.
        QTest::newRow("no ratings") << false << true << true << QList<qint16>{5, 7};
        // The setting for the place of the correct count has no effect while the count is not a
        // tie-breaker.
        QTest::newRow("ratings") << true << false << true << QList<qint16>{6, 7};
        QTest::newRow("ratings, correct first") << true << true << true << QList<qint16>{6, 5, 7};
        QTest::newRow("ratings, correct last") << true << true << false << QList<qint16>{6, 7, 5};
    }
    void rankFields() {
        QFETCH(bool, conRating);
        QFETCH(bool, correctTB);
        QFETCH(bool, correctTBFirst);
        QFETCH(QList<qint16>, fields);
        QCOMPARE(WeekRankFields(rules(conRating, correctTB, correctTBFirst)), fields);
    }

    // The ranking rule: only rank 1 needs every field equal; later ranks follow the first field.
    void rank_data() {
        QTest::addColumn<CRules>("rules");
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QList<qint32>>("ranked");  // players in ranked order
        QTest::addColumn<QList<int>>("ranks");
        const CRules plain = rules(false);
        // Sorted, the pairs of correct and difference are 12/3, 12/3, 12/5, 11/1, 11/4 and 10/0.
        // The first two share rank 1. The next sheet gets rank 2, not 3. After that a sheet with
        // the same correct count shares the rank above it, and one with another count takes its
        // position: 4, 4 and 6. The differences 1 and 4 do not part the two sheets with 11. The
        // order is left open, as two sheets are fully equal.
        QTest::newRow("ties after the leaders share the first field's rank")
            << plain
            << QList<Row>{{4, 11, 1}, {6, 10, 0}, {2, 12, 3}, {3, 12, 5}, {5, 11, 4}, {1, 12, 3}}
            << QList<qint32>{} << QList<int>{1, 1, 2, 4, 4, 6};
        QTest::newRow("single leader") << plain << QList<Row>{{3, 11, 1}, {2, 12, 5}, {1, 12, 3}}
                                       << QList<qint32>{1, 2, 3} << QList<int>{1, 2, 3};
        QTest::newRow("one sheet")
            << plain << QList<Row>{{9, 0, 255}} << QList<qint32>{9} << QList<int>{1};
        QTest::newRow("all equal share rank 1")
            << plain << QList<Row>{{1, 8, 2}, {2, 8, 2}, {3, 8, 2}} << QList<qint32>{}
            << QList<int>{1, 1, 1};
        QTest::newRow("lower difference wins the tie on correct")
            << plain << QList<Row>{{1, 9, 6}, {2, 9, 2}} << QList<qint32>{2, 1} << QList<int>{1, 2};
        // The sheet after the three leaders has the same 9 correct but a larger difference and
        // gets rank 2; the last one has another count and takes its position, 5.
        QTest::newRow("three leaders, a fourth, a fifth lower")
            << plain << QList<Row>{{5, 7, 0}, {1, 9, 2}, {4, 9, 5}, {2, 9, 2}, {3, 9, 2}}
            << QList<qint32>{} << QList<int>{1, 1, 1, 2, 5};
        // The third sheet is lower in the first field and still gets rank 2, not 3: the first
        // sheet after the leaders gets 2 however many lead.
        QTest::newRow("no Monday total: the tie-breaker decides nothing")
            << plain << QList<Row>{{1, 9, 255}, {2, 9, 255}, {3, 8, 255}} << QList<qint32>{}
            << QList<int>{1, 1, 2};
        QTest::newRow("ratings without correct as tie-breaker: equal points and differences tie")
            << rules(true)
            << QList<Row>{{1, 9, 3, 80}, {2, 11, 3, 80}, {3, 12, 3, 70}, {4, 13, 0, 60}}
            << QList<qint32>{} << QList<int>{1, 1, 2, 4};
        // Among the two with 80 points the 11 correct of player 2 win over the smaller difference
        // of player 1.
        QTest::newRow("ratings, correct before the difference")
            << rules(true, true, true) << QList<Row>{{1, 9, 1, 80}, {2, 11, 3, 80}, {3, 12, 0, 70}}
            << QList<qint32>{2, 1, 3} << QList<int>{1, 2, 3};
        // The difference comes first here, so players 3 and 1 go before player 2, and the correct
        // count parts them. Players 1 and 2 then share rank 2 because their points are equal, and
        // player 4 takes position 4.
        QTest::newRow("ratings, correct after the difference")
            << rules(true, true, false)
            << QList<Row>{{1, 9, 1, 80}, {2, 11, 3, 80}, {3, 11, 1, 80}, {4, 12, 0, 70}}
            << QList<qint32>{3, 1, 2, 4} << QList<int>{1, 2, 2, 4};
    }
    void rank() {
        QFETCH(CRules, rules);
        QFETCH(QList<Row>, rows);
        QFETCH(QList<qint32>, ranked);
        QFETCH(QList<int>, ranks);
        CSheetList list = listOf(rows);
        ScriptedPrompts prompts;
        Rank(list, rules);
        VERIFY_PROMPTS(prompts);
        // The column's local variable hides the helper of the same name, so the helper is called
        // with the scope in front.
        QCOMPARE(::ranks(list), ranks);
        if (!ranked.isEmpty())
            QCOMPARE(order(list), ranked);
        // The keys stay with their sheets.
        for (const Row& r : rows)
            QCOMPARE(list.ItemById(r.player)->CorrectCount(), qint16(r.correct));
    }

    // The order among sheets equal on the ranking fields comes from the partition steps and is
    // what the windows and reports show. The middle of 1..4 is 2 and of 1..5 is 3 (halves go to
    // the even number).
    void sortOrder_data() {
        QTest::addColumn<QList<int>>("corrects");  // players 1.. in this order, equal differences
        QTest::addColumn<QList<qint32>>("sorted");
        // The expected order is that of swapping equal sheets from both ends. Around position 3
        // the players become 5, 4, 3, 2, 1; then the parts 1..2 and 4..5 are each swapped once
        // more, which gives 4, 5, 3, 1, 2. Skipping swaps of equal sheets would change what the
        // windows show.
        QTest::newRow("five equal") << QList<int>{8, 8, 8, 8, 8} << QList<qint32>{4, 5, 3, 1, 2};
        QTest::newRow("two groups of three")
            << QList<int>{2, 1, 2, 1, 2, 1} << QList<qint32>{3, 5, 1, 6, 2, 4};
        QTest::newRow("1, 0, 2, 0, 1") << QList<int>{1, 0, 2, 0, 1} << QList<qint32>{3, 1, 5, 4, 2};
        // The pivot is position 2, a sheet with 1 correct. Swapping positions 1 and 4 gives 4, 2,
        // 3, 1; the part 3..4 holds two equal sheets, which are swapped to 1, 3.
        QTest::newRow("0, 1, 0, 1") << QList<int>{0, 1, 0, 1} << QList<qint32>{4, 2, 1, 3};
    }
    void sortOrder() {
        QFETCH(QList<int>, corrects);
        QFETCH(QList<qint32>, sorted);
        QList<Row> rows;
        for (int i = 0; i < corrects.size(); ++i)
            rows.append(Row{i + 1, corrects[i], 3});
        CSheetList list = listOf(rows);
        Rank(list, rules(false));
        QCOMPARE(order(list), sorted);
        // A new list, because the first one has been rearranged. The differences are equal, so
        // sorting by the correct count alone must give the same order as Rank.
        CSheetList again = listOf(rows);
        Sort(again, 1, again.count(), {SheetField::CorrectCount});
        QCOMPARE(order(again), sorted);
    }

    // Sorting a part of the list leaves the rest alone; an empty range does nothing.
    void sortRange() {
        CSheetList list = listOf({{1, 1, 0}, {2, 5, 0}, {3, 3, 0}, {4, 9, 0}, {5, 0, 0}});
        Sort(list, 2, 4, {SheetField::CorrectCount});
        // Positions 2 to 4 held 5, 3 and 9 correct and now hold 9, 5 and 3; players 1 and 5 at the
        // ends have not moved.
        QCOMPARE(order(list), (QList<qint32>{1, 4, 2, 3, 5}));
        Sort(list, 4, 3, {SheetField::CorrectCount});
        QCOMPARE(order(list), (QList<qint32>{1, 4, 2, 3, 5}));
        // No wrong count was set, so the first field is equal throughout and the second decides:
        // 9, 5, 3, 1, 0.
        Sort(list, 1, 5, {SheetField::WrongCount, SheetField::CorrectCount});
        QCOMPARE(order(list), (QList<qint32>{4, 2, 3, 1, 5}));
        // Bounds past the list sort the positions it has.
        Sort(list, -3, 40, {SheetField::CorrectCount});
        QCOMPARE(order(list), (QList<qint32>{4, 2, 3, 1, 5}));
        // The sheets have no rank yet and are equal on this field, so their order is left open and
        // the test checks that none got lost.
        Sort(list, 0, 9, {SheetField::Rank});
        QCOMPARE(list.count(), 5);
    }

    void sortByNameAndRank() {
        const CPlayerList players = playersNamed({{1, QStringLiteral("Young")},
                                                  {2, QStringLiteral("Adams")},
                                                  {3, QStringLiteral("Miller")},
                                                  {4, QStringLiteral("adams")}});
        CSheetList list = listOf({{1, 9, 0}, {2, 5, 0}, {3, 7, 0}, {4, 1, 0}});
        Sort(list, 1, list.count(), {SheetField::FullName}, &players);
        QCOMPARE(order(list), (QList<qint32>{2, 3, 1, 4}));  // upper case before lower case
        Rank(list, rules(false));
        // Back into name order first, so that the sort by rank has something to move.
        Sort(list, 1, list.count(), {SheetField::FullName}, &players);
        Sort(list, 1, list.count(), {SheetField::Rank});
        // The correct counts 9, 7, 5 and 1 belong to players 1, 3, 2 and 4.
        QCOMPARE(order(list), (QList<qint32>{1, 3, 2, 4}));
        QCOMPARE(::ranks(list), (QList<int>{1, 2, 3, 4}));
    }

    // SortByName gives the order of Sort by the name and the names in it, an id above any a
    // pool gives included; a sheet whose player is missing is an error, as in Sort.
    void sortByNameGivesTheNames() {
        // 70000 does not fit into 16 bits, and players 2 and 5 have the same full name, so the
        // order between them depends on the sort steps.
        const CPlayerList players = playersNamed({{1, QStringLiteral("Young")},
                                                  {2, QStringLiteral("Adams")},
                                                  {70000, QStringLiteral("Baker")},
                                                  {4, QStringLiteral("adams")},
                                                  {5, QStringLiteral("Adams")}});
        const QList<Row> rows{{1, 9, 0}, {2, 5, 0}, {70000, 7, 0}, {4, 1, 0}, {5, 3, 0}};
        CSheetList bySort = listOf(rows);
        Sort(bySort, 1, bySort.count(), {SheetField::FullName}, &players);
        CSheetList list = listOf(rows);
        QCOMPARE(SortByName(list, players),
                 (QStringList{QStringLiteral("Adams,X"), QStringLiteral("Adams,X"),
                              QStringLiteral("Baker,X"), QStringLiteral("Young,X"),
                              QStringLiteral("adams,X")}));
        // The names alone would not show an exchange of players 2 and 5; the ids do.
        QCOMPARE(order(list), order(bySort));

        // Player 3 has a sheet but is not in the list of players.
        CSheetList missing = listOf({{1, 9, 0}, {3, 5, 0}});
        QVERIFY_THROWS_EXCEPTION(GavError, SortByName(missing, players));
    }

    void emptyList() {
        CSheetList list;
        ScriptedPrompts prompts;
        Rank(list, rules(false));
        CSheetList winners;
        RankOnesGet(list, winners);
        VERIFY_PROMPTS(prompts);
        QCOMPARE(winners.count(), 0);
    }

    // The winners are the rank-1 sheets at the head of the list, shared with it.
    void rankOnes() {
        // Players 1, 2 and 4 are equal in both fields and lead; player 3 has the better difference
        // but fewer correct.
        CSheetList list = listOf({{1, 9, 2}, {2, 9, 2}, {3, 8, 0}, {4, 9, 2}});
        Rank(list, rules(false));
        CSheetList winners;
        RankOnesGet(list, winners);
        QCOMPARE(winners.count(), 3);
        for (const CSheetList::Ptr& w : winners) {
            QCOMPARE(w->Rank(), qint16(1));
            // Compares the addresses: a winner is the very sheet of the list, not a copy with the
            // same values.
            QCOMPARE(w.get(), list.ItemById(w->PlayerId()).get());
        }
        // It stops at the first sheet that is not rank 1, even if another follows.
        list.Item(2)->Rank(2);
        // The third sheet still has rank 1, but the second now has 2, so one winner is left at the
        // head.
        CSheetList head;
        RankOnesGet(list, head);
        QCOMPARE(head.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRanking)
#include "tst_ranking.moc"
