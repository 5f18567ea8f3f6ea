/*
 * Tests two dialogs by typing and clicking in them, then compares the boxes and the stored rules
 * with worked values. openPool builds a new fixture and Pool, with either a manager or a plain
 * player as the current user. A test then scripts the questions it expects, registers a handler
 * with OnModal and only then calls ShowRules, since the handler has to do its work while that
 * dialog is open. Once ShowRules returns, VERIFY_PROMPTS checks the questions, and rule() reads
 * the Rules table to show what was really saved.
 */
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "model/Pool.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FHelp.h"
#include "ui/FRules.h"
#include "ui/UiHelpers.h"
#include "ui/WindowEntries.h"
#include "ui/frmCRating.h"

using UiTest::Find;
using UiTest::Leave;
using UiTest::Retype;

namespace {

// A click on a button; a check box is clicked on its box, which a wide check box has at its
// left end.
void Click(QWidget* w) {
    if (qobject_cast<QCheckBox*>(w))
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
    else
        UiTest::Click(w);
}

}  // namespace

namespace {

using UiTest::OnModal;

QString Text(QWidget* root, const QString& name) {
    return Find<QLineEdit>(root, name)->text();
}

// Types text into the box and leaves it, so that its handler runs.
void Enter(QWidget* root, const QString& name, const QString& text) {
    auto* box = Find<QLineEdit>(root, name);
    Retype(box, text);
    Leave(box);
}

}  // namespace

// The rules window and the rating points window, driven as a manager and as a player.
class TstManagerRules : public QObject {
    Q_OBJECT

    std::unique_ptr<PoolFixture> m_fixture;
    // Declared after the fixture so that it is destroyed first: the pool is opened on the
    // fixture's folder.
    std::unique_ptr<Pool> m_pool;

    // Starts a test from a known state. Player 1 is added with the extra true argument and acts as
    // the manager, player 2 without it. Entries in rules replace or extend the defaults below.
    void openPool(qint32 player, const QVariantHash& rules = {}) {
        // The old pool goes before the fixture whose folder it opened is replaced.
        m_pool.reset();
        m_fixture = std::make_unique<PoolFixture>();
        // Three ranking criteria hold positions 1 to 3. RankByConRatingPoints is left out, so a
        // test that wants it stored from the start passes it in.
        QVariantHash r{{QStringLiteral("RankTotalCorrect"), 1},
                       {QStringLiteral("RankPercentageCorrect"), 2},
                       {QStringLiteral("RankByTBDifference"), 3}};
        // insert overwrites an existing key, so the caller's value wins over a default.
        for (auto it = rules.constBegin(); it != rules.constEnd(); ++it)
            r.insert(it.key(), it.value());
        m_fixture->setRules(r);
        m_fixture->addTeams(6);
        m_fixture->addSeasonWeeks();
        m_fixture->addPlayer(1, QStringLiteral("Ann"), QStringLiteral("Boss"), true);
        m_fixture->addPlayer(2, QStringLiteral("Bob"), QStringLiteral("Smith"));
        m_pool = std::make_unique<Pool>();
        m_pool->Open(m_fixture->folder());
        m_pool->Load();
        // The player is looked up after Load, and the windows take their rights from it: player 1
        // can edit, player 2 can only read.
        m_pool->Player = m_pool->PlayerList.ItemById(player);
    }
    // Reads the stored value rather than the one the Pool holds in memory. The column name goes
    // into the statement as text, and there is no WHERE clause, so this suits a table with a
    // single row.
    QVariant rule(const QString& column) {
        return m_fixture->scalar(QStringLiteral("SELECT %1 FROM Rules").arg(column));
    }

  private Q_SLOTS:
    // Qt Test runs these slots in order of declaration and pairs a _data slot with the test of the
    // same name. Each test calls openPool itself, so none depends on what another one stored.
    void contributionSplit();
    void potDistribution_data();
    void potDistribution();
    void confidenceRatingsAndPoints();
    void ratingsNeedPoints();
    void closingAsks();
    void playerOnlyReads();
};

