#pragma once

#include <QString>

#include "ReportInputs.h"
#include "ReportOutput.h"

class CPlayer;
class CWeek;

// The print command shared by the Reports window and the command line: whether a week is far
// enough along for a report, what a report needs loaded first, and the report procedures behind
// the report indexes.

// The message that refuses report `kind` for `week`, or empty when it may be printed: the All
// Picks report not while the week is Open or Unlocked ("Week #6 hasn't been locked yet!"), the
// correction sheet and the ranking not before the week is past Locked ("Week #6 hasn't been
// corrected yet!"). The message names the WeekId.
QString ReportRefusal(ReportKind kind, const CWeek& week);

// Shows ReportRefusal (OK button, title "GAV 96") and gives false when there is one.
bool CheckReportAvailable(ReportKind kind, const CWeek& week);

// Whether the player's sheet may be printed for a player other than loggedIn: when the rules
// allow players to see each other's picks, for a manager, or once the week is no longer Open.
bool OtherPlayersSheetAllowed(const CRules& rules, const CPlayer& loggedIn, const CWeek& week);
// The message that refuses another player's sheet where OtherPlayersSheetAllowed is false.
QString OtherPlayersSheetRefusal();

// Loads the games and NFL standings of a week chosen for a report when its games are not loaded
// yet; they stay loaded. Errors are shown; the result is false. A game row read only in part
// goes to passed, and the games go on.
bool LoadReportWeek(CWeek& week, CDatabase& db, const OnFault& passed = ShowError);

// Readies the ranking report: the week's sheets and year sheets are read, and the sheets sorted
// by weekly rank (they stay in that order). Errors are shown; the result is false.
bool PrepareRankReport(CWeek& week, const ReportInputs& in);

// The procedure that produces report `kind` of `week` for RunReport; lPlayerId is the player of
// the player's sheet (the other reports ignore it). When `completed` is given, it tells after the
// run whether the report was produced to its end (false after an error, also a failed write of
// the text file). Empty for a kind outside the six.
ReportProcedure ReportProcedureFor(ReportKind kind, CWeek& week, qint32 lPlayerId,
                                   const ReportInputs& in, bool* completed = nullptr);

// The print command: refuses a week that is not far enough along (CheckReportAvailable) and
// another player's sheet that loggedIn may not see (a message); loads the week's games when
// needed; readies the ranking (PrepareRankReport); sets the report comment (at most 255
// characters) and runs the report through RunReport (print dialog, optional text file). Done
// when the report was produced to its end; refused (with RunReport's causes: cancelled, a file
// kept) or failed otherwise. Every refusal and failure has been shown, a cancel is quiet.
Outcome PrintReport(ReportKind kind, CWeek& week, qint32 lPlayerId, const CPlayer& loggedIn,
                    const QString& sComment, ReportState& state, const PrinterFactory& printers,
                    const ReportInputs& in);
