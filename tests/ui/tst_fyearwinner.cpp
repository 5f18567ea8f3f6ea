// The yearly winner window on a real pool: the first-place names over the picture and the paid
// players with rank and prize.

#include <QLabel>
#include <QTest>

#include "ViewPool.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FYearWinner.h"
#include "ui/TabList.h"

using namespace ViewPool;

// Runs one test function over three rows: an undivided first place, a shared one, and a year that
// is not paid out yet.
class TstFYearWinner : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void winners_data();
    void winners();
};

void TstFYearWinner::winners_data() {
    QTest::addColumn<int>("coWinners");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("paid");

    // A paid row is player, rank and prize joined by tabs, the form in which the list returns its
    // rows.
    QTest::newRow("one winner") << 1 << true << QStringList{QStringLiteral("Bartholomew Q. Finch")}
                                << QStringList{FullName(1) + QStringLiteral("\t1\t600.00"),
                                               FullName(2) + QStringLiteral("\t2\t300.00")};
    // Equal ranks stand in the order the ranking sort leaves them.
    QTest::newRow("two co-winners")
        << 2 << true
        << QStringList{QStringLiteral("Ann Adams"), QStringLiteral("Bartholomew Q. Finch")}
        << QStringList{FullName(2) + QStringLiteral("\t1\t450.00"),
                       FullName(1) + QStringLiteral("\t1\t450.00"),
                       FullName(3) + QStringLiteral("\t3\t100.00")};
    // Before the year is paid out: the names, but nobody paid yet.
    QTest::newRow("year not finished")
        << 1 << false << QStringList{QStringLiteral("Bartholomew Q. Finch")} << QStringList();
}

void TstFYearWinner::winners() {
    QFETCH(int, coWinners);
    QFETCH(bool, finished);
    QFETCH(QStringList, names);
    QFETCH(QStringList, paid);
    ScriptedPrompts p;
    Fixture fx(Options{coWinners, finished});
    FYearWinner window(fx.pool);
    // Shown before the labels are read: isVisible() is false for a child whose window is still
    // hidden, so no name would be collected.
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Yearly Winner"));
    QStringList shown;
    // Three name labels exist whatever the number of winners. Taking the visible ones makes the
    // comparison fail on a spare label left showing as well as on a wrong name.
    for (int i = 0; i < 3; ++i) {
        auto* label = UiTest::Find<QLabel>(&window, QStringLiteral("lblWinner_%1").arg(i));
        if (label->isVisible())
            shown << label->text();
    }
    QCOMPARE(shown, names);
    auto* header = UiTest::Find<TabHeader>(&window, QStringLiteral("txtWinner"));
    QVERIFY(header->text().startsWith(QStringLiteral("Player  ")));
    QVERIFY(header->text().endsWith(QStringLiteral("\tRank\tPool Points")));
    // Two winners share first and second prize, (600 + 300) / 2 = 450 for both, and the next
    // player gets rank 3, not 2. While the year is unfinished the expected list is empty although
    // the names are shown.
    QCOMPARE(UiTest::Find<TabList>(&window, QStringLiteral("lstWinner"))->rows(), paid);
    QVERIFY(!UiTest::Find<QLabel>(&window, QStringLiteral("imgWinner"))->pixmap().isNull());
    QVERIFY(!UiTest::Find<QLabel>(&window, QStringLiteral("imgCongrats"))->pixmap().isNull());
    if (coWinners == 2)
        UiTest::Screenshot(&window, QStringLiteral("yearwinner"));
    VERIFY_PROMPTS(p);
}

QTEST_MAIN(TstFYearWinner)
#include "tst_fyearwinner.moc"
