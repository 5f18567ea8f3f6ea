#pragma once

#include <QString>

// Files the program keeps beside the pool file, and the owner and mode the pool file's
// replacements take over, so that the rest of the office keeps its access.
namespace KeptFile {

// Keeps the file at path beside it as path + "." + kind + "-<date>-<time>" (a hard link where
// the file system allows one, else a copy), under a name no other kept file has: when the name is
// taken, "-2", "-3", ... are added, and an existing file is never replaced. Returns the name
// kept, or an empty text when the file could not be kept.
QString KeepBeside(const QString& path, const QString& kind);

// Gives the file at path the mode and the group of the file at like (the group only where the
// user may; the mode then still follows). False when the mode could not be set.
bool TakeOwnership(const QString& path, const QString& like);

// A new pool file is shared like its folder: group-writable when the folder is.
void ShareLikeFolder(const QString& path);
// The same for a file made with a private mode (a temporary file): first the mode a new file
// gets under the umask.
void ShareLikeNewFile(const QString& path);

}  // namespace KeptFile
