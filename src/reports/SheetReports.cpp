#include "SheetReports.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <memory>

#include "TextReport.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "engine/Standings.h"
#include "model/CWeek.h"
#include "model/Picks.h"

namespace {

constexpr int kSheetWidth = 80;  // text columns
constexpr double kSheetFontSize = 16;
constexpr double kRecordFontSize = 10;
constexpr int kBoxLineWidth = 3;
constexpr double kSmallestSheetSize = 8;  // the sheet's font gives way down to this size

const QString kLongestTeam = QStringLiteral("Tampa Bay Buccaneers");
const QString kWidestSpread = QStringLiteral("+ 12.5");
const QString kMondayLabel = QStringLiteral("Monday Night Total");

// The sheet whose picks a report shows: none for the blank sheet and for a player without a
// sheet for the week.
std::shared_ptr<const CSheet> LoadSheet(const ReportInputs& in, ReportKind kind, CWeek& week,
                                        qint32 lPlayerId) {
    if (kind == ReportKind::PlayersSheet) {
        week.m_SheetList.Fetch(in.db, week.WeekId(), week.WeekStatus());
        return week.m_SheetList.ItemById(lPlayerId);
    }
    if (kind == ReportKind::CorrectionSheet) {
        auto sheet = std::make_shared<CSheet>(week.GameRows());
        sheet->CorrectSheet(true);
        sheet->Fetch(in.db, week.WeekId());
        return sheet;
    }
    return nullptr;
}

// What follows "Name:" in the heading.
QString NameText(const ReportInputs& in, ReportKind kind, qint32 lPlayerId) {
    switch (kind) {
        case ReportKind::BlankSheet:
            // The blank name is a line of 22 underscores, which is why PrintSheetHeading does not
            // underline it as well.
            return QStringLiteral(" ") + QString(22, QLatin1Char('_'));
        case ReportKind::CorrectionSheet:
            return QStringLiteral("Correction Sheet");
        default: {
            const CPlayer& player = ReportPlayer(in.players, lPlayerId);
            return player.FirstName() + QLatin1Char(' ') + player.LastName();
        }
    }
}

QString SheetTitle(const CWeek& week) {
    return QStringLiteral("GAV Sheet - ") + week.WeekName();
}

// Which clubs of a game the sheet marks: the picked one, both for a tie, none without a pick.
struct PickMarks {
    bool away = false;
    bool home = false;
};

PickMarks MarksOf(const CSheet* sheet, ReportKind kind, const CGame& game) {
    if (kind == ReportKind::BlankSheet || !sheet)
        return {};
    const int pick = Picks::Code(sheet->picks(), game.GameId());
    if (pick == kTieMarker)
        return {true, true};
    return {pick == game.AwayId(), pick == game.HomeId()};
}

// The rating the player gave a game; a game without a rating counts 1.
QString RatingText(const CSheet& sheet, qint16 iGameId) {
    const int rating = Picks::Code(sheet.CRatings(), iGameId);
    return rating == kEmptyMarker ? QStringLiteral("1") : QString::number(rating);
}

// The Monday night guess (or total); none entered counts 0.
int TieBreaker(const CSheet& sheet) {
    return sheet.TieBreakerPoints() == kEmptyMarker ? 0 : sheet.TieBreakerPoints();
}

QString ClubName(const CTeam& team) {
    return team.TeamCity() + QLatin1Char(' ') + team.TeamName();
}

// The club's NFL record in brackets, " (10-3)".
QString RecordText(const CWeek& week, qint16 iTeamId) {
    const CTeamStandingsList::Ptr record = week.m_TeamStandingsList.ItemById(iTeamId);
    // One missing record stops the whole report, not just its row, so the standings must hold both
    // clubs of every game listed.
    if (!record)
        throw GavError(Err::InvalidCall, QStringLiteral("There is no NFL record of team %1 for %2.")
                                             .arg(iTeamId)
                                             .arg(week.WeekName()));
    return QStringLiteral(" (") + NFLRecord(*record) + QLatin1Char(')');
}

bool HasSpread(const CGame& game) {
    return game.Spread() != kNoSpread;
}

// One club on the paper sheet: its name at size s16 (underlined when marked), then its record at
// the record size, set half a small line lower. Leaves the position on the line's top at size
// s16.
void PrintClub(ReportPrinter& p, double x, double y, double s16, double recordSize,
               const QString& name, const QString& record, bool underline) {
    p.moveTo(x, y);
    p.setFontSize(s16);
    p.setUnderline(underline);
    p.printText(name);
    p.setUnderline(false);
    p.setFontSize(recordSize);
    p.setCurrentY(y + p.textHeight(QStringLiteral("x")) / 2);
    p.printText(record);
    p.setFontSize(s16);
    p.setCurrentY(y);
}

// The spread as the sheet prints it: "+" before a spread above 0, then the number.
QString SpreadPrinted(const CGame& game) {
    return (game.Spread() > 0 ? QStringLiteral("+") : QString()) +
           PrintNumber(static_cast<float>(game.Spread()));
}

// Where the paper sheet puts things, at one font size.
struct SheetLayout {
    double size = kSheetFontSize;  // the sheet's size, as the printer took it
    double recordSize = kRecordFontSize;
    int xRating = 0, xAway = 0, xAt = 0, xHome = 0, xSpread = 0, xSpreadsLabel = 0;
    double boxWidth = 480, boxHeight = 400;  // the Monday night total box
    bool fits = false;                       // every line inside the page, on one page
};

// The sheet's columns at `size`. The columns of the classic sheet ("At" centred, the longest
// club name centred on a quarter of the page and between "At" and the spreads) are kept while
// every club with its record, the rating and the spread keep clear of each other; otherwise the
// columns are packed from the left edge with the room left shared out between them. `fits`
// tells whether the widest texts of the week (and the whole sheet's height) fit the page.
SheetLayout SheetLayoutAt(ReportOutput& out, const ReportInputs& in, ReportKind kind,
                          const CWeek& week, double size) {
    ReportPrinter& p = out.printer();
    const bool ratings = in.rules.ConRating();
    const bool spreads = in.rules.Spread();
    SheetLayout l;
    p.setFontSize(size);
    l.size = p.fontSize();
    l.recordSize = kRecordFontSize * l.size / kSheetFontSize;
    l.boxWidth = 480 * l.size / kSheetFontSize;
    l.boxHeight = 400 * l.size / kSheetFontSize;
    const double sw = p.scaleWidth();
    const double gap = p.textWidth(QStringLiteral("  "));

    // The widest club with its record, spread and kick-off heading of the week.
    double wName = p.textWidth(kLongestTeam);
    double wSpread = p.textWidth(kWidestSpread);
    double wWidest = 0;
    double wFirstHeading = 0;
    QStringList records;
    for (const CGameList::Ptr& game : week.m_GameList) {
        for (const qint16 id : {game->AwayId(), game->HomeId()}) {
            wName = std::max(wName, p.textWidth(ClubName(ReportTeam(in.teams, id))));
            records << RecordText(week, id);
        }
        if (spreads && HasSpread(*game))
            wSpread = std::max(wSpread, p.textWidth(SpreadPrinted(*game).trimmed()));
    }
    p.setBold(true);
    const double wRatingLabel = ratings ? p.textWidth(QStringLiteral("Rating")) : 0;
    const double wSpreadsLabel = spreads ? p.textWidth(QStringLiteral("Spreads")) : 0;
    wWidest = std::max(wWidest, p.textWidth(SheetTitle(week)));
    QString gameDay;
    int headings = 0;
    for (const CGameList::Ptr& game : week.m_GameList) {
        if (game->GameDay() == gameDay)
            continue;
        gameDay = game->GameDay();
        const double w = p.textWidth(KickOffHeading(gameDay));
        if (headings++ == 0)
            wFirstHeading = w;
        wWidest = std::max(wWidest, w);
    }
    const double lineBold = p.textHeight(QStringLiteral("X"));
    p.setBold(false);
    const double line = std::max(lineBold, p.textHeight(QStringLiteral("X")));
    p.setFontSize(l.recordSize);
    double wRecord = p.textWidth(QStringLiteral(" (10-10)"));
    for (const QString& record : std::as_const(records))
        wRecord = std::max(wRecord, p.textWidth(record));
    p.setFontSize(l.size);
    const double wAt = p.textWidth(QStringLiteral("At"));
    const double wClub = wName + wRecord;
    const double wRate = std::max(p.textWidth(QStringLiteral("88")), 350.0 * l.size / 16);

    // The classic columns.
    l.xAt = RoundHalfEven(sw / 2 - wAt / 2);
    l.xAway = RoundHalfEven(l.xAt / 2.0 - wName / 2);
    l.xSpread = RoundHalfEven(sw - p.textWidth(kWidestSpread) - out.state().spaceWidth);
    l.xHome = RoundHalfEven((l.xAt + wAt + l.xSpread) / 2 - wName / 2);
    l.xRating = RoundHalfEven(l.xAway - wRate - gap);
    const double right = spreads ? l.xSpread : sw;
    const bool classic = (!ratings || l.xRating >= 0) && l.xAway >= 0 &&
                         l.xAway + wClub + gap <= l.xAt && l.xAt + wAt + gap <= l.xHome &&
                         l.xHome + wClub + gap <= right && (!spreads || l.xSpread + wSpread <= sw);
    if (!classic) {
        const double used = (ratings ? wRate : 0) + wClub + wAt + wClub + (spreads ? wSpread : 0);
        const int gaps = (ratings ? 1 : 0) + 2 + (spreads ? 1 : 0);
        const double share = std::max(gap, (sw - used) / gaps);
        double x = 0;
        if (ratings) {
            l.xRating = RoundHalfEven(x);
            x += wRate + share;
        }
        l.xAway = RoundHalfEven(x);
        x += wClub + share;
        l.xAt = RoundHalfEven(x);
        x += wAt + share;
        l.xHome = RoundHalfEven(x);
        x += wClub + share;
        l.xSpread = RoundHalfEven(x);
        if (!spreads)
            l.xSpread = RoundHalfEven(sw);
    }
    // "Spreads" over the spreads, inside the page.
    l.xSpreadsLabel = RoundHalfEven(std::min(l.xSpread - 100.0, sw - wSpreadsLabel));
    const double rightEnd = spreads ? l.xSpread + wSpread : l.xHome + wClub;
    const bool labels = kind != ReportKind::CorrectionSheet && (ratings || spreads);
    // "Rating" alone shares its line with the first kick-off heading.
    const double ratingLabelEnd = l.xRating + wRatingLabel + gap;
    const bool labelsClear = !labels || !ratings ||
                             (spreads ? ratingLabelEnd <= l.xSpreadsLabel
                                      : ratingLabelEnd <= sw / 2 - wFirstHeading / 2);
    const bool across = rightEnd <= sw + 0.5 && (ratings ? l.xRating : l.xAway) >= 0 &&
                        wWidest <= sw && labelsClear && l.xAway + wClub + gap / 2 <= l.xAt &&
                        l.xAway + p.textWidth(kMondayLabel) + gap / 2 <= l.xAt &&
                        l.xHome + wClub <= rightEnd + 0.5;

    // Down the page: the heading (six lines), the label line, the kick-off headings, the games,
    // an empty line and the Monday night total with its box; all above the last three lines
    // (where the page would break) and above the comment block.
    const int lines = 6 + (labels && spreads ? 1 : 0) + headings + week.m_GameList.count() + 1;
    const double bottom = lines * line + std::max(l.boxHeight, 25 + line);
    double limit = p.scaleHeight() - 3 * line;
    if (!out.state().reportComment.isEmpty())
        limit = std::min(limit, out.CommentTop() - line);  // an empty line before it
    l.fits = across && bottom < limit;
    return l;
}

// The heading of the paper sheet: the centred title and the name line.
void PrintSheetHeading(ReportOutput& out, const ReportInputs& in, ReportKind kind, qint32 lPlayerId,
                       const QString& weekName) {
    ReportPrinter& p = out.printer();
    p.printLine();
    p.setBold(true);
    out.PrintCentredTitle(QStringLiteral("GAV Sheet - ") + weekName);
    p.printLine();
    const QString name = NameText(in, kind, lPlayerId);
    // A name too long for the line takes a smaller size of its own; the games keep theirs.
    const double size = p.fontSize();
    while (p.fontSize() > kSmallestSheetSize &&
           p.textWidth(QStringLiteral("Name:") + name) > p.scaleWidth())
        p.setFontSize(p.fontSize() - 0.5);
    p.printText(QStringLiteral("Name:"));
    p.setUnderline(kind != ReportKind::BlankSheet);
    p.printText(name);
    p.setUnderline(false);
    p.setFontSize(size);
    p.endLine();
    p.setBold(false);
    p.printLine();
}

}  // namespace

