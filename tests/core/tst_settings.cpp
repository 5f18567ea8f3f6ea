/*
 * Tests the reading and writing of the settings file byte by byte, and a few small text helpers
 * beside it. Each test runs on a private settings folder: init() points XDG_CONFIG_HOME at a new
 * temporary directory, and cleanup() puts the old value back. Most settings tests craft the file
 * with WriteAll(), call the read or write functions, then compare the value read back or the raw
 * bytes from ReadAll(). A ScriptedPrompts object stands by in those tests, so that messages to the
 * user are checked as well as results. The last tests cover blank picks, week status names and
 * version texts and need no file.
 */
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Settings.h"
#include "base/Globals.h"
#include "support/ScriptedPrompts.h"

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Tests that care
// whether the file exists ask QFileInfo instead.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Replaces the whole file. The folder is made first because the temporary directory starts out
// empty and opening a file does not create its parents.
void WriteAll(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY and QCOMPARE return only from the function they stand in: a failure here marks the
    // test as failed, but the calling test still runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

}  // namespace

// Qt Test runs the private slots in declared order and feeds each row of an "_data" slot to the
// slot of the same name. init() and cleanup() surround every row, so no row sees the file another
// one wrote.
class TstSettings : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void filePath();
    void missingFileReadsEmpty();
    void firstWriteCreatesFileAndSection();
    void read_data();
    void read();
    void write_data();
    void write();
    void writeCutsValue_data();
    void writeCutsValue();
    void writeRefusesBadNames_data();
    void writeRefusesBadNames();
    void binaryFileReadsWithoutCrash();
    void truncatedFiles_data();
    void truncatedFiles();
    void unreadableFile();
    void busyTimeout_data();
    void busyTimeout();

    void blankPicks();
    void weekStatusName_data();
    void weekStatusName();
    void versionText_data();
    void versionText();

  private:
    // Held by pointer so that each test gets a new directory; destroying the object deletes the
    // directory with the settings file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The variable's value from before the test; empty stands for "not set".
    QByteArray m_oldConfigHome;
};

void TstSettings::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    // This must come before any call that works out the settings path, or the test would touch the
    // settings of the user who runs it. encodeName gives the bytes in the file system's own
    // encoding.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
}

void TstSettings::cleanup() {
    // qgetenv gives an empty array for an unset variable too, so an empty old value is restored by
    // unsetting it.
    if (m_oldConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    m_dir.reset();
}

void TstSettings::filePath() {
    QCOMPARE(SettingsFilePath(), m_dir->path() + QStringLiteral("/GAV 96/gav.ini"));
}

// A missing file is no error: reads give an empty string or the caller's default, nothing is
// prompted, and reading does not create the file.
void TstSettings::missingFileReadsEmpty() {
    ScriptedPrompts p;
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QString());
    QCOMPARE(ReadSettingIn(QStringLiteral("database"), QStringLiteral("X"), QStringLiteral("d")),
             QStringLiteral("d"));
    QVERIFY(!QFileInfo::exists(SettingsFilePath()));
    VERIFY_PROMPTS(p);
}

// The exact bytes matter here: the first write makes the folder, the file and the section header,
// and the second puts its key below the first without a second header.
void TstSettings::firstWriteCreatesFileAndSection() {
    ScriptedPrompts p;
    QVERIFY(
        WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), QStringLiteral("Jo")));
    QCOMPARE(ReadAll(SettingsFilePath()), QByteArray("[user]\nFirstName=Jo\n"));
    QVERIFY(
        WriteSetting(QStringLiteral("user"), QStringLiteral("LastName"), QStringLiteral("Doe")));
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QStringLiteral("Jo"));
    QCOMPARE(ReadSetting(QStringLiteral("LastName")), QStringLiteral("Doe"));
    QCOMPARE(ReadAll(SettingsFilePath()), QByteArray("[user]\nFirstName=Jo\nLastName=Doe\n"));
    VERIFY_PROMPTS(p);
}

