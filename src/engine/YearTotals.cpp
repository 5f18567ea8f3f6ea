#include "YearTotals.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

#include "RankingSort.h"
#include "WeekRanking.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "model/CPlayerList.h"
#include "model/CRules.h"
#include "model/CSheetList.h"
#include "model/CWeekList.h"
#include "model/CYearSheet.h"
#include "model/CYearSheetList.h"
#include "model/CYearWinnerList.h"
#include "store/CDatabase.h"

namespace {

constexpr int kObjectNotSet = 91;

bool ascendingField(qint16 iField) {
    return iField == YearField::TieBreakerAvg || iField == YearField::Rank ||
           iField == YearField::FullName;
}

struct YearFields {
    const CPlayerList* players;
    QVariant Get(const CYearSheet& s, qint16 iField) const { return MemberGet(s, iField, players); }
    bool Ascending(qint16 iField) const { return ascendingField(iField); }
};

QList<qint16> yearRankFields(const CRules& rules) {
    QList<qint16> fields;
    rules.YearRankBysGet(fields);
    return fields;
}

void sortAndRank(CYearSheetList& list, qint32 count, const QList<qint16>& fields) {
    const YearFields f{nullptr};
    RankingSort::Sort(list, 1, count, fields, f);
    RankingSort::Rank(list, count, fields, f);
}

// The year sheet as reading its stored row gives it back: the stored fields, the weeks counted in
// the difference sum, and the average and percentage computed from them.
CYearSheet storedForm(const CYearSheet& s) {
    CYearSheet r;
    r.PlayerId(s.PlayerId());
    r.TieBreakerDiff(s.TieBreakerDiff());
    r.Rank(s.Rank());
    r.Account(s.Account());
    r.RatingPoints(s.RatingPoints());
    r.CorrectCount(s.CorrectCount());
    r.WrongCount(s.WrongCount());
    r.WeeksPlayed(s.WeeksPlayed());
    r.DiffWeeks(s.DiffWeeks());
    const int games = r.CorrectCount() + r.WrongCount();
    if (games != 0)
        r.CorrectPercentage(static_cast<double>(r.CorrectCount()) / games);
    return r;
}

// Each player's totals to carry into the next week: his stored year sheet of the latest earlier
// week that has one. Kept up to date week by week while the weeks are recomputed, so the stored
// rows are read once per week instead of once per player and week.
class Carry {
  public:
    explicit Carry(const CPlayerList& players) : m_players(players) {}

    // The latest stored rows before week iWeekId, reading week by week backwards until every
    // player has one.
    void LoadBefore(CDatabase& db, qint16 iWeekId) {
        for (qint16 w = static_cast<qint16>(iWeekId - 1); w >= 1; --w) {
            if (m_totals.size() >= m_players.count())
                break;
            Overlay(db, w, false);
        }
    }

    // Takes the stored rows of week iWeekId; with bReplace they replace what is held, otherwise
    // they fill in only the players who have nothing yet (reading backwards).
    void Overlay(CDatabase& db, qint16 iWeekId, bool bReplace) {
        std::vector<CYearSheet> rows;
        db.ForEachRow(QStringLiteral("YearSheetListGet"),
                      {Param::I16(QStringLiteral("pWeekId"), iWeekId)}, [&](const CRecordset& rs) {
                          CYearSheet sheet;
                          sheet.FetchMembers(rs);
                          if (!m_players.Contains(sheet.PlayerId()))
                              return;
                          if (bReplace || !m_totals.contains(sheet.PlayerId()))
                              rows.push_back(sheet);
                      });
        if (rows.empty())
            return;
        // The weeks counted in each stored difference sum.
        const QHash<qint32, qint16> without = NoDiffWeeksGet(db, iWeekId);
        for (CYearSheet& sheet : rows) {
            sheet.DiffWeeks(static_cast<qint16>(
                std::max(0, sheet.WeeksPlayed() - without.value(sheet.PlayerId(), 0))));
            m_totals.insert(sheet.PlayerId(), sheet);
        }
    }

    // The week's saved year sheets become the totals to carry.
    void Take(const CYearSheetList& list) {
        for (const CYearSheetList::Ptr& s : list)
            m_totals.insert(s->PlayerId(), storedForm(*s));
    }

    // One year sheet per player, in the player list's order, starting from his carried totals.
    std::shared_ptr<CYearSheetList> Sheets() const {
        auto list = std::make_shared<CYearSheetList>();
        for (const CPlayerList::Ptr& player : m_players) {
            auto it = m_totals.constFind(player->PlayerId());
            auto sheet = it == m_totals.constEnd() ? std::make_shared<CYearSheet>()
                                                   : std::make_shared<CYearSheet>(it.value());
            sheet->PlayerId(player->PlayerId());
            list->Add(sheet);
        }
        return list;
    }

