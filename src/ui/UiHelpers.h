#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class QApplication;
class QComboBox;
class QLabel;
class QWidget;
class TabList;
class TabHeader;

// Centres the window on its screen.
void CenterForm(QWidget* window);
// The width a window needs for its whole caption in the title bar: the caption in a bold font
// a fifth larger than the window's (title bars often use one), beside room for the window
// system's icon and buttons.
int TitleBarWidth(const QWidget* window);
// How many spaces of the control's font are as wide as text.
int SpacesForWidth(const QWidget* control, const QString& text);
// Lines the tab-separated columns of the list up under the fields of the header: each column as
// wide as its header field plus two average characters of the list's font.
void SetListTabStops(TabList* list, TabHeader* header);
// Selects the entry whose item data is id, raising the selection signals exactly as a user's
// selection does; when no entry has it the selection stays and no signal is raised.
void ComboSelect(QComboBox* combo, qint32 id);

// The accessible name a person reads, and (unless GAV_ACCESSIBLE_IDS is set) a description.
void SetAccessible(QWidget* widget, const QString& name, const QString& description = {});
// Shows value in a label that holds one value beside its caption ("Players", "Pot"), and names
// the label "<caption>: <value>" (the caption alone while there is no value): a screen reader
// reads a label's accessible name in place of its text, so a name of the caption alone would
// hide the value.
void ShowValue(QLabel* label, const QString& caption, const QString& value);
// Shows the column captions of a list (tab-separated, padded with blanks) in its header, and
// names the header "Column headers: <caption>, <caption>, ..." for a screen reader.
void ShowHeader(QLabel* header, const QString& text);
// With GAV_ACCESSIBLE_IDS=1 every widget's accessible description becomes its object name, so
// outside tools can find controls by the names the tests use; one filter for the whole program.
void InstallAccessibleIds(QApplication& app);
