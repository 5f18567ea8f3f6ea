// The windows on a pool of today's shape (32 teams, 16 game rows, 3 preseason weeks, 8
// divisions of 4) beside one of 1996's shape: the rows each window has and where they sit, the
// sheet's room on a 1366 x 768 screen, and one week played through the windows: picks, lock,
// correction and the standings it gives.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <map>

#include "base/Random.h"
#include "engine/Standings.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FSheet.h"
#include "ui/FStandings.h"
#include "ui/WindowEntries.h"
#include "ui/frmCRating.h"

using UiTest::Click;
using UiTest::Find;
using UiTest::OnModal;

namespace {

constexpr qint32 kMary = 1, kPat = 2;  // the manager and a player

// Week 1 of today's season (WeekId 4 after 3 preseason weeks): 16 games, Thursday night to
// Monday night. Week 7 (WeekId 10) has byes: 13 games.
constexpr qint16 kWeek1 = 4, kByeWeek = 10;

// A pool of the bundled season name, with confidence ratings 1 to G worth their own number
// of points, spreads off, and Mary and Pat.
void FillSeason(PoolFixture& f, const QString& season) {
    const Season s = BundledSeason(season);
    Schema::InstallSeason(f.db(), s);
    QString points;
    for (int r = 1; r <= s.shape.GameRows; ++r)
        points += QChar(r);
    f.setRules({{QStringLiteral("ConRating"), -1},
                {QStringLiteral("ConRatingRequired"), s.shape.GameRows},
                {QStringLiteral("CRatings"), points}});
    f.addPlayer(kMary, QStringLiteral("Mary"), QStringLiteral("Manager"), true);
    f.addPlayer(kPat, QStringLiteral("Pat"), QStringLiteral("Player"));
}

struct Session {
    Pool pool;
    std::unique_ptr<FSheet> sheet;
    Session(PoolFixture& f, qint32 user) {
        pool.Open(f.folder());
        pool.Load();
        pool.Player = pool.PlayerList.ItemById(user);
    }
    FSheet* open(qint16 week, qint32 shown) {
        sheet = std::make_unique<FSheet>(pool);
        sheet->Load(week, shown);
        QApplication::setActiveWindow(sheet.get());
        return sheet.get();
    }
    CWeek& week(qint16 id) { return *pool.WeekList.ItemById(id); }
};

QPoint At(QWidget* window, QWidget* w) {
    return w->mapTo(window, QPoint(0, 0));
}

// The row control that places row i in each window.
QString RowControl(const QString& window, int row) {
    if (window == QLatin1String("spreads"))
        return QStringLiteral("txtSpread_%1").arg(row);
    return QStringLiteral("imgAwayFrame_%1").arg(row);
}

// Rows 1 to left in the left column, top to bottom; the others in the right column, with the
// last one (the tie-breaker game) at its bottom; and no row past the pool's.
void CheckRows(QWidget* w, const QString& window, int rows, int left) {
    const auto at = [&](int row) { return At(w, Find(w, RowControl(window, row))); };
    for (int row = 2; row <= left; ++row) {
        QCOMPARE(at(row).x(), at(1).x());
        QVERIFY(at(row).y() > at(row - 1).y());
    }
    QVERIFY(at(left + 1).x() > at(1).x());
    QCOMPARE(at(left + 1).y(), at(1).y());
    for (int row = left + 2; row <= rows; ++row) {
        QCOMPARE(at(row).x(), at(left + 1).x());
        QVERIFY(at(row).y() > at(row - 1).y());
    }
    QVERIFY(!w->findChild<QWidget*>(RowControl(window, rows + 1)));
}

// What a window needs of a 1366 x 768 screen at 100 %: its own size inside a title bar and a
// task bar.
const QSize kLaptopRoom(1366, 768 - 40 - 32);

// The size the pick sheet asks for: the whole sheet under its menu bar.
QSize SheetWanted(FSheet* w) {
    auto* content = Find(w, QStringLiteral("picSheet"));
    const QWidget* bar = w->findChild<QWidget*>(QStringLiteral("menuBar"));
    return content->sizeHint() + QSize(0, bar ? bar->sizeHint().height() : 0);
}

}  // namespace

class TstSeasonWindows : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init() { Rng().Seed(2026); }
    void rowsFollowThePool_data();
    void rowsFollowThePool();
    void ratingPointsFollowThePool_data();
    void ratingPointsFollowThePool();
    void sheetScrollsWhenTheScreenIsSmall();
    void byeWeekHidesRows();
    void weekThroughTheWindows();
};

