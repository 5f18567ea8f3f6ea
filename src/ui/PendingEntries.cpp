/*
 * Each entry only shows the same message through prompts(); those that return bool then give
 * false, so the caller neither ends the program nor takes a player's name as changed.
 */
#include "PendingEntries.h"

#include "base/Prompts.h"

namespace {
void NotYet() {
    prompts().Message(QStringLiteral("This window is not available yet."));
}
}  // namespace

namespace Pending {

bool ShowBackup(QWidget*, Pool&) {
    NotYet();
    return false;
}
bool ShowRestore(QWidget*, Pool&) {
    NotYet();
    return false;
}
void ShowAddPlayer(QWidget*, Pool&) {
    NotYet();
}
bool ShowModifyPlayer(QWidget*, Pool&, CPlayer&) {
    NotYet();
    return false;
}
void ShowHelpContents(QWidget*) {
    NotYet();
}
void ShowHelpSearch(QWidget*) {
    NotYet();
}
void ShowAbout(QWidget*) {
    NotYet();
}

}  // namespace Pending