  private:
    const CPlayerList& m_players;
    QHash<qint32, CYearSheet> m_totals;
};

// Stores the week's year sheets as each sheet's save does: the player's row of the week
// written, or added when he has none. Errors are raised (GavError).
void saveYearSheets(CDatabase& db, qint16 iWeekId, const CYearSheetList& list) {
    const QString update = QStringLiteral(
        "UPDATE YearSheet SET TieBreakerDiff = :pDiff, Rank = :pRank, Account = :pAccount, "
        "RatingPoints = :pRatingPoints, CorrectCount = :pCorrect, WrongCount = :pWrong, "
        "WeeksPlayed = :pWeeks WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId");
    const QString insert = QStringLiteral(
        "INSERT INTO YearSheet (PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, "
        "CorrectCount, WrongCount, WeeksPlayed) VALUES (:pPlayerId, :pWeekId, :pDiff, :pRank, "
        ":pAccount, :pRatingPoints, :pCorrect, :pWrong, :pWeeks)");
    const Param week = Param::I16(QStringLiteral("pWeekId"), iWeekId);
    // A recomputed week has its rows already; a newly corrected one has none and adds them.
    const bool stored =
        db.OpenRecordset(QStringLiteral("SELECT 1 FROM YearSheet WHERE WeekId = :pWeekId LIMIT 1"),
                         dbOpenSnapshot, {week})
            .RecordCount() > 0;
    std::vector<Params> rows;
    rows.reserve(static_cast<size_t>(list.count()));
    for (const CYearSheetList::Ptr& s : list)
        rows.push_back({Param::I32(QStringLiteral("pPlayerId"), s->PlayerId()), week,
                        Param::I16(QStringLiteral("pDiff"), s->TieBreakerDiff()),
                        Param::I16(QStringLiteral("pRank"), s->Rank()),
                        Param::D(QStringLiteral("pAccount"), s->Account()),
                        Param::I32(QStringLiteral("pRatingPoints"), s->RatingPoints()),
                        Param::I16(QStringLiteral("pCorrect"), s->CorrectCount()),
                        Param::I16(QStringLiteral("pWrong"), s->WrongCount()),
                        Param::I16(QStringLiteral("pWeeks"), s->WeeksPlayed())});
    // Written in batches: on a server each batch goes in a few round trips, not one per row.
    if (stored)
        db.UpdateElseInsertMany(update, insert, std::move(rows));
    else
        db.InsertMany(insert, rows);
}

// A later week's results as the yearly totals need them, in the order of the week's sheet list
// (rank, Null first, then player). The picks are left out: recomputing the year would otherwise
// read every pick sheet of the rest of the season. Errors are raised.
CSheetList weekResults(CDatabase& db, qint16 iWeekId) {
    struct Row {
        bool rankKnown;
        std::shared_ptr<CSheet> sheet;
    };
    std::vector<Row> rows;
    const auto take = [&rows](const CRecordset& rs) {
        auto sheet = std::make_shared<CSheet>();
        sheet->PlayerId(rs.Int32(0));
        if (!rs.IsNull(1))
            sheet->TieBreakerDiff(rs.Int16(1));
        if (!rs.IsNull(2))
            sheet->Rank(rs.Int16(2));
        if (!rs.IsNull(3))
            sheet->RatingPoints(rs.Int32(3));
        if (!rs.IsNull(4))
            sheet->CorrectCount(rs.Int16(4));
        if (!rs.IsNull(5))
            sheet->WrongCount(rs.Int16(5));
        rows.push_back({!rs.IsNull(2), std::move(sheet)});
    };
    db.ForEachRow(QStringLiteral("SELECT PlayerId, TieBreakerDiff, Rank, RatingPoints, "
                                 "CorrectCount, WrongCount FROM Sheet WHERE WeekId = :pWeekId"),
                  {Param::I16(QStringLiteral("pWeekId"), iWeekId)}, take);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.rankKnown != b.rankKnown)
            return !a.rankKnown;
        if (a.rankKnown && a.sheet->Rank() != b.sheet->Rank())
            return a.sheet->Rank() < b.sheet->Rank();
        return a.sheet->PlayerId() < b.sheet->PlayerId();
    });
    CSheetList list;
    for (const Row& row : rows)
        list.Add(row.sheet);
    return list;
}

