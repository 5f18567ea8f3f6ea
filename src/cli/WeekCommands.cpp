// sheet save and the week commands: spreads, lock, unlock, correct. Each drives the core
// operation of its window the way a user fills the window in.

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <map>

#include "CliSession.h"
#include "admin/CorrectionForm.h"
#include "admin/LockWeek.h"
#include "admin/SpreadsForm.h"
#include "admin/UnlockWeek.h"
#include "app/SheetSave.h"
#include "base/ControlChars.h"
#include "base/PoolConstants.h"
#include "model/CSheet.h"
#include "model/Picks.h"
#include "store/Csv.h"

namespace {

// "G:V,G:V,...": a value per game of 1 to iRows; every game at most once. Empty text: no entries.
std::optional<std::map<int, QString>> GameValues(const QString& text, const QString& option,
                                                 int iRows) {
    // An empty map means no entries, while nullopt means the text was bad and has been reported
    // already, so callers just return Exit::Usage.
    std::map<int, QString> values;
    if (text.trimmed().isEmpty())
        return values;
    for (const QString& item : text.split(u',')) {
        // Only the first colon separates, and blanks around both parts are dropped: " 3 : DAL "
        // gives game 3 and "DAL". Without a colon, left(-1) returns the whole item, so the colon
        // is tested separately below.
        const qsizetype colon = item.indexOf(u':');
        const auto game = WholeNumber(item.left(colon).trimmed(), 1, iRows);
        const QString value = colon < 0 ? QString() : item.mid(colon + 1).trimmed();
        // A trailing comma is refused too, because split keeps empty parts: "1:DAL," has a second,
        // empty item.
        if (colon < 0 || !game || value.isEmpty()) {
            UsageError(QStringLiteral("--%1 takes G:V,... with G a GameId from 1 to %2, not \"%3\"")
                           .arg(option)
                           .arg(iRows)
                           .arg(ShortValue(item)));
            return std::nullopt;
        }
        // emplace leaves an existing entry alone and returns false in second, which is how a
        // repeated game is noticed without a separate lookup.
        if (!values.emplace(*game, value).second) {
            UsageError(QStringLiteral("--%1 names game %2 twice").arg(option).arg(*game));
            return std::nullopt;
        }
    }
    return values;
}

// A team given by its TeamId or its abbreviation (letter case ignored); 0 when there is none.
qint16 TeamIdOf(const Pool& pool, const QString& text) {
    // A text that reads as a number in range is settled as a TeamId and is not compared with the
    // abbreviations. The range stops below kTieMarker because that value marks a tie and is no
    // team.
    if (const auto id = WholeNumber(text, 1, kTieMarker - 1))
        return pool.TeamList.Contains(*id) ? static_cast<qint16>(*id) : qint16{0};
    for (const auto& team : pool.TeamList)
        if (team->TeamAbbrev().compare(text, Qt::CaseInsensitive) == 0)
            return team->TeamId();
    return 0;
}

// The week argument W of "week <sub> W ...", then the sub-command's options.
std::optional<qint16> WeekArgument(const QCommandLineParser& parser, const QString& command) {
    const QStringList pos = parser.positionalArguments();
    // Anything but exactly one positional argument is treated like a bad number, so a missing
    // week, an extra word and a week out of range share one message.
    const auto w = pos.size() == 1 ? WholeNumber(pos[0], 1, kWeekCount) : std::nullopt;
    if (!w) {
        UsageError(QStringLiteral("%1 takes a week from 1 to %2").arg(command).arg(kWeekCount));
        return std::nullopt;
    }
    return static_cast<qint16>(*w);
}

// The rows of a CSV file with the given header; a bad file is thrown as its GavError.
std::vector<Csv::Row> CsvFile(const QString& path, const QString& header) {
    // Only the file name without its folder is passed on, the same short form the commands below
    // hand to Csv::Fail.
    return Csv::ReadRows(Csv::ReadFile(path), header, QFileInfo(path).fileName());
}

int SheetSave(CliSession& s, const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("week"), QString(), QStringLiteral("W")});
    parser.addOption({QStringLiteral("player"), QString(), QStringLiteral("P")});
    parser.addOption({QStringLiteral("picks"), QString(), QStringLiteral("G:T,...")});
    parser.addOption({QStringLiteral("ratings"), QString(), QStringLiteral("G:R,...")});
    parser.addOption({QStringLiteral("tiebreaker"), QString(), QStringLiteral("N")});
    parser.addOption({QStringLiteral("touched-base"), QString()});
    if (!ParseOptions(parser, args, QStringLiteral("sheet save")))
        return Exit::Usage;
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("sheet save takes no arguments"));
    const auto weekId = WeekOption(parser, QStringLiteral("week"));
    if (!weekId)
        return Exit::Usage;
    const auto playerId = WholeNumber(parser.value(QStringLiteral("player")), 1, 32767);
    if (!playerId)
        return UsageError(QStringLiteral("sheet save needs --player PLAYER_ID"));
    // The option must be present but may be empty: GameValues turns an empty text into no picks,
    // so a sheet without picks has to be asked for explicitly.
    if (!parser.isSet(QStringLiteral("picks")))
        return UsageError(QStringLiteral("sheet save needs --picks"));
    // The pool is not open yet: any row a pool may have; the week's own rows are checked below.
    const int rows = kMaxGameRows;
    const auto picks =
        GameValues(parser.value(QStringLiteral("picks")), QStringLiteral("picks"), rows);
    // A missing --ratings has an empty value and so gives an empty map. Both options are parsed
    // before either result is tested, so faults in both are reported in one run.
    const auto ratings =
        GameValues(parser.value(QStringLiteral("ratings")), QStringLiteral("ratings"), rows);
    if (!picks || !ratings)
        return Exit::Usage;
    // An empty optional means the option was not given, which must stay distinct from a total of
    // 0.
    std::optional<int> tieBreaker;
    if (parser.isSet(QStringLiteral("tiebreaker"))) {
        tieBreaker = WholeNumber(parser.value(QStringLiteral("tiebreaker")), 0, 99);
        if (!tieBreaker)
            return UsageError(QStringLiteral("--tiebreaker takes a total from 0 to 99"));
    }
    // The rating texts become numbers here, before the pool is opened, so a bad one is still a
    // plain usage error. Team texts have to wait, because TeamIdOf needs the pool's team list.
    std::map<int, int> ratingValues;
    for (const auto& [game, value] : *ratings) {
        const auto r = WholeNumber(value, 1, rows);
        if (!r)
            return UsageError(QStringLiteral("--ratings takes ratings from 1 to %1").arg(rows));
        ratingValues[game] = *r;
    }

    // OpenWeek reports its outcome through status. The value is read only when no week is
    // returned, here and in the other week commands.
    int status;
    CWeek* week = s.OpenWeek(*weekId, status);
    if (!week)
        return status;
    // The sheet as the pick sheet window collects it: a frame per picked team, the rating and
    // tie-breaker boxes, the Touched Base box.
    for (const auto* values : {&*picks, &*ratings})
        for (const auto& entry : *values)
            if (entry.first > week->GameRows())
                return UsageError(QStringLiteral("%1 has game rows 1 to %2, not %3")
                                      .arg(week->WeekName())
                                      .arg(week->GameRows())
                                      .arg(entry.first));
    // The sheet is sized to this week's rows, and the check above ensures that each game set below
    // lies within them.
    CSheet entered(week->GameRows());
    for (const auto& [game, team] : *picks) {
        const qint16 teamId = TeamIdOf(s.pool, team);
        if (teamId == 0)
            return Fail(QStringLiteral("There is no team %1.").arg(team));
        entered.PicksTeamIdSet(static_cast<qint16>(game), teamId);
    }
    for (const auto& [game, rating] : ratingValues)
        entered.CRatingsRatingSet(static_cast<qint16>(game), static_cast<qint16>(rating));
    // A tie-breaker that was not given is stored as kEmptyMarker, so it is not mistaken for a
    // guess of 0.
    entered.TieBreakerPoints(static_cast<qint16>(tieBreaker.value_or(kEmptyMarker)));
    entered.TouchedBase(parser.isSet(QStringLiteral("touched-base")));
    return ExitStatus(SaveSheet(s.pool, *week, *playerId, entered));
}

