/*
 * Builds the text of the weekly and yearly ranking lists and runs their report. Load takes a week
 * and prepares the header and both choice lists, then Fill fetches that week's sheets, sorts them
 * by the chosen field and turns each into a tab-separated row. SelectSort and SelectWeek change
 * one choice and go through Fill again, so they do nothing before Load. Print reuses the sheet
 * list that Fill left sorted in the week and fetches only the other kind.
 */
#include "RankForm.h"

#include "ListReports.h"
#include "ReportChecks.h"
#include "app/GoOn.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "engine/WeekRanking.h"
#include "engine/YearTotals.h"
#include "model/Pool.h"

namespace {

const QChar kTab = QLatin1Char('\t');

QString NameOf(const CPlayerList& players, qint32 lPlayerId) {
    const auto player = players.ItemById(lPlayerId);
    // An unknown player still gets a row; its name field is just empty, so the later columns keep
    // their places.
    return player ? player->FullName() : QString();
}

}  // namespace

QString WeekRankRow(const CSheet& sheet, const CPlayerList& players, bool bConRating) {
    QString row = NameOf(players, sheet.PlayerId());
    row.reserve(row.size() + 40);
    row += kTab;
    row += QString::number(sheet.Rank());
    row += kTab;
    // An omitted rating field takes its tab with it. RankHeader drops its column under the same
    // flag, and the two must stay in step or values land under the wrong heading.
    if (bConRating) {
        row += QString::number(sheet.RatingPoints());
        row += kTab;
    }
    row += QString::number(sheet.CorrectCount());
    row += kTab;
    row += QString::number(sheet.WrongCount());
    row += kTab;
    row += TieBreakerDiffText(sheet.TieBreakerDiff());
    row += kTab;
    row += sheet.ChancesAre();
    return row;
}

QString YearRankRow(const CYearSheet& sheet, const CPlayerList& players, bool bConRating,
                    qint16 iMinimumWeeks, bool* star) {
    QString row = NameOf(players, sheet.PlayerId());
    row.reserve(row.size() + 60);
    row += kTab;
    row += YearRankText(sheet.Rank());
    row += kTab;
    row += QString::number(sheet.WeeksPlayed());
    // With a minimum of 10, nine weeks show as "9*" and ten as "10". The flag is only ever set
    // here, not cleared, so one variable can collect the result over many rows.
    if (sheet.WeeksPlayed() < iMinimumWeeks) {
        row += QLatin1Char('*');
        if (star)
            *star = true;
    }
    if (bConRating) {
        row += kTab;
        row += QString::number(sheet.RatingPoints());
    }
    row += kTab;
    row += QString::number(sheet.CorrectCount());
    row += kTab;
    row += QString::number(sheet.WrongCount());
    row += kTab;
    row += FormatRatio(sheet.CorrectPercentage());
    row += kTab;
    row += FormatAmount(sheet.TieBreakerAvg());
    row += kTab;
    row += FormatAmount(sheet.Account());
    return row;
}

QString RankHeader(bool yearly, bool bConRating, int nameSpaces) {
    // The padding widens the name column: 3 gives "Player" and three spaces, and a negative count
    // adds none.
    QStringList fields{
        QStringLiteral("Player") + QString(std::max(0, nameSpaces), QLatin1Char(' ')),
        QStringLiteral("Rank")};
    if (yearly) {
        fields << QStringLiteral("Weeks");
        if (bConRating)
            fields << QStringLiteral("Points");
        fields << QStringLiteral("Correct") << QStringLiteral("Wrong")
               << QStringLiteral("Correct Avg") << QStringLiteral("Tiebreaker Avg")
               << QStringLiteral("Pool Points");
    } else {
        if (bConRating)
            fields << QStringLiteral("CR Points");
        fields << QStringLiteral("Correct") << QStringLiteral("Wrong")
               << QStringLiteral("Tiebreaker") << QStringLiteral("Status");
    }
    return fields.join(kTab);
}

// "Rank" has to remain the second entry in both lists, because Load selects index 1. Later
// positions shift with the ratings flag ("Correct" is at index 2 without ratings, 3 with them), so
// sorting goes by the entry's field code and not by its index.
ComboEntries RankSortEntries(bool yearly, bool bConRating) {
    ComboEntries entries;
    if (yearly) {
        entries << ComboEntry{QStringLiteral("Player"), YearField::FullName}
                << ComboEntry{QStringLiteral("Rank"), YearField::Rank};
        if (bConRating)
            entries << ComboEntry{QStringLiteral("CR Points"), YearField::RatingPoints};
        entries << ComboEntry{QStringLiteral("Correct"), YearField::CorrectCount}
                << ComboEntry{QStringLiteral("Wrong"), YearField::WrongCount}
                << ComboEntry{QStringLiteral("Correct %"), YearField::CorrectPercentage}
                << ComboEntry{QStringLiteral("Tiebreaker"), YearField::TieBreakerAvg}
                << ComboEntry{QStringLiteral("Pool Points"), YearField::Account};
    } else {
        entries << ComboEntry{QStringLiteral("Player"), SheetField::FullName}
                << ComboEntry{QStringLiteral("Rank"), SheetField::Rank};
        if (bConRating)
            entries << ComboEntry{QStringLiteral("CR Points"), SheetField::RatingPoints};
        entries << ComboEntry{QStringLiteral("Correct"), SheetField::CorrectCount}
                << ComboEntry{QStringLiteral("Wrong"), SheetField::WrongCount}
                << ComboEntry{QStringLiteral("Tiebreaker"), SheetField::TieBreakerDiff};
    }
    return entries;
}