QString KickOffHeading(const QString& sGameDay) {
    QString text = sGameDay;
    const QStringList parts = sGameDay.split(QLatin1Char(' '));
    if (parts.size() == 2) {
        const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm"));
        if (date.isValid() && time.isValid()) {
            // The C locale gives English day and month names whatever language the system is set
            // to.
            const QLocale c = QLocale::c();
            text = c.toString(date, QStringLiteral("ddd MMMM d,yyyy")) + QLatin1Char(' ') +
                   c.toString(time, QStringLiteral("h:mm AP"));
        }
    }
    // The suffix is also added to a text that could not be parsed: "Sunday" becomes "Sunday EST".
    return text + QStringLiteral(" EST");
}

bool SheetToPrinter(ReportOutput& out, const ReportInputs& in, ReportKind kind, CWeek& week,
                    qint32 lPlayerId, int copies) {
    ReportPrinter& p = out.printer();
    double size = p.fontSize();
    bool done = false;
    try {
        const bool ratings = in.rules.ConRating();
        const bool spreads = in.rules.Spread();
        out.SetupPrinter();
        size = p.fontSize();
        // The sheet prints at 16 point when it fits the page that way, else at the largest size
        // at which it does: a sheet is one page, every line inside it.
        SheetLayout l;
        for (double s16 = kSheetFontSize; s16 >= kSmallestSheetSize; s16 -= 0.5) {
            l = SheetLayoutAt(out, in, kind, week, s16);
            if (l.fits)
                break;
        }
        p.setFontSize(l.size);
        const double s16 = l.size;

        const std::shared_ptr<const CSheet> sheet = LoadSheet(in, kind, week, lPlayerId);

        for (int copy = 1; copy <= copies; ++copy) {
            PrintSheetHeading(out, in, kind, lPlayerId, week.WeekName());
            QString gameDay;
            bool labels = kind != ReportKind::CorrectionSheet;
            for (const CGameList::Ptr& game : week.m_GameList) {
                if (game->GameDay() != gameDay) {
                    gameDay = game->GameDay();
                    p.setBold(true);
                    if (labels) {
                        if (ratings) {
                            p.setCurrentX(l.xRating);
                            p.printText(QStringLiteral("Rating"));
                        }
                        if (spreads) {
                            p.setCurrentX(l.xSpreadsLabel);
                            p.printLine(QStringLiteral("Spreads"));
                        }
                    }
                    labels = false;
                    const QString heading = KickOffHeading(gameDay);
                    p.setCurrentX(p.scaleWidth() / 2 - RoundHalfEven(p.textWidth(heading) / 2));
                    p.printLine(heading);
                    p.setBold(false);
                }
                if (ratings) {
                    const double y = p.currentY();
                    if (kind == ReportKind::BlankSheet) {
                        const int width = p.drawWidth();
                        p.setDrawWidth(kBoxLineWidth);
                        const double lineY = y + 300 * s16 / kSheetFontSize;
                        p.line(l.xRating, lineY, l.xRating + 350 * s16 / kSheetFontSize, lineY);
                        p.setDrawWidth(width);
                    }
                    // The rating stands on the game's line: raised above it, it would run into
                    // the line before.
                    p.moveTo(l.xRating, y);
                    if (kind == ReportKind::PlayersSheet && sheet)
                        p.printText(RatingText(*sheet, game->GameId()));
                }
                const PickMarks marks = MarksOf(sheet.get(), kind, *game);
                const CTeam& away = ReportTeam(in.teams, game->AwayId());
                const CTeam& home = ReportTeam(in.teams, game->HomeId());
                const double y = p.currentY();
                PrintClub(p, l.xAway, y, s16, l.recordSize, ClubName(away),
                          RecordText(week, away.TeamId()), marks.away);
                p.setCurrentX(l.xAt);
                p.printText(QStringLiteral("At"));
                PrintClub(p, l.xHome, y, s16, l.recordSize, ClubName(home),
                          RecordText(week, home.TeamId()), marks.home);
                if (spreads && HasSpread(*game)) {
                    p.setCurrentX(l.xSpread);
                    p.setUnderline(false);
                    if (game->Spread() > 0)
                        p.printText(QStringLiteral("+"));
                    p.printText(PrintNumber(static_cast<float>(game->Spread())));
                }
                p.endLine();
                p.setUnderline(false);
            }

            p.printLine();
            p.setCurrentX(l.xAway);
            p.printText(kMondayLabel);
            const double y = p.currentY();
            const int width = p.drawWidth();
            p.setDrawWidth(kBoxLineWidth);
            p.box(l.xAt, y, l.boxWidth, l.boxHeight);
            p.setDrawWidth(width);
            p.moveTo(l.xAt + 2, y + 25);
            if (kind != ReportKind::BlankSheet && sheet)
                p.printLine(PrintNumber(TieBreaker(*sheet)));

            // A sheet is meant to fit on one page; only its very end may start a new one.
            out.CheckPageBreak();
            out.EndReport(nullptr);
        }
        done = true;
    } catch (const GavError& e) {
        ShowError(e);
    } catch (const ReportStopped&) {
    }
    p.setUnderline(false);
    p.setFontSize(size);
    return done;
}

