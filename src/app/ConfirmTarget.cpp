/*
 * Decides whether a chosen path may be written, asking only when a file is already there; nothing
 * is written or removed here.
 */
#include "ConfirmTarget.h"

#include <QDir>
#include <QFileInfo>

#include "base/GavError.h"
#include "base/OutputFile.h"
#include "base/Prompts.h"

namespace OutputFile {

Outcome ConfirmTarget(const QString& path) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString why = Refusal(path);
    if (!why.isEmpty()) {
        const QString refusal = QStringLiteral("%1 cannot be written: %2.").arg(shown, why);
        prompts().Message(refusal);
        return Outcome::Refused(refusal);
    }
    // Existence is tested on the resolved path, so a free target passes without a question.
    if (!QFileInfo::exists(Resolved(path)))
        return Outcome::Done();
    const QString replaced = ShownTarget(path);
    // Any answer other than Yes falls through to the refusal below.
    if (prompts().Message(
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(replaced),
            Prompts::Buttons::YesNo, Prompts::Icon::Exclamation,
            Prompts::Answer::No) == Prompts::Answer::Yes)
        return Outcome::Done();
    return Outcome::Refused(QStringLiteral("%1 already exists.").arg(replaced), true,
                            Err::FileExists);
}

}  // namespace OutputFile
