// gavctl against hostile input and outputs: report targets that must not be written, a full
// disk, texts with control characters or over their widths, scores and spreads out of range,
// endless or huge input files, the master password and who may list the players.

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "cli/CliPools.h"
#include "support/GavctlRun.h"
#include "support/SmallDisk.h"

namespace {

// The adjacent literals are joined at compile time, so GAV_TEST_DATA must itself be a string
// literal. The closing slash lets file names be appended directly.
const QString kData = QStringLiteral(GAV_TEST_DATA "/cli/");

// A file that cannot be opened reads as empty. The callers look for text that is not empty, so a
// missing file fails their checks too.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. A short write counts as a failure, just like a failed open.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

// Qt Test runs the slots in the order of their declaration, each _data() function just before its
// test, and all of them share the one pool that initTestCase() builds. Changes last:
// masterPassword() leaves a new master password behind, and accepted rows of playerTexts() add
// players or change Bob. Tests therefore take their "before" values themselves, right before the
// call they check.
class TestGavctlInputs : public QObject {
    Q_OBJECT

    CliPools m_pools;
    // Holds the pool, gavctl's configuration and the folders of the test rows; it is deleted
    // together with this object.
    QTemporaryDir m_dir;
    QString m_pool;    // the folder that names the pool (a database in server mode)
    // Stays 0 until initTestCase() has added Bob. As gav() takes 0 to mean "no login", a test
    // using it earlier would run without --as.
    qint32 m_bob = 0;  // a plain player; Ann (1) is the manager

