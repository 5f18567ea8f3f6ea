#pragma once

#include <QStringList>

// Runs the command-line front end; returns the exit status (0 done, 1 usage, 2 refused or failed).
int RunGavctl(const QStringList& arguments);
