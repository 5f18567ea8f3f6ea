// Manager > New Season... on the pick sheet and the past seasons window, on a real pool file
// whose season was played to its end.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/NewSeason.h"
#include "model/CPlayer.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FHistory.h"
#include "ui/FSheet.h"
#include "ui/GuiPrompts.h"

using Answer = Prompts::Answer;

namespace {

// The macro GAV_TEST_DATA has to be a string literal, because it is joined with "/cli/" at compile
// time. The closing slash lets the tests append bare file names.
const QString kData = QStringLiteral(GAV_TEST_DATA "/cli/");

// The small test season played to its end: Mary (the manager) first and paid $60, Pat second
// and paid $30, Quincy below the minimum weeks.
void FillFinished(PoolFixture& f) {
    // The schedule goes in first, and the sheets and yearly rows below refer to its week 21.
    Schema::InstallSeason(f.db(), ReadSeasonFiles(kData + QStringLiteral("teams.csv"),
                                                  kData + QStringLiteral("games.csv")));
    f.setRules();
    f.addPlayer(1, QStringLiteral("Mary"), QStringLiteral("Manager"), true);
    f.addPlayer(2, QStringLiteral("Pat"), QStringLiteral("Player"));
    f.addPlayer(3, QStringLiteral("Quincy"), QStringLiteral("Quick"), false, true);
    f.setWeekStatus(21, WeekStatusCode::Finished);
    for (int id = 1; id <= 3; ++id) {
        f.addSheet(21, id);
        // Ids 1 and 2 get their own id as rank, and id 3 gets 32000. pastSeasonsWindow() expects
        // that last one at the end of the ranking with an empty rank column, so changing the
        // number here changes what the window shows.
        f.insert(QStringLiteral("YearSheet"), {{QStringLiteral("PlayerId"), id},
                                               {QStringLiteral("WeekId"), 21},
                                               {QStringLiteral("Rank"), id == 3 ? 32000 : id},
                                               {QStringLiteral("Account"), 0.0},
                                               {QStringLiteral("WeeksPlayed"), 1}});
    }
    // These two rows also serve as a marker: the tests count YearWinner and take 2 to mean that
    // the old season was left alone.
    f.insert(QStringLiteral("YearWinner"),
             {{QStringLiteral("PlayerId"), 1}, {QStringLiteral("Account"), 60.0}});
    f.insert(QStringLiteral("YearWinner"),
             {{QStringLiteral("PlayerId"), 2}, {QStringLiteral("Account"), 30.0}});
}

// Joins the first two columns of each top level item with a tab, in the order shown, so that one
// comparison checks names, values and order together. Child items and further columns are left
// out; an empty list gives an empty result.
QStringList Rows(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('\t') + item->text(1);
    }
    return rows;
}

}  // namespace

class TstFHistory : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void newSeasonFromThePickSheet_data();
    void newSeasonFromThePickSheet();
    void pastSeasonsWindow();
    void questionsOnScreen();
};

// "started" tells the test which half of its checks applies: a new season in week 1, or an
// untouched pool still on week 21.
void TstFHistory::newSeasonFromThePickSheet_data() {
    // "1996", "current" (the seasons that come with the program), "files", "cancel" (the
    // first question), "no bundled" (the second cancelled), "no file" (a file dialog cancelled)
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("started");
    QTest::newRow("the 1996 season") << QStringLiteral("1996") << true;
    QTest::newRow("today's league") << QStringLiteral("current") << true;
    QTest::newRow("a teams and a games file") << QStringLiteral("files") << true;
    QTest::newRow("cancelled") << QStringLiteral("cancel") << false;
    QTest::newRow("which bundled season cancelled") << QStringLiteral("no bundled") << false;
    QTest::newRow("file dialog cancelled") << QStringLiteral("no file") << false;
}

