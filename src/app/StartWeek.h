#pragma once

#include <QtGlobal>
#include <functional>

class CDatabase;
class CLogin;
class CPlayerForm;
class Pool;

// The week the pick sheet opens on for a player: week 1 before any week is finished; the last
// finished week when he has not yet been shown its results (that week is then marked as seen);
// otherwise the week after it, at most weekCount. 0 after an engine error, which is shown.
qint16 StartWeekId(CDatabase& db, qint32 playerId, int weekCount);
// The same for the pool's logged-in player and its week list.
qint16 StartWeekId(Pool& pool);

// A new pool is one without players.
bool IsNewPool(Pool& pool);

// The windows start-up shows to find out who plays. Each runs its window modally on the state
// it is given; the GUI shows FLogin, FPlayer and FRules, the command line asks on its terminal.
struct StartUpForms {
    std::function<void(CLogin&)> login;        // names loaded; done when it returns
    std::function<void(CPlayerForm&)> player;  // displayed; the result is its Saved()
    std::function<void(Pool&)> rules;          // the rules of a new pool
};

// The first start of a new pool: player 1 is registered as its manager (the player form shows
// him with Pool Manager set and fixed); once he is stored his names go to the settings file and
// the rules form follows. True when he was stored; he is then the logged-in player.
bool RegisterFirstPlayer(Pool& pool, const StartUpForms& forms);

// Who plays: the first player's registration for a new pool, otherwise the login, and after
// New Player the registration of the new player. True when a player is logged in, so that the
// pick sheet may open; false ends the program.
bool LoginOrRegister(Pool& pool, const StartUpForms& forms);