// The work has two stages: every row of the file is checked and collected, and only then are the
// boxes filled and Ok called. A bad row throws in the first stage, before the form has changed.
int WeekSpreads(CliSession& s, const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("file"), QString(), QStringLiteral("SPREADS.csv")});
    if (!ParseOptions(parser, args, QStringLiteral("week spreads")))
        return Exit::Usage;
    const auto weekId = WeekArgument(parser, QStringLiteral("week spreads"));
    if (!weekId)
        return Exit::Usage;
    if (!parser.isSet(QStringLiteral("file")))
        return UsageError(QStringLiteral("week spreads needs --file SPREADS.csv"));
    int status;
    CWeek* week = s.OpenWeek(*weekId, status);
    if (!week)
        return status;
    // The status is read again before the form loads the week, so that Load does not work from an
    // older one.
    week->FetchWeekStatus(s.pool.Database);
    CSpreadsForm form(s.pool);
    if (!form.Load(*week))
        return Exit::Refused;

    const QString path = parser.value(QStringLiteral("file"));
    const QString file = QFileInfo(path).fileName();
    // A spread box takes a signed decimal number.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    QSet<int> seen;
    std::vector<std::pair<int, QString>> boxes;
    for (const Csv::Row& row : CsvFile(path, QStringLiteral("GameId,Spread"))) {
        const auto game = WholeNumber(row.fields[0], 1, week->GameRows());
        // Visible is asked only for a number already in range. Csv::Fail throws, so the code after
        // it can use *game without another test.
        if (!game || !form.row(*game).Visible)
            Csv::Fail(file, row.line,
                      QStringLiteral("%1 has no game %2")
                          .arg(week->WeekName(), ShortValue(row.fields[0])));
        if (seen.contains(*game))
            Csv::Fail(file, row.line, QStringLiteral("game %1 is given twice").arg(*game));
        seen.insert(*game);
        const QString& spread = row.fields[1];
        // "-3.5", "7", "7." and ".5" are accepted, while "+3", "3,5" and a lone "-" are not. An
        // empty spread skips the test and is entered as empty text.
        if (!spread.isEmpty() && !number.match(spread).hasMatch())
            Csv::Fail(file, row.line,
                      QStringLiteral("Spread \"%1\" is not a number").arg(ShortValue(spread)));
        boxes.emplace_back(*game, spread);
    }
    // Games the file does not name keep the spread they have.
    for (const auto& [game, spread] : boxes)
        form.SetText(game, spread);
    return ExitStatus(form.Ok());
}