// Runs the menu item once for each way through the questions. The prompts are scripted from the
// row's choice, the action is triggered, and then the sheet, the database and the kept file are
// checked against "started".
void TstFHistory::newSeasonFromThePickSheet() {
    QFETCH(QString, choice);
    QFETCH(bool, started);
    PoolFixture f;
    FillFinished(f);
    Pool pool;
    pool.Open(f.folder());
    pool.Load();
    // The logged-in player comes out of PlayerList, so this has to follow Load().
    pool.Player = pool.PlayerList.ItemById(1);
    FSheet w(pool);
    w.Load(21, 1);
    QCOMPARE(w.form().ShownWeekId(), qint16(21));
    // The old season's sheet has no 16th row. Checked here so that the row found later for today's
    // league must come from the new season.
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("imgAwayFrame_16")));

    ScriptedPrompts p;
    // The whole script has to stand before the action is triggered, since the questions are asked
    // while trigger() runs.
    if (choice == QLatin1String("cancel")) {
        p.expect(NewSeason::kSeasonChoice, Answer::Cancel);
    } else if (choice == QLatin1String("files") || choice == QLatin1String("no file")) {
        p.expect(NewSeason::kSeasonChoice, Answer::No);
        p.expectFile(kData + QStringLiteral("teams.csv"));
        // An empty optional stands for a cancelled file dialog. In the "no file" row the teams
        // file is still chosen and only the games file is refused.
        p.expectFile(choice == QLatin1String("files")
                         ? std::optional<QString>(kData + QStringLiteral("games.csv"))
                         : std::nullopt);
    } else {
        p.expect(NewSeason::kSeasonChoice, Answer::Yes);
        // Yes takes today's league and No takes 1996; what remains is the "no bundled" row, which
        // cancels this second question.
        p.expect(NewSeason::kBundledChoice, choice == QLatin1String("current") ? Answer::Yes
                                            : choice == QLatin1String("1996")  ? Answer::No
                                                                               : Answer::Cancel);
    }
    // Only a complete choice of season leads to the confirmation and the closing message. For the
    // three cancelled rows, VERIFY_PROMPTS checks a script that ends before them.
    if (started) {
        p.expect(QStringLiteral("Start a new season?"), Answer::Yes);
        p.expect(QStringLiteral("The new season has started with week 1"));
    }
    QAction* action = w.findChild<QAction*>(QStringLiteral("mnuNewSeason"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("New &Season..."));
    action->trigger();
    VERIFY_PROMPTS(p);

    const qint64 games = f.scalar(QStringLiteral("SELECT COUNT(*) FROM Game")).toLongLong();
    if (!started) {
        QCOMPARE(w.form().ShownWeekId(), qint16(21));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM YearWinner")).toInt(), 2);
        // Cancelling must not leave a kept season file behind either, besides leaving the rows in
        // place.
        QVERIFY(!QFile::exists(QDir(f.folder()).filePath(QStringLiteral("GAV-1996.MDB"))));
        return;
    }
    // The sheet shows week 1 of the new season, Open, for the same player.
    QCOMPARE(w.form().ShownWeekId(), qint16(1));
    QCOMPARE(pool.WeekList.ItemById(1)->WeekStatus(), WeekStatusCode::Open);
    QCOMPARE(w.form().Player()->PlayerId(), 1);
    // The three sheets of FillFinished() belong to the old season and must be gone from the
    // current pool file.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Sheet")).toInt(), 0);
    // The games file holds 10 games. For the other rows the choice doubles as the key given to
    // BundledSeason(), so "1996" and "current" have to stay names it knows.
    QCOMPARE(games,
             choice == QLatin1String("files") ? 10 : qint64(BundledSeason(choice).games.size()));
    QVERIFY(QFile::exists(QDir(f.folder()).filePath(QStringLiteral("GAV-1996.MDB"))));
    // Today's league: the sheet has its 16 rows and the preseason its 3 weeks.
    const bool today = choice == QLatin1String("current");
    // The row count follows the installed schedule, so the same pool object goes from 15 to 16
    // rows for today's league and stays at 15 otherwise.
    QCOMPARE(pool.Shape.GameRows, today ? 16 : 15);
    // Counts the frames instead of just looking for one, so a sheet that built its 16th row twice
    // fails as well.
    QCOMPARE(w.findChildren<QWidget*>(QStringLiteral("imgAwayFrame_16")).size(), today ? 1 : 0);
    // Week id 4 tells the two calendars apart: after 3 preseason weeks it is "Week 1", while the
    // other schedules still have a fourth preseason week there.
    QCOMPARE(pool.WeekList.ItemById(4)->WeekName(),
             today ? QStringLiteral("Week 1") : QStringLiteral("Preseason 4"));
    // A child widget reports itself visible only once its window is shown, hence show() before the
    // check.
    if (today) {
        w.show();
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("imgAwayFrame_16"))->isVisible());
    }

    // View > Past Seasons opens the window on the kept season.
    UiTest::ModalDriver driver;
    QStringList winners;
    // Registered before the menu item is triggered, because the window is modal and the handler
    // has to work while trigger() is still waiting. It copies the rows out, since the list belongs
    // to the dialog, and then closes it with OK.
    driver.When<QDialog>(QStringLiteral("FHistory"), [&winners](QDialog* d) {
        winners = Rows(UiTest::Find<QTreeWidget>(d, QStringLiteral("lstWinners")));
        UiTest::Click(UiTest::Find<QPushButton>(d, QStringLiteral("cmdOK")));
    });
    w.findChild<QAction*>(QStringLiteral("mnuHistory"))->trigger();
    QVERIFY(driver.missed().isEmpty());
    QCOMPARE(winners, (QStringList{QStringLiteral("Manager,Mary\t$60.00"),
                                   QStringLiteral("Player,Pat\t$30.00")}));
}

