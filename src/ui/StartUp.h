#pragma once

#include <QStringList>
#include <QtGlobal>
#include <functional>

class Pool;
class QApplication;
class QWidget;
struct PoolLocation;

// The windows of other parts of the program that the start-up opens at fixed points: the rules of
// a new pool, the yearly winners before the season's last week, and the pick sheet. Tests put
// their own in.
struct StartUpWindows {
    std::function<void(QWidget*, Pool&)> rules;
    std::function<void(QWidget*, Pool&)> yearWinner;
    std::function<void(Pool&, qint16)> pickSheet;
    // The windows of WindowEntries.h.
    static StartUpWindows Program();
};

// The start-up on an open pool database: loads the players, rules, weeks and teams, registers the
// first player of a new pool (then the rules window) or runs the login (and the registration of a
// new player), works out the week to open and opens the pick sheet on it. True when the pick
// sheet was opened; false when start-up ended before it (cancelled, or the pool could not be
// loaded).
bool StartUpSequence(Pool& pool, const StartUpWindows& windows, QWidget* owner = nullptr);

// Opens the pool of folder for the start-up: a folder without a pool file offers a new pool with
// the bundled season; a damaged file is repaired, and when it cannot be, restoring a backup is
// offered. False when the program must end (the reason has been shown).
bool OpenPoolAtStart(Pool& pool, const QString& folder);
// The same for the chosen pool: a pool file as above, or a pool on a server (a database without a
// pool offers a new pool there with the bundled season; nothing is repaired or restored).
bool OpenPoolAtStart(Pool& pool, const PoolLocation& where);

// The program: gav [--pool DIR | --server CONNINFO]. Opens the pool database (offering a new
// pool when there is none, repairing or restoring a damaged file), shows the splash window, runs
// the start-up and shuts down. Returns the exit status.
int RunGav(QApplication& app);