int WeekLock(CliSession& s, CWeek& week) {
    // The lock works on a loaded week, so a refused Load ends the command before Lock is called.
    CLockWeek lock(s.pool);
    if (!lock.Load(week))
        return Exit::Refused;
    // A refusal the window would not show (its "&Lock Week" disabled) is said here.
    return ExitStatus(lock.Lock());
}

// One line of RESULTS.csv.
struct Result {
    int game;
    // The scores stay text because they are typed into the form as they are, and an empty text
    // stands for no score.
    QString away, home;
    QString mark;  // "", "away", "home" or "tie"
};

// As in WeekSpreads, the whole file is checked before the form is touched. The rows are then
// replayed as a user's entries, and Ok decides the exit status.
int WeekCorrect(CliSession& s, const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("results"), QString(), QStringLiteral("RESULTS.csv")});
    parser.addOption({QStringLiteral("total"), QString(), QStringLiteral("N")});
    if (!ParseOptions(parser, args, QStringLiteral("week correct")))
        return Exit::Usage;
    const auto weekId = WeekArgument(parser, QStringLiteral("week correct"));
    if (!weekId)
        return Exit::Usage;
    if (!parser.isSet(QStringLiteral("results")))
        return UsageError(QStringLiteral("week correct needs --results RESULTS.csv"));
    // Left empty when --total is missing, in which case the form keeps the total it loaded.
    std::optional<int> total;
    if (parser.isSet(QStringLiteral("total"))) {
        total = WholeNumber(parser.value(QStringLiteral("total")), 0, 99);
        if (!total)
            return UsageError(QStringLiteral("--total takes a total from 0 to 99"));
    }
    int status;
    CWeek* week = s.OpenWeek(*weekId, status);
    if (!week)
        return status;
    week->FetchWeekStatus(s.pool.Database);
    CCorrectionForm form(s.pool);
    if (!form.Load(*week))
        return Exit::Refused;

    const QString path = parser.value(QStringLiteral("results"));
    const QString file = QFileInfo(path).fileName();
    // The pattern also matches an empty text, so a row may leave its scores out.
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    static const QStringList marks{QString(), QStringLiteral("away"), QStringLiteral("home"),
                                   QStringLiteral("tie")};
    QSet<int> seen;
    std::vector<Result> results;
    for (const Csv::Row& row : CsvFile(path, QStringLiteral("GameId,AwayScore,HomeScore,Mark"))) {
        const auto game = WholeNumber(row.fields[0], 1, week->GameRows());
        if (!game || !form.row(*game).Visible)
            Csv::Fail(file, row.line,
                      QStringLiteral("%1 has no game %2")
                          .arg(week->WeekName(), ShortValue(row.fields[0])));
        if (seen.contains(*game))
            Csv::Fail(file, row.line, QStringLiteral("game %1 is given twice").arg(*game));
        seen.insert(*game);
        // A score is a whole number in the range the correction takes, in every row.
        for (int k = 1; k <= 2; ++k) {
            // Fields 1 and 2 are AwayScore and HomeScore, in the order of the header, and the
            // message below names the column from k in the same way.
            const QString& score = row.fields[k];
            const int max = CCorrectionForm::kMaxScore;
            // The length is tested before the conversion because toInt returns 0 for a number too
            // large for an int, so "99999999999" would otherwise pass as 0. An empty score also
            // converts to 0 and passes.
            if (!digits.match(score).hasMatch() || score.size() > QString::number(max).size() ||
                score.toInt() > max)
                Csv::Fail(
                    file, row.line,
                    QStringLiteral("%1 \"%2\" is not a score from 0 to %3")
                        .arg(k == 1 ? QStringLiteral("AwayScore") : QStringLiteral("HomeScore"),
                             ShortValue(score))
                        .arg(max));
        }
        // Lower case is used for the check and stored in the result, so "Home" is accepted and
        // matches the comparisons further down. The message still shows the spelling of the file.
        const QString mark = row.fields[3].toLower();
        if (!marks.contains(mark))
            Csv::Fail(file, row.line,
                      QStringLiteral("Mark \"%1\" is not empty, away, home or tie")
                          .arg(ShortValue(row.fields[3])));
        results.push_back({*game, row.fields[1], row.fields[2], mark});
    }

    // Each game the file names is entered afresh: its old marks and scores are cleared, the
    // scores typed (which mark the winner), then the mark clicked. Other games keep the
    // results the correction sheet already holds.
    using Side = CCorrectionForm::Side;
    for (const Result& r : results) {
        // ClickTeam acts as a toggle: here it takes a mark away, further down it sets one. It is
        // therefore called only after a look at the current mark, and the row is read again for
        // the home side because the first click may have changed it.
        if (form.row(r.game).AwayMarked)
            form.ClickTeam(r.game, Side::Away);
        if (form.row(r.game).HomeMarked)
            form.ClickTeam(r.game, Side::Home);
        form.SetTie(r.game, false);
        // Both scores are set before LeaveScore, so it sees the new pair and not one new score
        // beside an old one.
        form.SetScore(r.game, Side::Away, r.away);
        form.SetScore(r.game, Side::Home, r.home);
        form.LeaveScore(r.game);
        // The scores may have marked the winner already, and a second click would remove that
        // mark. With 24, 17 and away, the away side is marked by then and no click follows. An
        // empty mark leaves the outcome to the scores.
        if (r.mark == QLatin1String("away") && !form.row(r.game).AwayMarked)
            form.ClickTeam(r.game, Side::Away);
        else if (r.mark == QLatin1String("home") && !form.row(r.game).HomeMarked)
            form.ClickTeam(r.game, Side::Home);
        else if (r.mark == QLatin1String("tie"))
            form.SetTie(r.game, true);
    }
    if (total)
        form.SetTotal(QString::number(*total));
    return ExitStatus(form.Ok());
}

}  // namespace

