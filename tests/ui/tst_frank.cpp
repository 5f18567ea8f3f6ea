// The weekly and yearly ranking windows on a real pool: rows, sorting, totals, the star note and
// printing the ranking report in the window's order.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "PdfTools.h"
#include "ViewPool.h"
#include "reports/QtPrinter.h"
#include "reports/ReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FRank.h"
#include "ui/TabList.h"

using namespace ViewPool;

namespace {

// Fields are counted from 0, so in a weekly row 1 is the rank and 2 the number correct. A k past
// the last field gives an empty string, the same as a field that is there but empty.
QString Column(const QString& row, int k) {
    return row.section(QLatin1Char('\t'), k, k);
}

QStringList ColumnOf(const QStringList& rows, int k) {
    QStringList out;
    for (const QString& row : rows)
        out << Column(row, k);
    return out;
}

// toInt gives 0 for a text that is not a number, so this suits columns that hold plain numbers; a
// tiebreaker shown as "N/A" would turn into 0 here.
QList<int> Numbers(const QStringList& texts) {
    QList<int> out;
    for (const QString& t : texts)
        out << t.toInt();
    return out;
}

// The yearly rank of a row; no rank shown is the rank below the minimum weeks, after all others.
int YearRank(const QString& row) {
    const QString rank = Column(row, 1);
    // Left to toInt, an empty rank would become 0 and stand before rank 1; 32000 puts it behind
    // the ranks that a pool of this size can give.
    return rank.isEmpty() ? 32000 : rank.toInt();
}

// Chooses an entry of a drop-down list by its text, as a click on it does.
bool Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    // An unknown text leaves the list as it was and returns false, so a caller that wraps the call
    // in QVERIFY stops at a renamed entry.
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not send activated, which Qt keeps for choices made by the user.
    // It is sent by hand, after the index is set, so that a slot reading the current entry finds
    // the new one.
    Q_EMIT combo->activated(index);
    return true;
}

}  // namespace

// Each test builds its own fixture, report state and window, so a sort order or week chosen in one
// does not reach the next. The window is declared last and therefore destroyed first, while the
// pool and the reports it was given still exist.
class TstFRank : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void weeklyRowsAndSorting();
    void emptyWeek();
    void yearlyStarNoteFollowsWeek();
    void yearlySortByCorrectKeepsRankOrder();
    void printsInTheWindowsOrder();
};

void TstFRank::weeklyRowsAndSorting() {
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FRank window(fx.pool, reports);
    window.LoadRankWindow(fx.week(kWeek2));
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Weekly Rankings"));

    auto* header = UiTest::Find<TabHeader>(&window, QStringLiteral("txtRankHeader"));
    auto* list = UiTest::Find<TabList>(&window, QStringLiteral("lstRank"));
    auto* sortBy = UiTest::Find<QComboBox>(&window, QStringLiteral("cboSortBy"));
    QVERIFY(header->text().startsWith(QStringLiteral("Player      ")));
    QVERIFY(header->text().endsWith(QStringLiteral("\tRank\tCorrect\tWrong\tTiebreaker\tStatus")));
    // The name column is as wide as the sample name in the header's font, stops after it.
    QCOMPARE(list->tabStops().size(), 5);
    QVERIFY(
        list->tabStops().at(0) >=
        QFontMetricsF(header->font()).horizontalAdvance(QStringLiteral("Bartholomew Q. Finch")));
    QCOMPARE(sortBy->currentText(), QStringLiteral("Rank"));
    QStringList entries;
    for (int i = 0; i < sortBy->count(); ++i)
        entries << sortBy->itemText(i);
    QCOMPARE(entries, QStringList({QStringLiteral("Player"), QStringLiteral("Rank"),
                                   QStringLiteral("Correct"), QStringLiteral("Wrong"),
                                   QStringLiteral("Tiebreaker")}));

    // By rank: every sheet once, ranks in order.
    QStringList rows = list->rows();
    QCOMPARE(rows.size(), kPlayers);
    QList<int> ranks = Numbers(ColumnOf(rows, 1));
    // is_sorted accepts equal neighbours, and that is needed here: players 1 and 2 both hold rank
    // 1.
    QVERIFY(std::is_sorted(ranks.begin(), ranks.end()));
    // The fields are name, rank, correct, wrong, tiebreaker and status. Both players have 14 right
    // and share rank 1, but only the one with tiebreaker 3 instead of 7 is the winner. The closing
    // tab with nothing after it demands an empty status.
    QVERIFY(rows.contains(FullName(1) + QStringLiteral("\t1\t14\t0\t7\t")));
    QVERIFY(rows.contains(FullName(2) + QStringLiteral("\t1\t14\t0\t3\tWinner")));
    // No Monday night guess: "N/A".
    QVERIFY(rows.contains(FullName(20) + QStringLiteral("\t19\t5\t9\tN/A\t")));
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblTotalPlayersValue"))->text(),
             QStringLiteral("20"));
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblPotValue"))->text(),
             QStringLiteral("100.00"));
    // A screen reader hears the totals and the column captions, not only "Total players".
    QVERIFY(UiTest::Heard(UiTest::Find(&window, QStringLiteral("lblTotalPlayersValue")))
                .startsWith(QStringLiteral("Total players: 20|")));
    // The bar at the end of the expected start closes the value, so a longer number that merely
    // begins with 100.00 does not pass.
    QVERIFY(UiTest::Heard(UiTest::Find(&window, QStringLiteral("lblPotValue")))
                .startsWith(QStringLiteral("Pot: 100.00|")));
    QVERIFY2(UiTest::Heard(header).startsWith(QStringLiteral("Column headers: Player, ")),
             qPrintable(UiTest::Heard(header)));
    QVERIFY(UiTest::Find<QPushButton>(&window, QStringLiteral("cmdPrint"))->isEnabled());
    UiTest::Screenshot(&window, QStringLiteral("rank"));

    // By "Correct": most correct first.
    QVERIFY(Choose(sortBy, QStringLiteral("Correct")));
    // rows still holds the texts read before the new order was chosen, so the list has to be read
    // again.
    rows = list->rows();
    QCOMPARE(rows.size(), kPlayers);
    const QList<int> correct = Numbers(ColumnOf(rows, 2));
    QVERIFY(std::is_sorted(correct.begin(), correct.end(), std::greater<>()));
    // The two ends tie the order to known rows: 14 is what players 1 and 2 have, 5 is what player
    // 20 has.
    QCOMPARE(correct.first(), 14);
    QCOMPARE(correct.last(), 5);

    // By "Player": names in order.
    QVERIFY(Choose(sortBy, QStringLiteral("Player")));
    QStringList names = ColumnOf(list->rows(), 0);
    QStringList sorted = names;
    // QString's own comparison goes by character code, so the expected order takes no account of
    // the locale.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    QCOMPARE(names.first(), FullName(2));  // Adams,Ann
    // The sheet list of the week follows the window: other windows and the report see it.
    QCOMPARE(fx.week(kWeek2).m_SheetList.Item(1)->PlayerId(), 2);
    VERIFY_PROMPTS(p);
}

