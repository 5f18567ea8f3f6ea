// The view windows' rows and choices without a screen: ranking headers, rows and sort keys, and
// the print dialog's answer.

#include <QtTest>

#include "engine/WeekRanking.h"
#include "engine/YearTotals.h"
#include "model/CPlayerList.h"
#include "model/CSheet.h"
#include "model/CYearSheet.h"
#include "reports/PrintSetupForm.h"
#include "reports/RankForm.h"

namespace {

// The id 7 must match the PlayerId set on the sheets below, since the row functions receive only a
// sheet and this list and take the name from the list. The ë checks that a name beyond ASCII comes
// through unchanged.
CPlayerList OnePlayer() {
    CPlayerList players;
    auto p = std::make_shared<CPlayer>();
    p->PlayerId(7);
    p->FirstName(QStringLiteral("Zoë"));
    p->LastName(QStringLiteral("Jones"));
    players.Add(p);
    return players;
}

}  // namespace

class TstViewForms : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void headers_data();
    void headers();
    void weekRows_data();
    void weekRows();
    void yearRows_data();
    void yearRows();
    void sortKeys_data();
    void sortKeys();
    void printSetup();
};

// Headers and sort choices are separate lists and do not match one to one. Status and Weeks are
// columns without a sort entry, and some labels differ: the yearly column Correct Avg is sorted as
// Correct %, and Points as CR Points.
void TstViewForms::headers_data() {
    QTest::addColumn<bool>("yearly");
    QTest::addColumn<bool>("ratings");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("sorts");
    QTest::newRow("weekly") << false << false
                            << "Player  \tRank\tCorrect\tWrong\tTiebreaker\tStatus"
                            << QStringList{"Player", "Rank", "Correct", "Wrong", "Tiebreaker"};
    QTest::newRow("weekly, ratings")
        << false << true << "Player  \tRank\tCR Points\tCorrect\tWrong\tTiebreaker\tStatus"
        << QStringList{"Player", "Rank", "CR Points", "Correct", "Wrong", "Tiebreaker"};
    QTest::newRow("yearly")
        << true << false
        << "Player  \tRank\tWeeks\tCorrect\tWrong\tCorrect Avg\tTiebreaker Avg\tPool Points"
        << QStringList{"Player",    "Rank",       "Correct",    "Wrong",
                       "Correct %", "Tiebreaker", "Pool Points"};
    QTest::newRow("yearly, ratings")
        << true << true
        << "Player  \tRank\tWeeks\tPoints\tCorrect\tWrong\tCorrect Avg\tTiebreaker Avg\tPool Points"
        << QStringList{"Player", "Rank",      "CR Points",  "Correct",
                       "Wrong",  "Correct %", "Tiebreaker", "Pool Points"};
}

void TstViewForms::headers() {
    QFETCH(bool, yearly);
    QFETCH(bool, ratings);
    QFETCH(QString, header);
    QFETCH(QStringList, sorts);
    QCOMPARE(RankHeader(yearly, ratings, 2), header);
    QStringList texts;
    for (const ComboEntry& e : RankSortEntries(yearly, ratings))
        texts << e.text;
    QCOMPARE(texts, sorts);
    // "Rank" is the second entry, the one a window starts on.
    QCOMPARE(RankSortEntries(yearly, ratings).at(1).itemData,
             yearly ? YearField::Rank : SheetField::Rank);
}

// With ratings on, the 61 points appear between rank and number correct; without them the value is
// left out although the sheet holds it. A tie-breaker difference of 0 is a real result and prints
// as 0, while 255 stands for none and prints as N/A.
void TstViewForms::weekRows_data() {
    QTest::addColumn<bool>("ratings");
    QTest::addColumn<int>("diff");
    QTest::addColumn<QString>("row");
    QTest::newRow("plain") << false << 4 << "Jones,Zoë\t3\t9\t5\t4\tSF 25-30";
    QTest::newRow("ratings") << true << 0 << "Jones,Zoë\t3\t61\t9\t5\t0\tSF 25-30";
    QTest::newRow("no Monday total") << false << 255 << "Jones,Zoë\t3\t9\t5\tN/A\tSF 25-30";
}

void TstViewForms::weekRows() {
    QFETCH(bool, ratings);
    QFETCH(int, diff);
    QFETCH(QString, row);
    CSheet sheet;
    sheet.PlayerId(7);
    sheet.Rank(3);
    sheet.RatingPoints(61);
    sheet.CorrectCount(9);
    sheet.WrongCount(5);
    sheet.TieBreakerDiff(static_cast<qint16>(diff));
    sheet.ChancesAre(QStringLiteral("SF 25-30"));
    QCOMPARE(WeekRankRow(sheet, OnePlayer(), ratings), row);
}

// The test derives the average as 13.0 / weeks: 4 weeks give 3.25, and 3 weeks give 4.333, shown
// as 4.33. The fraction 0.5 prints as .500 without a leading zero, and 1234.5 as 1,234.50.
void TstViewForms::yearRows_data() {
    QTest::addColumn<bool>("ratings");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("star");
    QTest::newRow("enough weeks") << false << 4 << 2
                                  << "Jones,Zoë\t2\t4\t9\t9\t.500\t3.25\t1,234.50" << false;
    QTest::newRow("below the minimum")
        << false << 3 << 2 << "Jones,Zoë\t2\t3*\t9\t9\t.500\t4.33\t1,234.50" << true;
    // Ranked below everybody for too few weeks: no rank shown, the star says why.
    QTest::newRow("no rank below the minimum")
        << false << 3 << 32000 << "Jones,Zoë\t\t3*\t9\t9\t.500\t4.33\t1,234.50" << true;
    QTest::newRow("ratings") << true << 4 << 2 << "Jones,Zoë\t2\t4\t80\t9\t9\t.500\t3.25\t1,234.50"
                             << false;
}