void TstSeasonWindows::rowsFollowThePool_data() {
    QTest::addColumn<QString>("season");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("left");
    for (const char* window : {"sheet", "correct", "spreads"}) {
        QTest::addRow("1996 %s", window) << "1996" << window << 15 << 7;
        QTest::addRow("today %s", window) << "current" << window << 16 << 8;
    }
}

void TstSeasonWindows::rowsFollowThePool() {
    QFETCH(QString, season);
    QFETCH(QString, window);
    QFETCH(int, rows);
    QFETCH(int, left);
    PoolFixture f;
    FillSeason(f, season);
    ScriptedPrompts p;
    Session s(f, kMary);
    const qint16 weekId = season == QLatin1String("1996") ? 5 : kWeek1;
    if (window == QLatin1String("sheet")) {
        FSheet* w = s.open(weekId, kMary);
        CheckRows(w, window, rows, left);
        for (int row = 1; row <= rows; ++row)
            QVERIFY(Find(w, QStringLiteral("imgHomeFrame_%1").arg(row))->isVisible());
        // The tie-breaker box under the last game, with its caption.
        QVERIFY(At(w, Find(w, QStringLiteral("txtTieBreakerPoints"))).y() >
                At(w, Find(w, RowControl(window, rows))).y());
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblTieBreaker"))->text(),
                 rows == 15 ? QStringLiteral("Monday night total:")
                            : QStringLiteral("Last game total:"));
        const QSize wanted = SheetWanted(w);
        QVERIFY2(wanted.width() <= kLaptopRoom.width() && wanted.height() <= kLaptopRoom.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(wanted.width()).arg(wanted.height())));
        if (season == QLatin1String("current"))
            UiTest::Screenshot(w, QStringLiteral("fsheet-16-games"));
    } else {
        OnModal([&](QDialog* d) {
            CheckRows(d, window, rows, left);
            QVERIFY2(d->width() <= kLaptopRoom.width() && d->height() <= kLaptopRoom.height(),
                     qPrintable(QStringLiteral("%1 x %2").arg(d->width()).arg(d->height())));
            for (QLabel* l : d->findChildren<QLabel*>())
                QVERIFY2(!l->isVisible() || l->width() >= l->sizeHint().width(),
                         qPrintable(l->objectName() + QStringLiteral(" is cut: ") + l->text()));
            if (season == QLatin1String("current") && window == QLatin1String("spreads"))
                UiTest::Screenshot(d, QStringLiteral("spreads-16-games"));
            d->reject();
        });
        if (window == QLatin1String("spreads")) {
            QVERIFY(!ShowSpreads(nullptr, s.pool, s.week(weekId)));
        } else {
            s.week(weekId).WeekStatus(WeekStatusCode::Locked);
            QVERIFY(!ShowCorrect(nullptr, s.pool, s.week(weekId)).corrected);
        }
    }
    VERIFY_PROMPTS(p);
}

void TstSeasonWindows::ratingPointsFollowThePool_data() {
    QTest::addColumn<QString>("season");
    QTest::addColumn<int>("ratings");
    QTest::newRow("1996") << "1996" << 15;
    QTest::newRow("today") << "current" << 16;
}

// A box of points for every rating 1 to G (boxes txtCRPoints(0) to (G - 1)), 8 to the left.
void TstSeasonWindows::ratingPointsFollowThePool() {
    QFETCH(QString, season);
    QFETCH(int, ratings);
    PoolFixture f;
    FillSeason(f, season);
    ScriptedPrompts p;
    Session s(f, kMary);
    frmCRating w(s.pool);
    w.show();
    const auto box = [&w](int i) {
        return w.findChild<QLineEdit*>(QStringLiteral("txtCRPoints_%1").arg(i));
    };
    for (int i = 0; i < ratings; ++i)
        QVERIFY(box(i));
    QVERIFY(!box(ratings));
    QCOMPARE(At(&w, box(7)).x(), At(&w, box(0)).x());
    QVERIFY(At(&w, box(8)).x() > At(&w, box(0)).x());
    QCOMPARE(At(&w, box(ratings - 1)).x(), At(&w, box(8)).x());
    VERIFY_PROMPTS(p);
}

