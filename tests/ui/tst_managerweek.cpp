/*
 * Plays a football pool manager's week 5 through the real dialogs on one pool and repeats each
 * step with the gavctl program on a copy, then compares the database tables of the two. A dialog
 * step first hands OnModal a handler, then calls the Show function, which opens the window for
 * that handler to check, fill in and close; ScriptedPrompts answers the message boxes and is
 * verified afterwards. The slots share the temporary pool folders, the open Pool and the player
 * ids, and Qt Test runs them in the order declared. initTestCase builds both pools, wholeWeek
 * takes week 5 to finished, and readOnlyAndRefusals starts from that finished week. nothingToLock
 * works on a fixture pool of its own.
 */
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "admin/UnlockWeek.h"
#include "base/Random.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/SqliteFile.h"
#include "support/UiTest.h"
#include "ui/TabList.h"
#include "ui/WindowEntries.h"

using UiTest::Click;
using UiTest::Find;
using UiTest::Leave;
using UiTest::Type;

namespace {

// Week 5 of the bundled season: away at home, by GameId.
//  1 HOU@BUF  2 WAS@DET  3 JAC@IND  4 SF@SEA  5 SD@NO  6 PIT@MIA  7 DAL@MIN  8 ARI@GB
//  9 NYJ@BAL 10 ATL@KC  11 CIN@NE  12 STL@DEN 13 NYG@TB 14 CAR@OAK 15 CHI@PHI
constexpr qint16 kWeek = 5;

// The spreads as typed, and as stored. Row 11 gets a second "." and row 15 a second "-", which
// the key filter refuses.
struct SpreadEntry {
    // The GameId, which is also the number at the end of the row's widget names, such as
    // txtSpread_3.
    int row;
    const char* typed;
    // What the box holds once the key filter has dropped refused keys; the same text goes into the
    // CSV for gavctl, so both pools get equal spreads.
    const char* stored;
    const char* shown;  // the label beside the box
};
// The spread is added to the home score, so a negative one means a favoured home team. The label
// drops the sign and leaves the side to the arrow: -3.5 shows as 3.5, and 0 shows as E with no
// arrow.
const SpreadEntry kSpreads[] = {
    {1, "-3.5", "-3.5", "3.5"}, {2, "0", "0", "E"},         {3, "3", "3", "3"},
    {4, "-6", "-6", "6"},       {5, "1.5", "1.5", "1.5"},   {6, "-2", "-2", "2"},
    {7, "4", "4", "4"},         {8, "-10", "-10", "10"},    {9, "7", "7", "7"},
    {10, "-1", "-1", "1"},      {11, "2.5.", "2.5", "2.5"}, {12, "-4.5", "-4.5", "4.5"},
    {13, "6", "6", "6"},        {14, "-3", "-3", "3"},      {15, "-7-", "-7", "7"},
};

// Typed scores of rows 4 to 14 (away, home); the winner follows from them and the spread.
struct Score {
    // As in SpreadEntry, the GameId and the number in the widget names.
    int row;
    int away, home;
};
const Score kScores[] = {{4, 20, 24},  {5, 10, 13}, {6, 27, 14},  {7, 3, 17},
                         {8, 30, 30},  {9, 16, 9},  {10, 21, 28}, {11, 14, 10},
                         {12, 35, 31}, {13, 7, 24}, {14, 13, 20}};

using UiTest::OnModal;

// The rows of a pool table, each as text, in a stable order.
QStringList TableRows(const QString& poolFile, const QString& table) {
    QStringList rows;
    SqliteFile db(poolFile, SqliteFile::Mode::ReadOnly);
    // A table name cannot be a bound parameter, so it is joined into the statement; the callers
    // pass fixed names.
    for (const QVariantList& row : db.Rows(QStringLiteral("SELECT * FROM ") + table)) {
        QStringList fields;
        for (const QVariant& v : row)
            fields << v.toString();
        // Fields are compared as text, so a null value and an empty string look alike here. The
        // separator also lets a caller search for an inner column, as wholeWeek does with "|5|".
        rows << fields.join(QLatin1Char('|'));
    }
    // The query has no ORDER BY, and the two pools may have written their rows in a different
    // order; sorting the joined text makes the lists comparable.
    rows.sort();
    return rows;
}

}  // namespace