    // In server mode the rows of reportTargets() that aim at this path are skipped.
    QString poolFile() const { return m_pool + QStringLiteral("/GAV.MDB"); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // gavctl --pool <pool> [--as id] args, with passwords from the environment.
    Run gav(const QStringList& args, qint32 as = 0, const QString& password = {},
            const QString& newPassword = {}) {
        // The environment is inherited, then cut loose from the user's own setup: the
        // configuration folder moves into the temporary one and the GAV_ variables are removed.
        // Otherwise a pool or password set in the calling shell could decide the outcome.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("GAV_POOL_DIR"));
        env.remove(QStringLiteral("GAV_PASSWORD"));
        env.remove(QStringLiteral("GAV_NEW_PASSWORD"));
        QStringList all = m_pools.Options(m_pool);
        // With as = 0 neither --as nor GAV_PASSWORD is passed. An empty password stands for the
        // player's usual one, "annpw" for player 1 and "bobpw" for anyone else, so an empty login
        // password cannot be tried through this function.
        if (as) {
            all << QStringLiteral("--as") << QString::number(as);
            env.insert(QStringLiteral("GAV_PASSWORD"),
                       password.isEmpty()
                           ? (as == 1 ? QStringLiteral("annpw") : QStringLiteral("bobpw"))
                           : password);
        }
        // Null and empty differ here. The default {} is null and leaves the variable unset, while
        // QString("") is empty but not null and sets it to an empty text. masterPassword() relies
        // on both cases.
        if (!newPassword.isNull())
            env.insert(QStringLiteral("GAV_NEW_PASSWORD"), newPassword);
        // The pool options and --as go before the subcommand and its arguments.
        return LaunchGavctl(all + args, env);
    }
    Run asAnn(const QStringList& args) { return gav(args, 1); }

    // Everything the pool holds: equal digests, nothing was written.
    QByteArray digest() { return m_pools.Digest(m_pool); }

    QVariant scalar(const QString& sql) { return m_pools.Scalar(m_pool, sql); }

  private Q_SLOTS:
    void initTestCase();
    void reportTargets_data();
    void reportTargets();
    void reportOnFullDisk();
    void masterPassword();
    void showPlayersNeedsLogin();
    void playerTexts_data();
    void playerTexts();
    void scoresAndSpreads_data();
    void scoresAndSpreads();
    void inputFiles_data();
    void inputFiles();
};

// Builds the state the other tests start from: a pool with teams and games, Ann as player 1, Bob
// as a plain player, and the Spread rule switched on. If a check fails here, Qt Test does not run
// the tests that follow.
void TestGavctlInputs::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString why;
    QVERIFY2(m_pools.Start(&why), qPrintable(why));
    m_pool = m_dir.filePath(QStringLiteral("pool"));
    Run r = gav({QStringLiteral("init"), QStringLiteral("--teams"), kData + "teams.csv",
                 QStringLiteral("--games"), kData + "games.csv"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // init says that the default master password is in force and how to change it.
    QVERIFY2(r.out.contains("The master password of this pool is the default, \"WOMBAT\"") &&
                 r.out.contains("gavctl --as PLAYER_ID master-password"),
             r.out.constData());
    // The first player is added without --as, since there is nobody yet who could log in. She must
    // get the id 1, because gav() and asAnn() tie that id to "annpw", the password handed over
    // here as the new one.
    r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
             QStringLiteral("Ann"), QStringLiteral("--last"), QStringLiteral("Boss")},
            0, {}, QStringLiteral("annpw"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("the default, \"WOMBAT\"")), qPrintable(r.err));
    // From the second player on, the call is made as Ann. The phone number and e-mail address are
    // the private details that showPlayersNeedsLogin() searches for.
    r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
             QStringLiteral("Bob"), QStringLiteral("--phone"), QStringLiteral("4711"),
             QStringLiteral("--email"), QStringLiteral("bob@example.org")},
            1, {}, QStringLiteral("bobpw"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // "player add" prints the new id on standard output. toInt() gives 0 for anything that is not
    // a number, so the check for at least 2 catches unreadable output as well as a clash with
    // Ann's id.
    m_bob = r.out.trimmed().toInt();
    QVERIFY(m_bob >= 2);
    r = asAnn({QStringLiteral("rules"), QStringLiteral("set"), QStringLiteral("Spread=true")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
}

// The form of a target tells reportTargets() how to make the path: a leading "@" means the pool
// file plus a suffix, a leading "/" is taken as it stands, and anything else is a name in the
// row's own folder.
void TestGavctlInputs::reportTargets_data() {
    QTest::addColumn<QString>("target");  // made by reportTargets()
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");  // empty: written

    const QString pool =
        QStringLiteral("cannot be written: it is the pool database or its journal.");
    // The rows that must be refused whatever the user says pass --yes, so the refusal cannot come
    // merely from a missing confirmation.
    QTest::newRow("the pool file") << "@pool" << true << pool;
    // No journal is lying there when the row runs, so the path has to be recognised by its name
    // and not by an existing file.
    QTest::newRow("the pool's journal") << "@pool-journal" << true << pool;
    QTest::newRow("a link to the pool") << "link-to-pool" << true << pool;
    // This message can be checked with its path. In the rows for links, fifo and folder the path
    // depends on the temporary folder, so just the end of the message is compared.
    QTest::newRow("a device") << "/dev/null" << true
                              << "/dev/null cannot be written: it is not a regular file.";
    QTest::newRow("a link to a device")
        << "link-to-null" << true << "cannot be written: it is not a regular file.";
    QTest::newRow("a fifo") << "fifo" << true << "cannot be written: it is not a regular file.";
    QTest::newRow("a folder") << "folder" << true << "cannot be written: it is a folder.";
    QTest::newRow("an existing file without --yes")
        << "old.txt" << false << "old.txt was kept; give --yes to replace it.";
    QTest::newRow("an existing file with --yes") << "old.txt" << true << QString();
    QTest::newRow("a new file") << "new.txt" << false << QString();
}

// Sets up one of each kind of target in a fresh folder, runs "report blank" on the row's target,
// and then checks the exit code, the pool, the device and the old file.
void TestGavctlInputs::reportTargets() {
    QFETCH(QString, target);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    if (CliPools::ServerMode() &&
        (target.startsWith(u'@') || target == QLatin1String("link-to-pool")))
        QSKIP("the pool file and its journal");
    // The folder name comes from the row's tag, to keep rows apart: link() and mkfifo() fail when
    // the name already exists.
    const QString dir =
        file(QStringLiteral("targets-") + QString::number(qHash(QTest::currentDataTag())));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder")));
    QVERIFY(QFile::link(poolFile(), dir + QStringLiteral("/link-to-pool")));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir + QStringLiteral("/link-to-null")));
    // Nobody reads from this fifo, so a plain open for writing would block for good. gavctl has to
    // look at the kind of file before it opens it.
    QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/fifo")).constData(), 0600), 0);
    QVERIFY(WriteAll(dir + QStringLiteral("/old.txt"), "the old report"));
    QString path = target.startsWith(u'/') ? target : dir + u'/' + target;
    // mid(5) drops "@pool" and keeps the suffix: "@pool" gives the path of GAV.MDB, and
    // "@pool-journal" gives GAV.MDB-journal beside it.
    if (target.startsWith(u'@'))
        path = poolFile() + target.mid(5);
    const QByteArray before = digest();

    QStringList args{QStringLiteral("report"), QStringLiteral("blank"), QStringLiteral("--week"),
                     QStringLiteral("5"),      QStringLiteral("--out"), path};
    if (yes)
        args << QStringLiteral("--yes");
    const Run r = asAnn(args);
    if (message.isEmpty()) {
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Text from the report itself shows that "old.txt" was really replaced, not just that
        // gavctl returned 0.
        QVERIFY(ReadAll(path).contains("GAV 96"));
    } else {
        QVERIFY2(r.code == 2 && r.err.contains(message), qPrintable(r.err));
    }
    // This holds for written reports as well as refused ones: making a report must not change the
    // pool.
    QCOMPARE(digest(), before);
    QCOMPARE(asAnn({QStringLiteral("check")}).out.trimmed(), QByteArray("ok"));
    // /dev/null must still be a character device. A program that writes a temporary file and
    // renames it over the target would, when run as root, put a regular file in its place.
    struct stat st {};
    QCOMPARE(::stat("/dev/null", &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
    QVERIFY(!QFileInfo::exists(poolFile() + QStringLiteral("-journal")));
    if (target == QLatin1String("old.txt") && !yes)
        QCOMPARE(ReadAll(path), QByteArray("the old report"));
}

// A report that does not fit must leave the former one whole and no partial file beside it.
void TestGavctlInputs::reportOnFullDisk() {
    SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs root)");
    const QString out = disk.filePath(QStringLiteral("BSHEET01.TXT"));
    // The old report has to be written before fill(), as there is no room for it afterwards.
    QVERIFY(WriteAll(out, "the old report"));
    QVERIFY(disk.fill());
    const Run r =
        asAnn({QStringLiteral("report"), QStringLiteral("blank"), QStringLiteral("--week"),
               QStringLiteral("5"), QStringLiteral("--out"), out, QStringLiteral("--yes")});
    QVERIFY2(r.code == 2 && r.err.contains(QStringLiteral("No space left on device")),
             qPrintable(r.err));
    QCOMPARE(ReadAll(out), QByteArray("the old report"));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // show up. "filler" is the file that fill() made.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("BSHEET01.TXT"), QStringLiteral("filler")}));
}

// The refused changes come first, while the default is still in force; the login with "wombat"
// further down then also shows that none of them took effect.
void TestGavctlInputs::masterPassword() {
    const QStringList change{QStringLiteral("master-password")};
    Run r = gav(change, 0, {}, QStringLiteral("kanga"));
    // A call that lacks --as ends with code 1, whereas a request that is understood but refused
    // ends with code 2. The other tests keep to the same distinction.
    QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("needs --as")), qPrintable(r.err));
    r = gav(change, m_bob, {}, QStringLiteral("kanga"));
    QVERIFY2(r.code == 2 && r.err.contains(QStringLiteral("Only a pool manager")),
             qPrintable(r.err));
    // "kangaroo123" has 11 characters, one more than allowed.
    r = gav(change, 1, {}, QStringLiteral("kangaroo123"));
    QVERIFY2(r.code == 2 && r.err.contains(QStringLiteral("at most 10 characters")),
             qPrintable(r.err));
    // QString("") sets GAV_NEW_PASSWORD to an empty text, which is refused as empty. The next call
    // leaves the variable unset and gets a different message.
    r = gav(change, 1, {}, QString(""));
    QVERIFY2(r.code == 2 && r.err.contains(QStringLiteral("cannot be empty")), qPrintable(r.err));
    // Without GAV_NEW_PASSWORD and without a terminal nothing is typed.
    r = gav(change, 1);
    QVERIFY2(r.code == 2 && r.err.contains(QStringLiteral("No password given.")),
             qPrintable(r.err));