void TstSeasonWindows::sheetScrollsWhenTheScreenIsSmall() {
    PoolFixture f;
    FillSeason(f, QStringLiteral("current"));
    ScriptedPrompts p;
    Session s(f, kPat);
    FSheet* w = s.open(kWeek1, kPat);
    const QSize wanted = SheetWanted(w);
    const QSize screen = w->screen()->availableGeometry().size();
    auto* scroll = Find<QScrollArea>(w, QStringLiteral("scrSheet"));
    auto* content = Find(w, QStringLiteral("picSheet"));
    // Never cut: the sheet keeps its whole size inside the scroll area, and what the window
    // cannot show is reached by scrolling.
    QVERIFY(content->width() >= content->sizeHint().width());
    QVERIFY(content->height() >= content->sizeHint().height());
    QVERIFY(w->width() <= screen.width() && w->height() <= screen.height());
    QApplication::processEvents();
    if (w->size() == wanted) {
        // Room enough: the sheet as it is, no scroll bar.
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    } else {
        QVERIFY(wanted.width() > screen.width() - 40 || wanted.height() > screen.height() - 40);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 ||
                scroll->verticalScrollBar()->maximum() > 0);
        if (wanted.height() > w->height())
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        if (wanted.width() > w->width())
            QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    }
    VERIFY_PROMPTS(p);
}

void TstSeasonWindows::byeWeekHidesRows() {
    PoolFixture f;
    FillSeason(f, QStringLiteral("current"));
    ScriptedPrompts p;
    Session s(f, kPat);
    FSheet* w = s.open(kByeWeek, kPat);
    // 13 games: rows 1 to 12 and the tie-breaker game in row 16; rows 13 to 15 stay hidden.
    for (int row = 1; row <= 16; ++row) {
        const bool shown = row <= 12 || row == 16;
        QCOMPARE(Find(w, QStringLiteral("imgAwayFrame_%1").arg(row))->isVisible(), shown);
        QCOMPARE(Find(w, QStringLiteral("txtCRating_%1").arg(row))->isVisible(), shown);
        QCOMPARE(Find(w, QStringLiteral("lblKickoff_%1").arg(row))->isVisible(), shown);
    }
    QCOMPARE(Find<QLabel>(w, QStringLiteral("lblKickoff_16"))->text().left(3),
             QStringLiteral("Mon"));
    VERIFY_PROMPTS(p);
}

