#pragma once

#include <QString>

// The blank picks or ratings text of a 15-row pool: 15 characters of code 255.
const QString& BlankPicks();

// "Open", "Locked", "Correcting", "Finished", "Unlocked" for the week status codes 1 to 5; empty
// for any other code.
QString WeekStatusName(int code);

// "Version 1.0 32 bit"; a major version of 0 reads "Version Beta 32 bit".
QString VersionText(int major, int minor);
// The version text of this build.
QString VersionText();
