#include "WindowEntries.h"
#include "base/Prompts.h"

void ShowPickSheet(Pool&, qint16) {
    prompts().Message(
        QStringLiteral("You are logged in. The pick sheet window is not available yet; use "
                       "gavctl to save picks."));
}
