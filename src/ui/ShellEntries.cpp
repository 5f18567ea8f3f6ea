/*
 * Opens the shell's windows for the pick sheet and the start-up. Most are locals: their inputs are
 * set, FormLoad runs them, and the results are read before they go out of scope. The help viewer
 * differs: it is a single heap window that outlives the call, and the help entries and the F1
 * shortcut all reach it through OpenHelp.
 */
#include "ShellEntries.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include "FDBUtil.h"
#include "FHelp.h"
#include "FMasterPassword.h"
#include "FPlayer.h"
#include "app/Login.h"
#include "frmAbout.h"
#include "model/Pool.h"

namespace {

bool RunDBUtil(Pool& pool, qint16 action) {
    FDBUtil util(pool);
    // Action must be set before FormLoad, and Shutdown has its answer only after it.
    util.Action = action;
    util.FormLoad();
    return util.Shutdown();
}

// A QPointer turns null when the viewer is deleted, whether by closing, by its owner's destruction
// or by OpenHelp, so a stale pointer is never reused.
QPointer<FHelp>& HelpWindow() {
    static QPointer<FHelp> help;
    return help;
}

// The one help viewer, over the window it was asked from (so it stays usable while that window
// is modal).
FHelp* OpenHelp(QWidget* parent) {
    QWidget* owner = parent ? parent->window() : nullptr;
    QPointer<FHelp>& help = HelpWindow();
    // A viewer under another window is replaced rather than moved; the delete empties help, so the
    // next test creates a new one.
    if (help && help->parentWidget() != owner)
        delete help.data();
    if (!help) {
        help = new FHelp(owner);
        help->setAttribute(Qt::WA_DeleteOnClose);
    }
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

}  // namespace

bool ShowBackup(QWidget*, Pool& pool) {
    return RunDBUtil(pool, CDBUtil::Backup);
}

bool ShowRestore(QWidget*, Pool& pool) {
    return RunDBUtil(pool, CDBUtil::Restore);
}

PlayerWindowResult ShowPlayerWindow(QWidget* parent, Pool& pool, std::shared_ptr<CPlayer> player) {
    FPlayer window(pool, parent);
    CPlayerForm& form = window.form();
    form.m_Player = std::move(player);
    // Tests the form's member because player has just been moved from; a null player means adding.
    form.AddPlayer = !form.m_Player;
    PlayerWindowResult result;
    result.saved = window.FormLoad();
    result.playersAdded = form.PlayersAdded;
    result.nameChanged = form.NameChanged;
    result.player = form.m_Player;
    return result;
}

bool ShowMasterPassword(QWidget* parent, Pool& pool) {
    if (!RequireManager(pool,
                        QStringLiteral("Only a pool manager can change the master password.")))
        return false;
    FMasterPassword window(pool, parent);
    return window.FormLoad();
}

void ShowAbout(QWidget* parent) {
    frmAbout about(parent);
    about.FormLoad();
}

void ShowHelp(QWidget* parent, int topic) {
    OpenHelp(parent)->ShowTopic(topic);
}

void ShowHelpContents(QWidget* parent) {
    OpenHelp(parent)->ShowContents();
}

void ShowHelpSearch(QWidget* parent) {
    OpenHelp(parent)->ShowSearch();
}

void SetHelpTopic(QWidget* window, int topic) {
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    f1->setObjectName(QStringLiteral("helpKey"));
    // The shortcut is a child of window and the connection has window as its context, so both end
    // with it and the captured pointer stays valid.
    QObject::connect(f1, &QShortcut::activated, window,
                     [window, topic] { ShowHelp(window, topic); });
}