    // Ann, a manager, gets in with the master password; WOMBAT works until it is changed.
    const QStringList show{QStringLiteral("show"), QStringLiteral("winners")};
    // The master password is given in place of Ann's own, and in lower case: "wombat" has to match
    // WOMBAT, as "KANGA" has to match "kanga" after the change.
    QCOMPARE(gav(show, 1, QStringLiteral("wombat")).code, 0);
    r = gav(change, 1, {}, QStringLiteral("kanga"));
    QVERIFY2(r.code == 0 && r.err.contains(QStringLiteral("has been changed")), qPrintable(r.err));
    QCOMPARE(gav(show, 1, QStringLiteral("wombat")).code, 2);
    QCOMPARE(gav(show, 1, QStringLiteral("KANGA")).code, 0);
    QCOMPARE(gav(show, m_bob, QStringLiteral("kanga")).code, 2);  // not a manager
    // The setting must not contain the password as readable text, in upper or lower case.
    QVERIFY(!scalar(QStringLiteral("SELECT Value FROM PoolSetting WHERE Name = "
                                   "'MasterPasswordHash'"))
                 .toString()
                 .contains(QStringLiteral("kanga"), Qt::CaseInsensitive));
}

// Three steps: no login, a wrong password, and a plain player with the right one. The last shows
// that listing the players takes a login but not a manager.
void TestGavctlInputs::showPlayersNeedsLogin() {
    const QStringList args{QStringLiteral("show"), QStringLiteral("players")};
    Run r = gav(args);
    QVERIFY2(r.code == 1 && r.err.contains(QStringLiteral("show players needs --as")),
             qPrintable(r.err));
    // Checks standard output as well as the exit code, since details printed before the refusal
    // would already have been disclosed.
    QVERIFY(!r.out.contains("4711") && !r.out.contains("bob@example.org"));
    r = gav(args, 1, QStringLiteral("wrong"));
    QCOMPARE(r.code, 2);
    QVERIFY(!r.out.contains("bob@example.org"));
    r = gav(args, m_bob);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("bob@example.org"));
}

