/*
 * Opens the program's smaller windows through the calls the program itself uses and checks what a
 * user would see and be able to do there. A modal window holds up its caller until it closes, so
 * those tests first register a handler with a ModalDriver, then make the opening call, and
 * afterwards require that no handler was missed. The help viewer does not block: its tests pass an
 * owner widget and look the viewer up among the owner's children. Tests that need players build a
 * pool of their own, so none relies on what another left behind.
 */
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/Login.h"
#include "base/Globals.h"
#include "model/Pool.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FHelp.h"
#include "ui/FLogin.h"
#include "ui/FMasterPassword.h"
#include "ui/FSplash.h"
#include "ui/Images.h"
#include "ui/ShellEntries.h"
#include "ui/frmAbout.h"

using UiTest::Find;

// The splash and about windows, the help viewer with its topics and search, and the master
// password window.
class TstShellWindows : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void splashShowsTitleAndVersion();
    void aboutClosesWithOk();
    // Qt Test pairs this slot with the one of the same name without _data and runs that one once
    // per row, so both must be renamed together.
    void everyWindowTopicHasItsPage_data();
    void everyWindowTopicHasItsPage();
    void searchFindsKeywordsAndPageText();
    void pagesShowTheirPictures();
    void f1InLoginOpensItsTopic();
    void masterPasswordChangedByManager();
};

void TstShellWindows::splashShowsTitleAndVersion() {
    FSplash splash;
    splash.ShowNow();
    QVERIFY(splash.isVisible());
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(Find<QLabel>(&splash, QStringLiteral("imgSplash"))->accessibleName(),
             Images::Describe(Images::Pic::Splash));
    QCOMPARE(Find<QLabel>(&splash, QStringLiteral("lblVersion"))->text(), VersionText());
    // With neither a frame nor a push button, the splash shows the user nothing to close it with.
    QVERIFY(splash.findChildren<QPushButton*>().isEmpty());
    UiTest::Screenshot(&splash, QStringLiteral("splash"));
}

void TstShellWindows::aboutClosesWithOk() {
    UiTest::ModalDriver driver;
    // The handler has to be registered before ShowAbout, which does not return until the window is
    // closed from inside the handler.
    driver.When<frmAbout>(QStringLiteral("frmAbout"), [](frmAbout* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("About GAV"));
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblTitle"))->text(), QStringLiteral("GAV 96"));
        QCOMPARE(Find<QLabel>(w, QStringLiteral("lblVersion"))->text(), VersionText());
        auto* ok = Find<QPushButton>(w, QStringLiteral("cmdOK"));
        QVERIFY(ok->isDefault());
        UiTest::Screenshot(w, QStringLiteral("about"));
        // The key goes to the window and not to the button, so it works only because OK is the
        // default button.
        QTest::keyClick(w, Qt::Key_Return);
    });
    ShowAbout(nullptr);
    QVERIFY(driver.missed().isEmpty());
}

void TstShellWindows::everyWindowTopicHasItsPage_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("title");
    QTest::newRow("login") << 41005 << "Logging in and registering";
    QTest::newRow("reports") << 41009 << "Reports";
    QTest::newRow("rules") << 41012 << "The pool's rules";
    QTest::newRow("rating points") << 41014 << "Confidence rating points";
    // A topic number without a page of its own must still open a page, the contents one, instead
    // of failing.
    QTest::newRow("unknown topic: contents") << 1 << "How to play";
}

void TstShellWindows::everyWindowTopicHasItsPage() {
    QFETCH(int, topic);
    QFETCH(QString, title);
    QWidget owner;
    owner.show();
    ShowHelp(&owner, topic);
    // The viewer is a child of the owner, which is how it is found here and why it goes away with
    // the owner at the end of the test.
    auto* help = owner.findChild<FHelp*>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->PageTitle(), title);
    auto* page = Find<QTextBrowser>(help, QStringLiteral("txtTopic"));
    QVERIFY(page->toPlainText().contains(title));
    // The list must follow the page: opening a topic by number also selects its entry in the
    // contents.
    QCOMPARE(Find<QListWidget>(help, QStringLiteral("lstContents"))->currentItem()->text(), title);
}

