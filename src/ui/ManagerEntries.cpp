#include "WindowEntries.h"
#include "base/Prompts.h"

// The manager's windows are not built yet; every entry says so plainly.
namespace {
void NotYet() {
    prompts().Message(QStringLiteral("This window is not available yet."));
}
}  // namespace

bool ShowLockWeek(QWidget*, Pool&, CWeek&) {
    NotYet();
    return false;
}
CorrectResult ShowCorrect(QWidget*, Pool&, CWeek&) {
    NotYet();
    return {};
}
bool ShowSpreads(QWidget*, Pool&, CWeek&) {
    NotYet();
    return false;
}
bool ShowRules(QWidget*, Pool&) {
    NotYet();
    return false;
}
