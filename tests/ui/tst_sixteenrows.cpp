/*
 * Builds both windows straight from one pool and checks their rows, size and layout. The pool is
 * created once in a temporary folder before the tests and shared by both data rows, which only
 * read from it here.
 */
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "model/Pool.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FCorrect.h"
#include "ui/FSpreads.h"

// The correction and spreads windows of a pool of today's league: a row per game row, 8 and 8,
// and the window still within a 1366 x 768 screen.
class TstSixteenRows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the folder so that it is destroyed first, before the folder is deleted.
    Pool m_pool;

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        Schema::CreatePool(Pool::PoolFilePath(m_dir.path()),
                           BundledSeason(QStringLiteral("current")));
        m_pool.Open(m_dir.path());
        // Stands before Load with nothing expected, so a message during loading fails the setup.
        ScriptedPrompts prompts;
        m_pool.Load();
        VERIFY_PROMPTS(prompts);
        // The tests below use 16 as a fixed number, so the pool must have it.
        QCOMPARE(m_pool.Shape.GameRows, 16);
    }

    void windowsShowSixteenRows_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");  // a row's box, %1 the row
        QTest::newRow("correction") << "FCorrect"
                                    << "txtHomeScore_%1";
        QTest::newRow("spreads") << "FSpreads"
                                 << "txtSpread_%1";
    }
    void windowsShowSixteenRows() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        std::unique_ptr<QDialog> w;
        if (window == QLatin1String("FCorrect"))
            w = std::make_unique<FCorrect>(m_pool);
        else
            w = std::make_unique<FSpreads>(m_pool);
        for (int row = 1; row <= 16; ++row)
            QVERIFY2(w->findChild<QLineEdit*>(box.arg(row)), qPrintable(box.arg(row)));
        // One row past the end must be absent, which shows that the count comes from the pool.
        QVERIFY(!w->findChild<QLineEdit*>(box.arg(17)));
        w->adjustSize();
        const QSize size = w->sizeHint();
        // Height may reach 728, leaving 40 of the 768 pixels free.
        QVERIFY2(size.width() <= 1366 && size.height() <= 768 - 40,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Eight rows a column: row 9 stands right of row 1, level with it.
        w->show();
        // Positions are reliable only once the window is shown and its layout has run.
        QApplication::processEvents();
        QWidget* first = w->findChild<QLineEdit*>(box.arg(1));
        QWidget* ninth = w->findChild<QLineEdit*>(box.arg(9));
        QWidget* last = w->findChild<QLineEdit*>(box.arg(16));
        // Mapped to the window, since boxes with different parents have positions that cannot be
        // compared.
        const auto at = [&](QWidget* x) { return x->mapTo(w.get(), QPoint(0, 0)); };
        QVERIFY(at(ninth).x() > at(first).x());
        // Less than one box height of difference counts as level: with a box 20 high, 19 passes
        // and 20 fails.
        QVERIFY(std::abs(at(ninth).y() - at(first).y()) < first->height());
        QVERIFY(at(last).y() > at(ninth).y());
        UiTest::Screenshot(w.get(), window.toLower() + QStringLiteral("-16rows"));
    }
};

QTEST_MAIN(TstSixteenRows)
#include "tst_sixteenrows.moc"