// Rows with an empty message must succeed and do change the pool. Where the password is a null
// QString(), GAV_NEW_PASSWORD stays unset.
void TestGavctlInputs::playerTexts_data() {
    QTest::addColumn<QStringList>("args");  // after "player"
    QTest::addColumn<QString>("password");  // GAV_NEW_PASSWORD
    QTest::addColumn<QString>("message");   // empty: done

    const QString controls = QStringLiteral("may not contain control characters");
    const auto add = [](const QString& first, const QString& last = QStringLiteral("X")) {
        return QStringList{QStringLiteral("add"), QStringLiteral("--first"), first,
                           QStringLiteral("--last"), last};
    };
    QTest::newRow("CR LF forging a report line")
        << add(QStringLiteral("Ann\r\nTOTAL WINNER")) << "pw"
        << "The first name " + controls;
    // ESC [2J clears the screen of a terminal that prints the name.
    QTest::newRow("escape sequence") << add(QStringLiteral("Eve\x1b[2J")) << "pw"
                                     << "The first name " + controls;
    QTest::newRow("tab") << add(QStringLiteral("Tab"), QStringLiteral("A\tB")) << "pw"
                         << "The last name " + controls;
    // U+202E is a format character, not one of the classic control codes; it makes the letters
    // after it display in reverse, so "nmuloc" would show as "column".
    QTest::newRow("right-to-left override")
        << add(QStringLiteral("Rex"), QStringLiteral("\u202Enmuloc")) << "pw"
        << "The last name " + controls;
    QTest::newRow("name of 100 000") << add(QString(100000, u'n')) << "pw"
                                     << "The first name may be at most 20 characters long.";
    // Eleven characters are refused here and ten are accepted in the next row, which pins the
    // limit from both sides.
    QTest::newRow("password of 11") << add(QStringLiteral("Lon")) << "abcdefghijk"
                                    << "The password may be at most 10 characters long.";
    QTest::newRow("password of 10") << add(QStringLiteral("Ten")) << "abcdefghij" << QString();
    QTest::newRow("modify: control character")
        << QStringList{QStringLiteral("modify"), QStringLiteral("@bob"), QStringLiteral("--last"),
                       QStringLiteral("Smith\r\nX")}
        << QString() << "The last name " + controls;
    // Noncharacters are no text (and the server's form of a text uses two as markers).
    QTest::newRow("modify: U+FFFF")
        << QStringList{QStringLiteral("modify"), QStringLiteral("@bob"), QStringLiteral("--first"),
                       QStringLiteral("Car\uFFFFol")}
        << QString() << "The first name " + controls;
    QTest::newRow("U+FDD0") << add(QStringLiteral("Fe\uFDD0")) << "pw"
                            << "The first name " + controls;
    // U+10FFFF is stored as two UTF-16 units, DBFF and DFFF, and neither is a noncharacter alone,
    // so the check has to work on whole code points. U+1F600 in the next row is also a pair, yet
    // it is ordinary text and must pass.
    QTest::newRow("U+10FFFF") << add(QStringLiteral("Ten"), QStringLiteral("X\U0010FFFF")) << "pw"
                              << "The last name " + controls;
    QTest::newRow("a character beyond U+FFFF")
        << add(QStringLiteral("Ann\U0001F600")) << "pw" << QString();
    QTest::newRow("modify: e-mail of 31")
        << QStringList{QStringLiteral("modify"), QStringLiteral("@bob"), QStringLiteral("--email"),
                       QString(31, u'e')}
        << QString() << "The e-mail address may be at most 30 characters long.";
    QTest::newRow("modify: password of 11")
        << QStringList{QStringLiteral("modify"), QStringLiteral("@bob"),
                       QStringLiteral("--password")}
        << "bobpw-longer"
        << "The password may be at most 10 characters long.";
    const QString taken =
        QStringLiteral("Player with this name already exists. Please enter different name.");
    QTest::newRow("modify: the manager's name")
        << QStringList{QStringLiteral("modify"),  QStringLiteral("@bob"),
                       QStringLiteral("--first"), QStringLiteral("Ann"),
                       QStringLiteral("--last"),  QStringLiteral("Boss")}
        << QString() << taken;
    // U+0455 looks like a Latin "s", so this name reads as "Boss" although its characters differ.
    // It must count as taken.
    QTest::newRow("modify: the manager's name with a Cyrillic s")
        << QStringList{QStringLiteral("modify"),  QStringLiteral("@bob"),
                       QStringLiteral("--first"), QStringLiteral("Ann"),
                       QStringLiteral("--last"),  QStringLiteral("Bo\u0455s")}
        << QString() << taken;
    // U+200B has no width, so the name looks exactly like "Ann". The expected refusal is the one
    // for a taken name, not the one for control characters.
    QTest::newRow("add: the manager's name with a zero width space")
        << add(QStringLiteral("An\u200Bn"), QStringLiteral("Boss")) << "pw" << taken;
    QTest::newRow("modify: a clean phone")
        << QStringList{QStringLiteral("modify"), QStringLiteral("@bob"), QStringLiteral("--phone"),
                       QStringLiteral("4712")}
        << QString() << QString();
}