void TstViewForms::yearRows() {
    QFETCH(bool, ratings);
    QFETCH(int, weeks);
    QFETCH(int, rank);
    QFETCH(QString, row);
    QFETCH(bool, star);
    CYearSheet sheet;
    sheet.PlayerId(7);
    sheet.Rank(static_cast<qint16>(rank));
    sheet.WeeksPlayed(static_cast<qint16>(weeks));
    sheet.RatingPoints(80);
    sheet.CorrectCount(9);
    sheet.WrongCount(9);
    sheet.CorrectPercentage(0.5);
    sheet.TieBreakerAvg(13.0 / weeks);
    sheet.Account(1234.5);
    bool starred = false;
    // The 4 is the minimum number of weeks. Three weeks fall below it and get the star both in the
    // text and in the flag; exactly four do not.
    QCOMPARE(YearRankRow(sheet, OnePlayer(), ratings, 4, &starred), row);
    QCOMPARE(starred, star);
}

// The first key is the chosen field itself, and 9 is added behind it for yearly codes 1, 2 and 3.
// The other yearly codes listed and the weekly ones give a single key.
void TstViewForms::sortKeys_data() {
    QTest::addColumn<bool>("yearly");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<qint16>>("keys");
    // Equal yearly numbers correct, percentages and rating points stand in yearly rank order.
    QTest::newRow("yearly correct") << true << 1 << QList<qint16>{1, 9};
    QTest::newRow("yearly correct %") << true << 2 << QList<qint16>{2, 9};
    QTest::newRow("yearly CR points") << true << 3 << QList<qint16>{3, 9};
    QTest::newRow("yearly tie-breaker") << true << 4 << QList<qint16>{4};
    QTest::newRow("yearly pool points") << true << 11 << QList<qint16>{11};
    QTest::newRow("yearly name") << true << 12 << QList<qint16>{12};
    QTest::newRow("weekly correct") << false << 5 << QList<qint16>{5};
    QTest::newRow("weekly rank") << false << 8 << QList<qint16>{8};
}

void TstViewForms::sortKeys() {
    QFETCH(bool, yearly);
    QFETCH(int, code);
    QFETCH(QList<qint16>, keys);
    QCOMPARE(RankSortKeys(yearly, static_cast<qint16>(code)), keys);
}

// One form is carried through all the steps, so each part starts from the state the previous one
// left and the order of the blocks matters.
void TstViewForms::printSetup() {
    Prompts::PrintSetup initial;
    initial.documentName = QStringLiteral("RANK03");
    CPrintSetupForm form({QStringLiteral("Laser")}, QStringLiteral("Laser"), initial,
                         QStringLiteral("/home/pat"));
    // The PDF entry follows the real printers. With one printer it is therefore entry 1, the index
    // selected further down.
    QCOMPARE(form.PrinterEntries(),
             QStringList({QStringLiteral("Laser"), CPrintSetupForm::kPdfEntry}));
    QVERIFY(!form.PdfChosen());
    // Copies are held within 1 and kMaxCopies: 0 is raised to 1 and 500 is lowered to the maximum,
    // without a refusal.
    form.SetCopies(0);
    QCOMPARE(form.Copies(), 1);
    form.SetCopies(500);
    QCOMPARE(form.Copies(), CPrintSetupForm::kMaxCopies);
    form.SetCopies(2);
    Prompts::PrintSetup r = form.Result();
    QCOMPARE(r.printerName, QStringLiteral("Laser"));
    QCOMPARE(r.copies, 2);
    QVERIFY(r.outputFile.isEmpty());

    form.SelectPrinter(1);
    QVERIFY(form.PdfChosen());
    QVERIFY(form.Refusal().isEmpty());
    r = form.Result();
    // With no file set yet, the path is built from the folder given to the constructor, the
    // document name and .pdf. Exactly one of printer name and output file is filled, depending on
    // the entry chosen.
    QCOMPARE(r.outputFile, QStringLiteral("/home/pat/RANK03.pdf"));
    QVERIFY(r.printerName.isEmpty());
    // The surrounding blanks are dropped and the missing extension is added, so "  /tmp/week3 "
    // becomes /tmp/week3.pdf.
    form.SetPdfFile(QStringLiteral("  /tmp/week3 "));
    QCOMPARE(form.PdfFile(), QStringLiteral("/tmp/week3.pdf"));
    // An empty name is accepted by the setter and reported by Refusal, so a caller has to ask
    // Refusal before using the result.
    form.SetPdfFile(QString());
    QVERIFY(!form.Refusal().isEmpty());

    // A text file: one copy, no PDF file, whatever else was chosen.
    form.SetPrintToFile(true);
    // The PDF entry is still selected and its file name still empty, yet nothing is refused,
    // because neither counts when printing to a text file. The 2 copies set earlier likewise come
    // out as 1.
    QVERIFY(form.Refusal().isEmpty());
    r = form.Result();
    QVERIFY(r.printToFile);
    QCOMPARE(r.copies, 1);
    QVERIFY(r.outputFile.isEmpty());

    // The system dialog's choice comes back into the form.
    Prompts::PrintSetup system;
    system.printerName = QStringLiteral("Laser");
    system.copies = 4;
    system.landscape = true;
    form.SetPrintToFile(false);
    form.Apply(system);
    // Apply finds the entry by printer name: Laser is entry 0, which also moves the form off the
    // PDF entry selected before.
    QCOMPARE(form.PrinterIndex(), 0);
    QCOMPARE(form.Copies(), 4);
    QVERIFY(form.Landscape());
}

QTEST_MAIN(TstViewForms)
#include "tst_viewforms.moc"
