#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes (reports, the settings file, backups, PDF files) goes through
// this layer. A target is checked before anything is written: the pool file this process has
// open and its journals are never an output, nor is anything that is not a regular file (a
// folder, a device, a pipe); a symbolic link counts as what it finally points at, and is followed
// only when this user owns it (or the owner of a folder nobody else may write does). New contents
// are written into a file beside the target, every write and the flush to the disk are checked,
// and only then is that file renamed over the target, so that a failed write (a full disk)
// leaves the old file as it was.
namespace OutputFile {

// The database file this process has open: it and its journals (path + "-journal", "-wal",
// "-shm") are refused as outputs until it is released.
void ProtectDatabase(const QString& path);
void ReleaseDatabase(const QString& path);

// The file a path finally names once every symbolic link is followed (at most 40 links); the
// path itself when it is no link.
QString Resolved(const QString& path);

// Why path may not be an output, or the empty text when it may: the open pool file or one of its
// journals, something that exists and is not a regular file, a link that goes round in circles,
// a link on the way to it (the target itself or one of its folders) that another user owns in
// a folder others may write.
QString Refusal(const QString& path);

// How a question names the file that writing path replaces: the native, absolute path of the
// file it finally names (Resolved), not the name of a link to it.
QString ShownTarget(const QString& path);

// Writes data as the whole new contents of path (after Refusal), the safe way described above;
// a new file gets the mode the umask leaves, an existing one keeps its mode (and is not replaced
// when the user may not write it). False with the reason in why when it failed; the target is
// then untouched.
bool Write(const QString& path, const QByteArray& data, QString* why = nullptr);

// Flushes a file that was written by other means (a database copy) to the disk, through this
// layer. False with the reason in why.
bool Sync(const QString& path, QString* why = nullptr);

// Renames from over to in one step, then flushes the folder. False with the reason in why.
bool Replace(const QString& from, const QString& to, QString* why = nullptr);

// For tests: after `bytes` more bytes have been written through this layer, every further write
// and every flush fails as on a full disk ("No space left on device"). A negative value turns
// the failure off.
void FailWritesAfter(qint64 bytes);

}  // namespace OutputFile