void TestGavctlInputs::playerTexts() {
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // The rows write "@bob" where the id belongs; it is filled in here, in whichever argument it
    // appears.
    args.replaceInStrings(QStringLiteral("@bob"), QString::number(m_bob));
    // Counted anew for each row, because rows accepted earlier have added players.
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM Player")).toInt();
    const QString bobBefore =
        scalar(QStringLiteral("SELECT LastName || '|' || Email || '|' || Password FROM Player "
                              "WHERE PlayerId = %1")
                   .arg(m_bob))
            .toString();
    const Run r = gav(QStringList{QStringLiteral("player")} + args, 1, {}, password);
    // An accepted row is meant to change the pool, so the comparisons below apply to refused rows
    // only.
    if (message.isEmpty()) {
        QVERIFY2(r.code == 0, qPrintable(r.err));
        return;
    }
    QVERIFY2(r.code == 2 && r.err.contains(message), qPrintable(r.err.left(300)));
    // With the name of 100 000 characters, a message that repeated its input would be far above
    // this limit.
    QVERIFY2(r.err.size() < 500, "the message quotes the whole text");
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Player")).toInt(), before);
    QCOMPARE(scalar(QStringLiteral("SELECT LastName || '|' || Email || '|' || Password FROM "
                                   "Player WHERE PlayerId = %1")
                        .arg(m_bob))
                 .toString(),
             bobBefore);
}

