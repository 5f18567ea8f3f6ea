#include "WindowEntries.h"
#include "base/Prompts.h"

// The ranking, standings, winner and reports windows are not built yet; every entry says so.
namespace {
void NotYet() {
    prompts().Message(QStringLiteral("This window is not available yet."));
}
}  // namespace

void ShowRank(QWidget*, Pool&, CWeek&) {
    NotYet();
}
void ShowYearRank(QWidget*, Pool&, CWeek&) {
    NotYet();
}
void ShowStandings(QWidget*, Pool&, CWeek&) {
    NotYet();
}
void ShowYearWinner(QWidget*, Pool&) {
    NotYet();
}
std::shared_ptr<CWeek> ShowReports(QWidget*, Pool&, std::shared_ptr<CWeek> week) {
    NotYet();
    return week;
}
