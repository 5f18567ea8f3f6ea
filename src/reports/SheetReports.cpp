#include "SheetReports.h"

#include <QDate>
#include <QLocale>
#include <QTime>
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

const QString kLongestTeam = QStringLiteral("Tampa Bay Buccaneers");
const QString kWidestSpread = QStringLiteral("+ 12.5");

// The sheet whose picks a report shows: none for the blank sheet and for a player without a
// sheet for the week.
std::shared_ptr<const CSheet> LoadSheet(const ReportInputs& in, ReportKind kind, CWeek& week,
                                        qint32 lPlayerId) {
    if (kind == ReportKind::PlayersSheet) {
        if (!week.m_SheetList.Fetch(in.db, week.WeekId(), week.WeekStatus()))
            throw ReportStopped();
        return week.m_SheetList.ItemById(lPlayerId);
    }
    if (kind == ReportKind::CorrectionSheet) {
        auto sheet = std::make_shared<CSheet>();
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
// 10 point, set half a small line lower. Leaves the position on the line's top at size s16.
void PrintClub(ReportPrinter& p, double x, double y, double s16, const QString& name,
               const QString& record, bool underline) {
    p.moveTo(x, y);
    p.setFontSize(s16);
    p.setUnderline(underline);
    p.printText(name);
    p.setUnderline(false);
    p.setFontSize(kRecordFontSize);
    p.setCurrentY(y + p.textHeight(QStringLiteral("x")) / 2);
    p.printText(record);
    p.setFontSize(s16);
    p.setCurrentY(y);
}

// The heading of the paper sheet: the centred title and the name line.
void PrintSheetHeading(ReportOutput& out, const ReportInputs& in, ReportKind kind, qint32 lPlayerId,
                       const QString& weekName) {
    ReportPrinter& p = out.printer();
    p.printLine();
    p.setBold(true);
    out.PrintCentredTitle(QStringLiteral("GAV Sheet - ") + weekName);
    p.printLine();
    p.printText(QStringLiteral("Name:"));
    const QString name = NameText(in, kind, lPlayerId);
    p.setUnderline(kind != ReportKind::BlankSheet);
    p.printText(name);
    p.setUnderline(false);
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
            const QLocale c = QLocale::c();
            text = c.toString(date, QStringLiteral("ddd MMMM d,yyyy")) + QLatin1Char(' ') +
                   c.toString(time, QStringLiteral("h:mm AP"));
        }
    }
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
        p.setFontSize(kSheetFontSize);
        const double s16 = p.fontSize();

        const double wAt = p.textWidth(QStringLiteral("At"));
        const double wLongest = p.textWidth(kLongestTeam);
        const int xAt = RoundHalfEven(p.scaleWidth() / 2 - wAt / 2);
        const int xAway = RoundHalfEven(xAt / 2.0 - wLongest / 2);
        const int xSpread =
            RoundHalfEven(p.scaleWidth() - p.textWidth(kWidestSpread) - out.state().spaceWidth);
        const int xHome = RoundHalfEven((xAt + wAt + xSpread) / 2 - wLongest / 2);
        const int xRating = xAway - 400;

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
                            p.setCurrentX(xRating);
                            p.printText(QStringLiteral("Rating"));
                        }
                        if (spreads) {
                            p.setCurrentX(xSpread - 100);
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
                        p.line(xRating, y + 300, xRating + 350, y + 300);
                        p.setDrawWidth(width);
                    }
                    p.moveTo(xRating, y - 15);
                    if (kind == ReportKind::PlayersSheet && sheet)
                        p.printText(RatingText(*sheet, game->GameId()));
                }
                const PickMarks marks = MarksOf(sheet.get(), kind, *game);
                const CTeam& away = ReportTeam(in.teams, game->AwayId());
                const CTeam& home = ReportTeam(in.teams, game->HomeId());
                const double y = p.currentY();
                PrintClub(p, xAway, y, s16, ClubName(away), RecordText(week, away.TeamId()),
                          marks.away);
                p.setCurrentX(xAt);
                p.printText(QStringLiteral("At"));
                PrintClub(p, xHome, y, s16, ClubName(home), RecordText(week, home.TeamId()),
                          marks.home);
                if (spreads && HasSpread(*game)) {
                    p.setCurrentX(xSpread);
                    p.setUnderline(false);
                    if (game->Spread() > 0)
                        p.printText(QStringLiteral("+"));
                    p.printText(PrintNumber(static_cast<float>(game->Spread())));
                }
                p.endLine();
                p.setUnderline(false);
            }

            p.printLine();
            p.setCurrentX(xAway);
            p.printText(QStringLiteral("Monday Night Total"));
            const double y = p.currentY();
            const int width = p.drawWidth();
            p.setDrawWidth(kBoxLineWidth);
            p.box(xAt, y, 480, 400);
            p.setDrawWidth(width);
            p.moveTo(xAt + 2, y + 25);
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
