#pragma once

#include <QString>

#include "base/Outcome.h"

// The settings file "gav.ini" in the user's configuration folder ("GAV 96" below it): sections in
// square brackets, one "key=value" line per key. It remembers the last player who logged in
// (section "user") and holds installation settings such as the database busy timeout.

// Full path of the settings file.
QString SettingsFilePath();

// The value of key in section "user"; the empty text when the file, the section or the key is
// missing or the file cannot be read (that error is shown).
QString ReadSetting(const QString& key);

// The value of key in section; defaultValue when the file, the section or the key is missing or
// the file cannot be read (that error is shown). Values are cut at 255 characters and at the
// first NUL; section and key names match whatever their letter case.
QString ReadSettingIn(const QString& section, const QString& key,
                      const QString& defaultValue = QString());

// False when the settings file is there but cannot be read: every read of a setting then shows
// error 75 and gives its default.
bool SettingsFileReadable();

// Stores value under key in section, creating the folder, the file, the section or the key as
// needed; every other line of the file is kept as it was. The value is cut at 255 characters and
// at the first NUL or line break. Failed, with the error (invalid names 5, an unreadable or
// unwritable file 75, a folder that cannot be made 76), which is not shown: the caller decides
// how much it matters.
Outcome WriteSetting(const QString& section, const QString& key, const QString& value);

// How long, in milliseconds, a database operation waits for another copy's lock before it gives
// up: section "database", key "BusyTimeoutMs", 2000 when not set or not a whole number >= 0.
int BusyTimeoutSetting();