// Follows the total, the two shares and their percentages as each is typed. With a total of 10, 60
// percent gives 6.00 weekly, 4.00 yearly and 40 percent for the other share.
void TstManagerRules::contributionSplit() {
    openPool(1);
    ScriptedPrompts prompts;
    // Registered before ShowRules, which returns only after the dialog has closed. The lambda
    // captures locals by reference, which is fine because they outlive that call. A failed check
    // returns from the lambda only, not from the test.
    OnModal([&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("GAV Rules"));
        QCOMPARE(Text(d, QStringLiteral("txtTotalPoints")), QStringLiteral("6.00"));
        QCOMPARE(Text(d, QStringLiteral("txtPercentage_0")), QStringLiteral("83"));
        UiTest::Screenshot(d, QStringLiteral("rules"));
        Enter(d, QStringLiteral("txtTotalPoints"), QStringLiteral("10"));
        Enter(d, QStringLiteral("txtPercentage_0"), QStringLiteral("60"));
        QCOMPARE(Text(d, QStringLiteral("txtPPW")), QStringLiteral("6.00"));
        QCOMPARE(Text(d, QStringLiteral("txtPPY")), QStringLiteral("4.00"));
        QCOMPARE(Text(d, QStringLiteral("txtPercentage_1")), QStringLiteral("40"));
        // The yearly share typed leads: the weekly share takes the rest of the total.
        Enter(d, QStringLiteral("txtPPY"), QStringLiteral("3"));
        // 10 - 3 = 7, so the percentages become 70 and 30 while the total stays at 10.00.
        QCOMPARE(Text(d, QStringLiteral("txtPPW")), QStringLiteral("7.00"));
        QCOMPARE(Text(d, QStringLiteral("txtPPY")), QStringLiteral("3.00"));
        QCOMPARE(Text(d, QStringLiteral("txtPercentage_0")), QStringLiteral("70"));
        QCOMPARE(Text(d, QStringLiteral("txtPercentage_1")), QStringLiteral("30"));
        QCOMPARE(Text(d, QStringLiteral("txtTotalPoints")), QStringLiteral("10.00"));
        // A money box takes one point only.
        auto* total = Find<QLineEdit>(d, QStringLiteral("txtTotalPoints"));
        // The second point is dropped but the digit after it is kept, so 1.2.5 becomes 1.25.
        Retype(total, QStringLiteral("1.2.5"));
        QCOMPARE(total->text(), QStringLiteral("1.25"));
        // Puts the total back to 10, which the last step needs: 8 weekly must leave 2 yearly.
        Retype(total, QStringLiteral("10.00"));
        // Enter with the cursor still in a box runs its handler before the rules are stored.
        auto* weekly = Find<QLineEdit>(d, QStringLiteral("txtPPW"));
        Retype(weekly, QStringLiteral("8"));
        QTest::keyClick(weekly, Qt::Key_Return);
    });
    // False although the new split is stored, so the result does not tell whether anything was
    // saved. It is true in the tests that switch the ratings or click the spread box.
    QVERIFY(!ShowRules(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
    QCOMPARE(rule(QStringLiteral("WeekPoolPoints")).toDouble(), 8.0);
    QCOMPARE(rule(QStringLiteral("YearPoolPoints")).toDouble(), 2.0);
    QCOMPARE(m_pool->Rules.TotalPoints(), 10.0);
}

// Each row types one place and lists all three afterwards. The places add up to 100, with a blank
// counting as nothing.
void TstManagerRules::potDistribution_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("places");
    QTest::newRow("1st 60") << "txtPotDistribution_0"
                            << "60" << QStringList{"60", "40", "0"};
    // More than 100 is cut back: the second place ends at 0 and the first takes the whole 100.
    QTest::newRow("2nd 150") << "txtPotDistribution_1"
                             << "150" << QStringList{"100", "0", "0"};
    QTest::newRow("3rd 10") << "txtPotDistribution_2"
                            << "10" << QStringList{"60", "30", "10"};
    // A first place of 100 typed directly leaves the other two blank, not "0" as in the row above.
    QTest::newRow("1st 100") << "txtPotDistribution_0"
                             << "100" << QStringList{"100", "", ""};
}

void TstManagerRules::potDistribution() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, places);
    openPool(1);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Changes have been made. Save changes?"), Prompts::Answer::No);
    OnModal([&](QDialog* d) {
        // A place takes digits only.
        auto* b = Find<QLineEdit>(d, box);
        // The letter and the point are refused as they are typed. The text is compared before
        // Leave because only leaving the box adjusts the places; until then even 150 stands as
        // typed.
        Retype(b, typed + QStringLiteral("x."));
        QCOMPARE(b->text(), typed);
        Leave(b);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Text(d, QStringLiteral("txtPotDistribution_%1").arg(i)), places[i]);
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    ShowRules(nullptr, *m_pool);
    VERIFY_PROMPTS(prompts);
    // The answer No discards the edit, so the stored first place is still 50.
    QCOMPARE(rule(QStringLiteral("YearlyDist1st")).toInt(), 50);
}

