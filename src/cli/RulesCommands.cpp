// rules show, rules set NAME=VALUE ...: the pool's rules, changed through the rules window's
// state and its OK.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <variant>

#include "CliSession.h"
#include "admin/RatingPointsForm.h"
#include "admin/RulesForm.h"
#include "admin/SpreadsForm.h"
#include "model/Picks.h"

namespace {

using Box = CRulesForm::Box;
using Check = CRulesForm::Check;
using CheckState = CRulesForm::CheckState;

// Builds what rules show prints. TotalPoints, YearPot, ConRatingRequired, Playoffs and
// NumberOfDropWeeks are shown but have no entry in Controls(), so rules set refuses them.
QJsonObject RulesJson(const CRules& r) {
    QJsonArray ratings;
    // Ratings count from 1 while the array counts from 0, so the points of rating 1 become its
    // first element. CRatings= takes them in the same order.
    for (int k = 1; k <= r.CRatings().size(); ++k)
        ratings.append(Picks::Code(r.CRatings(), k));
    return {{QStringLiteral("TotalPoints"), r.TotalPoints()},
            {QStringLiteral("WeekPoolPoints"), r.WeekPoolPoints()},
            {QStringLiteral("YearPoolPoints"), r.YearPoolPoints()},
            {QStringLiteral("YearPot"), r.YearPot()},
            {QStringLiteral("MondayTieBreaker"), r.MondayTieBreaker()},
            {QStringLiteral("TotalOver"), r.TotalOver()},
            {QStringLiteral("Vouyerism"), r.Vouyerism()},
            {QStringLiteral("ConRating"), r.ConRating()},
            {QStringLiteral("DisplayPercentage"), r.DisplayPercentage()},
            {QStringLiteral("ConRatingCorrectTB"), r.ConRatingCorrectTB()},
            {QStringLiteral("ConRatingCorrectTBFirst"), r.ConRatingCorrectTBFirst()},
            {QStringLiteral("ConRatingRequired"), r.ConRatingRequired()},
            {QStringLiteral("RankTotalCorrect"), r.RankByGet(CRules::RankTotalCorrect)},
            {QStringLiteral("RankPercentageCorrect"), r.RankByGet(CRules::RankPercentageCorrect)},
            {QStringLiteral("RankByConRatingPoints"), r.RankByGet(CRules::RankByConRatingPoints)},
            {QStringLiteral("RankByTBDifference"), r.RankByGet(CRules::RankByTBDifference)},
            {QStringLiteral("YearlyDist1st"), r.YearlyDist1st()},
            {QStringLiteral("YearlyDist2nd"), r.YearlyDist2nd()},
            {QStringLiteral("YearlyDist3rd"), r.YearlyDist3rd()},
            {QStringLiteral("Playoffs"), r.Playoffs()},
            {QStringLiteral("Preseason"), r.Preseason()},
            {QStringLiteral("NumberOfDropWeeks"), r.NumberOfDropWeeks()},
            {QStringLiteral("Spread"), r.Spread()},
            {QStringLiteral("MinRequiredWeeks"), r.MinWeeksRequired()},
            {QStringLiteral("CRatings"), ratings}};
}

// The rules window's control for each Rules column it edits.
using Control = std::variant<Box, Check>;
// RulesSet uses this table three times: to accept a name, to list the names in its error message,
// and to find the control to work. The kind held in the variant decides whether a value is read as
// a flag or as text. Names must match in case.
const QHash<QString, Control>& Controls() {
    static const QHash<QString, Control> controls{
        {QStringLiteral("WeekPoolPoints"), Box::PPW},
        {QStringLiteral("YearPoolPoints"), Box::PPY},
        {QStringLiteral("MondayTieBreaker"), Check::Monday},
        {QStringLiteral("TotalOver"), Check::PointsOver},
        {QStringLiteral("Vouyerism"), Check::ViewPicks},
        {QStringLiteral("ConRating"), Check::CRating},
        {QStringLiteral("DisplayPercentage"), Check::DisplayPercentages},
        {QStringLiteral("ConRatingCorrectTB"), Check::GamesCorrectTB0},
        {QStringLiteral("ConRatingCorrectTBFirst"), Check::GamesCorrectTB1},
        {QStringLiteral("RankTotalCorrect"), Box::RankBy1},
        {QStringLiteral("RankPercentageCorrect"), Box::RankBy2},
        {QStringLiteral("RankByConRatingPoints"), Box::RankBy3},
        {QStringLiteral("RankByTBDifference"), Box::RankBy4},
        {QStringLiteral("YearlyDist1st"), Box::PotDist1st},
        {QStringLiteral("YearlyDist2nd"), Box::PotDist2nd},
        {QStringLiteral("YearlyDist3rd"), Box::PotDist3rd},
        {QStringLiteral("Preseason"), Check::Preseason},
        {QStringLiteral("Spread"), Check::Spread},
        {QStringLiteral("MinRequiredWeeks"), Box::MinWeeksRequired},
    };
    return controls;
}

// Upper and lower case are alike. No value means the word is neither yes nor no, which keeps a
// typing error, or an empty text, from passing as false.
std::optional<bool> Flag(const QString& v) {
    const QString t = v.toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1") ||
        t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0") ||
        t == QLatin1String("off"))
        return false;
    return std::nullopt;
}

