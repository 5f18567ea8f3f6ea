/*
 * Carries the program from its command line to the pick sheet and back to an exit status. RunGav
 * installs the prompts, opens the chosen pool and hands it to StartUpSequence, which loads it,
 * gets a player logged in and opens the windows. The OpenPoolAtStart overloads first offer a new
 * pool where none is found, then open the database. Prompts must be in place before anything that
 * can ask a question or show an error, and the splash pointer is shared so that CloseSplash can
 * reach the window RunGav owns.
 */
#include "StartUp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "FLogin.h"
#include "FPlayer.h"
#include "FSplash.h"
#include "GuiPrompts.h"
#include "Images.h"
#include "ShellEntries.h"
#include "UiHelpers.h"
#include "WindowEntries.h"
#include "app/DBUtil.h"
#include "app/Login.h"
#include "app/NewSeason.h"
#include "app/OpenPool.h"
#include "app/PlayerForm.h"
#include "app/PoolLocation.h"
#include "app/ServerPool.h"
#include "app/Settings.h"
#include "app/StartWeek.h"
#include "base/GavError.h"
#include "base/Globals.h"
#include "base/PoolConstants.h"
#include "base/Prompts.h"
#include "base/Random.h"
#include "model/Pool.h"
#include "store/Schema.h"
#include "store/Season.h"

namespace {

// The QPointer turns null when RunGav deletes the splash, so a later CloseSplash finds nothing
// instead of a dangling pointer.
QPointer<FSplash>& Splash() {
    static QPointer<FSplash> splash;
    return splash;
}

// GAV_SMOKE_EXIT_MS=n: names every window on stderr as it is first shown ("shown: FPlayer") and,
// n ms after the first dialog appears, closes the open dialogs one by one so that the program
// ends through its normal shutdown. Used by the CI's smoke test.
class SmokeExit final : public QObject {
  public:
    SmokeExit(int ms, QObject* parent) : QObject(parent), m_ms(ms) {}

    // Returns false on every path, so the watched widgets still receive their events.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Child widgets and unnamed windows are passed over, and a name counts once: a second
        // window with the same object name is neither reported nor able to start the timer.
        if (!w || !w->isWindow() || w->objectName().isEmpty() || m_shown.contains(w->objectName()))
            return false;
        m_shown.insert(w->objectName());
        std::fprintf(stderr, "shown: %s\n", qPrintable(w->objectName()));
        std::fflush(stderr);
        // The timer repeats, because closing one dialog may bring up the next; m_started keeps it
        // to a single timer. It also fires inside the nested event loop of a modal dialog.
        if (!m_started && qobject_cast<QDialog*>(w)) {
            m_started = true;
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { closeNext(); });
            timer->start(m_ms);
        }
        return false;
    }

  private:
    void closeNext() {
        // Twenty ticks may try to close windows; the 21st gives up with status 3. With 500 ms that
        // is about 10.5 seconds after the first dialog. _Exit skips destructors and exit handlers,
        // so nothing left open can hold the process up.
        if (++m_tries > 20) {
            std::fprintf(stderr, "smoke: the program did not end\n");
            std::_Exit(3);
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        else
            QApplication::closeAllWindows();
    }

    int m_ms;
    bool m_started = false;
    int m_tries = 0;
    QSet<QString> m_shown;
};

