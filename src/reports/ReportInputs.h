#pragma once

#include "app/GoOn.h"
#include "model/Pool.h"

// What the reports read besides the week they print: the pool database (a week's sheets, its
// correction sheet and its year sheets are read from it while the report runs), the NFL teams,
// the players and the rules. The references must outlive the report. passed takes the errors
// that a report steps past (a game row read in part, a sort that failed).
struct ReportInputs {
    CDatabase& db;
    const CTeamList& teams;
    const CPlayerList& players;
    const CRules& rules;
    OnFault passed = ShowError;

    static ReportInputs Of(Pool& pool) {
        return {pool.Database, pool.TeamList, pool.PlayerList, pool.Rules, PassingOn(pool)};
    }
};

// The club of a TeamId and the player of a PlayerId as the reports need them. A report cannot
// go on without them: a missing one raises GavError 5 naming the id.
const CTeam& ReportTeam(const CTeamList& teams, qint16 iTeamId);
const CPlayer& ReportPlayer(const CPlayerList& players, qint32 lPlayerId);

// Thrown by a report step that has already shown its error (a list that failed to load): the
// report stops without a second message.
struct ReportStopped {};