void TstFRank::emptyWeek() {
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FRank window(fx.pool, reports);
    // The window starts on a week with rows, so the change to week 4 has a list, totals and an
    // enabled Print button to reset. Opened directly on the empty week, it would show zeros even
    // if a change of week left old values standing.
    window.LoadRankWindow(fx.week(kWeek2));
    window.show();
    QVERIFY(Choose(UiTest::Find<QComboBox>(&window, QStringLiteral("cboWeek")),
                   fx.week(kWeek4).WeekName()));
    QCOMPARE(UiTest::Find<TabList>(&window, QStringLiteral("lstRank"))->count(), 0);
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblTotalPlayersValue"))->text(),
             QStringLiteral("0"));
    QVERIFY(UiTest::Heard(UiTest::Find(&window, QStringLiteral("lblTotalPlayersValue")))
                .startsWith(QStringLiteral("Total players: 0|")));
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblPotValue"))->text(),
             QStringLiteral("0.00"));
    QVERIFY(!UiTest::Find<QPushButton>(&window, QStringLiteral("cmdPrint"))->isEnabled());
    QCOMPARE(window.form().Week()->WeekId(), kWeek4);

    // Cancel only hides the window.
    UiTest::Click(UiTest::Find<QPushButton>(&window, QStringLiteral("cmdCancel")));
    QVERIFY(window.isHidden());
    VERIFY_PROMPTS(p);
}

