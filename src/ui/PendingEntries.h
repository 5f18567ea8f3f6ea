#pragma once

class CPlayer;
class Pool;
class QWidget;

// The shell windows the pick sheet opens (backup and restore, the player window, help, about),
// in one place until each is built; every entry says plainly that it is not available yet.
namespace Pending {

// File > Backup and File > Restore; true when the program must end at once.
bool ShowBackup(QWidget* parent, Pool& pool);
bool ShowRestore(QWidget* parent, Pool& pool);
// Manager > Player > Add.
void ShowAddPlayer(QWidget* parent, Pool& pool);
// Manager > Player > Modify and View > Player on player; true when his name changed.
bool ShowModifyPlayer(QWidget* parent, Pool& pool, CPlayer& player);
// Help > Contents, Help > Search for help on..., Help > About...
void ShowHelpContents(QWidget* parent);
void ShowHelpSearch(QWidget* parent);
void ShowAbout(QWidget* parent);

}  // namespace Pending