// Without arguments value(0) is an empty text, so a bare "sheet" gets the usage message. The
// sub-command name is cut off before the options are parsed.
int CmdSheet(CliSession& s, const QStringList& args) {
    if (args.value(0) != QLatin1String("save"))
        return UsageError(QStringLiteral("sheet takes: save"));
    return SheetSave(s, args.mid(1));
}

// spreads and correct have options of their own and parse them themselves. lock and unlock take
// only a week, so they share the parsing and opening here and part at the end.
int CmdWeek(CliSession& s, const QStringList& args) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("spreads"))
        return WeekSpreads(s, args.mid(1));
    if (sub == QLatin1String("correct"))
        return WeekCorrect(s, args.mid(1));
    // Unknown names are refused before any parsing. From here on sub is either lock or unlock, so
    // it can be put into the command name for messages.
    if (sub != QLatin1String("lock") && sub != QLatin1String("unlock"))
        return UsageError(QStringLiteral("week takes: spreads, lock, unlock, correct"));
    QCommandLineParser parser;
    if (!ParseOptions(parser, args.mid(1), QStringLiteral("week ") + sub))
        return Exit::Usage;
    const auto weekId = WeekArgument(parser, QStringLiteral("week ") + sub);
    if (!weekId)
        return Exit::Usage;
    int status;
    CWeek* week = s.OpenWeek(*weekId, status);
    if (!week)
        return status;
    if (sub == QLatin1String("lock"))
        return WeekLock(s, *week);
    // The Manager menu reads the week's status again before it offers Unlock.
    week->FetchWeekStatus(s.pool.Database);
    return ExitStatus(UnlockWeek(s.pool, *week));
}