// Switches the ratings on, reorders the ranking criteria, fills in the rating points and saves,
// then opens the window again and switches the ratings off. The second half relies on what the
// first half stored.
void TstManagerRules::confidenceRatingsAndPoints() {
    openPool(1);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Ratings must be sequential."));
    OnModal([&](QDialog* d) {
        auto* rating = Find<QCheckBox>(d, QStringLiteral("chkCRating"));
        auto* points = Find<QPushButton>(d, QStringLiteral("cmdCRatingPoints"));
        auto* monday = Find<QCheckBox>(d, QStringLiteral("chkMonday3d"));
        QVERIFY(!points->isEnabled());
        QVERIFY(!Find<QLineEdit>(d, QStringLiteral("txtRankYearlyTB_3"))->isEnabled());
        QVERIFY(!Find<QCheckBox>(d, QStringLiteral("chkGamesCorrectTB_0"))->isEnabled());
        QVERIFY(!Find<QCheckBox>(d, QStringLiteral("chkGamesCorrectTB_1"))->isEnabled());
        // Checked first so that switching the ratings on has a setting to take away. The box then
        // turns partially checked and disabled, and 0 is stored for it.
        Click(monday);
        QCOMPARE(monday->checkState(), Qt::Checked);
        // Ratings on: their points come first and push the other criteria down.
        Click(rating);
        QVERIFY(points->isEnabled());
        QCOMPARE(monday->checkState(), Qt::PartiallyChecked);
        QVERIFY(!monday->isEnabled());
        auto* byGames = Find<QCheckBox>(d, QStringLiteral("chkGamesCorrectTB_0"));
        QVERIFY(byGames->isEnabled());
        QCOMPARE(byGames->checkState(), Qt::Unchecked);
        QVERIFY(!Find<QCheckBox>(d, QStringLiteral("chkGamesCorrectTB_1"))->isEnabled());
        // The box numbers are not the ranking order. Box 1 is RankTotalCorrect, 2
        // RankPercentageCorrect, 3 RankByConRatingPoints and 4 RankByTBDifference. The starting
        // positions 1, 2 and 3 each move down one to make room for box 3.
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_3")), QStringLiteral("1"));
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_1")), QStringLiteral("2"));
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_2")), QStringLiteral("3"));
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_4")), QStringLiteral("4"));
        Click(byGames);
        QVERIFY(Find<QCheckBox>(d, QStringLiteral("chkGamesCorrectTB_1"))->isEnabled());
        // A position typed keeps its place: the criterion that held it moves down, and so on.
        auto* rank4 = Find<QLineEdit>(d, QStringLiteral("txtRankYearlyTB_4"));
        // A position is one digit from 1 to 4, typed over the old one (Backspace is refused).
        rank4->setFocus();
        rank4->selectAll();
        QTest::keyClick(rank4, Qt::Key_Backspace);
        QTest::keyClicks(rank4, QStringLiteral("7"));
        // Neither the Backspace nor the 7, which is out of range, changed the box.
        QCOMPARE(rank4->text(), QStringLiteral("4"));
        rank4->selectAll();
        QTest::keyClicks(rank4, QStringLiteral("2"));
        QCOMPARE(rank4->text(), QStringLiteral("2"));
        // Leaving the box settles the order. Box 4 takes 2, so box 1 goes from 2 to 3 and box 2
        // from 3 to 4; box 3 keeps 1.
        Leave(rank4);
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_1")), QStringLiteral("3"));
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_2")), QStringLiteral("4"));

        // The points of ratings 1 to 10; a gap is refused first.
        OnModal([&](QDialog* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Confidence Rating Points"));
            // Boxes are numbered from 0, so rating r is in box r - 1. All 15 accept input, but
            // only ratings 1 to 10 are filled, without 4. Blanks after the last filled rating are
            // allowed; a blank between filled ones is not.
            for (int r = 1; r <= 15; ++r) {
                auto* box = Find<QLineEdit>(p, QStringLiteral("txtCRPoints_%1").arg(r - 1));
                QVERIFY(box->isEnabled());
                if (r <= 10 && r != 4)
                    Retype(box, QString::number(r) + QStringLiteral("5x"));
            }
            QCOMPARE(Text(p, QStringLiteral("txtCRPoints_0")), QStringLiteral("15"));
            // This first OK brings up the scripted message about sequential ratings and leaves the
            // window open.
            Click(Find<QPushButton>(p, QStringLiteral("cmdOK")));
            QVERIFY(p->isVisible());
            // The cursor waits in the blank box of rating 4.
            QCOMPARE(QApplication::focusWidget(),
                     Find<QWidget>(p, QStringLiteral("txtCRPoints_3")));
            Retype(Find<QLineEdit>(p, QStringLiteral("txtCRPoints_3")), QStringLiteral("45"));
            UiTest::Screenshot(p, QStringLiteral("ratingpoints"));
            Click(Find<QPushButton>(p, QStringLiteral("cmdOK")));
        });
        // The handler above must be registered before this click, which opens the points window.
        // The pool's rules hold the count of 10 straight afterwards, before OK is clicked in the
        // rules window.
        Click(points);
        QCOMPARE(m_pool->Rules.ConRatingRequired(), qint16{10});
        UiTest::Screenshot(d, QStringLiteral("rules_ratings"));
        Click(Find<QPushButton>(d, QStringLiteral("cmdOk")));
    });
    QVERIFY(ShowRules(nullptr, *m_pool));  // the headers follow the ratings
    VERIFY_PROMPTS(prompts);
    // A rule that is on is stored as -1, one that is off as 0.
    QCOMPARE(rule(QStringLiteral("ConRating")).toInt(), -1);
    QCOMPARE(rule(QStringLiteral("MondayTieBreaker")).toInt(), 0);
    QCOMPARE(rule(QStringLiteral("ConRatingCorrectTB")).toInt(), -1);
    QCOMPARE(rule(QStringLiteral("RankByConRatingPoints")).toInt(), 1);
    QCOMPARE(rule(QStringLiteral("RankByTBDifference")).toInt(), 2);
    QCOMPARE(rule(QStringLiteral("RankTotalCorrect")).toInt(), 3);
    QCOMPARE(rule(QStringLiteral("RankPercentageCorrect")).toInt(), 4);
    QCOMPARE(rule(QStringLiteral("ConRatingRequired")).toInt(), 10);
    QCOMPARE(m_pool->Rules.CRatingsRatingGet(4), QStringLiteral("45"));

    // Ratings off again: "Percentage correct" comes first and the gap closes.
    prompts.clear();
    // Before this the order is box 3, 4, 1, 2. Switching the ratings off blanks box 3 and puts box
    // 2 first; boxes 1 and 4 are only required not to hold 4, which would leave a gap.
    OnModal([&](QDialog* d) {
        QVERIFY(Find<QPushButton>(d, QStringLiteral("cmdCRatingPoints"))->isEnabled());
        Click(Find<QCheckBox>(d, QStringLiteral("chkCRating")));
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_2")), QStringLiteral("1"));
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_3")), QString());
        for (int k : {1, 4})
            QVERIFY(Text(d, QStringLiteral("txtRankYearlyTB_%1").arg(k)) != QStringLiteral("4"));
        QVERIFY(Find<QCheckBox>(d, QStringLiteral("chkMonday3d"))->isEnabled());
        QVERIFY(!Find<QPushButton>(d, QStringLiteral("cmdCRatingPoints"))->isEnabled());
        Click(Find<QPushButton>(d, QStringLiteral("cmdOk")));
    });
    QVERIFY(ShowRules(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
    QCOMPARE(rule(QStringLiteral("ConRating")).toInt(), 0);
    QCOMPARE(rule(QStringLiteral("RankPercentageCorrect")).toInt(), 1);
}

void TstManagerRules::ratingsNeedPoints() {
    // Ratings turned on without points: OK opens the rating points window, and their OK stores
    // the rules.
    openPool(1);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Confidence ratings need rating points."));
    OnModal([&](QDialog* d) {
        Click(Find<QCheckBox>(d, QStringLiteral("chkCRating")));
        // Registered inside the outer handler because the OK click below opens the second window
        // while the first is still open.
        OnModal([&](QDialog* p) {
            QCOMPARE(p->objectName(), QStringLiteral("frmCRating"));
            for (int r = 1; r <= 3; ++r)
                Retype(Find<QLineEdit>(p, QStringLiteral("txtCRPoints_%1").arg(r - 1)),
                       QString::number(r));
            Click(Find<QPushButton>(p, QStringLiteral("cmdOK")));
        });
        // One click is enough: after the points are accepted the rules window closes without a
        // second OK.
        Click(Find<QPushButton>(d, QStringLiteral("cmdOk")));
    });
    QVERIFY(ShowRules(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
    QCOMPARE(rule(QStringLiteral("ConRating")).toInt(), -1);
    QCOMPARE(rule(QStringLiteral("ConRatingRequired")).toInt(), 3);
}

void TstManagerRules::closingAsks() {
    openPool(1);
    ScriptedPrompts prompts;
    // Cancel keeps the window; No closes without storing. The preseason alone is no change.
    prompts.expect(QStringLiteral("Changes have been made. Save changes?"), Prompts::Answer::Cancel)
        .expect(QStringLiteral("Changes have been made. Save changes?"), Prompts::Answer::No);
    // Cancel is clicked twice and meets the two scripted answers in turn: the first keeps the
    // window open, the second closes it.
    OnModal([&](QDialog* d) {
        Enter(d, QStringLiteral("txtMinWeeksRequired"), QStringLiteral("17"));
        auto* preseason = Find<QCheckBox>(d, QStringLiteral("chkPreseason"));
        // The box gets the focus so that Leave has something to take it from. Switching the
        // preseason on then raises the minimum from 17 to 21 weeks.
        preseason->setFocus();
        Click(preseason);
        Leave(preseason);
        QCOMPARE(Text(d, QStringLiteral("txtMinWeeksRequired")), QStringLiteral("21"));
        Click(Find<QCheckBox>(d, QStringLiteral("chkSpread")));
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
        QVERIFY(d->isVisible());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    // The result is true even though No was answered and nothing was stored, as the two zeros
    // below confirm.
    QVERIFY(ShowRules(nullptr, *m_pool));  // the spread box was clicked
    VERIFY_PROMPTS(prompts);
    QCOMPARE(rule(QStringLiteral("Spread")).toInt(), 0);
    QCOMPARE(rule(QStringLiteral("MinRequiredWeeks")).toInt(), 0);

    prompts.clear();
    // No question is scripted this time: with only the preseason clicked, Cancel closes at once
    // and the change is dropped.
    OnModal([&](QDialog* d) {
        Click(Find<QCheckBox>(d, QStringLiteral("chkPreseason")));
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowRules(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
    QCOMPARE(rule(QStringLiteral("Preseason")).toInt(), 0);
}

void TstManagerRules::playerOnlyReads() {
    // The rating points take position 4, after the three defaults of openPool, and the ratings are
    // already on. The controls are therefore disabled because of the player, not because the
    // ratings are off.
    openPool(2, {{QStringLiteral("ConRating"), -1},
                 {QStringLiteral("RankByConRatingPoints"), 4},
                 {QStringLiteral("ConRatingRequired"), 2}});
    ScriptedPrompts prompts;
    OnModal([&](QDialog* d) {
        auto* cancel = Find<QPushButton>(d, QStringLiteral("cmdCancel"));
        // Checks every line edit and button found in the window, so a newly added one must be
        // disabled for players too. Only Cancel stays usable, and a failure names the widget.
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w))
                QVERIFY2(w == cancel ? w->isEnabled() : !w->isEnabled(),
                         qPrintable(w->objectName()));
        }
        QCOMPARE(Text(d, QStringLiteral("txtRankYearlyTB_3")), QStringLiteral("4"));
        // F1 opens the help on the rules.
        QTest::keyClick(d, Qt::Key_F1);
        auto* help = d->findChild<FHelp*>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->PageTitle(), QStringLiteral("The pool's rules"));
        help->close();
        // The rating points, opened as the Points button would for a manager, are read-only too.
        frmCRating points(*m_pool, d);
        // Registered before FormLoad, which shows the window. The window is built directly because
        // the Points button is disabled for a player.
        OnModal([&](QDialog* p) {
            for (QWidget* w : p->findChildren<QWidget*>()) {
                if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w))
                    QVERIFY2(w->objectName() == QLatin1String("cmdCancel") ? w->isEnabled()
                                                                           : !w->isEnabled(),
                             qPrintable(w->objectName()));
            }
            // Wide enough for its whole caption in the title bar.
            QCOMPARE(p->windowTitle(), QStringLiteral("Confidence Rating Points"));
            // The caption is also measured in the dialog's own font with a margin of a fifth: a
            // caption 200 pixels wide needs a window wider than 240.
            QVERIFY2(p->width() >= TitleBarWidth(p) &&
                         p->width() > p->fontMetrics().horizontalAdvance(p->windowTitle()) * 1.2,
                     qPrintable(QString::number(p->width())));
            QTest::keyClick(p, Qt::Key_F1);
            auto* pointsHelp = p->findChild<FHelp*>();
            QVERIFY(pointsHelp && pointsHelp->isVisible());
            QCOMPARE(pointsHelp->PageTitle(), QStringLiteral("Confidence rating points"));
            pointsHelp->close();
            Click(Find<QPushButton>(p, QStringLiteral("cmdCancel")));
        });
        QVERIFY(!points.FormLoad());
        Click(cancel);
    });
    ShowRules(nullptr, *m_pool);
    VERIFY_PROMPTS(prompts);
}

// Creates the QApplication that widgets need. The .moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstManagerRules)
#include "tst_managerrules.moc"