void TstSeasonWindows::weekThroughTheWindows() {
    PoolFixture f;
    FillSeason(f, QStringLiteral("current"));
    ScriptedPrompts p;

    // Pat picks every home team by a click on its frame, row 1 to 16: each pick gets the next
    // rating, so game g carries rating g. The tie-breaker is the Monday night game in row 16.
    {
        Session s(f, kPat);
        FSheet* w = s.open(kWeek1, kPat);
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblKickoff_1"))->text(),
                 QStringLiteral("Thu\n8:15 PM"));
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblKickoff_2"))->text(),
                 QStringLiteral("Sun\n1:00 PM"));
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblKickoff_16"))->text(),
                 QStringLiteral("Mon\n8:15 PM"));
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblHomeCity_16"))->text(),
                 QStringLiteral("Los Angeles"));
        for (int row = 1; row <= 16; ++row)
            Click(Find(w, QStringLiteral("imgHomeFrame_%1").arg(row)));
        for (int row = 1; row <= 16; ++row)
            QCOMPARE(Find<QLineEdit>(w, QStringLiteral("txtCRating_%1").arg(row))->text(),
                     QString::number(row));
        UiTest::Type(Find(w, QStringLiteral("txtTieBreakerPoints")), QStringLiteral("45"));
        Click(Find(w, QStringLiteral("cmdSave")));
        QVERIFY(!s.sheet->form().Changed());
    }
    const QString picks =
        f.scalar(QStringLiteral("SELECT Picks FROM Sheet WHERE WeekId = ? AND PlayerId = ?"),
                 {kWeek1, kPat})
            .toString();
    QCOMPARE(picks.size(), 16);
    const auto homeOf = [&f](int row) {
        return f
            .scalar(QStringLiteral("SELECT HomeId FROM Game WHERE WeekId = ? AND GameId = ?"),
                    {kWeek1, row})
            .toInt();
    };
    for (int row = 1; row <= 16; ++row)
        QCOMPARE(picks.at(row - 1).unicode(), ushort(homeOf(row)));

    // Mary locks the week and enters the results: the home team wins rows 1 to 8, the away team
    // rows 9 to 16; the Monday night game ends 24 to 21 for the away team.
    {
        Session s(f, kMary);
        CWeek& week = s.week(kWeek1);
        OnModal([](QDialog* d) { Click(Find<QPushButton>(d, QStringLiteral("cmdOk"))); });
        QVERIFY(ShowLockWeek(nullptr, s.pool, week));
        QCOMPARE(week.WeekStatus(), WeekStatusCode::Locked);
        OnModal([](QDialog* d) {
            for (int row = 1; row <= 16; ++row)
                Click(Find(d, QStringLiteral("img%1Frame_%2")
                                  .arg(row > 8 ? QStringLiteral("Away") : QStringLiteral("Home"))
                                  .arg(row)));
            UiTest::Type(Find(d, QStringLiteral("txtAwayScore_16")), QStringLiteral("24"));
            UiTest::Type(Find(d, QStringLiteral("txtHomeScore_16")), QStringLiteral("21"));
            UiTest::Leave(Find(d, QStringLiteral("txtHomeScore_16")));
            QCOMPARE(Find<QLineEdit>(d, QStringLiteral("txtTieBreakerPoints"))->text(),
                     QStringLiteral("45"));
            UiTest::Screenshot(d, QStringLiteral("correctweek-16-games"));
            Click(Find<QPushButton>(d, QStringLiteral("cmdOK")));
        });
        const CorrectResult r = ShowCorrect(nullptr, s.pool, week);
        QVERIFY(r.corrected);
        QVERIFY(!r.yearOver);
        QCOMPARE(week.WeekStatus(), WeekStatusCode::Finished);
    }

    // Pat's sheet as Mary sees it now: the 8 home winners right, ratings 1 + 2 + ... + 8.
    {
        Session s(f, kMary);
        FSheet* w = s.open(kWeek1, kPat);
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblNumberCorrect"))->text(), QStringLiteral("8"));
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblConfidencePoints_1"))->text(),
                 QStringLiteral("36"));
        for (int row = 1; row <= 16; ++row)
            QCOMPARE(Find(w, QStringLiteral("imgCorrect_%1").arg(row))->isVisible(), row <= 8);
        // The mark before the number correct continues the array.
        QVERIFY(Find(w, QStringLiteral("imgCorrect_17"))->isVisible());
        QCOMPARE(w->findChildren<QWidget*>(QStringLiteral("imgCorrect_16")).size(), 1);
        UiTest::Screenshot(w, QStringLiteral("fsheet-16-games-corrected"));

        // The standings of the week: a frame per conference, its four divisions, each division
        // by record (winning percentage, then points for). The week's winners are 1-0, its
        // losers 0-1; only the Monday night game has points.
        FStandings standings(s.pool);
        standings.Fill(kWeek1, s.week(kWeek1).WeekName());
        standings.show();
        QCOMPARE(standings.windowTitle(), QStringLiteral("NFL Standings - Week 1"));
        QCOMPARE(Find<QGroupBox>(&standings, QStringLiteral("Frame8_0"))->title(),
                 QStringLiteral("AFC"));
        QCOMPARE(Find<QGroupBox>(&standings, QStringLiteral("Frame8_1"))->title(),
                 QStringLiteral("NFC"));
        QCOMPARE(standings.SlotCount(), 32);
        std::map<QString, std::shared_ptr<CTeam>> byName;
        for (const auto& t : s.pool.TeamList)
            byName[t->TeamCity() + QLatin1Char(' ') + t->TeamName()] = t;
        std::map<QString, int> won;  // the week's result by team name
        for (int row = 1; row <= 16; ++row) {
            const auto team = [&](const char* side) {
                return Find<QLabel>(w, QStringLiteral("lbl%1City_%2").arg(side).arg(row))->text() +
                       QLatin1Char(' ') +
                       Find<QLabel>(w, QStringLiteral("lbl%1Name_%2").arg(side).arg(row))->text();
            };
            won[team("Away")] = row > 8 ? 1 : 0;
            won[team("Home")] = row > 8 ? 0 : 1;
        }
        const auto text = [&standings](const char* name, int k) {
            return Find<QLabel>(&standings, QStringLiteral("%1_%2").arg(name).arg(k))->text();
        };
        for (int d = 0; d < 8; ++d) {
            const SeasonDivision& division = s.pool.Divisions.at(static_cast<size_t>(d));
            double lastPct = 2;
            int lastPf = 1 << 20;
            for (int t = 0; t < 4; ++t) {
                const int k = 4 * d + t;
                const QString name = text("lblTeam", k);
                QVERIFY2(byName.count(name), qPrintable(name));
                QCOMPARE(byName[name]->DivisionId(), division.DivisionId);
                const QString record = text("lblStatistics", k);
                const bool played = won.count(name) > 0;
                QCOMPARE(record, !played          ? QStringLiteral("0-0")
                                 : won[name] == 1 ? QStringLiteral("1-0")
                                                  : QStringLiteral("0-1"));
                const double pct = played ? won[name] : 0;
                const int pf = text("lblPointsFor", k).toInt();
                QVERIFY2(pct < lastPct || (pct == lastPct && pf <= lastPf), qPrintable(name));
                lastPct = pct;
                lastPf = pf;
            }
        }
        UiTest::Screenshot(&standings, QStringLiteral("standings-16-games"));
    }
    VERIFY_PROMPTS(p);
}

QTEST_MAIN(TstSeasonWindows)
#include "tst_seasonwindows.moc"