// Looks at the window first with no kept season and then with two, one played and one not. The two
// are made by calling NewSeason::Start() directly, without the pick sheet.
void TstFHistory::pastSeasonsWindow() {
    PoolFixture f;
    FillFinished(f);
    Pool pool;
    pool.Open(f.folder());
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(1);
    {
        // The inner block ends this script and the empty window before the loop below starts new
        // seasons with scripts of its own.
        ScriptedPrompts p;
        FHistory empty(pool.Database);
        QCOMPARE(UiTest::Find<QLabel>(&empty, QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("No past season is kept yet."));
        QVERIFY(!UiTest::Find<QComboBox>(&empty, QStringLiteral("cboSeason"))->isEnabled());
        VERIFY_PROMPTS(p);
    }
    // Two seasons kept: the finished one, then the (unplayed) next one.
    for (int i = 0; i < 2; ++i) {
        ScriptedPrompts p;
        p.expect(QStringLiteral("Start a new season?"), Answer::Yes);
        // By the second pass the current season has not been played, so one more question has to
        // be answered before it is replaced.
        if (i == 1)
            p.expect(QStringLiteral("is not finished"), Answer::Yes);
        p.expect(QStringLiteral("The new season has started"));
        QCOMPARE(int(NewSeason::Start(pool, BundledSeason()).result), int(NewSeason::Result::Done));
        VERIFY_PROMPTS(p);
    }
    ScriptedPrompts p;
    FHistory window(pool.Database);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Past Seasons"));
    auto* seasons = UiTest::Find<QComboBox>(&window, QStringLiteral("cboSeason"));
    auto* status = UiTest::Find<QLabel>(&window, QStringLiteral("lblStatus"));
    auto* winners = UiTest::Find<QTreeWidget>(&window, QStringLiteral("lstWinners"));
    auto* ranks = UiTest::Find<QTreeWidget>(&window, QStringLiteral("lstRanks"));
    QCOMPARE(seasons->count(), 2);
    QCOMPARE(seasons->itemText(0), QStringLiteral("1996 (GAV-1996.MDB)"));
    QCOMPARE(seasons->itemText(1), QStringLiteral("1996 (GAV-1996-2.MDB)"));
    // The newest is shown first: a season nobody played has no yearly ranking.
    QCOMPARE(seasons->currentIndex(), 1);
    QCOMPARE(status->text(), QStringLiteral("The 1996 season has no yearly ranking."));
    QCOMPARE(winners->topLevelItemCount(), 0);
    seasons->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user.
    // The test emits it to stand in for that choice.
    Q_EMIT seasons->activated(0);
    QCOMPARE(status->text(),
             QStringLiteral("The 1996 season: yearly winners and the ranking after week 21."));
    QCOMPARE(Rows(winners), (QStringList{QStringLiteral("Manager,Mary\t$60.00"),
                                         QStringLiteral("Player,Pat\t$30.00")}));
    // Quincy's rank of 32000 shows as an empty first column, and he comes after the ranked
    // players.
    QCOMPARE(Rows(ranks),
             (QStringList{QStringLiteral("1\tManager,Mary"), QStringLiteral("2\tPlayer,Pat"),
                          QStringLiteral("\tQuick,Quincy")}));
    UiTest::Screenshot(&window, QStringLiteral("history"));
    VERIFY_PROMPTS(p);
}

// The step's questions as the program shows them: the schedule, which season that comes with
// the program, then the new season; No to the last changes nothing.
void TstFHistory::questionsOnScreen() {
    PoolFixture f;
    FillFinished(f);
    Pool pool;
    pool.Open(f.folder());
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(1);
    FSheet w(pool);
    w.Load(21, 1);
    w.show();
    GuiPrompts gui;
    // The prompts are a global setting that now points to a local object, so the previous ones are
    // put back after the action and before gui goes out of scope.
    Prompts* previous = SetPrompts(&gui);
    UiTest::ModalDriver first;
    UiTest::ModalDriver second;
    UiTest::ModalDriver third;
    QStringList texts;
    // Notes the text before clicking, so that texts ends up in the order asked, and takes the
    // screenshot while the box is still open.
    const auto answer = [&texts](QDialog* d, const QString& name, QMessageBox::StandardButton b) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QVERIFY(box);
        texts << box->text();
        UiTest::Screenshot(box, name);
        box->button(b)->click();
    };
    // The three boxes share the name "MessageBox", so each handler registers the next one before
    // it answers its own box. The next question can come up as soon as the click closes the
    // current one, and by then its driver must be waiting.
    first.When<QDialog>(QStringLiteral("MessageBox"), [&](QDialog* d) {
        second.When<QDialog>(QStringLiteral("MessageBox"), [&](QDialog* d2) {
            third.When<QDialog>(QStringLiteral("MessageBox"), [&](QDialog* d3) {
                answer(d3, QStringLiteral("newseason-question"), QMessageBox::No);
            });
            answer(d2, QStringLiteral("newseason-bundled"), QMessageBox::Yes);
        });
        answer(d, QStringLiteral("newseason-choice"), QMessageBox::Yes);
    });
    w.findChild<QAction*>(QStringLiteral("mnuNewSeason"))->trigger();
    SetPrompts(previous);
    QVERIFY(first.missed().isEmpty() && second.missed().isEmpty() && third.missed().isEmpty());
    // Compares full texts, where the scripted tests above look for parts of some of them, and so
    // also proves that the questions came in this order.
    QCOMPARE(texts, (QStringList{NewSeason::kSeasonChoice, NewSeason::kBundledChoice,
                                 NewSeason::Question()}));
    QCOMPARE(w.form().ShownWeekId(), qint16(21));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM YearWinner")).toInt(), 2);
}

QTEST_MAIN(TstFHistory)
#include "tst_fhistory.moc"
