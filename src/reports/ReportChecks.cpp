/*
 * Takes a print command from its first check to its outcome. The refusals that need only the
 * week's status and the player come first, then the games and the ranking's sheets are loaded, and
 * the print dialog opens last, so a refused week costs no loading here. The report itself runs
 * inside a procedure that RunReport calls; its success comes back through a flag, because
 * RunReport tells only that the procedure ran.
 */
#include "ReportChecks.h"

#include "ListReports.h"
#include "SheetReports.h"
#include "base/GavError.h"
#include "engine/WeekRanking.h"
#include "model/CWeek.h"

namespace {

// At 80 characters a line this gives at most four printed comment lines: 80 + 80 + 80 + 15.
constexpr int kCommentLength = 255;

const QString kOtherSheetRefused =
    QStringLiteral("You may not print another player's sheet while the week is open.");

}  // namespace

QString ReportRefusal(ReportKind kind, const CWeek& week) {
    const qint16 status = week.WeekStatus();
    const QString weekNo = QStringLiteral("Week #") + QString::number(week.WeekId());
    if (kind == ReportKind::AllPicks &&
        (status == WeekStatusCode::Open || status == WeekStatusCode::Unlocked))
        return weekNo + QStringLiteral(" hasn't been locked yet!");
    // The <= depends on the numeric order of the status codes: a code added below Locked is
    // refused here as well.
    if ((kind == ReportKind::CorrectionSheet || kind == ReportKind::Ranking) &&
        status <= WeekStatusCode::Locked)
        return weekNo + QStringLiteral(" hasn't been corrected yet!");
    return {};
}

bool CheckReportAvailable(ReportKind kind, const CWeek& week) {
    const QString refusal = ReportRefusal(kind, week);
    if (refusal.isEmpty())
        return true;
    prompts().Message(refusal);
    return false;
}

// One of the three conditions is enough. Whether the sheet is the player's own is not considered
// here, so PrintReport compares the ids first.
bool OtherPlayersSheetAllowed(const CRules& rules, const CPlayer& loggedIn, const CWeek& week) {
    return rules.Vouyerism() || loggedIn.Manager() || week.WeekStatus() != WeekStatusCode::Open;
}

QString OtherPlayersSheetRefusal() {
    return kOtherSheetRefused;
}

bool LoadReportWeek(CWeek& week, CDatabase& db, const OnFault& passed) {
    // Games already in the list end the work, so a second report on the same week fetches nothing;
    // otherwise the standings follow only after the games succeeded.
    if (week.m_GameList.count() > 0)
        return true;
    // A game row read only in part is shown and the report goes on with it.
    return ShownOnError([&] { week.m_GameList.Fetch(db, week.WeekId(), passed); }) &&
           ShownOnError([&] { week.m_TeamStandingsList.Fetch(db, week.WeekId()); });
}

bool PrepareRankReport(CWeek& week, const ReportInputs& in) {
    if (!ShownOnError([&] {
            week.m_SheetList.Fetch(in.db, week.WeekId(), week.WeekStatus());
            week.m_YearSheetList.Fetch(in.db, week.WeekId(), week.WeekStatus());
        }))
        return false;
    // A sort that fails is passed on; the report goes on in the order reached.
    try {
        Sort(week.m_SheetList, 1, week.m_SheetList.count(), {SheetField::Rank}, &in.players);
    } catch (const GavError& e) {
        in.passed(e);
    }
    return true;
}

ReportProcedure ReportProcedureFor(ReportKind kind, CWeek& week, qint32 lPlayerId,
                                   const ReportInputs& in, bool* completed) {
    // ReportFileName doubles as the test for a known kind: even with an empty abbreviation a known
    // kind gives a name such as RANK.TXT.
    if (ReportFileName(kind, QString()).isEmpty())
        return {};
    // week, in and the flag behind completed are held by reference or pointer, so they must live
    // until the procedure has run.
    return
        [kind, &week, lPlayerId, in, completed](ReportOutput& out, TextReport* file, int copies) {
            bool done = false;
            switch (kind) {
                case ReportKind::AllPicks:
                    done = AllPicksReport(out, in, week, file, copies);
                    break;
                case ReportKind::BlankSheet:
                case ReportKind::PlayersSheet:
                case ReportKind::CorrectionSheet:
                    done = file ? SheetToFile(out, in, kind, week, lPlayerId, *file)
                                : SheetToPrinter(out, in, kind, week, lPlayerId, copies);
                    break;
                case ReportKind::TouchedBase:
                    done = TouchedBaseReport(out, in, week, file, copies);
                    break;
                case ReportKind::Ranking:
                    done = RankReport(out, in, week, file, copies);
                    break;
            }
            if (completed)
                *completed = done;
        };
}

Outcome PrintReport(ReportKind kind, CWeek& week, qint32 lPlayerId, const CPlayer& loggedIn,
                    const QString& sComment, ReportState& state, const PrinterFactory& printers,
                    const ReportInputs& in) {
    if (ReportFileName(kind, QString()).isEmpty())
        return Outcome::Refused(ErrorDescription(Err::InvalidCall), false, Err::InvalidCall);
    if (!CheckReportAvailable(kind, week))
        return Outcome::Refused(ReportRefusal(kind, week));
    if (kind == ReportKind::PlayersSheet && lPlayerId != loggedIn.PlayerId() &&
        !OtherPlayersSheetAllowed(in.rules, loggedIn, week)) {
        prompts().Message(kOtherSheetRefused);
        return Outcome::Refused(kOtherSheetRefused);
    }
    if (!LoadReportWeek(week, in.db, in.passed))
        return Outcome::FailedShown();
    if (kind == ReportKind::Ranking && !PrepareRankReport(week, in))
        return Outcome::FailedShown();
    // Set only after the checks and loads, so a refused command leaves the earlier comment in
    // place.
    state.reportComment = sComment.left(kCommentLength);
    bool completed = false;
    const Outcome run = RunReport(kind, week.WeekAbbrev(), state, printers,
                                  ReportProcedureFor(kind, week, lPlayerId, in, &completed));
    // Done from RunReport with the flag still false means the report broke off; a cancel keeps
    // RunReport's own outcome.
    if (run && !completed)
        return Outcome::FailedShown();  // the procedure has shown its error
    return run;
}