// Whether text may be typed into box: money boxes take an unsigned decimal, the others whole
// numbers, the rank positions 1 to 4; no box takes more than its length.
bool FitsBox(Box box, const QString& text) {
    // Takes 5, 5., 5.25 and .5, but not an empty text, a lone point or a sign. The two patterns
    // below do accept an empty text, so a whole-number or rank box can be emptied with NAME=.
    static const QRegularExpression money(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression whole(QStringLiteral("^\\d*$"));
    static const QRegularExpression rank(QStringLiteral("^[1-4]?$"));
    // The length is tested for every kind of box, before its pattern.
    if (text.size() > CRulesForm::MaxLength(box))
        return false;
    switch (box) {
        case Box::PPW:
        case Box::PPY:
            return money.match(text).hasMatch();
        case Box::RankBy1:
        case Box::RankBy2:
        case Box::RankBy3:
        case Box::RankBy4:
            return rank.match(text).hasMatch();
        default:
            return whole.match(text).hasMatch();
    }
}

// Works in two passes: the first checks every assignment without opening the pool, the second
// enters them into the form. A bad value at the end of the line thus stops the command before the
// earlier ones are applied.
int RulesSet(CliSession& s, const QStringList& assignments) {
    if (assignments.isEmpty())
        return UsageError(QStringLiteral("rules set takes NAME=VALUE ..."));
    // Checked in full before anything is touched.
    struct Assignment {
        QString name, value;
    };
    std::vector<Assignment> list;
    std::optional<QStringList> ratingPoints;
    for (const QString& a : assignments) {
        // Splits at the first equals sign, so a later one stays in the value. Without any, eq is
        // -1, and with an empty name it is 0; the test below refuses both.
        const qsizetype eq = a.indexOf(u'=');
        const QString name = a.left(eq);
        const QString value = a.mid(eq + 1);
        if (eq <= 0)
            return UsageError(QStringLiteral("rules set takes NAME=VALUE, not \"%1\"").arg(a));
        if (name == QLatin1String("CRatings")) {
            static const QRegularExpression points(QStringLiteral("^\\d{1,3}$"));
            const QStringList p = value.split(u',');
            // The pool is not open yet, so only the general maximum can be tested here; the pool's
            // own number of game rows is tested after the login.
            if (p.size() > kMaxGameRows)
                return UsageError(
                    QStringLiteral("CRatings takes at most %1 points").arg(kMaxGameRows));
            // An empty part fails the pattern, so "10,,5" and a bare "CRatings=" are refused.
            // Points must stay below kEmptyMarker, which is therefore never entered as a rating.
            for (const QString& v : p)
                if (!points.match(v).hasMatch() || v.toInt() >= kEmptyMarker)
                    return UsageError(
                        QStringLiteral("CRatings takes points from 0 to %1, not \"%2\"")
                            .arg(kEmptyMarker - 1)
                            .arg(v));
            // Kept apart from the list, as the points go into a form of their own after all other
            // rules. A repeated CRatings replaces the earlier one.
            ratingPoints = p;
            continue;
        }
        if (!Controls().contains(name))
            return UsageError(
                QStringLiteral("%1 is not a rule the rules window sets (names: %2, CRatings)")
                    .arg(name, QStringList(Controls().keys()).join(QStringLiteral(", "))));
        const Control c = Controls().value(name);
        if (std::holds_alternative<Check>(c) ? !Flag(value).has_value()
                                             : !FitsBox(std::get<Box>(c), value))
            return UsageError(QStringLiteral("%1 does not take \"%2\"").arg(name, value));
        // The order typed is kept, and a control must be enabled when its turn comes.
        list.push_back({name, value});
    }

    if (!s.OpenAndLogin())
        return Exit::Refused;
    // The pool has a rating per game row.
    if (ratingPoints && ratingPoints->size() > s.pool.Shape.GameRows)
        return UsageError(
            QStringLiteral("CRatings takes at most %1 points").arg(s.pool.Shape.GameRows));
    CRulesForm form(s.pool);
    form.Load();
    // Ok is called here only to obtain the refusal and its reason; nothing has been entered yet.
    if (!form.OkEnabled())
        return ExitStatus(form.Ok());  // refused for anybody but a manager, with the reason
    // Each value is entered as a user would: typed into its box, which then loses the focus
    // (its handler runs), or its check box clicked.
    for (const Assignment& a : list) {
        const Control c = Controls().value(a.name);
        if (std::holds_alternative<Check>(c)) {
            const Check check = std::get<Check>(c);
            // Has a value for certain, because the first pass refused anything Flag does not know.
            const bool on = *Flag(a.value);
            // A click switches the box, so one that already stands as wanted must be left out:
            // clicking a checked box for Spread=true would turn it off. As this comes before the
            // enabled test, asking for the present state of a disabled box is no error.
            if ((form.state(check) == CheckState::Checked) == on)
                continue;
            if (!form.enabled(check))
                return Fail(QStringLiteral("%1 cannot be changed now: its check box in the rules "
                                           "window is disabled.")
                                .arg(a.name));
            form.Click(check);
            // Preseason has a focus handler as well as its click, so leaving the box has to be
            // played out too.
            if (check == Check::Preseason)
                form.PreseasonLostFocus();
            continue;
        }
        const Box box = std::get<Box>(c);
        if (!form.enabled(box))
            return Fail(QStringLiteral("%1 cannot be changed now: its box in the rules window is "
                                       "disabled.")
                            .arg(a.name));
        if (box == Box::PPW || box == Box::PPY) {
            // A contribution keeps the other one: the total becomes their sum.
            form.SetText(box, a.value);
            const Box other = box == Box::PPW ? Box::PPY : Box::PPW;
            // With both given, the second sum uses the first's new text: from 4 a week and 1 a
            // year, WeekPoolPoints=5 makes the total 6, then YearPoolPoints=3 makes it 8.
            const double sum = BoxNumber(a.value) + BoxNumber(form.text(other));
            form.SetText(Box::TotalPoints, MoneyText(sum));
            continue;
        }
        form.SetText(box, a.value);
        form.LostFocus(box);
    }
    // Done after the loop so that ConRating=true takes effect first, wherever it stands on the
    // command line.
    if (ratingPoints) {
        if (!form.PointsEnabled())
            return Fail(QStringLiteral("CRatings can only be set while ConRating is on."));
        CRatingPointsForm points(s.pool);
        points.Load();
        // Every rating is written, not just those given. value() yields an empty text past the end
        // of the list, so CRatings=10,5 in a pool with three ratings empties the third.
        for (int r = 1; r <= points.Ratings(); ++r)
            points.SetText(r, ratingPoints->value(r - 1));
        // A refusal of the points returns before form.Ok(), so the entries in the rules form are
        // not confirmed.
        if (const Outcome given = points.Ok(); !given)
            return ExitStatus(given);
    }
    const Outcome stored = form.Ok();
    // Adds a hint that names the command-line way out; the exit status still comes from stored.
    if (!stored && form.NeedsRatingPoints())
        Fail(
            QStringLiteral("ConRating=true needs the points of the ratings: give them with "
                           "CRatings=P1,P2,... (the points of ratings 1, 2, ...)."));
    return ExitStatus(stored);
}

}  // namespace

// Even show needs a login, since the rules are read from the loaded pool. Without arguments sub is
// empty and the usage message follows.
int CmdRules(CliSession& s, const QStringList& args) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("show")) {
        if (args.size() != 1)
            return UsageError(QStringLiteral("rules show takes no arguments"));
        if (!s.OpenAndLogin())
            return Exit::Refused;
        PrintJson(QJsonDocument(RulesJson(s.pool.Rules)));
        return Exit::Done;
    }
    if (sub == QLatin1String("set"))
        return RulesSet(s, args.mid(1));
    return UsageError(QStringLiteral("rules takes: show, set NAME=VALUE ..."));
}
