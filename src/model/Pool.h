#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "CPlayer.h"
#include "CPlayerList.h"
#include "CRules.h"
#include "CTeamList.h"
#include "CWeekList.h"
#include "CYearWinnerList.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "store/CDatabase.h"

// Everything one run of the program works on: the open pool database and the records loaded
// from it. Built once at start-up and handed by reference to the windows and workflows.
class Pool {
  public:
    CDatabase Database;
    CPlayerList PlayerList;
    CRules Rules;
    CWeekList WeekList;
    CTeamList TeamList;
    std::shared_ptr<CPlayer> Player;  // the player who logged in; null until then
    CYearWinnerList YearWinnerList;
    QString Folder;  // the folder that holds the pool file
    // The pool's game rows and preseason weeks, read by Load before the weeks (every week gets
    // them); a pool file that does not store them is 1996-shaped: 15 rows, 4 preseason weeks.
    SeasonShape Shape;
    // The season's divisions in DivisionId order, each with its conference, read by Load after
    // the teams: the names a pool stores, else the 1996 names of DivisionIds 1 to 6.
    std::vector<SeasonDivision> Divisions;
    // What the front end makes of an error that a workflow steps past and goes on (app/GoOn.h);
    // empty: it is shown.
    OnFault OnPassedFault;

    // The pool file of a folder: folder + "/GAV.MDB".
    static QString PoolFilePath(const QString& folder);

    // Opens the pool file of folder (GavError on failure: damaged 3049, not a pool 3343,
    // missing 53) and remembers the folder.
    void Open(const QString& folder);

    // Loads the players, the rules, the season's shape, the weeks and the teams, in that order,
    // from the open database; call it once, on empty lists. An error while the players or the
    // rules load, or in one week's or team's row, goes to onFault (raised by default; a caller
    // that goes on past it passes a handler of its own); any other error while the shape, the
    // weeks or the teams load is raised.
    void Load(const OnFault& onFault = RaiseFault);

  private:
    std::vector<SeasonDivision> LoadDivisions();
};