void finishYear(CYearSheetList& list, const CRules& rules, double dYearPot,
                CYearWinnerList& winners, CDatabase& db, bool& paid) {
    paid = false;
    const qint16 minWeeks = rules.MinWeeksRequired();
    if (minWeeks != 0) {
        bool marked = false;
        for (const CYearSheetList::Ptr& s : list) {
            if (s->WeeksPlayed() < minWeeks) {
                s->Rank(kRankBelowMinimumWeeks);
                marked = true;
            }
        }
        if (marked) {
            RankingSort::Sort(list, 1, list.count(), {YearField::Rank}, YearFields{nullptr});
            qint32 ranked = 0;
            while (ranked < list.count() && list.Item(ranked + 1)->Rank() != kRankBelowMinimumWeeks)
                ++ranked;
            sortAndRank(list, ranked, yearRankFields(rules));
        }
    }
    if (!rules.YearPot())
        return;

    winners.RemoveAll();
    int counts[3] = {0, 0, 0};
    for (const CYearSheetList::Ptr& s : list)
        if (s->Rank() >= 1 && s->Rank() <= 3)
            ++counts[s->Rank() - 1];
    const std::array<double, 3> prizes =
        YearlyPrizes(dYearPot, counts[0], counts[1], counts[2], rules.YearlyDist1st(),
                     rules.YearlyDist2nd(), rules.YearlyDist3rd());
    for (int place = 1; place <= 3; ++place) {
        const double prize = prizes[place - 1];
        // Nothing is paid for a place without a prize, nor a negative amount whatever the
        // shares in the file say.
        if (prize <= 0)
            continue;
        for (const CYearSheetList::Ptr& s : list) {
            if (s->Rank() != place)
                continue;
            s->Account(s->Account() + prize);
            auto winner = std::make_shared<CYearWinner>();
            winner->PlayerId(s->PlayerId());
            winner->Account(prize);
            winners.Add(winner);
        }
    }
    paid = true;
    winners.Save(db);
}

}  // namespace

QVariant MemberGet(const CYearSheet& sheet, qint16 iField, const CPlayerList* players) {
    switch (iField) {
        case YearField::CorrectCount:
            return sheet.CorrectCount();
        case YearField::CorrectPercentage:
            return sheet.CorrectPercentage();
        case YearField::RatingPoints:
            return sheet.RatingPoints();
        case YearField::TieBreakerAvg:
            return sheet.TieBreakerAvg();
        case YearField::Rank:
            return sheet.Rank();
        case YearField::Account:
            return sheet.Account();
        case YearField::FullName: {
            if (!players)
                return QString();
            return players->PlayerOf(sheet.PlayerId()).FullName();
        }
        case YearField::WrongCount:
            return sheet.WrongCount();
        default:
            return QVariant();
    }
}

qint16 MemberCompare(const CYearSheet& sheet, qint16 iField, const QVariant& vCompareValue,
                     bool bDesc, const CPlayerList* players) {
    return RankingSort::CompareResult(MemberGet(sheet, iField, players), vCompareValue,
                                      ascendingField(iField), bDesc);
}

void Sort(CYearSheetList& list, qint32 lLowerBound, qint32 lUpperBound,
          const QList<qint16>& iSortByFields, const CPlayerList* players) {
    RankingSort::Sort(list, lLowerBound, lUpperBound, iSortByFields, YearFields{players});
}

void Rank(CYearSheetList& list, const CRules& rules) {
    sortAndRank(list, list.count(), yearRankFields(rules));
}

void RankOnesGet(const CYearSheetList& list, CYearSheetList& InRunningYearSheetList) {
    RankingSort::RankOnesGet(list, InRunningYearSheetList);
}

void CalcTotals(CYearSheet& sheet, const CSheetList& WeekSheetList, qint16 iWeekId,
                const CRules& rules, const SeasonShape& shape) {
    const CSheetList::Ptr week = WeekSheetList.ItemById(sheet.PlayerId());
    if (!week)
        return;
    if (iWeekId >= rules.YearlyPoolFirstWeekId(shape)) {
        sheet.WeeksPlayed(static_cast<qint16>(sheet.WeeksPlayed() + 1));
        // A week without a known Monday night total has no difference: the sum and the average
        // (over the weeks whose total was known) stay as they are.
        if (week->TieBreakerDiff() != kEmptyMarker) {
            sheet.TieBreakerDiff(
                static_cast<qint16>(sheet.TieBreakerDiff() + week->TieBreakerDiff()));
            sheet.DiffWeeks(static_cast<qint16>(sheet.DiffWeeks() + 1));
        }
        sheet.RatingPoints(sheet.RatingPoints() + week->RatingPoints());
        sheet.CorrectCount(static_cast<qint16>(sheet.CorrectCount() + week->CorrectCount()));
        sheet.WrongCount(static_cast<qint16>(sheet.WrongCount() + week->WrongCount()));
        const int games = sheet.CorrectCount() + sheet.WrongCount();
        if (games != 0)
            sheet.CorrectPercentage(static_cast<double>(sheet.CorrectCount()) / games);
    } else {
        sheet.TieBreakerDiff(0);
        sheet.Rank(0);
        sheet.RatingPoints(0);
        sheet.CorrectCount(0);
        sheet.WrongCount(0);
        sheet.CorrectPercentage(0);
        sheet.WeeksPlayed(0);
        sheet.DiffWeeks(0);
    }
}