// Each row is a whole file, the section and key to look up, and the value expected. An empty
// expected value covers both a missing key and a key without a value.
void TstSettings::read_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("[user]\nFirstName=Jo\n") << "user"
                           << "FirstName"
                           << "Jo";
    QTest::newRow("missing key") << QByteArray("[user]\nLastName=Doe\n") << "user"
                                 << "FirstName"
                                 << "";
    QTest::newRow("missing section") << QByteArray("[other]\nFirstName=Jo\n") << "user"
                                     << "FirstName"
                                     << "";
    // The search for a key ends at the next section header, so FirstName under [db] does not count
    // for [user].
    QTest::newRow("key of a later section")
        << QByteArray("[user]\nLastName=Doe\n[db]\nFirstName=Jo\n") << "user"
        << "FirstName"
        << "";
    QTest::newRow("letter case") << QByteArray("[USER]\nfirstname=Jo\n") << "user"
                                 << "FirstName"
                                 << "Jo";
    // Blanks go from around the section name, the key and the value, but the one inside "Jo Ann"
    // stays.
    QTest::newRow("blanks trimmed")
        << QByteArray("  [ user ]  \n  FirstName =  Jo Ann  \n") << "user"
        << "FirstName"
        << "Jo Ann";
    QTest::newRow("crlf") << QByteArray("[user]\r\nFirstName=Jo\r\n") << "user"
                          << "FirstName"
                          << "Jo";
    QTest::newRow("empty value") << QByteArray("[user]\nFirstName=\n") << "user"
                                 << "FirstName"
                                 << "";
    // Only the first equals sign splits the line; later ones belong to the value.
    QTest::newRow("equals in value") << QByteArray("[user]\nFirstName=a=b\n") << "user"
                                     << "FirstName"
                                     << "a=b";
    QTest::newRow("first of two keys")
        << QByteArray("[user]\nFirstName=Jo\nFirstName=Al\n") << "user"
        << "FirstName"
        << "Jo";
    // The length is given because a plain C string would end at the NUL: 7 bytes of header line,
    // 10 of "FirstName=", 2 of "Jo", the NUL, 6 of "hidden" and the line end make 27.
    QTest::newRow("cut at NUL") << QByteArray::fromRawData("[user]\nFirstName=Jo\0hidden\n", 27)
                                << "user"
                                << "FirstName"
                                << "Jo";
    QTest::newRow("cut at 255") << ("[user]\nFirstName=" + QByteArray(300, 'x') + "\n") << "user"
                                << "FirstName" << QString(255, QLatin1Char('x'));
    QTest::newRow("utf-8") << QByteArray("[user]\nLastName=M\xc3\xbcller\n") << "user"
                           << "LastName" << QStringLiteral("M\u00fcller");
    // "[user" without its closing bracket opens no section, and lines with no equals sign or no
    // key are passed over without ending the section.
    QTest::newRow("garbage lines skipped")
        << QByteArray("\x01\x02garbage\n[user\n[user]\nno equals here\n=novalue\nFirstName=Jo\n")
        << "user"
        << "FirstName"
        << "Jo";
    QTest::newRow("other section")
        << QByteArray("[user]\nA=1\n[database]\nBusyTimeoutMs=900\n") << "database"
        << "BusyTimeoutMs"
        << "900";
}

void TstSettings::read() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    WriteAll(SettingsFilePath(), content);
    ScriptedPrompts p;
    QCOMPARE(ReadSettingIn(section, key), expected);
    // ReadSetting() takes no section and reads from [user], so it must agree with ReadSettingIn()
    // on those rows.
    if (section == QLatin1String("user"))
        QCOMPARE(ReadSetting(key), expected);
    VERIFY_PROMPTS(p);
}

