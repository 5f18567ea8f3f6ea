#pragma once

#include <QString>

class CTeam;
class WebPrompts;

// Pieces several pages share.
namespace PageParts {

// The request's notices and errors (WebPrompts::Notices) as the page's live status region.
QString Notices(const WebPrompts& prompts);

// The address of a team's helmet, facing the other side (the away helmet faces right): the
// club's own helmet where the program has one, otherwise a plain one with the abbreviation.
QString HelmetPath(const CTeam& team, bool away);
// The helmet as a picture the page shows beside the team's name (decorative: the name is said
// next to it); empty for no team.
QString HelmetImage(const CTeam* team, bool away);

}  // namespace PageParts