void TstFRank::yearlyStarNoteFollowsWeek() {
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FYearRank window(fx.pool, reports);
    window.LoadRankWindow(fx.week(kWeek2));
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Year Ranking"));
    auto* header = UiTest::Find<TabHeader>(&window, QStringLiteral("txtRankHeader"));
    QVERIFY(header->text().endsWith(
        QStringLiteral("\tRank\tWeeks\tCorrect\tWrong\tCorrect Avg\tTiebreaker Avg\tPool Points")));
    auto* list = UiTest::Find<TabList>(&window, QStringLiteral("lstRank"));
    auto* star = UiTest::Find<QLabel>(&window, QStringLiteral("lblStar"));
    auto* note = UiTest::Find<QLabel>(&window, QStringLiteral("lblMinWeeksReq"));
    QCOMPARE(list->count(), kPlayers);
    // The fields follow the header: rank 1, 2 weeks, 23 correct, 5 wrong. The average is 23 / (23
    // + 5) = 0.8214, shown as .821 without the leading zero.
    QCOMPARE(list->row(0), FullName(1) + QStringLiteral("\t1\t2\t23\t5\t.821\t5.00\t50.00"));
    // Player 3 has played one week of the two required.
    const QStringList weeks = ColumnOf(list->rows(), 2);
    // Exactly one match is demanded before indexOf is used below; without a match indexOf would
    // give -1, which is no valid index for at().
    QCOMPARE(weeks.count(QStringLiteral("1*")), 1);
    const QString below = list->rows().at(weeks.indexOf(QStringLiteral("1*")));
    QCOMPARE(Column(below, 0), FullName(3));
    QCOMPARE(Column(below, 1), QString());  // no rank below the minimum weeks
    QCOMPARE(list->rows().last(), below);   // ranked after everybody
    // isVisible is true only while the window itself is shown, so these checks and the negative
    // ones for week 3 mean something only after show().
    QVERIFY(star->isVisible());
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Have not played minimum weeks (2) to win Yearly Pool."));
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblPotValue"))->text(),
             QStringLiteral("40.00"));
    list->scrollToBottom();  // the player below the minimum weeks stands last
    UiTest::Screenshot(&window, QStringLiteral("yearrank"));

    // Nobody is below the minimum in week 3: the note goes.
    auto* week = UiTest::Find<QComboBox>(&window, QStringLiteral("cboWeek"));
    QVERIFY(Choose(week, fx.week(kWeek3).WeekName()));
    QVERIFY(!star->isVisible());
    QVERIFY(!note->isVisible());
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblPotValue"))->text(),
             QStringLiteral("59.00"));
    // Going back to week 2 shows that the note returns, and is not just hidden once for good.
    QVERIFY(Choose(week, fx.week(kWeek2).WeekName()));
    QVERIFY(star->isVisible());
    VERIFY_PROMPTS(p);
}

void TstFRank::yearlySortByCorrectKeepsRankOrder() {
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FYearRank window(fx.pool, reports);
    window.LoadRankWindow(fx.week(kWeek2));
    QVERIFY(Choose(UiTest::Find<QComboBox>(&window, QStringLiteral("cboSortBy")),
                   QStringLiteral("Correct")));
    const QStringList rows = UiTest::Find<TabList>(&window, QStringLiteral("lstRank"))->rows();
    // Without this check an empty list would pass, as the loop below would not run at all.
    QCOMPARE(rows.size(), kPlayers);
    for (int i = 1; i < rows.size(); ++i) {
        // Column 3 is the number correct here, not 2 as in the weekly window, because the yearly
        // rows have the weeks in between.
        const int before = Column(rows[i - 1], 3).toInt();
        const int after = Column(rows[i], 3).toInt();
        QVERIFY(before >= after);
        if (before == after)  // equal numbers correct stand in yearly rank order
            QVERIFY2(YearRank(rows[i - 1]) < YearRank(rows[i]),
                     qPrintable(rows[i - 1] + QStringLiteral(" / ") + rows[i]));
    }
    VERIFY_PROMPTS(p);
}

void TstFRank::printsInTheWindowsOrder() {
    // QSKIP ends the test as skipped, not failed, on a machine without these tools.
    if (!PdfTools::Available())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed");
    // The folder and the PDF in it are deleted when dir goes out of scope, so it has to live until
    // the text has been read.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FRank window(fx.pool, reports);
    window.LoadRankWindow(fx.week(kWeek2));
    QVERIFY(Choose(UiTest::Find<QComboBox>(&window, QStringLiteral("cboSortBy")),
                   QStringLiteral("Player")));
    // Sorted by "Player" and not by the "Rank" the window starts with, these names show whether
    // the report takes its order from the window.
    const QStringList names =
        ColumnOf(UiTest::Find<TabList>(&window, QStringLiteral("lstRank"))->rows(), 0);

    Prompts::PrintSetup pdf;
    pdf.outputFile = dir.filePath(QStringLiteral("rank.pdf"));
    // The answer for the printer has to be in place before the click, since the click is what asks
    // for it.
    p.expectPrinter(pdf);
    UiTest::Click(UiTest::Find<QPushButton>(&window, QStringLiteral("cmdPrint")));
    VERIFY_PROMPTS(p);
    QCOMPARE(PdfTools::Pages(pdf.outputFile), 1);
    const QString text = PdfTools::Text(pdf.outputFile);
    QVERIFY(text.contains(QStringLiteral("Rank Report - Week 2")));
    // Every player once, in the order of the window.
    qsizetype at = -1;
    // Each name must stand after the one before. A missing name gives next = -1, which fails even
    // for the first name, as at starts at -1 and -1 > -1 is false; a name at position 0 passes.
    for (const QString& name : names) {
        const qsizetype next = text.indexOf(name);
        QVERIFY2(next > at, qPrintable(name));
        QCOMPARE(text.count(name), 1);
        at = next;
    }
}

// The moc file is included below because the Q_OBJECT class is defined in a .cpp file; without it
// the class's meta-object would be missing when linking.
QTEST_MAIN(TstFRank)
#include "tst_frank.moc"