// Rows give the file before and after "Joe" is written. The comparison is by bytes, so remarks,
// garbage, blank lines and line ends outside the written line must survive.
void TstSettings::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("empty file") << QByteArray() << "user"
                                << "FirstName" << QByteArray("[user]\nFirstName=Joe\n");
    QTest::newRow("replace, keep the rest")
        << QByteArray("; remark\n[db]\nX=1\n[user]\nFirstName=Al\nLastName=B\n") << "user"
        << "FirstName" << QByteArray("; remark\n[db]\nX=1\n[user]\nFirstName=Joe\nLastName=B\n");
    // The matched line is written anew with the caller's spelling of the key and no blanks around
    // the equals sign, while the header keeps its own letter case.
    QTest::newRow("replace, any letter case")
        << QByteArray("[USER]\nfirstname = Al\n") << "user"
        << "FirstName" << QByteArray("[USER]\nFirstName=Joe\n");
    // A new key goes straight after the section's last filled line, so the blank line that parts
    // the two sections stays where it was.
    QTest::newRow("add key before next section")
        << QByteArray("[user]\nLastName=B\n\n[db]\nX=1\n") << "user"
        << "FirstName" << QByteArray("[user]\nLastName=B\nFirstName=Joe\n\n[db]\nX=1\n");
    QTest::newRow("add key to empty section")
        << QByteArray("[user]\n[db]\nX=1\n") << "user"
        << "FirstName" << QByteArray("[user]\nFirstName=Joe\n[db]\nX=1\n");
    // The unfinished last line must get its line end first, or the new text would run on from
    // "X=1"; a blank line then sets the new section apart.
    QTest::newRow("add section, no final line end")
        << QByteArray("[db]\nX=1") << "user"
        << "FirstName" << QByteArray("[db]\nX=1\n\n[user]\nFirstName=Joe\n");
    // New lines take the line end the file already uses.
    QTest::newRow("crlf kept") << QByteArray("[user]\r\nLastName=B\r\n") << "user"
                               << "FirstName"
                               << QByteArray("[user]\r\nLastName=B\r\nFirstName=Joe\r\n");
    QTest::newRow("crlf new section")
        << QByteArray("[db]\r\nX=1\r\n") << "user"
        << "FirstName" << QByteArray("[db]\r\nX=1\r\n\r\n[user]\r\nFirstName=Joe\r\n");
    QTest::newRow("garbage kept") << QByteArray("junk \x01\x02\n[user]\n???\nFirstName=Al\n")
                                  << "user"
                                  << "FirstName"
                                  << QByteArray("junk \x01\x02\n[user]\n???\nFirstName=Joe\n");
    QTest::newRow("same key elsewhere untouched")
        << QByteArray("[db]\nFirstName=Z\n[user]\n") << "user"
        << "FirstName" << QByteArray("[db]\nFirstName=Z\n[user]\nFirstName=Joe\n");
    QTest::newRow("other section")
        << QByteArray("[user]\nFirstName=Al\n") << "database"
        << "FirstName" << QByteArray("[user]\nFirstName=Al\n\n[database]\nFirstName=Joe\n");
}

void TstSettings::write() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    // The "empty file" row writes nothing beforehand, so it really tests a write with no file
    // there.
    if (!before.isEmpty())
        WriteAll(SettingsFilePath(), before);
    ScriptedPrompts p;
    QVERIFY(WriteSetting(section, key, QStringLiteral("Joe")));
    QCOMPARE(ReadAll(SettingsFilePath()), after);
    QCOMPARE(ReadSettingIn(section, key), QStringLiteral("Joe"));
    VERIFY_PROMPTS(p);
}

// Values are cut, not refused: at 255 characters, at a NUL and at either kind of line break.
void TstSettings::writeCutsValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("255 characters kept")
        << QString(255, QLatin1Char('y')) << QString(255, QLatin1Char('y'));
    QTest::newRow("cut at 255") << QString(300, QLatin1Char('y')) << QString(255, QLatin1Char('y'));
    QTest::newRow("cut at NUL") << (QStringLiteral("Jo") + QChar(0) + QStringLiteral("e")) << "Jo";
    QTest::newRow("cut at line break") << "Jo\nLastName=Evil"
                                       << "Jo";
    QTest::newRow("cut at carriage return") << "Jo\r[db]"
                                            << "Jo";
    QTest::newRow("empty value") << ""
                                 << "";
}

