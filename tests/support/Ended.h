#pragma once

#include <QString>

#include "base/Outcome.h"

// How a workflow ended, as one word a QCOMPARE prints: "done", "refused" (a rule said no),
// "input" (refused as input), "declined" (No to a question) or "failed".
inline QString Ended(const Outcome& o) {
    if (o.done())
        return QStringLiteral("done");
    if (o.failed())
        return QStringLiteral("failed");
    switch (o.refusal()) {
        case Outcome::Refusal::Input:
            return QStringLiteral("input");
        case Outcome::Refusal::Declined:
            return QStringLiteral("declined");
        case Outcome::Refusal::Rule:
            break;
    }
    return QStringLiteral("refused");
}