// A pool manager's week through the windows, from the spreads to the finished week, checked
// against the same week done with gavctl on a second copy of the pool.
class TstManagerWeek : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_a, m_b;  // the pool folders: the windows work on a, gavctl on b
    // The pool the windows work on, always opened from folder a. openPool replaces it to change
    // the acting player.
    std::unique_ptr<Pool> m_pool;
    // Player ids by short key. gav also reads whether it is empty: until Ann is entered there is
    // no player to act as.
    QHash<QString, qint32> m_ids;

    QString poolFile(const QString& folder) const { return Pool::PoolFilePath(folder); }

    // gavctl on pool folder b as Ann; the exit status (stderr goes to the test log on failure).
    int gav(const QStringList& args, const QString& folder, const QString& password = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings go to the temporary folder, so the user's own configuration neither affects the
        // run nor is changed by it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        // A pool folder set in the caller's environment is dropped; the one passed with --pool is
        // meant to count.
        env.remove(QStringLiteral("GAV_POOL_DIR"));
        // Must match the password initTestCase gives Ann, as later commands run as player 1.
        env.insert(QStringLiteral("GAV_PASSWORD"), QStringLiteral("annpw"));
        if (!password.isEmpty())
            env.insert(QStringLiteral("GAV_NEW_PASSWORD"), password);
        QProcess p;
        p.setProcessEnvironment(env);
        QStringList all{QStringLiteral("--pool"), folder};
        // Creating the pool and adding its first player happen before anyone exists to act as, so
        // these go without --as. Once m_ids holds Ann, adding a player runs as player 1 like the
        // other commands.
        if (!(args.value(0) == QLatin1String("init") ||
              (args.value(0) == QLatin1String("player") && m_ids.isEmpty())))
            all << QStringLiteral("--as") << QStringLiteral("1");
        p.start(QStringLiteral(GAVCTL_PATH), all + args);
        // Closing standard input gives gavctl an end of file should it try to read, instead of
        // leaving it waiting until the timeout.
        p.closeWriteChannel();
        // Two minutes without an end, or a program that did not start, count as failure. m_lastOut
        // then keeps the output of the run before.
        if (!p.waitForFinished(120000))
            return -1;
        const QByteArray err = p.readAllStandardError();
        if (p.exitCode() != 0)
            qWarning("gavctl %s: %s", qPrintable(args.join(u' ')), err.constData());
        m_lastOut = p.readAllStandardOutput().trimmed();
        // After a crash the exit code means nothing, so that case is turned into -1 and cannot
        // pass for a success.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Trimmed standard output of the last gavctl run that ended; initTestCase reads the new
    // player's id from it.
    QByteArray m_lastOut;

    // Writes a text file into the temporary folder and returns its full path for a gavctl
    // argument. An existing file of the same name is replaced.
    QString writeFile(const QString& name, const QString& text) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
        return path;
    }

    // The tables a week's work writes are the same in both pools.
    void compareTables(const QStringList& tables) {
        // The first table that differs ends the comparison, and the message prints its rows from
        // both pools.
        for (const QString& t : tables)
            QVERIFY2(TableRows(poolFile(m_a), t) == TableRows(poolFile(m_b), t),
                     qPrintable(QStringLiteral("%1 differs:\nwindows %2\ngavctl  %3")
                                    .arg(t, TableRows(poolFile(m_a), t).join(QLatin1Char('\n')),
                                         TableRows(poolFile(m_b), t).join(QLatin1Char('\n')))));
    }

    // Puts pool a's file over pool b's.
    void copyAToB() {
        // QFile::copy refuses to overwrite, so the old file has to go first. On the first call
        // there is none yet, and the result of the removal does not matter.
        QFile::remove(poolFile(m_b));
        QVERIFY(QFile::copy(poolFile(m_a), poolFile(m_b)));
    }

    void openPool(qint32 player) {
        // Replacing the pool destroys the previous one, and with it the weeks that week() handed
        // out. A CWeek reference must be fetched again after this call.
        m_pool = std::make_unique<Pool>();
        m_pool->Open(m_a);
        m_pool->Load();
        // The acting player decides what the windows and the core allow: id 1 is the manager,
        // Bob's id an ordinary player.
        m_pool->Player = m_pool->PlayerList.ItemById(player);
        QVERIFY(m_pool->Player);
    }

    // The week must exist, as the lookup result is dereferenced unchecked. The reference belongs
    // to m_pool and lives no longer than it.
    CWeek& week(qint16 w) { return *m_pool->WeekList.ItemById(w); }

    // Reads the first column of the first row from pool a's file rather than from the Pool in
    // memory, which shows that a change was really saved. With no row the result is a null
    // QVariant, which toInt turns into 0.
    QVariant stored(const QString& sql) {
        const QList<QVariantList> rows =
            SqliteFile(poolFile(m_a), SqliteFile::Mode::ReadOnly).Rows(sql);
        return rows.isEmpty() ? QVariant() : QVariant(rows.first().value(0).toString());
    }

  private Q_SLOTS:
    void initTestCase();
    void wholeWeek();
    void readOnlyAndRefusals();
    void shortWeekHidesRows();
    void nothingToLock();
};

