#pragma once

// A pool for the view windows' tests: the bundled teams, 21 weeks, twenty players and a few
// weeks with sheets, year sheets, NFL standings and yearly winners, opened and loaded as the
// program does, with player 1 (a manager) logged in.

#include <QStringList>
#include <stdexcept>

#include "model/Pool.h"
#include "store/Season.h"
#include "support/PoolFixture.h"

namespace ViewPool {

constexpr qint16 kPreseason3 = 3;
constexpr qint16 kWeek2 = 6;    // finished, 20 sheets, one without a Monday total
constexpr qint16 kWeek3 = 7;    // finished, nobody below the minimum weeks
constexpr qint16 kWeek4 = 8;    // locked, no sheets
constexpr qint16 kWeek16 = 20;  // standings with a tie record
constexpr qint16 kLastWeek = 21;
constexpr int kPlayers = 20;

inline const QStringList& FirstNames() {
    static const QStringList names{QStringLiteral("Bartholomew Q."),
                                   QStringLiteral("Ann"),
                                   QStringLiteral("Bob"),
                                   QStringLiteral("Carla"),
                                   QStringLiteral("Dan"),
                                   QStringLiteral("Eve"),
                                   QStringLiteral("Frank"),
                                   QStringLiteral("Gina"),
                                   QStringLiteral("Hal"),
                                   QStringLiteral("Ida"),
                                   QStringLiteral("Jack"),
                                   QStringLiteral("Kim"),
                                   QStringLiteral("Lou"),
                                   QStringLiteral("Mia"),
                                   QStringLiteral("Ned"),
                                   QStringLiteral("Olga"),
                                   QStringLiteral("Pat"),
                                   QStringLiteral("Quinn"),
                                   QStringLiteral("Rosa"),
                                   QStringLiteral("Sam")};
    return names;
}
inline const QStringList& LastNames() {
    static const QStringList names{
        QStringLiteral("Finch"),  QStringLiteral("Adams"), QStringLiteral("Baker"),
        QStringLiteral("Clark"),  QStringLiteral("Davis"), QStringLiteral("Evans"),
        QStringLiteral("Fisher"), QStringLiteral("Green"), QStringLiteral("Hughes"),
        QStringLiteral("Irving"), QStringLiteral("Jones"), QStringLiteral("King"),
        QStringLiteral("Lopez"),  QStringLiteral("Moore"), QStringLiteral("Nash"),
        QStringLiteral("Olsen"),  QStringLiteral("Price"), QStringLiteral("Quaid"),
        QStringLiteral("Reyes"),  QStringLiteral("Stone")};
    return names;
}
// Player i (1-based) of the fixture.
inline QString FullName(int i) {
    return LastNames().at(i - 1) + QLatin1Char(',') + FirstNames().at(i - 1);
}

struct Options {
    int coWinners = 1;         // first-place players of the season's last week
    bool finishedYear = true;  // yearly winners stored
};

class Fixture {
    PoolFixture f;

  public:
    Pool pool;

    explicit Fixture(const Options& o = {}) {
        f.exec(QStringLiteral("BEGIN"));
        for (const SeasonTeam& t : BundledSeason().teams)
            f.addTeam(t.TeamId, t.TeamCity, t.TeamName, t.TeamAbbrev, t.DivisionId, t.ConferenceId);
        f.addWeek(1, 1, 4);
        f.addWeek(2, 1, 4);
        f.addWeek(3, 1, 4);
        f.addWeek(4, 1, 4);
        f.addWeek(5, 2, 4, 100.0, 20.0);
        f.addWeek(kWeek2, 2, 4, 100.0, 40.0);
        f.addWeek(kWeek3, 2, 4, 95.0, 59.0);
        f.addWeek(kWeek4, 2, 2, 0.0, 0.0);
        for (qint16 w = 9; w <= kLastWeek; ++w)
            f.addWeek(w, 2, w == kLastWeek ? 4 : 1);
        f.setRules({{QStringLiteral("MinRequiredWeeks"), 2}});
        for (int i = 1; i <= kPlayers; ++i)
            f.addPlayer(i, FirstNames().at(i - 1), LastNames().at(i - 1), i == 1);
        FillWeek2();
        FillWeek3();
        FillStandings();
        FillLastWeek(o);
        f.exec(QStringLiteral("COMMIT"));
        pool.Open(f.folder());
        pool.Load();
        pool.Player = pool.PlayerList.ItemById(1);
    }

    CWeek& week(qint16 id) { return *pool.WeekList.ItemById(id); }
    std::shared_ptr<CWeek> weekPtr(qint16 id) { return pool.WeekList.ItemById(id); }
    PoolFixture& fixture() { return f; }

