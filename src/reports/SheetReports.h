#pragma once

#include <QString>

#include "ReportInputs.h"
#include "ReportOutput.h"

class CWeek;
class TextReport;

// The week's pick sheet on paper or in a text file, in one layout for three kinds:
// - ReportKind::BlankSheet: every cell left to be filled in by hand;
// - ReportKind::PlayersSheet: the sheet of player lPlayerId with his picks, ratings and
//   Monday night guess (a player without a sheet for the week gets an unmarked sheet with his
//   name);
// - ReportKind::CorrectionSheet: the week's results as entered by the manager.
// The games are listed in the week's order under their kick-off times, with both clubs, their NFL
// records, the spreads and the rating cells when the rules use them, and the Monday night total.
//
// The week must have its games and NFL standings loaded. The player's sheet reloads the week's
// sheet list; the correction sheet is read anew from the database. Both procedures trap their
// errors and show them; the result is false when the report stopped on an error (a text file is
// then not written, an existing one is left as it was).

// Prints `copies` documents of the sheet at 16 point; the NFL records are 10 point. On the paper a
// pick is underlined, a tie underlines both clubs, a rating is a blank line and the Monday night
// total a box.
bool SheetToPrinter(ReportOutput& out, const ReportInputs& in, ReportKind kind, CWeek& week,
                    qint32 lPlayerId, int copies);

// Writes the sheet to `file`, 80 columns wide: a pick is a "*" before the club, a blank cell "__".
bool SheetToFile(ReportOutput& out, const ReportInputs& in, ReportKind kind, CWeek& week,
                 qint32 lPlayerId, TextReport& file);

// The kick-off heading of a game: its GameDay as "Sun September 8,1996 1:00 PM" and " EST". A
// GameDay that is not a date and time ("YYYY-MM-DD HH:MM") is shown as it stands.
QString KickOffHeading(const QString& sGameDay);