void CalcTotals(CYearSheetList& list, CSheetList& WeekSheetList, qint16 iWeekId, double dWeekPot,
                const CRules& rules, const SeasonShape& shape) {
    if (list.count() == 0)
        return;
    for (const CYearSheetList::Ptr& sheet : list)
        CalcTotals(*sheet, WeekSheetList, iWeekId, rules, shape);
    CSheetList winners;
    RankOnesGet(WeekSheetList, winners);
    if (winners.count() == 0)
        return;
    const double share = dWeekPot / winners.count();
    for (const CSheetList::Ptr& winner : winners) {
        winner->ChancesAre(QStringLiteral("Winner"));
        const CYearSheetList::Ptr sheet = list.ItemById(winner->PlayerId());
        if (!sheet)
            throw GavError(kObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"));
        sheet->Account(sheet->Account() + share);
    }
}

std::array<double, 3> YearlyPrizes(double dPot, int iCount1, int iCount2, int iCount3, int iDist1st,
                                   int iDist2nd, int iDist3rd) {
    std::array<double, 3> prize{0, 0, 0};
    const double d1 = iDist1st, d2 = iDist2nd, d3 = iDist3rd;
    if (iCount1 == 1) {
        prize[0] = dPot * d1 / 100;
        if (iCount2 == 1) {
            prize[1] = dPot * d2 / 100;
            if (iCount3 > 0)
                prize[2] = dPot * d3 / 100 / iCount3;
        } else if (iCount2 > 1) {
            prize[1] = dPot * (d2 + d3) / 100 / iCount2;
        }
    } else if (iCount1 == 2) {
        prize[0] = dPot * (d1 + d2) / 100 / 2;
        if (iCount2 > 0)
            prize[1] = dPot * d3 / 100 / iCount2;
    } else if (iCount1 >= 3) {
        prize[0] = dPot * (d1 + d2 + d3) / 100 / iCount1;
    }
    return prize;
}

void FinishYear(CYearSheetList& list, const CRules& rules, double dYearPot,
                CYearWinnerList& YearWinnerList, CDatabase& db) {
    bool paid = false;
    finishYear(list, rules, dYearPot, YearWinnerList, db, paid);
}

void CalcYearTotals(CWeekList& weeks, qint16 iWeekId, const CRules& rules,
                    const CPlayerList& players, CYearWinnerList& YearWinnerList, CDatabase& db,
                    const OnFault& onFault) {
    const qint16 lastWeekId = static_cast<qint16>(weeks.count());
    std::vector<std::pair<CWeekList::Ptr, std::shared_ptr<CYearSheetList>>> computed;
    CYearWinnerList winners;
    bool paid = false;

    CTransaction trans(db);
    Carry carry(players);
    carry.LoadBefore(db, iWeekId);
    for (qint16 i = iWeekId; i <= lastWeekId; ++i) {
        const CWeekList::Ptr week = weeks.ItemById(i);
        if (!week)
            continue;
        if (week->WeekStatus() <= 2) {
            // A week not corrected keeps whatever it has stored; a later week carries those.
            if (i < lastWeekId)
                carry.Overlay(db, i, true);
            continue;
        }
        // The corrected week's sheets are in memory; a later week's are read unless they
        // are loaded already.
        CSheetList read;
        CSheetList* sheets = &week->m_SheetList;
        if (i != iWeekId && !sheets->Loaded()) {
            read = weekResults(db, i);
            sheets = &read;
        }
        std::shared_ptr<CYearSheetList> list = carry.Sheets();
        // A week's crediting or ranking that fails goes to onFault; when it lets the totals go
        // on, the week keeps what was credited and the order reached.
        try {
            CalcTotals(*list, *sheets, i, week->WeekPot(), rules, week->Shape());
        } catch (const GavError& e) {
            onFault(e);
        }
        if (i >= rules.YearlyPoolFirstWeekId(week->Shape())) {
            try {
                Rank(*list, rules);
            } catch (const GavError& e) {
                onFault(e);
            }
            if (i == lastWeekId && week->WeekStatus() == 4)
                finishYear(*list, rules, week->YearPot(), winners, db, paid);
        }
        saveYearSheets(db, i, *list);
        carry.Take(*list);
        computed.emplace_back(week, list);
    }
    trans.Commit();

    for (auto& [week, list] : computed) {
        week->m_YearSheetList.RemoveAll();
        for (const CYearSheetList::Ptr& s : *list)
            week->m_YearSheetList.Add(s);
    }
    if (paid) {
        YearWinnerList.RemoveAll();
        for (const CYearWinnerList::Ptr& w : winners)
            YearWinnerList.Add(w);
    }
}
