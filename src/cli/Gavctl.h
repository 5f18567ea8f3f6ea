#pragma once

#include <QStringList>

#include "reports/ReportOutput.h"

// Runs the command-line front end; returns the exit status (0 done, 1 usage, 2 refused or failed).
// pdfPrinters makes the printer of the reports written as PDF; without it (a build without Qt's
// GUI modules) a PDF report is refused with a message.
int RunGavctl(const QStringList& arguments, const PrinterFactory& pdfPrinters = {});

// Whether the command line runs a command that may draw a PDF, for which the program needs a
// GUI application (the fonts and the painting).
bool NeedsPrinter(const QStringList& arguments);