bool SheetToFile(ReportOutput& out, const ReportInputs& in, ReportKind kind, CWeek& week,
                 qint32 lPlayerId, TextReport& file) {
    try {
        const bool ratings = in.rules.ConRating();
        const bool spreads = in.rules.Spread();
        // Text gathers in memory while the rows are written, so an error halfway through leaves
        // the target file untouched.
        file.writeCentred(SheetTitle(week), kSheetWidth);
        file.endLine();
        file.writeLine(QStringLiteral("Name:") + NameText(in, kind, lPlayerId));
        file.endLine();

        const std::shared_ptr<const CSheet> sheet = LoadSheet(in, kind, week, lPlayerId);

        QString gameDay;
        bool labels = kind != ReportKind::CorrectionSheet;
        for (const CGameList::Ptr& game : week.m_GameList) {
            if (game->GameDay() != gameDay) {
                gameDay = game->GameDay();
                if (labels) {
                    if (ratings)
                        file.writeAt(5, QStringLiteral("Rating"));
                    if (spreads)
                        file.writeAt(75, QStringLiteral("Spread"));
                }
                labels = false;
                // Ends the label line, or leaves an empty line before the heading.
                file.endLine();
                const QString heading = KickOffHeading(gameDay);
                // Centred around column 40: "Sun September 8,1996 1:00 PM EST" has 32 characters
                // and starts at column 24.
                file.writeAt(40 - RoundHalfEven(heading.size() / 2.0), heading);
                file.endLine();
            }
            if (ratings) {
                if (kind == ReportKind::BlankSheet)
                    file.writeAt(5, QStringLiteral("__"));
                else if (kind == ReportKind::PlayersSheet && sheet)
                    file.writeAt(5, RatingText(*sheet, game->GameId()));
            }
            const PickMarks marks = MarksOf(sheet.get(), kind, *game);
            const CTeam& away = ReportTeam(in.teams, game->AwayId());
            const CTeam& home = ReportTeam(in.teams, game->HomeId());
            if (marks.away)
                file.writeAt(8, QStringLiteral("*"));
            // writeAt starts a new line when the text already reaches past the wanted column. From
            // column 9 the club and its record have 30 characters before "At" at 39; "Tampa Bay
            // Buccaneers (10-3)" takes 27.
            file.writeAt(9, ClubName(away) + RecordText(week, away.TeamId()));
            file.writeAt(39, QStringLiteral("At"));
            if (marks.home)
                file.writeAt(45, QStringLiteral("*"));
            file.writeAt(46, ClubName(home) + RecordText(week, home.TeamId()));
            if (spreads && HasSpread(*game)) {
                if (game->Spread() > 0)
                    file.writeAt(75, QStringLiteral("+"));
                file.writeNumberAt(76, static_cast<float>(game->Spread()));
            }
            file.endLine();
        }

        file.endLine();
        file.writeAt(9, QStringLiteral("Monday Night Total"));
        if (kind == ReportKind::BlankSheet)
            file.writeAt(39, QStringLiteral("__"));
        else if (sheet)
            file.writeNumberAt(38, TieBreaker(*sheet));
        file.endLine();
        out.EndReport(&file, kSheetWidth);
        return true;
    } catch (const GavError& e) {
        ShowError(e);
    } catch (const ReportStopped&) {
    }
    return false;
}