// Every picture a help page shows (the pick sheet's pictures beside their explanation) is found
// in the program's resources and shown.
void TstShellWindows::pagesShowTheirPictures() {
    const HelpBook& book = HelpBook::Shipped();
    QWidget owner;
    owner.show();
    ShowHelpContents(&owner);
    auto* help = owner.findChild<FHelp*>();
    QVERIFY(help);
    auto* browser = Find<QTextBrowser>(help, QStringLiteral("txtTopic"));
    // Captures the text between the double quotes, and matches only tags that have src as their
    // first attribute.
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    int pictures = 0;
    for (int i = 0; i < book.pages().size(); ++i) {
        // The names come from the raw page file, so the check does not depend on how the browser
        // rewrites the page.
        QFile file(QStringLiteral(":/help/") + book.pages().at(i).file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Index i counts pages in the book's order, and the page must be showing before its
        // document is asked for the pictures.
        help->ShowPage(i);
        for (auto it = img.globalMatch(html); it.hasNext();) {
            const QString src = it.next().captured(1);
            const QVariant picture =
                browser->document()->resource(QTextDocument::ImageResource, QUrl(src));
            // Two failures are caught: a resource that is not found gives an invalid variant, and
            // data that is no picture gives a null image.
            QVERIFY2(picture.isValid() && !picture.value<QImage>().isNull(),
                     qPrintable(book.pages().at(i).file + QStringLiteral(": ") + src));
            // Counted because a pattern that matched nothing would otherwise let the whole test
            // pass without checking a picture.
            ++pictures;
        }
    }
    // The week's five status pictures, medal and runner, both arrows and the check mark.
    QVERIFY(pictures >= 10);
}

void TstShellWindows::searchFindsKeywordsAndPageText() {
    // Every page of the contents is there, in order, with a title.
    const HelpBook& book = HelpBook::Shipped();
    // A page added to or taken from the book changes this number.
    QCOMPARE(book.pages().size(), 7);
    for (const HelpBook::Page& p : book.pages())
        QVERIFY2(!p.title.endsWith(QLatin1String(".html")) && !p.keywords.isEmpty(),
                 qPrintable(p.file));

    QWidget owner;
    owner.show();
    ShowHelpSearch(&owner);
    auto* help = owner.findChild<FHelp*>();
    QVERIFY(help);
    auto* box = Find<QLineEdit>(help, QStringLiteral("txtSearch"));
    // The search opens ready for typing. focusWidget() names the window's focus child even when
    // the window is not active.
    QCOMPARE(help->focusWidget(), box);
    UiTest::Type(box, QStringLiteral("restore"));
    auto* index = Find<QListWidget>(help, QStringLiteral("lstIndex"));
    QVERIFY(index->count() > 0);
    QVERIFY(index->item(0)->text().startsWith(QStringLiteral("restore")));
    UiTest::Screenshot(help, QStringLiteral("help"));
    // Return in the box opens a page directly, without an entry being chosen in the list first.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(help->PageTitle(), QStringLiteral("Backup and restore"));
    // A word that is no keyword still finds the pages that mention it.
    UiTest::Retype(box, QStringLiteral("hourglass-free"));
    // The entries left from "restore" must be cleared when nothing matches.
    QCOMPARE(index->count(), 0);
    UiTest::Retype(box, QStringLiteral("Monday night"));
    QVERIFY(index->count() > 0);
    ShowHelpContents(&owner);
    QCOMPARE(owner.findChildren<FHelp*>().size(), 1);  // one viewer, reused
}

void TstShellWindows::f1InLoginOpensItsTopic() {
    QTemporaryDir config;
    // Points the configuration folder at a temporary one before the login objects exist, so the
    // test stays away from the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    PoolFixture fx;
    fx.setRules();
    fx.addPlayer(1, QStringLiteral("Pat"), QStringLiteral("Boss"), true);
    Pool pool;
    pool.Open(fx.folder());
    pool.Load();
    CLogin login(pool);
    login.LoadPlayerNames();
    UiTest::ModalDriver driver;
    // Kept outside the handler because the comparison comes after the window has closed. If F1
    // opens nothing it stays empty and the comparison fails.
    QString title;
    driver.When<FLogin>(QStringLiteral("FLogin"), [&title](FLogin* w) {
        // A window's keys reach its shortcuts only once it is the active window.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(Find(w, QStringLiteral("txtPassword")), Qt::Key_F1);
        if (auto* help = w->findChild<FHelp*>())
            title = help->PageTitle();
        // Cancel ends the modal login, which makes FormLoad return false below.
        UiTest::Click(Find(w, QStringLiteral("btnCancel")));
    });
    FLogin window(login);
    QVERIFY(!window.FormLoad());
    QVERIFY(driver.missed().isEmpty());
    // The same page that topic 41005 opens in the table above.
    QCOMPARE(title, QStringLiteral("Logging in and registering"));
    // Removed again because the temporary folder is deleted when this test returns.
    qunsetenv("XDG_CONFIG_HOME");
}

void TstShellWindows::masterPasswordChangedByManager() {
    PoolFixture fx;
    fx.setRules();
    fx.addPlayer(1, QStringLiteral("Pat"), QStringLiteral("Boss"), true);
    Pool pool;
    pool.Open(fx.folder());
    pool.Load();
    // Makes the manager the current player, as no login window runs here.
    pool.Player = pool.PlayerList.ItemById(1);
    ScriptedPrompts prompts;
    // The prompts are listed in the order they are due: the first answers the mismatch of "koala"
    // and "koal", the second the accepted pair.
    prompts.expect(QStringLiteral("Password not the same. Please enter password again"));
    prompts.expect(QStringLiteral("The master password has been changed."));
    UiTest::ModalDriver driver;
    driver.When<FMasterPassword>(QStringLiteral("FMasterPassword"), [](FMasterPassword* w) {
        auto* password = Find<QLineEdit>(w, QStringLiteral("txtPassword"));
        UiTest::Type(password, QStringLiteral("koala"));
        UiTest::Type(Find(w, QStringLiteral("txtVerPwd")), QStringLiteral("koal"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
        // After a mismatch the window stays open, with the password emptied and the focus back on
        // it.
        QVERIFY(password->text().isEmpty());
        QCOMPARE(w->focusWidget(), password);
        UiTest::Type(password, QStringLiteral("koala"));
        // Differs from "koala" only in case and must be accepted as the same password.
        UiTest::Type(Find(w, QStringLiteral("txtVerPwd")), QStringLiteral("KOALA"));
        UiTest::Screenshot(w, QStringLiteral("masterpassword"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
    });
    QVERIFY(ShowMasterPassword(nullptr, pool));
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    // Checked against the database with a third spelling, so case must not matter for the stored
    // password either.
    QVERIFY(MasterPassword::Check(pool.Database, QStringLiteral("Koala")));
    // Without a wrong word being refused, a check that accepts everything would pass.
    QVERIFY(!MasterPassword::Check(pool.Database, QStringLiteral("wombat")));
}

QTEST_MAIN(TstShellWindows)
#include "tst_shellwindows.moc"