void TstManagerWeek::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_a = m_dir.filePath(QStringLiteral("a"));
    m_b = m_dir.filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(m_a) && QDir().mkpath(m_b));
    // The bundled season; Ann is the manager; Cat and Dan ask for quick picks; Bartholomew and
    // Eve do not play.
    QCOMPARE(gav({QStringLiteral("init")}, m_a), 0);
    QCOMPARE(gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                  QStringLiteral("Ann"), QStringLiteral("--last"), QStringLiteral("Boss")},
                 m_a, QStringLiteral("annpw")),
             0);
    // Set by hand right after the first player is added; from here on gav adds --as 1, so the
    // players below are added by Ann.
    m_ids[QStringLiteral("ann")] = 1;
    const struct {
        const char *key, *first, *last, *phone;
        bool quikPik;
    } others[] = {{"bob", "Bob", "Smith", "", false},
                  {"cat", "Cat", "Jones", "", true},
                  {"dan", "Dan", "Dunn", "", true},
                  {"bart", "Bartholomew Q.", "Finch", "4417", false},
                  {"eve", "Eve", "Evans", "2210", false}};
    // Options are passed just where the table has something for them: an empty phone leaves out
    // --phone, and only Cat and Dan get --quikpik.
    for (const auto& o : others) {
        QStringList args{QStringLiteral("player"),  QStringLiteral("add"),
                         QStringLiteral("--first"), QString::fromLatin1(o.first),
                         QStringLiteral("--last"),  QString::fromLatin1(o.last)};
        if (*o.phone)
            args << QStringLiteral("--phone") << QString::fromLatin1(o.phone);
        if (o.quikPik)
            args << QStringLiteral("--quikpik");
        QCOMPARE(gav(args, m_a, QString::fromLatin1(o.key) + QStringLiteral("pw")), 0);
        // Adding a player prints the new id, which is taken from the output before the next run
        // replaces it.
        m_ids[QString::fromLatin1(o.key)] = m_lastOut.toInt();
    }
    QCOMPARE(
        gav({QStringLiteral("rules"), QStringLiteral("set"), QStringLiteral("WeekPoolPoints=5"),
             QStringLiteral("YearPoolPoints=2"), QStringLiteral("Spread=true")},
            m_a),
        0);
    // Ann picks every home team, Bob every away team.
    const QString home = QStringLiteral(
        "1:BUF,2:DET,3:IND,4:SEA,5:NO,6:MIA,7:MIN,8:GB,9:BAL,10:KC,11:NE,12:DEN,13:TB,14:OAK,15:"
        "PHI");
    const QString away = QStringLiteral(
        "1:HOU,2:WAS,3:JAC,4:SF,5:SD,6:PIT,7:DAL,8:ARI,9:NYJ,10:ATL,11:CIN,12:STL,13:NYG,14:CAR,"
        "15:CHI");
    // Ann and Bob save their sheets while week 5 is still open, so these two are the players
    // counted when it is locked.
    QCOMPARE(
        gav({QStringLiteral("sheet"), QStringLiteral("save"), QStringLiteral("--week"),
             QStringLiteral("5"), QStringLiteral("--player"), QStringLiteral("1"),
             QStringLiteral("--picks"), home, QStringLiteral("--tiebreaker"), QStringLiteral("40")},
            m_a),
        0);
    QCOMPARE(gav({QStringLiteral("sheet"), QStringLiteral("save"), QStringLiteral("--week"),
                  QStringLiteral("5"), QStringLiteral("--player"),
                  QString::number(m_ids[QStringLiteral("bob")]), QStringLiteral("--picks"), away,
                  QStringLiteral("--tiebreaker"), QStringLiteral("35")},
                 m_a),
             0);
    // Both pools start from the same bytes; a later difference can only come from the windows or
    // from gavctl.
    copyAToB();
}

