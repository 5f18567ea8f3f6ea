#pragma once

#include <QtGlobal>
#include <memory>

class CPlayer;
class Pool;
class QWidget;

// How the pick sheet opens the shell's windows: backup and restore, the player window, the about
// window, the help viewer and the master password.

// File > Backup: the file dialog, the copy under the wait box and its message. True when the
// program must end now (the database could not be reopened).
bool ShowBackup(QWidget* parent, Pool& pool);
// File > Restore: the file dialog, the checks and the copy. True when the program must end now,
// which is after every restore that got as far as replacing the pool file, and after a failed
// one; a refused or cancelled restore leaves the pool as it was and gives false.
bool ShowRestore(QWidget* parent, Pool& pool);

// What the player window reports when it has closed.
struct PlayerWindowResult {
    bool saved = false;         // closed with OK after a successful save
    bool playersAdded = false;  // at least one player was stored (also after the close question)
    bool nameChanged = false;   // the first or last name was edited
    std::shared_ptr<CPlayer> player;  // the player shown last (the last one added)
};
// Manager > Player > Add (player null: the manager adds players, "Add Another Player?" after
// each), Manager > Player > Modify and View > Player (the player whose sheet is shown; whether
// the fields may be changed depends on who is logged in).
PlayerWindowResult ShowPlayerWindow(QWidget* parent, Pool& pool, std::shared_ptr<CPlayer> player);

// Manager > Master Password: a manager sets the password that lets any manager log in. True
// when a new one was stored.
bool ShowMasterPassword(QWidget* parent, Pool& pool);

// Help > About.
void ShowAbout(QWidget* parent);

// The help viewer: a topic of a window (41005 login, 41009 reports, 41012 rules, 41014 rating
// points; 0 or an unknown number opens the contents), the contents, or the keyword search.
void ShowHelp(QWidget* parent, int topic);
void ShowHelpContents(QWidget* parent);
void ShowHelpSearch(QWidget* parent);
// F1 in window opens the help viewer on topic.
void SetHelpTopic(QWidget* window, int topic);

// The splash window of the start-up; the pick sheet closes it when it opens. Nothing happens
// when it is not shown.
void CloseSplash();