void TestGavctlInputs::scoresAndSpreads_data() {
    QTest::addColumn<QString>("command");  // "spreads" (week 6, open) or "correct" (week 5)
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");

    QTest::newRow("Monday score of 40000")
        << "correct" << QByteArray("GameId,AwayScore,HomeScore,Mark\n15,40000,3,\n")
        << "AwayScore \"40000\" is not a score from 0 to 99";
    // The number is beyond the range of a signed 64-bit integer. The message must show the text as
    // typed, not a value that a conversion cut off or wrapped.
    QTest::newRow("score of twenty digits")
        << "correct" << QByteArray("GameId,AwayScore,HomeScore,Mark\n1,3,12345678901234567890,\n")
        << "HomeScore \"12345678901234567890\" is not a score from 0 to 99";
    QTest::newRow("score of 100") << "correct"
                                  << QByteArray("GameId,AwayScore,HomeScore,Mark\n2,100,3,\n")
                                  << "AwayScore \"100\" is not a score from 0 to 99";
    // Exponent notation is refused as not being a number at all. The next row writes the same size
    // in plain digits, which is accepted as a number and then fails the range check.
    QTest::newRow("spread of 1e+32") << "spreads" << QByteArray("GameId,Spread\n1,1e+32\n")
                                     << "Spread \"1e+32\" is not a number";
    QTest::newRow("spread of 10^32")
        << "spreads" << QByteArray("GameId,Spread\n1,100000000000000000000000000000000\n")
        << "Spreads must be numbers from -99.5 to 99.5 (game 1)";
    QTest::newRow("spread of -999 typed") << "spreads" << QByteArray("GameId,Spread\n1,-999\n")
                                          << "Spreads must be numbers from -99.5 to 99.5 (game 1)";
    QTest::newRow("spread of 100") << "spreads" << QByteArray("GameId,Spread\n15,100\n")
                                   << "Spreads must be numbers from -99.5 to 99.5 (game 15)";
    QTest::newRow("spreads: a line that is not UTF-8")
        << "spreads"
        << QByteArray(
               "GameId,Spread\n1,3\n15,\xa0"
               "7\n")
        << "input.csv: line 3: the line is not valid UTF-8 text";
    // C3 opens a two-byte sequence, but a line end follows instead of the second byte.
    QTest::newRow("results: a line that is not UTF-8")
        << "correct" << QByteArray("GameId,AwayScore,HomeScore,Mark\n1,3,7,\xc3\n")
        << "input.csv: line 2: the line is not valid UTF-8 text";
}

