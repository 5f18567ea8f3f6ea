#pragma once

#include <QList>
#include <QString>

#include "model/ComboEntry.h"

class CTeam;
class WebPrompts;

// Pieces several pages share.
namespace PageParts {

// The request's notices and errors (WebPrompts::Notices) as the page's live status region.
QString Notices(const WebPrompts& prompts);

// A hidden form field, name and value escaped.
QString Hidden(const QString& name, const QString& value);
// The open question of a command, for a form: the hidden fields that carry the answers given so
// far, the question and the command to go on with (fields), and the Yes/No box (box). Both are
// empty when nothing is asked.
QString QuestionFields(const WebPrompts& prompts, const QString& action);
QString QuestionBox(const WebPrompts& prompts);
// The players of a list as the options of a choice, led by a "none" option (value 0) reading
// prompt; selected is the chosen player's id.
QString PlayerOptions(const QList<ComboEntry>& players, qint32 selected, const QString& prompt);

// The address of a team's helmet, facing the other side (the away helmet faces right): the
// club's own helmet where the program has one, otherwise a plain one with the abbreviation.
QString HelmetPath(const CTeam& team, bool away);
// The helmet as a picture the page shows beside the team's name (decorative: the name is said
// next to it); empty for no team.
QString HelmetImage(const CTeam* team, bool away);

}  // namespace PageParts
