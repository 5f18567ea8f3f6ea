/*
 * Checks the small helpers that the windows share, each on bare widgets without a pool or a login.
 * The tests do not depend on one another and cover the wait box, selecting a combo entry by id,
 * aligning list columns with their header and converting twips to pixels.
 */
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FWaitBox.h"
#include "ui/GuiPrompts.h"
#include "ui/TabList.h"
#include "ui/Twips.h"
#include "ui/UiHelpers.h"

// The shared pieces every window uses: the wait box, list selection by id, tab stops.
class TstUiBase : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void waitBoxDisablesParentAndShowsLines();
    void comboSelectRaisesActivatedOnlyForKnownIds();
    void tabStopsFollowHeaderFields();
    void twipsAtLogicalDpi();
};

void TstUiBase::waitBoxDisablesParentAndShowsLines() {
    QWidget parent;
    parent.show();
    FWaitBox box;
    box.FormLoad(&parent, QStringLiteral("Saving sheet."));
    QVERIFY(box.isVisible());
    QVERIFY(!parent.isEnabled());
    QVERIFY(!box.isEnabled());
    QCOMPARE(box.windowTitle(), QStringLiteral("Please Wait..."));
    QCOMPARE(UiTest::Find<QLabel>(&box, QStringLiteral("lblMsg_1"))->text(),
             QStringLiteral("Saving sheet."));
    box.UpdateMsg(2, QStringLiteral("Stage two"));
    QCOMPARE(box.msg(2), QStringLiteral("Stage two"));
    UiTest::Screenshot(&box, QStringLiteral("waitbox"));
    box.FormUnload();
    QVERIFY(!box.isVisible());
    QVERIFY(parent.isEnabled());
    QVERIFY(box.msg(1).isEmpty());
}

void TstUiBase::comboSelectRaisesActivatedOnlyForKnownIds() {
    QComboBox combo;
    combo.addItem(QStringLiteral("Week 1"), 1);
    combo.addItem(QStringLiteral("Week 2"), 2);
    combo.addItem(QStringLiteral("Week 3"), 3);
    QSignalSpy spy(&combo, &QComboBox::activated);
    // The id is 3 but the index is 2, and the signal carries the index. Setting the index alone
    // would not raise activated, so the helper has to.
    ComboSelect(&combo, 3);
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    // No entry has id 9: the selection stays on "Week 3" and the count of signals stays at one.
    ComboSelect(&combo, 9);
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(spy.count(), 1);
}

void TstUiBase::tabStopsFollowHeaderFields() {
    TabList list;
    TabHeader header;
    header.setText(QStringLiteral("Player\tCorrect\tPoints"));
    SetListTabStops(&list, &header);
    // Three fields need two stops, since the first starts at the left edge. List and header must
    // share them or the columns would not line up.
    QCOMPARE(list.tabStops().size(), 2);
    QCOMPARE(list.tabStops(), header.tabStops());
    QVERIFY(list.tabStops().at(0) > 0);
    QVERIFY(list.tabStops().at(1) > list.tabStops().at(0));
    list.setRows({QStringLiteral("Pat\t10\t20"), QStringLiteral("Lee\t9\t18")});
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.row(1), QStringLiteral("Lee\t9\t18"));
}

void TstUiBase::twipsAtLogicalDpi() {
    // 1440 twips are one inch of logical pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(Twips(1440), qRound(screen->logicalDotsPerInchX()));
    // At 96 dpi a pixel is 15 twips, so 4485 twips are exactly 299 pixels and come back unchanged.
    QCOMPARE(PixelsToTwips(Twips(4485)), 4485);
}

QTEST_MAIN(TstUiBase)
#include "tst_uibase.moc"