void TestGavctlInputs::scoresAndSpreads() {
    QFETCH(QString, command);
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    // Week 5 must be locked before its results can be corrected. The status is read in every row,
    // so the sheet is saved and the week locked just while it is still 1, and a row also works
    // when run by itself.
    if (scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 5")).toInt() == 1) {
        const Run save =
            asAnn({QStringLiteral("sheet"), QStringLiteral("save"), QStringLiteral("--week"),
                   QStringLiteral("5"), QStringLiteral("--player"), QStringLiteral("1"),
                   QStringLiteral("--picks"), QStringLiteral("1:BUF"), QStringLiteral("--yes")});
        QVERIFY2(save.code == 0, qPrintable(save.err));
        const Run lock =
            asAnn({QStringLiteral("week"), QStringLiteral("lock"), QStringLiteral("5")});
        QVERIFY2(lock.code == 0, qPrintable(lock.err));
    }
    const QString path = file(QStringLiteral("input.csv"));
    QVERIFY(WriteAll(path, csv));
    // Taken after the lock above, which itself changes the pool.
    const QByteArray before = digest();
    // --yes and, for "correct", --total are given so that the contents of the file are what is
    // left to refuse.
    const Run r =
        command == QLatin1String("correct")
            ? asAnn({QStringLiteral("week"), QStringLiteral("correct"), QStringLiteral("5"),
                     QStringLiteral("--results"), path, QStringLiteral("--total"),
                     QStringLiteral("30"), QStringLiteral("--yes")})
            : asAnn({QStringLiteral("week"), QStringLiteral("spreads"), QStringLiteral("6"),
                     QStringLiteral("--file"), path, QStringLiteral("--yes")});
    QVERIFY2(r.code == 2 && r.err.contains(message), qPrintable(r.err));
    QCOMPARE(digest(), before);
}

// The first two inputs would hang a careless reader: /dev/zero never ends, and opening a fifo for
// reading waits for a writer that never comes.
void TestGavctlInputs::inputFiles_data() {
    QTest::addColumn<QString>("results");  // made by inputFiles()
    QTest::addColumn<QString>("message");

    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "/dev/zero is not a regular file and cannot be read.";
    QTest::newRow("a fifo") << "fifo"
                            << "is not a regular file and cannot be read.";
    QTest::newRow("90 MB") << "big.csv"
                           << "is larger than 1024 KB: not a file of this kind.";
    // At about 300 kB this file stays below the limit of 1024 KB, so it gets past the size check
    // and must be stopped by the limit on the line length.
    QTest::newRow("a field of 300 kB") << "field.csv"
                                       << "line 2: the line is longer than 1000 characters";
}

void TestGavctlInputs::inputFiles() {
    QFETCH(QString, results);
    QFETCH(QString, message);
    const QString dir =
        file(QStringLiteral("inputs-") + QString::number(qHash(QTest::currentDataTag())));
    QVERIFY(QDir().mkpath(dir));
    QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/fifo")).constData(), 0600), 0);
    {
        // The inner block closes the file, and so flushes the header, before gavctl runs.
        QFile big(dir + QStringLiteral("/big.csv"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("GameId,AwayScore,HomeScore,Mark\n");
        // 90 << 20 is 94,371,840 bytes, or 92,160 KB, far above the limit of 1024 KB.
        QVERIFY(big.resize(90LL << 20));  // sparse: takes no disk
    }
    QVERIFY(WriteAll(dir + QStringLiteral("/field.csv"),
                     "GameId,AwayScore,HomeScore,Mark\n1," + QByteArray(300000, '7') + ",3,\n"));
    const QString path = results.startsWith(u'/') ? results : dir + u'/' + results;
    const QByteArray before = digest();
    const Run r = asAnn({QStringLiteral("week"), QStringLiteral("correct"), QStringLiteral("5"),
                         QStringLiteral("--results"), path});
    QVERIFY2(r.code == 2 && r.err.contains(message), qPrintable(r.err.left(300)));
    // The message has to stay short even when the offending field alone is 300 000 characters
    // long.
    QVERIFY2(r.err.size() < 300, qPrintable(QString::number(r.err.size())));
    QCOMPARE(digest(), before);
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestGavctlInputs)
#include "tst_gavctl_inputs.moc"
