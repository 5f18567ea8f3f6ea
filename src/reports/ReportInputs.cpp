/*
 * Turns the null that a list's Find gives for an unknown id into a GavError naming that id, so
 * report code gets a reference and needs no null test.
 */
#include "ReportInputs.h"

#include "base/GavError.h"

const CTeam& ReportTeam(const CTeamList& teams, qint16 iTeamId) {
    const CTeam* team = teams.Find(iTeamId);
    if (!team)
        throw GavError(Err::InvalidCall, QStringLiteral("There is no team %1.").arg(iTeamId));
    return *team;
}

const CPlayer& ReportPlayer(const CPlayerList& players, qint32 lPlayerId) {
    const CPlayer* player = players.Find(lPlayerId);
    if (!player)
        throw GavError(Err::InvalidCall, QStringLiteral("There is no player %1.").arg(lPlayerId));
    return *player;
}