// A folder without a pool file: offer to start a new pool there with a season that comes with
// the program.
bool CreatePoolIfWanted(const QString& folder, const QString& path) {
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (prompts().Message(
            QStringLiteral("There is no pool database %1.\nDo you wish to start a new "
                           "pool there with this season's schedule?")
                .arg(where),
            Prompts::Buttons::YesNo, Prompts::Icon::Question,
            Prompts::Answer::Yes) != Prompts::Answer::Yes)
        return false;
    // The season is chosen before the folder is made, so cancelling here leaves nothing behind on
    // disk.
    const std::optional<Season> season = NewSeason::ChooseBundledSeason();
    if (!season)
        return false;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        prompts().Message(QStringLiteral("The folder %1 cannot be created.")
                              .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    try {
        Schema::CreatePool(path, *season, &MasterPassword::Install);
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

// A server database that holds no pool: offer to start a new pool there with a season that
// comes with the program.
bool CreateServerPoolIfWanted(const QString& conninfo) {
    if (prompts().Message(QStringLiteral("There is no pool in the database of the server \"%1\".\n"
                                         "Do you wish to start a new pool there with this "
                                         "season's schedule?")
                              .arg(ShownConnInfo(conninfo)),
                          Prompts::Buttons::YesNo, Prompts::Icon::Question,
                          Prompts::Answer::Yes) != Prompts::Answer::Yes)
        return false;
    const std::optional<Season> season = NewSeason::ChooseBundledSeason();
    if (!season)
        return false;
    try {
        CreateServerPool(conninfo, *season);
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

// Whether the server database of conninfo holds a pool; nothing when that could not be found
// out (OpenPoolDatabase then shows why).
bool ServerHoldsNoPool(const QString& conninfo) {
    // The probe connection is local and gone before the caller opens the pool's own. False means
    // either that a pool is there or that the question stayed open; only NotPoolDatabase leads to
    // the offer of a new pool.
    try {
        CDatabase probe;
        probe.OpenServer(conninfo, BusyTimeoutSetting());
        return false;
    } catch (const GavError& e) {
        return e.number() == Err::NotPoolDatabase;
    }
}

}  // namespace

void CloseSplash() {
    if (FSplash* splash = Splash())
        splash->hide();
}

StartUpWindows StartUpWindows::Program() {
    StartUpWindows w;
    w.rules = [](QWidget* parent, Pool& pool) { ShowRules(parent, pool); };
    w.yearWinner = [](QWidget* parent, Pool& pool) { ShowYearWinner(parent, pool); };
    w.pickSheet = [](Pool& pool, qint16 weekId) { ShowPickSheet(pool, weekId); };
    return w;
}

bool StartUpSequence(Pool& pool, const StartUpWindows& windows, QWidget* owner) {
    // The picture store draws on demand and the wait box is made when first shown.
    const bool loaded = ShownOnError([&] { pool.Load(ShowError); });
    // Takes off the wait cursor set by RunGav, after a failed load too, so that the login window
    // gets a normal pointer.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (!loaded)
        return false;

    // The lambdas hold windows by reference and are used only by LoginOrRegister below, while the
    // caller's object is still alive.
    StartUpForms forms;
    forms.login = [owner](CLogin& login) {
        FLogin window(login, owner);
        window.FormLoad();
    };
    forms.player = [owner](CPlayerForm& form) {
        FPlayer window(form, owner);
        window.FormLoad();
    };
    // A caller may leave a window function empty, and that step is then skipped; calling an empty
    // std::function would throw.
    forms.rules = [owner, &windows](Pool& p) {
        if (windows.rules)
            windows.rules(owner, p);
    };
    if (!LoginOrRegister(pool, forms))
        return false;

    QApplication::processEvents();
    qint16 weekId = StartWeekId(pool);
    if (weekId <= 0)
        weekId = 1;  // the start week could not be read: the season's first week
    // Only the last week gets the yearly winners, and only if the logged-in player is in the
    // fetched list. The order of the conditions matters: Fetch fills the list that Contains
    // searches. A failed fetch skips the winners window and the pick sheet still opens.
    if (weekId == kWeekCount) {
        if (const auto week = pool.WeekList.ItemById(kWeekCount);
            week && ShownOnError([&] {
                week->m_YearSheetList.Fetch(pool.Database, kWeekCount, week->WeekStatus());
            }) &&
            week->m_YearSheetList.Contains(pool.Player->PlayerId()) && windows.yearWinner)
            windows.yearWinner(owner, pool);
    }
    if (windows.pickSheet)
        windows.pickSheet(pool, weekId);
    return true;
}

bool OpenPoolAtStart(Pool& pool, const QString& folder) {
    const QString path = PoolFilePath(folder);
    if (!QFileInfo::exists(path)) {
        // Pushes an arrow over the wait cursor while questions are asked. The restore comes before
        // the result is tested, so both outcomes leave the cursor stack as it was.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const bool created = CreatePoolIfWanted(folder, path);
        QApplication::restoreOverrideCursor();
        if (!created)
            return false;
    }
    if (!OpenPoolDatabase(pool.Database, path, StartupRestore(path)))
        return false;
    // Set only once the database is open, so a failed start leaves the pool's folder unchanged.
    pool.Folder = folder;
    return true;
}

bool OpenPoolAtStart(Pool& pool, const PoolLocation& where) {
    if (!where.IsServer())
        return OpenPoolAtStart(pool, where.folder);
    // Asked before the real open, since that would report a database without a pool as an error
    // rather than offer to fill it.
    if (ServerHoldsNoPool(where.server)) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const bool created = CreateServerPoolIfWanted(where.server);
        QApplication::restoreOverrideCursor();
        if (!created)
            return false;
    }
    if (!OpenPoolDatabase(pool.Database, where))
        return false;
    // A server pool has no folder; an empty one replaces whatever was set before.
    pool.Folder.clear();
    return true;
}

int RunGav(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("GAV 96"));
    QApplication::setWindowIcon(Images::AppIcon());
    InstallAccessibleIds(app);
    // An unset or non-numeric variable reads as 0 and installs nothing. The application owns the
    // filter.
    if (const int ms = qEnvironmentVariableIntValue("GAV_SMOKE_EXIT_MS"); ms > 0)
        app.installEventFilter(new SmokeExit(ms, &app));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("GAV 96, the office football pool."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pool"),
                      QStringLiteral("The folder that holds the pool database GAV.MDB."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("server"),
         QStringLiteral("The pool on a PostgreSQL server: a libpq connection string without a "
                        "password (the password comes from ~/.pgpass, PGPASSFILE or PGPASSWORD)."),
         QStringLiteral("CONNINFO")});
    // process ends the program itself for --help or an unknown option, before any pool is touched.
    parser.process(app);
    if (parser.isSet(QStringLiteral("pool")) && parser.isSet(QStringLiteral("server"))) {
        std::fprintf(stderr, "gav: --pool and --server name two pools; give one\n");
        return 1;
    }

    GuiPrompts guiPrompts;
    SetPrompts(&guiPrompts);
    // Locals are destroyed in reverse order: the pool goes first, then this guard clears the
    // global pointer, and only then does guiPrompts go. That holds for every return below.
    struct RestorePrompts {
        ~RestorePrompts() { SetPrompts(nullptr); }
    } restorePrompts;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Rng();  // the random source is seeded from the clock when first used
    // Override cursors form a stack, so they are popped until none is left.
    const auto endEarly = [] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return 1;
    };
    // After the prompts are in place: reading gav.ini may show an error.
    const PoolLocation where = ChoosePoolLocation(parser.value(QStringLiteral("server")),
                                                  parser.value(QStringLiteral("pool")));
    Pool pool;
    if (!OpenPoolAtStart(pool, where))
        return endEarly();

    auto* splash = new FSplash;
    Splash() = splash;
    splash->ShowNow();
    BlankPicks();

    // The result is not needed: a cancelled login and a closed pick sheet shut down alike with
    // status 0. Status 1 is for conflicting options or a pool that was not opened.
    StartUpSequence(pool, StartUpWindows::Program(), splash);

    // The splash is the owner passed to the login and player windows, so it must outlive the whole
    // sequence.
    delete splash;
    pool.Database.Close();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return 0;
}