// Two line ends are the header's and the key's. Were "Jo\nLastName=Evil" stored whole, there would
// be three, and LastName would read "Evil".
void TstSettings::writeCutsValue() {
    QFETCH(QString, value);
    QFETCH(QString, stored);
    ScriptedPrompts p;
    QVERIFY(WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), value));
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), stored);
    // The value cannot add lines or keys of its own.
    QCOMPARE(ReadAll(SettingsFilePath()).count('\n'), 2);
    QCOMPARE(ReadSetting(QStringLiteral("LastName")), QString());
    VERIFY_PROMPTS(p);
}

// These names could not be read back as written. Key "a=b" with value "v" would give the line
// "a=b=v", which reads as key "a" with value "b=v"; an empty key would give "=v", which the reader
// skips.
void TstSettings::writeRefusesBadNames_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty key") << "user"
                               << "";
    QTest::newRow("key with equals") << "user"
                                     << "a=b";
    QTest::newRow("key with line break") << "user"
                                         << "a\nb";
    QTest::newRow("key like a section") << "user"
                                        << "[db]";
    QTest::newRow("empty section") << ""
                                   << "FirstName";
    QTest::newRow("section with bracket") << "us]er"
                                          << "FirstName";
    QTest::newRow("section with line break") << "user\n[x"
                                             << "FirstName";
}

void TstSettings::writeRefusesBadNames() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    ScriptedPrompts p;  // the error is the caller's to show
    // Unlike a value that is too long, a bad name fails the whole call with error 5, before any
    // file is created.
    const Outcome written = WriteSetting(section, key, QStringLiteral("v"));
    QVERIFY(written.failed());
    QCOMPARE(written.error(), 5);
    QVERIFY(!written.told());
    QVERIFY(!QFileInfo::exists(SettingsFilePath()));
    VERIFY_PROMPTS(p);
}

void TstSettings::binaryFileReadsWithoutCrash() {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator gen(1234);
    QByteArray garbage(64 * 1024, '\0');
    for (char& c : garbage)
        c = static_cast<char>(gen.bounded(256));
    WriteAll(SettingsFilePath(), garbage);

    ScriptedPrompts p;
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QString());
    QVERIFY(
        WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), QStringLiteral("Jo")));
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QStringLiteral("Jo"));
    // The section is added behind the garbage, which must stay unchanged down to the last byte.
    QVERIFY(ReadAll(SettingsFilePath()).startsWith(garbage));
    VERIFY_PROMPTS(p);

    // A readable section inside binary data is still found.
    static const char kSection[] = "\n[user]\nFirstName=Bob\0\xff\xfe\n";
    // The size comes from the array, less the closing NUL, because the text has a NUL of its own
    // after "Bob". That NUL also ends the value, so the two bytes behind it are not read.
    const QByteArray section(kSection, sizeof kSection - 1);
    // The line break that opens the section text ends the garbage before it, so the header starts
    // a line of its own.
    WriteAll(SettingsFilePath(), garbage.left(500) + section + garbage.mid(500, 500));
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QStringLiteral("Bob"));
    VERIFY_PROMPTS(p);
}

void TstSettings::truncatedFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("firstName");
    const QByteArray full("[user]\r\nFirstName=Jo\r\nLastName=Doe\r\n");
    // One row for each length from nothing to the whole file, both ends included: 36 bytes give 37
    // rows.
    for (qsizetype n = 0; n <= full.size(); ++n) {
        // Until the value is complete, it reads as far as it was written.
        QString expected;
        const qsizetype valueAt = full.indexOf("Jo");
        // "Jo" starts at offset 18, so 18 bytes expect an empty value, 19 expect "J", and 20 or
        // more expect "Jo". At 21 bytes the file ends in a lone carriage return, which must not
        // show up in the value.
        if (n > valueAt)
            expected = QString::fromLatin1(full.mid(valueAt, qMin<qsizetype>(n - valueAt, 2)));
        QTest::addRow("%lld bytes", static_cast<long long>(n)) << full.left(n) << expected;
    }
}

// Writing to a cut file must work too. The new LastName needs a line of its own: joined to a cut
// "FirstName=J", it would change the first name, which the last comparison would catch.
void TstSettings::truncatedFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, firstName);
    WriteAll(SettingsFilePath(), content);
    ScriptedPrompts p;
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), firstName);
    QVERIFY(
        WriteSetting(QStringLiteral("user"), QStringLiteral("LastName"), QStringLiteral("Roe")));
    QCOMPARE(ReadSetting(QStringLiteral("LastName")), QStringLiteral("Roe"));
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), firstName);
    VERIFY_PROMPTS(p);
}

