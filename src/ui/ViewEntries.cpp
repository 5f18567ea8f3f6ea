#include "FHistory.h"
#include "FRank.h"
#include "FReports.h"
#include "FStandings.h"
#include "FYearWinner.h"
#include "WindowEntries.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "reports/ReportOutput.h"

namespace {

// The report state of the program: the report comment typed in the Reports window stays for
// every later printed report, the ranking windows' too.
ReportState& ProgramReportState() {
    static ReportState state;
    return state;
}

}  // namespace

void ShowRank(QWidget* parent, Pool& pool, CWeek& week) {
    FRank window(pool, ProgramReportState(), parent);
    window.FormLoad(week);
}

void ShowYearRank(QWidget* parent, Pool& pool, CWeek& week) {
    FYearRank window(pool, ProgramReportState(), parent);
    window.FormLoad(week);
}

void ShowStandings(QWidget* parent, Pool& pool, CWeek& week) {
    FStandings window(pool, parent);
    window.FormLoad(week.WeekId(), week.WeekName());
}

void ShowYearWinner(QWidget* parent, Pool& pool) {
    FYearWinner window(pool, parent);
    window.exec();
}

void ShowHistory(QWidget* parent, Pool& pool) {
    FHistory window(pool.Database, parent);
    window.exec();
}

std::shared_ptr<CWeek> ShowReports(QWidget* parent, Pool& pool, std::shared_ptr<CWeek> week) {
    FReports window(pool, ProgramReportState(), std::move(week), parent);
    window.FormLoad();
    return window.form().Week();
}