void TstManagerWeek::wholeWeek() {
    openPool(1);
    // A fixed seed makes the quick picks of the windows repeatable. gavctl is a separate process
    // with a generator of its own, so its picks do not follow this seed.
    Rng().Seed(1996);
    CWeek& w5 = week(kWeek);
    // Without an expected prompt, VERIFY_PROMPTS after a step confirms that no question came up.
    // clear() between the steps keeps one step's expectations and wait messages out of the next.
    ScriptedPrompts prompts;

    // Spreads: typed box by box; the label beside each box shows the spread as the pick sheet
    // will. A second "." or "-" is refused by the key filter.
    OnModal([&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Enter Spreads"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblAwayCity_1"))->text(),
                 QStringLiteral("Houston"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblHomeName_15"))->text(),
                 QStringLiteral("Eagles"));
        for (const SpreadEntry& s : kSpreads) {
            auto* box = Find<QLineEdit>(d, QStringLiteral("txtSpread_%1").arg(s.row));
            Type(box, QString::fromLatin1(s.typed));
            QCOMPARE(box->text(), QString::fromLatin1(s.stored));
            // The label is read straight after typing, with the focus still in the box, so it has
            // to follow the keys.
            QCOMPARE(Find<QLabel>(d, QStringLiteral("lblSpread_%1").arg(s.row))->text(),
                     QString::fromLatin1(s.shown));
        }
        // "E" has no arrow; a home favourite's arrow points at the away side.
        QVERIFY(Find<QLabel>(d, QStringLiteral("imgArrow_2"))->pixmap().isNull());
        // The arrow points at the team that is given the points: row 1 has -3.5, the home team is
        // favoured, and the arrow goes to the away side. Row 3 has 3 and points the other way.
        QCOMPARE(Find<QLabel>(d, QStringLiteral("imgArrow_1"))->accessibleName(),
                 QStringLiteral("arrow pointing at the away team"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("imgArrow_3"))->accessibleName(),
                 QStringLiteral("arrow pointing at the home team"));
        // A "-" typed over the whole selected text replaces it.
        auto* box14 = Find<QLineEdit>(d, QStringLiteral("txtSpread_14"));
        box14->setFocus();
        // The box already holds "-3", so a filter that ignored the selection would see a second
        // "-" and refuse it. The 3 would then replace the selected text, and the box would read
        // "3".
        box14->selectAll();
        QTest::keyClicks(box14, QStringLiteral("-3"));
        QCOMPARE(box14->text(), QStringLiteral("-3"));
        // A label narrower than its size hint would show cut text. Hidden labels are passed over,
        // as their width says nothing about what the user sees.
        for (QLabel* l : d->findChildren<QLabel*>())
            QVERIFY2(!l->isVisible() || l->width() >= l->sizeHint().width(),
                     qPrintable(l->objectName() + QStringLiteral(" is cut: ") + l->text()));
        UiTest::Screenshot(d, QStringLiteral("spreads"));
        Click(Find<QPushButton>(d, QStringLiteral("cmdOk")));
    });
    QVERIFY(ShowSpreads(nullptr, *m_pool, w5));
    VERIFY_PROMPTS(prompts);
    // The file carries the filtered text of each box, for example 2.5 for the typed "2.5.",
    // because the filter belongs to the window and gavctl would get the stray character.
    QString csv = QStringLiteral("GameId,Spread\n");
    for (const SpreadEntry& s : kSpreads)
        csv += QStringLiteral("%1,%2\n").arg(s.row).arg(QString::fromLatin1(s.stored));
    QCOMPARE(gav({QStringLiteral("week"), QStringLiteral("spreads"), QStringLiteral("5"),
                  QStringLiteral("--file"), writeFile(QStringLiteral("spreads.csv"), csv)},
                 m_b),
             0);
    compareTables({QStringLiteral("Game")});

    // Lock: two sheets, two quick-pick players who get sheets, two players not playing.
    prompts.clear();
    // Ann and Bob make up the player count of 2, Cat and Dan the quick picks of 2, and Eve and
    // Bartholomew are listed as not playing.
    OnModal([&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Lock Week"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblPlayerCountText"))->text(),
                 QStringLiteral("Number of players for Week 1:"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblPlayerCountValue"))->text(),
                 QStringLiteral("2"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblQuikPikCount"))->text(),
                 QStringLiteral("Number of Quik Picks:"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblQPCount"))->text(), QStringLiteral("2"));
        // A screen reader hears each count with its caption.
        QVERIFY(UiTest::Heard(Find(d, QStringLiteral("lblPlayerCountValue")))
                    .startsWith(QStringLiteral("Number of players for Week 1: 2|")));
        QVERIFY(UiTest::Heard(Find(d, QStringLiteral("lblQPCount")))
                    .startsWith(QStringLiteral("Number of Quik Picks: 2|")));
        auto* list = Find<TabList>(d, QStringLiteral("lstPlayerList"));
        QStringList rows = list->rows();
        // The order of the list is not part of this check; sorting leaves just the names and phone
        // numbers to compare.
        rows.sort();
        QCOMPARE(rows, (QStringList{QStringLiteral("Evans,Eve\t2210"),
                                    QStringLiteral("Finch,Bartholomew Q.\t4417")}));
        auto* head = Find<TabHeader>(d, QStringLiteral("txtHead1"));
        QVERIFY(head->text().startsWith(QStringLiteral("Player ")));
        QVERIFY(head->text().endsWith(QStringLiteral("\tPhone")));
        // The header and the list are separate widgets, so equal tab stops are what keeps the
        // Phone caption over its column. The first stop must also lie beyond the longest name, or
        // the number would run into it.
        QCOMPARE(list->tabStops(), head->tabStops());
        QVERIFY(list->tabStops().value(0) >
                list->fontMetrics().horizontalAdvance(QStringLiteral("Finch,Bartholomew Q.")));
        auto* lock = Find<QPushButton>(d, QStringLiteral("cmdOk"));
        QVERIFY(lock->isEnabled());
        // Enter presses a dialog's default button; with Cancel there, a stray Enter does not lock
        // the week.
        QVERIFY(Find<QPushButton>(d, QStringLiteral("cmdCancel"))->isDefault());
        UiTest::Screenshot(d, QStringLiteral("lockweek"));
        Click(lock);
    });
    QVERIFY(ShowLockWeek(nullptr, *m_pool, w5));
    VERIFY_PROMPTS(prompts);
    QCOMPARE(prompts.waitLog().value(0), QStringLiteral("Locking Week."));
    QVERIFY(prompts.waitLog().contains(QStringLiteral("Making Quick Pick for Cat Jones")));
    QVERIFY(prompts.waitLog().contains(QStringLiteral("Making Quick Pick for Dan Dunn")));
    QVERIFY(!prompts.waitOpen());
    // The status as it moves through these tests: 1 for a week still open, 2 once locked, 3 after
    // a correction with a game missing, 4 when finished, and 5 after UnlockWeek.
    QCOMPARE(w5.WeekStatus(), qint16{2});
    QCOMPARE(gav({QStringLiteral("week"), QStringLiteral("lock"), QStringLiteral("5")}, m_b), 0);
    // The pots and statuses agree; the quick picks are random, so the sheets are compared for
    // those who saved their own and then pool b takes pool a's sheets.
    compareTables({QStringLiteral("Week")});
    // Two saved sheets and two quick picks made by the lock.
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 5")).toInt(), 4);
    // Four sheets at WeekPoolPoints=5 give 20, and at YearPoolPoints=2 they give the 8 checked
    // next.
    QCOMPARE(stored(QStringLiteral("SELECT WeekPot FROM Week WHERE WeekId = 5")).toDouble(), 20.0);
    QCOMPARE(stored(QStringLiteral("SELECT YearPot FROM Week WHERE WeekId = 5")).toDouble(), 8.0);
    QCOMPARE(TableRows(poolFile(m_a), QStringLiteral("Sheet")).filter(QStringLiteral("|5|")).size(),
             4);
    // With the random picks made equal, the Sheet table can take part in the comparisons after
    // both corrections.
    copyAToB();

    // A locked week's correction sheet starts empty. The results: row 1 by a click on the away
    // helmet, row 2 a tie from equal scores (spread 0), row 3 by clicks on name, tie box and
    // frame, rows 4 to 14 by typed scores; the Monday night game stays open.
    prompts.clear();
    // Three ways to set a result are mixed here: clicking a team, ticking the tie box, and typing
    // scores so that the winner is worked out.
    OnModal([&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Correction Sheet"));
        for (int row = 1; row <= 15; ++row) {
            QVERIFY(
                !Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_%1").arg(row))->isChecked());
            QVERIFY(Find<QLineEdit>(d, QStringLiteral("txtAwayScore_%1").arg(row))->isEnabled());
        }
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblSpread_2"))->text(), QStringLiteral("E"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblSpread_1"))->text(), QStringLiteral("3.5"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblAwayName_1"))->text(),
                 QStringLiteral("Oilers"));
        // A winner can be marked without any score, and the helmet picture acts like the frame
        // around it.
        Click(Find<QLabel>(d, QStringLiteral("imgAwayTeam_1")));
        QVERIFY(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_1"))->isChecked());

        Type(Find<QLineEdit>(d, QStringLiteral("txtAwayScore_2")), QStringLiteral("21"));
        // The letter is refused while the digits around it go in, so "2x1" leaves 21.
        Type(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_2")), QStringLiteral("2x1"));
        QCOMPARE(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_2"))->text(),
                 QStringLiteral("21"));
        // The result is worked out when the focus leaves the score box. With spread 0, 21 + 0
        // against 21 is a tie.
        Leave(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_2")));
        QVERIFY(Find<QCheckBox>(d, QStringLiteral("chkTie_2"))->isChecked());

        auto* home3 = Find<QAbstractButton>(d, QStringLiteral("imgHomeFrame_3"));
        auto* away3 = Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_3"));
        auto* tie3 = Find<QCheckBox>(d, QStringLiteral("chkTie_3"));
        // Home, away and tie exclude one another, and a row may also have none of them. A click on
        // the marked frame clears it, the tie box takes over from home, and away takes over from
        // the tie. Row 3 ends as an away win, which is what the CSV for gavctl has to say.
        Click(Find<QLabel>(d, QStringLiteral("lblHomeName_3")));
        QVERIFY(home3->isChecked() && !away3->isChecked());
        Click(home3);
        QVERIFY(!home3->isChecked());
        Click(Find<QLabel>(d, QStringLiteral("lblHomeCity_3")));
        Click(tie3);
        QVERIFY(tie3->isChecked() && !home3->isChecked());
        Click(away3);
        QVERIFY(away3->isChecked() && !tie3->isChecked());

        for (const Score& s : kScores) {
            Type(Find<QLineEdit>(d, QStringLiteral("txtAwayScore_%1").arg(s.row)),
                 QString::number(s.away));
            Type(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_%1").arg(s.row)),
                 QString::number(s.home));
            // Leaving the home box comes after both scores are in, so the winner is taken from the
            // full pair.
            Leave(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_%1").arg(s.row)));
        }
        // Row 4: 24 - 6 = 18 is less than 20: the away team won against the spread.
        QVERIFY(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_4"))->isChecked());
        // Row 8: 30 - 10 against 30.
        QVERIFY(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_8"))->isChecked());
        Click(Find<QPushButton>(d, QStringLiteral("cmdOK")));
    });
    CorrectResult result = ShowCorrect(nullptr, *m_pool, w5);
    QVERIFY(result.corrected);
    QVERIFY(!result.yearOver);
    VERIFY_PROMPTS(prompts);  // only the Monday night game open: no question
    // The first four wait messages and the last are fixed in order: the sheet is saved before the
    // standings, and sheets are corrected before they are ranked. Messages in between are not
    // checked here.
    QCOMPARE(prompts.waitLog().mid(0, 4), (QStringList{QStringLiteral("Saving Correction sheet."),
                                                       QStringLiteral("Updating NFL standings."),
                                                       QStringLiteral("Correcting Sheets."),
                                                       QStringLiteral("Ranking sheets.")}));
    QCOMPARE(prompts.waitLog().last(), QStringLiteral("Saving corrected sheets."));
    QCOMPARE(w5.WeekStatus(), qint16{3});
    // The chances of the Monday night game: some sheet wins with either team.
    QVERIFY(stored(QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 5 AND ChancesAre "
                                  "<> ''"))
                .toInt() > 0);
    // The same results as in the window: rows 1 and 3 have a mark and no score, row 2 and the
    // typed rows have scores and no mark, so gavctl must work out the winner itself. Game 15 is
    // left out, as it is still open.
    csv = QStringLiteral("GameId,AwayScore,HomeScore,Mark\n1,,,away\n2,21,21,\n3,,,away\n");
    for (const Score& s : kScores)
        csv += QStringLiteral("%1,%2,%3,\n").arg(s.row).arg(s.away).arg(s.home);
    // Run on pool b only, after the window has corrected pool a.
    QCOMPARE(gav({QStringLiteral("week"), QStringLiteral("correct"), QStringLiteral("5"),
                  QStringLiteral("--results"), writeFile(QStringLiteral("results1.csv"), csv)},
                 m_b),
             0);
    const QStringList tables{QStringLiteral("Week"),
                             QStringLiteral("Sheet"),
                             QStringLiteral("CorrectionSheet"),
                             QStringLiteral("TeamStandings"),
                             QStringLiteral("YearSheet"),
                             QStringLiteral("YearWinner")};
    compareTables(tables);

    // Correcting again: the stored results come back; the Monday night scores give the total
    // and, against the spread, the away team.
    prompts.clear();
    // The Pool stays the same, but the window is new, so what it shows has to come from the stored
    // correction.
    OnModal([&](QDialog* d) {
        QVERIFY(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_1"))->isChecked());
        QVERIFY(Find<QCheckBox>(d, QStringLiteral("chkTie_2"))->isChecked());
        QCOMPARE(Find<QLineEdit>(d, QStringLiteral("txtAwayScore_2"))->text(),
                 QStringLiteral("21"));
        QCOMPARE(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_13"))->text(),
                 QStringLiteral("24"));
        QVERIFY(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_3"))->isChecked());
        QVERIFY(!Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_15"))->isChecked());
        QVERIFY(Find<QLineEdit>(d, QStringLiteral("txtTieBreakerPoints"))->text().isEmpty());
        // A typed total takes two digits.
        auto* total = Find<QLineEdit>(d, QStringLiteral("txtTieBreakerPoints"));
        // The third digit is refused. The 12 left in the box is overwritten below, which shows
        // that the scores win over a typed total.
        Type(total, QStringLiteral("123"));
        QCOMPARE(total->text(), QStringLiteral("12"));
        Type(Find<QLineEdit>(d, QStringLiteral("txtAwayScore_15")), QStringLiteral("24"));
        Type(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_15")), QStringLiteral("17"));
        // Leaving the last score box sets both the total, 24 + 17 = 41, and the winner: 17 - 7 =
        // 10 is less than 24, so the away team is marked.
        Leave(Find<QLineEdit>(d, QStringLiteral("txtHomeScore_15")));
        QCOMPARE(Find<QLineEdit>(d, QStringLiteral("txtTieBreakerPoints"))->text(),
                 QStringLiteral("41"));
        QVERIFY(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_15"))->isChecked());
        Click(Find<QPushButton>(d, QStringLiteral("cmdOK")));
    });
    result = ShowCorrect(nullptr, *m_pool, w5);
    QVERIFY(result.corrected);
    QVERIFY(!result.yearOver);
    VERIFY_PROMPTS(prompts);
    // This message goes with finishing the week; the status checked next moves from 3 to 4.
    QVERIFY(prompts.waitLog().contains(QStringLiteral("Updating Yearly standings.")));
    QCOMPARE(w5.WeekStatus(), qint16{4});
    // Just game 15 is in this file. The tables can match only if gavctl keeps the results stored
    // by the first correction for the games it is not given.
    QCOMPARE(gav({QStringLiteral("week"), QStringLiteral("correct"), QStringLiteral("5"),
                  QStringLiteral("--results"),
                  writeFile(QStringLiteral("results2.csv"),
                            QStringLiteral("GameId,AwayScore,HomeScore,Mark\n15,24,17,\n"))},
                 m_b),
             0);
    compareTables(tables);
    QCOMPARE(stored(QStringLiteral("SELECT TieBreakerPoints FROM CorrectionSheet WHERE WeekId = "
                                   "5"))
                 .toInt(),
             41);
    QVERIFY(stored(QStringLiteral("SELECT COUNT(*) FROM YearSheet WHERE WeekId = 5")).toInt() >= 4);

    // The finished week, shown again; Cancel without a change closes without a question.
    prompts.clear();
    // The manager may still correct a finished week, so OK is enabled; closing with Cancel must
    // report that nothing was corrected.
    OnModal([&](QDialog* d) {
        QVERIFY(Find<QPushButton>(d, QStringLiteral("cmdOK"))->isEnabled());
        for (QLabel* l : d->findChildren<QLabel*>())
            QVERIFY2(!l->isVisible() || l->width() >= l->sizeHint().width(),
                     qPrintable(l->objectName() + QStringLiteral(" is cut: ") + l->text()));
        UiTest::Screenshot(d, QStringLiteral("correctweek"));
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowCorrect(nullptr, *m_pool, w5).corrected);
    VERIFY_PROMPTS(prompts);
}

// Bob's part comes first and Ann's second. Unlocking week 5 comes last, since it makes the
// correction sheet read-only and the steps before it need that sheet open for change.
void TstManagerWeek::readOnlyAndRefusals() {
    // A player opens the finished week's correction sheet from the View menu: the results are
    // shown and nothing can be changed.
    openPool(m_ids[QStringLiteral("bob")]);
    ScriptedPrompts prompts;
    OnModal([&](QDialog* d) {
        QVERIFY(Find<QCheckBox>(d, QStringLiteral("chkTie_2"))->isChecked());
        QVERIFY(!Find<QPushButton>(d, QStringLiteral("cmdOK"))->isEnabled());
        QVERIFY(!Find<QLineEdit>(d, QStringLiteral("txtTieBreakerPoints"))->isEnabled());
        QCOMPARE(Find<QLineEdit>(d, QStringLiteral("txtTieBreakerPoints"))->text(),
                 QStringLiteral("41"));
        for (int row = 1; row <= 15; ++row) {
            QVERIFY(!Find<QLineEdit>(d, QStringLiteral("txtHomeScore_%1").arg(row))->isEnabled());
            QVERIFY(!Find<QCheckBox>(d, QStringLiteral("chkTie_%1").arg(row))->isEnabled());
        }
        auto* frame = Find<QAbstractButton>(d, QStringLiteral("imgHomeFrame_1"));
        // Row 1 is an away win, so a click on the home frame would move the mark if the row still
        // took input.
        Click(frame);
        QVERIFY(!frame->isChecked());
        QVERIFY(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_1"))->isChecked());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowCorrect(nullptr, *m_pool, week(kWeek)).corrected);
    VERIFY_PROMPTS(prompts);

    // Reached by a player all the same, the lock and the spreads refuse in the core.
    prompts.expect(QStringLiteral("Only a pool manager can lock a week."));
    OnModal([&](QDialog* d) {
        // The window itself does not turn Bob away: the button is enabled, and the refusal comes
        // as a prompt once it is clicked. The dialog then stays open, and the handler has to
        // cancel it or ShowLockWeek would not return.
        auto* lock = Find<QPushButton>(d, QStringLiteral("cmdOk"));
        QVERIFY(lock->isEnabled());  // week 6 has its two quick-pick players
        Click(lock);
        QVERIFY(d->isVisible());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowLockWeek(nullptr, *m_pool, week(6)));
    VERIFY_PROMPTS(prompts);
    // The refused lock must leave week 6 at 1 in memory too.
    QCOMPARE(week(6).WeekStatus(), qint16{1});

    prompts.clear();
    // Expected prompts are listed in the order they come up. The refused OK keeps the typed spread
    // as an unsaved change, so Cancel asks about it, and No closes the window without storing it.
    prompts.expect(QStringLiteral("Only a pool manager can enter spreads."))
        .expect(QStringLiteral("Data has changed.  Do you wish to save?"), Prompts::Answer::No);
    OnModal([&](QDialog* d) {
        Type(Find<QLineEdit>(d, QStringLiteral("txtSpread_1")), QStringLiteral("-7"));
        Click(Find<QPushButton>(d, QStringLiteral("cmdOk")));
        QVERIFY(d->isVisible());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowSpreads(nullptr, *m_pool, week(6)));
    VERIFY_PROMPTS(prompts);
    // The file still has -999 for this game, so the typed -7 did not reach it.
    QCOMPARE(stored(QStringLiteral("SELECT Spread FROM Game WHERE WeekId = 6 AND GameId = 1"))
                 .toDouble(),
             -999.0);

    // Unlocking is for a manager, from Locked, Correcting or Finished only; the unlocked week's
    // correction sheet is read-only even for him.
    prompts.clear();
    // Week 5 is finished and could be unlocked by status, so this refusal depends on the player
    // alone.
    prompts.expect(QStringLiteral("Only a pool manager can unlock a week."));
    QVERIFY(!UnlockWeek(*m_pool, week(kWeek)));
    VERIFY_PROMPTS(prompts);
    // Ann is the acting player from here on; the refusals below come from a value or a week's
    // status and no longer from who asks.
    openPool(1);

    // Out of range: a score of three digits in the Monday night row, and a spread of 150.
    prompts.clear();
    prompts.expect(QStringLiteral("Scores must be whole numbers from 0 to 99 (game 15)."))
        .expect(QStringLiteral("Data has changed.  Do you wish to save?"), Prompts::Answer::No);
    OnModal([&](QDialog* d) {
        auto* away15 = Find<QLineEdit>(d, QStringLiteral("txtAwayScore_15"));
        UiTest::Retype(away15, QStringLiteral("150"));
        Click(Find<QPushButton>(d, QStringLiteral("cmdOK")));
        QVERIFY(d->isVisible());
        // The focus goes back to the box with the bad value, so the user sees which one to change.
        QCOMPARE(QApplication::focusWidget(), away15);
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowCorrect(nullptr, *m_pool, week(kWeek)).corrected);
    VERIFY_PROMPTS(prompts);
    prompts.clear();
    prompts.expect(QStringLiteral("Spreads must be numbers from -99.5 to 99.5 (game 1)"))
        .expect(QStringLiteral("Data has changed.  Do you wish to save?"), Prompts::Answer::No);
    OnModal([&](QDialog* d) {
        // The key filter looks at the characters and lets 150 through; the range is checked when
        // OK is clicked.
        Type(Find<QLineEdit>(d, QStringLiteral("txtSpread_1")), QStringLiteral("150"));
        Click(Find<QPushButton>(d, QStringLiteral("cmdOk")));
        QVERIFY(d->isVisible());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowSpreads(nullptr, *m_pool, week(6)));
    VERIFY_PROMPTS(prompts);

    // The correction's questions: No to either stores nothing and keeps the window open.
    const QString before = TableRows(poolFile(m_a), QStringLiteral("Sheet")).join(u'\n');
    prompts.clear();
    prompts
        .expect(QStringLiteral("Monday night's total points have not been entered.  Do you wish "
                               "to continue?"),
                Prompts::Answer::No)
        .expect(QStringLiteral("All games have not been selected.  Do you wish to continue?"),
                Prompts::Answer::No)
        .expect(QStringLiteral("Data has changed.  Do you wish to save?"), Prompts::Answer::Cancel)
        .expect(QStringLiteral("Data has changed.  Do you wish to save?"), Prompts::Answer::No);
    OnModal([&](QDialog* d) {
        auto* total = Find<QLineEdit>(d, QStringLiteral("txtTieBreakerPoints"));
        // The winner of game 15 is still marked, so an empty total is the one thing missing at the
        // first OK, and No sends the focus to that box.
        UiTest::Retype(total, QString());
        Click(Find<QPushButton>(d, QStringLiteral("cmdOK")));
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget(), total);
        // The frame was marked, so this click clears game 1. At the next OK the total is still
        // empty as well, but the question that comes up is the one about the games.
        Click(Find<QAbstractButton>(d, QStringLiteral("imgAwayFrame_1")));  // no result now
        Click(Find<QPushButton>(d, QStringLiteral("cmdOK")));
        QVERIFY(d->isVisible());
        // Answering Cancel to the save question returns to the window with the changes kept; the
        // second Cancel is answered with No and closes it.
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
        QVERIFY(d->isVisible());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowCorrect(nullptr, *m_pool, week(kWeek)).corrected);
    VERIFY_PROMPTS(prompts);
    QCOMPARE(TableRows(poolFile(m_a), QStringLiteral("Sheet")).join(u'\n'), before);
    QCOMPARE(stored(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 5")).toInt(), 4);

    prompts.clear();
    prompts.expect(QStringLiteral("Only a locked, correcting or finished week can be unlocked."));
    // Week 6 is still open, so the manager is refused here because of the status.
    QVERIFY(!UnlockWeek(*m_pool, week(6)));
    VERIFY_PROMPTS(prompts);
    // Moves week 5 from 4 to 5. That status is not among those that can be unlocked, which is why
    // the second call is refused.
    QVERIFY(UnlockWeek(*m_pool, week(kWeek)));
    QCOMPARE(stored(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 5")).toInt(), 5);
    prompts.clear();
    prompts.expect(QStringLiteral("Only a locked, correcting or finished week can be unlocked."));
    QVERIFY(!UnlockWeek(*m_pool, week(kWeek)));
    VERIFY_PROMPTS(prompts);
    // The unlocked week still shows its results, but OK is disabled for the manager too.
    OnModal([&](QDialog* d) {
        QVERIFY(!Find<QPushButton>(d, QStringLiteral("cmdOK"))->isEnabled());
        QVERIFY(Find<QCheckBox>(d, QStringLiteral("chkTie_2"))->isChecked());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowCorrect(nullptr, *m_pool, week(kWeek)).corrected);
}

void TstManagerWeek::shortWeekHidesRows() {
    // Week 4 has 13 games: rows 13 and 14 are hidden, the Monday night game keeps its row.
    openPool(1);
    ScriptedPrompts prompts;
    // Ordinary games fill the rows from the top and the Monday night game always sits in row 15:
    // 13 games take rows 1 to 12 and 15.
    OnModal([&](QDialog* d) {
        QVERIFY(Find<QLineEdit>(d, QStringLiteral("txtSpread_12"))->isVisible());
        QVERIFY(!Find<QLineEdit>(d, QStringLiteral("txtSpread_13"))->isVisible());
        QVERIFY(!Find<QLabel>(d, QStringLiteral("lblHomeName_14"))->isVisible());
        QVERIFY(Find<QLineEdit>(d, QStringLiteral("txtSpread_15"))->isVisible());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowSpreads(nullptr, *m_pool, week(4)));
    // The correction sheet has to hide the same rows as the spreads window.
    OnModal([&](QDialog* d) {
        QVERIFY(Find<QWidget>(d, QStringLiteral("imgAwayFrame_12"))->isVisible());
        QVERIFY(!Find<QWidget>(d, QStringLiteral("imgAwayFrame_13"))->isVisible());
        QVERIFY(!Find<QWidget>(d, QStringLiteral("chkTie_14"))->isVisible());
        QVERIFY(Find<QWidget>(d, QStringLiteral("imgHomeFrame_15"))->isVisible());
        // An open week: read-only, even for the manager.
        QVERIFY(!Find<QPushButton>(d, QStringLiteral("cmdOK"))->isEnabled());
        Click(Find<QPushButton>(d, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowCorrect(nullptr, *m_pool, week(4)).corrected);
    VERIFY_PROMPTS(prompts);
}

void TstManagerWeek::nothingToLock() {
    // No sheet and no quick-pick player: "&Lock Week" stays disabled.
    PoolFixture f;
    // A small pool built by the fixture in a folder of its own; the players and sheets of the
    // shared pools would give this window something to lock.
    f.setRules();
    f.addTeams(2);
    f.addSeasonWeeks();
    f.addGame(5, 15, 1, 2);
    f.addPlayer(1, QStringLiteral("Ann"), QStringLiteral("Boss"), true);
    // A local Pool, so m_pool and the shared folders stay untouched.
    Pool pool;
    pool.Open(f.folder());
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(1);
    ScriptedPrompts prompts;
    OnModal([&](QDialog* d) {
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblPlayerCountValue"))->text(),
                 QStringLiteral("0"));
        QCOMPARE(Find<QLabel>(d, QStringLiteral("lblQPCount"))->text(), QStringLiteral("0"));
        // The manager is listed as not playing like anyone else. She has no phone number, but the
        // tab stays in the row.
        QCOMPARE(Find<TabList>(d, QStringLiteral("lstPlayerList"))->rows(),
                 QStringList{QStringLiteral("Boss,Ann\t")});
        QVERIFY(!Find<QPushButton>(d, QStringLiteral("cmdOk"))->isEnabled());
        // Escape rejects a dialog without going through the Cancel button, and ShowLockWeek must
        // report false for that as well.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!ShowLockWeek(nullptr, pool, *pool.WeekList.ItemById(5)));
    VERIFY_PROMPTS(prompts);
}

// Supplies a main function that creates the application object the widgets need and runs the
// slots. The moc file is included because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TstManagerWeek)
#include "tst_managerweek.moc"
