#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Login.h"
#include "app/OpenPool.h"
#include "app/PlayerForm.h"
#include "app/Settings.h"
#include "app/StartWeek.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "store/CDatabase.h"
#include "support/ScriptedPrompts.h"
#include "support/SqliteFile.h"
#include "tst_rel_support.h"

// Bad input from outside the program, each met where the program really meets it: a damaged
// settings file at start-up, broken picks or ratings texts and Nulls in the pool file under the
// week's workflows and the login, malformed CSV files given to gavctl, a backup into a folder
// that does not exist and a restore from a file that is no pool. Every one ends with a message
// that says what is wrong, and nothing in the pool file changes.
namespace {

const QString kPassword = QStringLiteral("secret");

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

class TestRelBadInput : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;    // the user's configuration folder (the settings file)
    QTemporaryDir m_template;  // a prepared pool, copied for every case
    QString m_templatePath;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

    struct Run {
        int exitCode = -1;
        QString output;  // standard output and error
    };

    // gavctl on the case's pool, logged in as the manager unless asPlayer is false.
    Run gavctl(const QStringList& args, bool asPlayer = true) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.insert(QStringLiteral("GAV_PASSWORD"), kPassword);
        env.insert(QStringLiteral("GAV_NEW_PASSWORD"), kPassword);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList all{QStringLiteral("--pool"), m_dir->path()};
        if (asPlayer)
            all << QStringLiteral("--as") << QStringLiteral("1");
        p.start(QStringLiteral(GAVCTL_PATH), all + args);
        Run run;
        if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            run.output = QStringLiteral("gavctl did not run: ") + p.errorString();
            return run;
        }
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.output = QString::fromUtf8(p.readAll());
        return run;
    }

    QString caseFile(const QString& name) const { return m_dir->filePath(name); }

    void sql(const QString& statement, const Params& params = {}) {
        CDatabase db;
        db.Open(m_path);
        db.Execute(statement, params);
    }

    // The names in the pool folder besides the pool file itself.
    QStringList strayFiles() const {
        QStringList names = QDir(m_dir->path()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("GAV.MDB"));
        return names;
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_config.isValid() && m_template.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // Players 1 (the manager) to 12, 11 and 12 with quick picks; week 5 finished, week 6
        // locked, week 7 open with sheets.
        m_templatePath = m_template.filePath(QStringLiteral("GAV.MDB"));
        rel::createPool(m_templatePath, 12, 11);
        QRandomGenerator gen(77);
        QStringList results5;
        {
            CDatabase db;
            db.Open(m_templatePath);
            db.Execute(QStringLiteral("UPDATE Player SET Password = :pHash WHERE PlayerId = 1"),
                       {Param::T(QStringLiteral("pHash"), HashPassword(kPassword))});
            for (int week = 5; week <= 7; ++week)
                rel::addRandomSheets(db, week, 2, 10, gen);
            results5 = rel::randomResults(db, 5, gen);
        }
        for (const QStringList& args : {QStringList{QStringLiteral("lock"), m_templatePath,
                                                    QStringLiteral("5"), QStringLiteral("1")},
                                        QStringList{QStringLiteral("correct"), m_templatePath,
                                                    QStringLiteral("5"), QStringLiteral("2000")} +
                                            results5,
                                        QStringList{QStringLiteral("lock"), m_templatePath,
                                                    QStringLiteral("6"), QStringLiteral("2")}}) {
            const rel::HelperRun run = rel::runHelper(args);
            QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
        }
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("GAV.MDB"));
        QVERIFY(QFile::copy(m_templatePath, m_path));
        QFile::remove(SettingsFilePath());
    }
    void cleanup() { m_dir.reset(); }

    // A settings file cut short or full of binary bytes: start-up opens the pool and logs the
    // manager in without a message, and what the file held is still there afterwards.
    void damagedSettingsFile_data() {
        QTest::addColumn<QByteArray>("content");
        QByteArray binary(4096, '\0');
        QRandomGenerator gen(3);
        for (char& c : binary)
            c = static_cast<char>(gen.bounded(256));
        QTest::newRow("binary") << binary;
        QTest::newRow("cut in a section name") << QByteArray("[us");
        QTest::newRow("cut in a key") << QByteArray("[user]\r\nFirstNa");
        QTest::newRow("cut in the busy timeout")
            << QByteArray("[database]\r\nBusyTimeoutMs=99999999999999999999");
        QTest::newRow("NUL bytes in the values")
            << QByteArray("[user]\r\nFirstName=P\0at\r\nLastName=\0\r\n", 36);
    }
    void damagedSettingsFile() {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath()));
        writeAll(SettingsFilePath(), content);
        ScriptedPrompts p;
        Pool pool1;
        QVERIFY(OpenPoolDatabase(pool1.Database, m_path));
        pool1.Load();
        CLogin login(pool1);
        login.LoadPlayerNames();
        QVERIFY(login.Ok(1, kPassword).done());
        VERIFY_PROMPTS(p);
        QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QStringLiteral("Pat"));
        QCOMPARE(ReadSetting(QStringLiteral("LastName")), QStringLiteral("Manager"));
        const QByteArray after = readAll(SettingsFilePath());
        for (const QByteArray& line : content.split('\n'))
            if (!line.startsWith("FirstName") && !line.startsWith("LastName"))
                QVERIFY2(after.contains(line), "a line of the settings file was lost");
    }

    // A picks or ratings text of the wrong length or with a code above 255, read from the file by
    // the week's workflows: each stops with a message naming the text, and the pool file is
    // exactly as it was (the broken row included, so it can be mended).
    void brokenSheetTexts_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("week");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("workflow");  // lock, correct or rank (gavctl show rank)

        const QString blank = Picks::Blank();
        const QVariant shortText = blank.left(14);
        const QVariant longText = blank + QLatin1Char('x');
        const QVariant wideCode = blank.left(3) + QChar(0x100) + blank.mid(4);
        const QVariant bytes = QByteArray(15, '\xff');  // not even UTF-8
        const QVariant number = 5;
        struct Workflow {
            const char* name;
            int week;
        };
        for (const Workflow w : {Workflow{"lock", 7}, Workflow{"correct", 6}, Workflow{"rank", 5}})
            for (const char* column : {"Picks", "CRatings"}) {
                const auto row = [&](const char* what, const QVariant& value) {
                    QTest::addRow("%s: %s %s", w.name, column, what)
                        << "Sheet" << column << w.week << value << w.name;
                };
                row("of 14 characters", shortText);
                row("of 16 characters", longText);
                row("with code 256", wideCode);
                row("stored as bytes", bytes);
                row("stored as a number", number);
            }
        QTest::addRow("rank: correction sheet Picks of 14 characters")
            << "CorrectionSheet"
            << "Picks" << 5 << shortText << "rank";
        QTest::addRow("rank: correction sheet Picks with code 256")
            << "CorrectionSheet"
            << "Picks" << 5 << wideCode << "rank";
    }
    void brokenSheetTexts() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, week);
        QFETCH(QVariant, value);
        QFETCH(QString, workflow);
        if (table == QLatin1String("CorrectionSheet"))
            sql(QStringLiteral("INSERT OR REPLACE INTO CorrectionSheet (WeekId, Picks) "
                               "VALUES (%1, '')")
                    .arg(week));
        {
            CDatabase db;
            db.Open(m_path);
            SqliteFile q(db.Handle());
            QVERIFY2(q.Exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE WeekId = ? %3")
                                .arg(table, column,
                                     table == QLatin1String("Sheet") ? "AND PlayerId = 4" : ""),
                            {value, week}),
                     qPrintable(q.Error()));
            QCOMPARE(q.Changes(), 1);
        }
        const QMap<QString, QByteArray> before = rel::digest(m_path);

        QString output;
        bool stopped = false;
        if (workflow == QLatin1String("rank")) {
            const Run run =
                gavctl({QStringLiteral("show"), QStringLiteral("rank"), QString::number(week)});
            output = run.output;
            stopped = run.exitCode == 2;
        } else {
            QStringList args{workflow, m_path, QString::number(week)};
            if (workflow == QLatin1String("lock")) {
                args << QStringLiteral("7");
            } else {
                CDatabase db;
                db.Open(m_path);
                QRandomGenerator gen(9);
                args << QStringLiteral("2000") << rel::randomResults(db, week, gen);
            }
            const rel::HelperRun run = rel::runHelper(args);
            output = run.errors + run.lines.join(QLatin1Char('\n'));
            stopped = run.exitStatus == QProcess::NormalExit && run.exitCode == 3;
        }
        QVERIFY2(stopped, qPrintable(output));
        QVERIFY2(
            output.contains(QLatin1String("Error 13")) &&
                output.contains(
                    QStringLiteral("stored %1 text")
                        .arg(table == QLatin1String("Sheet") ? column : QStringLiteral("Picks"))),
            qPrintable(output));
        const QMap<QString, QByteArray> after = rel::digest(m_path);
        QVERIFY2(after == before,
                 qPrintable(QStringLiteral("changed: ") +
                            rel::differingTables(before, after).join(QLatin1Char(' '))));
    }

    // A Null in a player column that is read without a Null test. The error is shown, and a pool
    // whose player list could not be read is not taken for a new pool: nobody is registered as
    // its first player, and the manager's row is not overwritten.
    void nullPlayerColumn_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("front");  // start-up or gavctl
        for (const char* column : {"LastName", "FirstName", "Password", "PhoneExt"}) {
            QTest::addRow("%s, start-up", column) << column << "start-up";
            QTest::addRow("%s, gavctl player add", column) << column << "gavctl";
        }
    }
    void nullPlayerColumn() {
        QFETCH(QString, column);
        QFETCH(QString, front);
        sql(QStringLiteral("UPDATE Player SET %1 = NULL WHERE PlayerId = 1").arg(column));
        const QMap<QString, QByteArray> before = rel::digest(m_path);

        if (front == QLatin1String("gavctl")) {
            const Run run = gavctl({QStringLiteral("player"), QStringLiteral("add"),
                                    QStringLiteral("--first"), QStringLiteral("Eve")},
                                   false);
            QVERIFY2(run.output.contains(QLatin1String("Error 94")), qPrintable(run.output));
            QVERIFY2(run.exitCode == 2, qPrintable(run.output));
        } else {
            ScriptedPrompts p;
            p.allow(QStringLiteral("Error 94 occurred"));
            Pool pool;
            QVERIFY(OpenPoolDatabase(pool.Database, m_path));
            pool.Load(ShowError);  // as the start-up loads it
            StartUpForms forms;
            forms.login = [](CLogin&) {};
            forms.player = [](CPlayerForm& f) {
                f.SetText(CPlayerForm::Field::FirstName, QStringLiteral("Eve"));
                f.SetText(CPlayerForm::Field::LastName, QStringLiteral("Intruder"));
                f.SetText(CPlayerForm::Field::Password, QStringLiteral("mine"));
                f.SetText(CPlayerForm::Field::VerPwd, QStringLiteral("mine"));
                f.Ok();
            };
            forms.rules = [](Pool&) {};
            const bool loggedIn = LoginOrRegister(pool, forms);
            VERIFY_PROMPTS(p);
            QVERIFY2(p.texts().join(' ').contains(QLatin1String("Error 94")),
                     qPrintable(p.texts().join('\n')));
            QVERIFY2(!loggedIn || !pool.Player || pool.Player->FirstName() != "Eve",
                     "a new first player was registered in a pool that has players");
        }
        const QMap<QString, QByteArray> after = rel::digest(m_path);
        QVERIFY2(after == before,
                 qPrintable(QStringLiteral("changed: ") +
                            rel::differingTables(before, after).join(QLatin1Char(' '))));
    }

    // Malformed CSV files given to gavctl: the command fails with the file's name, the line and
    // what is wrong, and nothing of the file is applied, not even its good lines.
    void malformedCsv_data() {
        QTest::addColumn<QStringList>("command");  // "@" stands for the CSV file
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");

        const QStringList spreads{QStringLiteral("week"), QStringLiteral("spreads"),
                                  QStringLiteral("7"), QStringLiteral("--file"),
                                  QStringLiteral("@")};
        const QStringList results{QStringLiteral("week"), QStringLiteral("correct"),
                                  QStringLiteral("6"),    QStringLiteral("--results"),
                                  QStringLiteral("@"),    QStringLiteral("--yes")};
        QTest::newRow("spreads: wrong header")
            << spreads << QByteArray("Game,Spread\r\n1,3\r\n") << "line 1";
        QTest::newRow("spreads: a field missing in line 3")
            << spreads << QByteArray("GameId,Spread\r\n1,3\r\n2\r\n") << "line 3";
        QTest::newRow("spreads: a field too many")
            << spreads << QByteArray("GameId,Spread\r\n1,3,4\r\n") << "line 2";
        QTest::newRow("spreads: unterminated quote")
            << spreads << QByteArray("GameId,Spread\r\n1,\"3\r\n2,4\r\n") << "line 2";
        QTest::newRow("spreads: not a number")
            << spreads << QByteArray("GameId,Spread\n1,3\n2,three\n") << "line 3";
        QTest::newRow("spreads: no such game")
            << spreads << QByteArray("GameId,Spread\n1,3\n99,1\n") << "line 3";
        QTest::newRow("spreads: empty line inside")
            << spreads << QByteArray("GameId,Spread\n1,3\n\n2,1\n") << "line 3";
        QTest::newRow("spreads: binary")
            << spreads << QByteArray("\x00\xff\xfe\x01,\x02\n", 7) << "line 1";
        QTest::newRow("spreads: empty file") << spreads << QByteArray() << "SPREADS.csv";
        QTest::newRow("results: wrong header")
            << results << QByteArray("GameId,Away,Home,Mark\n1,1,2,\n") << "line 1";
        QTest::newRow("results: score not a number")
            << results << QByteArray("GameId,AwayScore,HomeScore,Mark\n1,10,2x,\n") << "line 2";
        QTest::newRow("results: score of three digits")
            << results << QByteArray("GameId,AwayScore,HomeScore,Mark\n1,100,2,\n") << "line 2";
        QTest::newRow("results: unknown mark")
            << results << QByteArray("GameId,AwayScore,HomeScore,Mark\n1,,,win\n") << "line 2";
        QTest::newRow("results: game twice")
            << results << QByteArray("GameId,AwayScore,HomeScore,Mark\n1,3,7,\n1,7,3,\n")
            << "line 3";
    }
    void malformedCsv() {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        const QString file =
            caseFile(command.contains(QLatin1String("spreads")) ? QStringLiteral("SPREADS.csv")
                                                                : QStringLiteral("RESULTS.csv"));
        writeAll(file, csv);
        command.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), file);
        const QMap<QString, QByteArray> before = rel::digest(m_path);
        const Run run = gavctl(command);
        QVERIFY2(run.exitCode == 2, qPrintable(run.output));
        QVERIFY2(run.output.contains(QFileInfo(file).fileName()) && run.output.contains(message),
                 qPrintable(run.output));
        QCOMPARE(rel::digest(m_path), before);
    }

    // A season in malformed CSV files: gavctl init creates no pool file at all.
    void malformedSeasonCreatesNothing() {
        const QString teams = caseFile(QStringLiteral("TEAMS.csv"));
        const QString games = caseFile(QStringLiteral("GAMES.csv"));
        writeAll(teams,
                 "TeamId,TeamCity,TeamName,TeamAbbrev,DivisionId,ConferenceId\n"
                 "1,Buffalo,Bills,BUF,1,1\nx,Miami,Dolphins,MIA,1,1\n");
        writeAll(games, "WeekId,GameId,GameDay,AwayAbbrev,HomeAbbrev\n");
        QFile::remove(m_path);
        const Run run = gavctl({QStringLiteral("init"), QStringLiteral("--teams"), teams,
                                QStringLiteral("--games"), games},
                               false);
        QVERIFY2(run.exitCode == 2, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("TEAMS.csv")) &&
                     run.output.contains(QLatin1String("line 3")),
                 qPrintable(run.output));
        QVERIFY2(!QFile::exists(m_path), "a pool file was left behind");
    }

    // A backup into a folder that does not exist: refused with the folder's name, no file made
    // anywhere, the pool as it was.
    void backupIntoMissingFolder() {
        const QString target = caseFile(QStringLiteral("no/such/folder/gavbak.mdb"));
        const QByteArray pool = readAll(m_path);
        const Run run = gavctl({QStringLiteral("backup"), target});
        QVERIFY2(run.exitCode == 2, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("does not exist")) &&
                     run.output.contains(QDir::toNativeSeparators(caseFile("no/such/folder"))),
                 qPrintable(run.output));
        QVERIFY(!QFileInfo::exists(caseFile(QStringLiteral("no"))));
        QCOMPARE(readAll(m_path), pool);
        QCOMPARE(strayFiles(), QStringList());
    }

    // A restore from a file that is not a sound pool database: refused, the pool file untouched
    // byte for byte, and nothing left behind in the pool's folder.
    void restoreFromNonPoolFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("other SQLite database") << "foreign";
        QTest::newRow("pool file cut in half") << "half";
        QTest::newRow("pool file with a damaged page") << "damaged";
        QTest::newRow("missing file") << "missing";
    }
    void restoreFromNonPoolFile() {
        QFETCH(QString, kind);
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath(QStringLiteral("gavbak.mdb"));
        const QByteArray good = readAll(m_path);
        if (kind == QLatin1String("text")) {
            writeAll(chosen, "These are my notes, not a pool.\r\n");
        } else if (kind == QLatin1String("empty")) {
            writeAll(chosen, QByteArray());
        } else if (kind == QLatin1String("foreign")) {
            SqliteFile raw(chosen);
            QVERIFY(raw.IsOpen());
            QVERIFY(raw.Exec(QStringLiteral("CREATE TABLE Sheet (x)")));
        } else if (kind == QLatin1String("half")) {
            writeAll(chosen, good.left(good.size() / 2));
        } else if (kind == QLatin1String("damaged")) {
            QByteArray bytes = good;
            // A page in the middle of the file, its header and cell pointers overwritten.
            const qsizetype page = (bytes.size() / 4096 / 2) * 4096;
            for (int i = 0; i < 64; ++i)
                bytes[page + i] = char(0x5a);
            writeAll(chosen, bytes);
        }
        const Run run = gavctl({QStringLiteral("restore"), chosen});
        QVERIFY2(run.exitCode == 2, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("The database was not restored")),
                 qPrintable(run.output));
        QCOMPARE(readAll(m_path), good);
        QCOMPARE(strayFiles(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestRelBadInput)
#include "tst_rel_badinput.moc"
