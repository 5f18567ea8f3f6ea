/*
 * Supplies fixed texts: blank picks, week status names and the version line.
 */
#include "Globals.h"

#include <array>

#include "base/PoolConstants.h"

#ifndef GAV_VERSION_MAJOR
// Without a version from the build the major number is 0, which VersionText shows as "Beta".
#define GAV_VERSION_MAJOR 0
#endif
#ifndef GAV_VERSION_MINOR
#define GAV_VERSION_MINOR 0
#endif

const QString& BlankPicks() {
    // Built once, on the first call; callers share this one string.
    static const QString blank(kGameRows, QChar(kEmptyMarker));
    return blank;
}

QString WeekStatusName(int code) {
    static const std::array<const char*, 5> names = {"Open", "Locked", "Correcting", "Finished",
                                                     "Unlocked"};
    // Codes start at 1 and the array at 0: code 5 reads names[4], while 0 and 6 give the empty
    // text.
    if (code < 1 || code > static_cast<int>(names.size()))
        return QString();
    return QString::fromLatin1(names[static_cast<size_t>(code - 1)]);
}

QString VersionText(int major, int minor) {
    const QString number =
        major == 0 ? QStringLiteral("Beta") : QStringLiteral("%1.%2").arg(major).arg(minor);
    return QStringLiteral("Version ") + number + QStringLiteral(" 32 bit");
}

QString VersionText() {
    return VersionText(GAV_VERSION_MAJOR, GAV_VERSION_MINOR);
}