  private:
    void Sheet(qint16 week, int player, int rank, int correct, int wrong, int diff,
               const QString& chances = {}) {
        f.addSheet(week, player, Picks::Blank(), Picks::Blank(),
                   {{QStringLiteral("TieBreakerPoints"), diff == 255 ? 255 : 40 + diff},
                    {QStringLiteral("TieBreakerDiff"), diff},
                    {QStringLiteral("Rank"), rank},
                    {QStringLiteral("RatingPoints"), 0},
                    {QStringLiteral("CorrectCount"), correct},
                    {QStringLiteral("WrongCount"), wrong},
                    {QStringLiteral("TouchedBase"), 0},
                    {QStringLiteral("ChancesAre"), chances}});
    }
    void YearSheet(qint16 week, int player, int rank, int weeks, int correct, int wrong,
                   int diffSum, double account) {
        f.insert(QStringLiteral("YearSheet"), {{QStringLiteral("PlayerId"), player},
                                               {QStringLiteral("WeekId"), week},
                                               {QStringLiteral("TieBreakerDiff"), diffSum},
                                               {QStringLiteral("Rank"), rank},
                                               {QStringLiteral("Account"), account},
                                               {QStringLiteral("RatingPoints"), 0},
                                               {QStringLiteral("CorrectCount"), correct},
                                               {QStringLiteral("WrongCount"), wrong},
                                               {QStringLiteral("WeeksPlayed"), weeks}});
    }

    // Week 2: player i got 14 - (i - 1) / 2 right, so ranks come in pairs; player 20 sent no
    // Monday night guess (difference 255); player 3 missed week 1 (one week: below the minimum).
    void FillWeek2() {
        f.addCorrectionSheet(kWeek2, Picks::Blank(), 41);
        for (int i = 1; i <= kPlayers; ++i) {
            const int correct = 14 - (i - 1) / 2;
            const int rank = i == 1 ? 1 : ((i - 1) / 2) * 2 + 1;
            const int diff = i == kPlayers ? 255 : (i * 7) % 11;
            Sheet(kWeek2, i, rank, correct, 14 - correct, diff,
                  i == 2 ? QStringLiteral("Winner") : QString());
            const int weeks = i == 3 ? 1 : 2;
            const int yearCorrect = correct + (i == 3 ? 0 : 10 - i % 4);
            YearSheet(kWeek2, i, i == 3 ? 32000 : i, weeks, yearCorrect, weeks * 14 - yearCorrect,
                      diff == 255 ? 6 : diff + 3, i == 1 ? 50.0 : 0);
        }
    }

    // Week 3: everybody has played two or three weeks.
    void FillWeek3() {
        f.addCorrectionSheet(kWeek3, Picks::Blank(), 37);
        for (int i = 1; i <= kPlayers; ++i) {
            Sheet(kWeek3, i, i, 15 - i / 2, i / 2, i % 9);
            YearSheet(kWeek3, i, i, i == 3 ? 2 : 3, 35 - i, 7 + i, i * 2, i == 1 ? 97.5 : 0);
        }
    }

    void Standing(qint16 week, qint16 team, int w, int l, int t, int pf, int pa) {
        f.insert(QStringLiteral("TeamStandings"), {{QStringLiteral("WeekId"), week},
                                                   {QStringLiteral("TeamId"), team},
                                                   {QStringLiteral("GamePF"), pf},
                                                   {QStringLiteral("GamePA"), pa},
                                                   {QStringLiteral("GameW"), w},
                                                   {QStringLiteral("GameL"), l},
                                                   {QStringLiteral("GameT"), t},
                                                   {QStringLiteral("ConferenceRank"), 0}});
    }

    // Preseason weeks 1 to 3: every team played each week, odd teams winning 20-10. Weeks 5 to
    // 20: team 1 (Buffalo) wins 9, loses 6 and ties one (9-6-1), team 2 (Indianapolis) wins
    // the first ten and loses the rest (10-6); the others split.
    void FillStandings() {
        for (qint16 w = 1; w <= 3; ++w)
            for (qint16 t = 1; t <= 30; ++t)
                Standing(w, t, t % 2, 1 - t % 2, 0, t % 2 ? 20 : 10, t % 2 ? 10 : 20);
        for (qint16 w = 5; w <= kWeek16; ++w) {
            const int n = w - 4;
            Standing(w, 1, n <= 9, n > 9 && n < 16, n == 16, n <= 9 ? 24 : (n == 16 ? 20 : 17),
                     n <= 9 ? 13 : (n == 16 ? 20 : 24));
            Standing(w, 2, n <= 10, n > 10, 0, n <= 10 ? 28 : 10, n <= 10 ? 14 : 21);
            for (qint16 t = 3; t <= 30; ++t)
                Standing(w, t, (t + n) % 2, 1 - (t + n) % 2, 0, 21, 20);
        }
    }

    // The season's last week: coWinners players share first place; the winners and the
    // runner-up are paid when the year is finished, a yearly pot of 1,000.00 split 60/30/10
    // (co-winners share the first two prizes).
    void FillLastWeek(const Options& o) {
        for (int i = 1; i <= kPlayers; ++i) {
            const int rank = i <= o.coWinners ? 1 : i;
            YearSheet(kLastWeek, i, rank, 17, 200 - i, 38 + i, 100 + i, 0);
        }
        if (!o.finishedYear)
            return;
        const double first = o.coWinners == 1 ? 600.0 : 450.0;
        const double next = o.coWinners == 1 ? 300.0 : 100.0;
        for (int i = 1; i <= o.coWinners; ++i)
            f.insert(QStringLiteral("YearWinner"),
                     {{QStringLiteral("PlayerId"), i}, {QStringLiteral("Account"), first}});
        f.insert(QStringLiteral("YearWinner"), {{QStringLiteral("PlayerId"), o.coWinners + 1},
                                                {QStringLiteral("Account"), next}});
    }
};

}  // namespace ViewPool
