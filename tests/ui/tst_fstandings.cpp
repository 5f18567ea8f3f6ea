// The NFL standings window on a real pool: conference and division slots, records with and
// without ties, points, and the weeks each record counts.

#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "ViewPool.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FStandings.h"

using namespace ViewPool;

class TstFStandings : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void standings_data();
    void standings();
    void slotsFollowConferenceAndDivision();
};

void TstFStandings::standings_data() {
    QTest::addColumn<int>("weekId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("buffalo");  // record, PF, PA of team 1, slot 0
    QTest::addColumn<QString>("indianapolis");

    // Preseason: every preseason week so far.
    QTest::newRow("preseason 3") << int(kPreseason3) << "NFL Standings - Preseason 3"
                                 << "3-0 60 30"
                                 << "0-3 30 60";
    // The regular season counts from week 5 on: week 6 holds only weeks 5 and 6.
    QTest::newRow("week 2") << int(kWeek2) << "NFL Standings - Week 2"
                            << "2-0 48 26"
                            << "2-0 56 28";
    // A tie gives a three-part record, none a two-part one.
    QTest::newRow("week 16 with a tie") << int(kWeek16) << "NFL Standings - Week 16"
                                        << "9-6-1 338 281"
                                        << "10-6 340 266";
}

void TstFStandings::standings() {
    QFETCH(int, weekId);
    QFETCH(QString, caption);
    QFETCH(QString, buffalo);
    QFETCH(QString, indianapolis);
    ScriptedPrompts p;
    Fixture fx;
    FStandings window(fx.pool);
    const CWeek& week = fx.week(static_cast<qint16>(weekId));
    window.Fill(week.WeekId(), week.WeekName());
    window.show();
    QCOMPARE(window.windowTitle(), caption);
    const auto slot = [&window](int k) {
        QStringList parts;
        for (const char* name : {"lblStatistics", "lblPointsFor", "lblPointsAgainst"})
            parts << UiTest::Find<QLabel>(&window,
                                          QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(k))
                         ->text();
        return parts.join(QLatin1Char(' '));
    };
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblTeam_0"))->text(),
             QStringLiteral("Buffalo Bills"));
    QCOMPARE(slot(0), buffalo);
    QCOMPARE(UiTest::Find<QLabel>(&window, QStringLiteral("lblTeam_1"))->text(),
             QStringLiteral("Indianapolis Colts"));
    QCOMPARE(slot(1), indianapolis);
    if (weekId == kWeek16)
        UiTest::Screenshot(&window, QStringLiteral("standings"));
    VERIFY_PROMPTS(p);
}

void TstFStandings::slotsFollowConferenceAndDivision() {
    ScriptedPrompts p;
    Fixture fx;
    FStandings window(fx.pool);
    window.Fill(kWeek2, fx.week(kWeek2).WeekName());
    QCOMPARE(UiTest::Find<QGroupBox>(&window, QStringLiteral("Frame8_0"))->title(),
             QStringLiteral("AFC"));
    QCOMPARE(UiTest::Find<QGroupBox>(&window, QStringLiteral("Frame8_1"))->title(),
             QStringLiteral("NFC"));
    // Every team once; slot k holds the k-th team in conference, division order.
    QStringList seen;
    for (int k = 0; k < FStandings::kSlots; ++k) {
        const QString team =
            UiTest::Find<QLabel>(&window, QStringLiteral("lblTeam_%1").arg(k))->text();
        QVERIFY(!team.isEmpty());
        QVERIFY(!seen.contains(team));
        seen << team;
        const auto t = fx.pool.TeamList.Item(k + 1);
        QCOMPARE(team, t->TeamCity() + QLatin1Char(' ') + t->TeamName());
        QCOMPARE(t->ConferenceId(), k < 15 ? 1 : 2);
        QCOMPARE(t->DivisionId(), k / 5 + 1);
    }
    VERIFY_PROMPTS(p);
}

QTEST_MAIN(TstFStandings)
#include "tst_fstandings.moc"