void TstSettings::unreadableFile() {
    // A folder where the file should be: it can be neither read nor replaced.
    QVERIFY(QDir().mkpath(SettingsFilePath()));
    ScriptedPrompts p;
    // Reading tells the user about the error itself and then gives an empty value, whereas a file
    // that is merely missing stays silent.
    p.expect(QStringLiteral("Error 75 occurred"));
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QString());
    VERIFY_PROMPTS(p);
    // Writing shows nothing and hands error 75 back in the Outcome, so no further message is
    // scripted for it.
    const Outcome written =
        WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), QStringLiteral("Jo"));
    QVERIFY(written.failed());
    QCOMPARE(written.error(), 75);
    VERIFY_PROMPTS(p);
    QVERIFY(QFileInfo(SettingsFilePath()).isDir());
}

// 2000 is the fallback for a missing, empty, non-numeric or negative entry. Zero is a valid
// setting and must not be taken for "not set".
void TstSettings::busyTimeout_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected");
    QTest::newRow("no file") << QByteArray() << 2000;
    QTest::newRow("set") << QByteArray("[database]\nBusyTimeoutMs=5000\n") << 5000;
    QTest::newRow("zero") << QByteArray("[database]\nBusyTimeoutMs=0\n") << 0;
    QTest::newRow("not a number") << QByteArray("[database]\nBusyTimeoutMs=soon\n") << 2000;
    QTest::newRow("negative") << QByteArray("[database]\nBusyTimeoutMs=-5\n") << 2000;
    QTest::newRow("empty") << QByteArray("[database]\nBusyTimeoutMs=\n") << 2000;
    QTest::newRow("other section") << QByteArray("[user]\nBusyTimeoutMs=5000\n") << 2000;
}

void TstSettings::busyTimeout() {
    QFETCH(QByteArray, content);
    QFETCH(int, expected);
    if (!content.isEmpty())
        WriteAll(SettingsFilePath(), content);
    QCOMPARE(BusyTimeoutSetting(), expected);
}

// A blank is fifteen characters of code 255, not spaces or an empty string. Each must turn into
// exactly one byte 0xFF in Latin-1.
void TstSettings::blankPicks() {
    const QString& blank = BlankPicks();
    QCOMPARE(blank.size(), 15);
    for (QChar c : blank)
        QCOMPARE(c.unicode(), char16_t(255));
    QCOMPARE(blank.toLatin1(), QByteArray(15, '\xff'));
}

// Codes 1 to 5 have names; the rows on either side, 0, 6 and -1, check that a code out of range
// gives an empty text.
void TstSettings::weekStatusName_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "Open";
    QTest::newRow("2") << 2 << "Locked";
    QTest::newRow("3") << 3 << "Correcting";
    QTest::newRow("4") << 4 << "Finished";
    QTest::newRow("5") << 5 << "Unlocked";
    QTest::newRow("6") << 6 << "";
    QTest::newRow("-1") << -1 << "";
}

void TstSettings::weekStatusName() {
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(WeekStatusName(code), name);
}

// Major number 0 means a beta, and its minor number is left out: 0 and 9 give "Version Beta 32
// bit".
void TstSettings::versionText_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.0") << 1 << 0 << "Version 1.0 32 bit";
    QTest::newRow("2.13") << 2 << 13 << "Version 2.13 32 bit";
    QTest::newRow("beta") << 0 << 9 << "Version Beta 32 bit";
}

void TstSettings::versionText() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QCOMPARE(VersionText(major, minor), text);
    // The call without arguments is compared through the build's own version macros, so a new
    // version number does not break the test.
    QCOMPARE(VersionText(), VersionText(GAV_VERSION_MAJOR, GAV_VERSION_MINOR));
}

// No GUI application is started, so the tests run without a display. The moc file is included
// after the class because Q_OBJECT is used in a source file, not in a header.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