// Two players with 120 correct picks each are thus placed by their yearly rank. The yearly flag is
// tested first because weekly codes come from SheetField and must not be compared with YearField
// values.
QList<qint16> RankSortKeys(bool yearly, qint16 iCode) {
    if (yearly && (iCode == YearField::CorrectCount || iCode == YearField::CorrectPercentage ||
                   iCode == YearField::RatingPoints))
        return {iCode, YearField::Rank};
    return {iCode};
}

CRankForm::CRankForm(Kind kind, Pool& pool) : m_kind(kind), m_pool(pool) {}

QString CRankForm::Caption() const {
    return yearly() ? QStringLiteral("Year Ranking") : QStringLiteral("Weekly Rankings");
}

// The form keeps only a pointer to week, so the week must outlive its use here. The ratings flag
// is read before the header and sort list that depend on it, and the sort index is set before Fill
// looks up its entry.
void CRankForm::Load(CWeek& week, int nameSpaces) {
    m_week = &week;
    m_ratings = m_pool.Rules.ConRating();
    m_header = RankHeader(yearly(), m_ratings, nameSpaces);
    m_weekEntries = WeekComboEntries(m_pool);
    m_sortEntries = RankSortEntries(yearly(), m_ratings);
    m_sortIndex = 1;  // "Rank"
    Fill();
}

bool CRankForm::SelectSort(int index) {
    if (index < 0 || index >= m_sortEntries.size() || index == m_sortIndex || !m_week)
        return false;
    m_sortIndex = index;
    Fill();
    return true;
}

// An unknown id shows an error and leaves the present week and rows in place. The sort choice
// carries over to the new week.
bool CRankForm::SelectWeek(qint16 iWeekId) {
    if (!m_week || iWeekId == m_week->WeekId())
        return false;
    const auto week = m_pool.WeekList.ItemById(iWeekId);
    if (!week) {
        ShowErrorMessage(Err::ItemNotFound);
        return false;
    }
    m_week = week.get();
    Fill();
    return true;
}

// The limit is read afresh from the rules, the same value Fill hands to YearRankRow for setting
// the stars.
QString CRankForm::MinWeeksNote() const {
    return QStringLiteral("Have not played minimum weeks (") +
           QString::number(m_pool.Rules.MinWeeksRequired()) +
           QStringLiteral(") to win Yearly Pool.");
}

// Needs m_week to be set, which the callers ensure. Rows and star are cleared first, so a failed
// fetch leaves an empty list with printing disabled and not the rows of the previous choice.
bool CRankForm::Fill() {
    m_rows.clear();
    m_star = false;
    CWeek& week = *m_week;
    const qint16 code = static_cast<qint16>(m_sortEntries.value(m_sortIndex).itemData);
    const QList<qint16> keys = RankSortKeys(yearly(), code);
    bool ok;
    if (yearly()) {
        CYearSheetList& list = week.m_YearSheetList;
        ok = ShownOnError([&] { list.Fetch(m_pool.Database, week.WeekId(), week.WeekStatus()); });
        if (ok) {
            // Sort positions count from 1, so 1 to count() covers the whole list. It reorders the
            // week's own list, which is the order Print later relies on.
            GoOn(m_pool, [&] { Sort(list, 1, list.count(), keys, &m_pool.PlayerList); });
            const qint16 minimum = m_pool.Rules.MinWeeksRequired();
            m_rows.reserve(list.count());
            for (const auto& sheet : list)
                m_rows << YearRankRow(*sheet, m_pool.PlayerList, m_ratings, minimum, &m_star);
        }
        // The pot comes from the week itself, so it is set even when the sheets could not be
        // fetched.
        m_pot = FormatAmount(week.YearPot());
    } else {
        CSheetList& list = week.m_SheetList;
        ok = ShownOnError([&] { list.Fetch(m_pool.Database, week.WeekId(), week.WeekStatus()); });
        if (ok) {
            GoOn(m_pool, [&] { Sort(list, 1, list.count(), keys, &m_pool.PlayerList); });
            m_rows.reserve(list.count());
            for (const auto& sheet : list)
                m_rows << WeekRankRow(*sheet, m_pool.PlayerList, m_ratings);
        }
        m_pot = FormatAmount(week.WeekPot());
    }
    return ok;
}

// Needs a loaded week and a logged-in player, whose id goes into the report.
bool CRankForm::Print(ReportState& state, const PrinterFactory& printers) {
    if (!m_week || !m_pool.Player)
        return false;
    CWeek& week = *m_week;
    // The report pairs each weekly sheet with the player's year sheet.
    const bool loaded = ShownOnError([&] {
        // Only the list that is not on show is fetched; fetching the shown one again would put its
        // chosen sort order at risk.
        if (yearly())
            week.m_SheetList.Fetch(m_pool.Database, week.WeekId(), week.WeekStatus());
        else
            week.m_YearSheetList.Fetch(m_pool.Database, week.WeekId(), week.WeekStatus());
    });
    if (!loaded)
        return false;
    // The report procedure sets this through the pointer, so it stays false when the report does
    // not get that far.
    bool completed = false;
    RunReport(ReportKind::Ranking, week.WeekAbbrev(), state, printers,
              ReportProcedureFor(ReportKind::Ranking, week, m_pool.Player->PlayerId(),
                                 ReportInputs::Of(m_pool), &completed));
    return completed;
}
