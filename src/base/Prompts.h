#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Outcome;

// Every message box, question, file or print dialog and the wait box go through this interface.
// The GUI shows Qt dialogs, the command line prints and answers from flags, tests answer from a
// script and record every prompt.
class Prompts {
  public:
    enum class Buttons { Ok, YesNo, YesNoCancel, RetryCancel };
    enum class Icon { None, Information, Exclamation, Critical, Question };
    enum class Answer { None, Ok, Yes, No, Cancel, Retry };

    struct FileDialog {
        QString title;
        QString initialDir;
        QString fileName;   // proposed name
        QString filter;     // e.g. "Database Files (*.mdb)"
        bool save = false;  // save dialog (true) or open dialog (false)
    };

    struct PrintSetup {
        QString printerName;       // empty: the system's default printer
        QString outputFile;        // non-empty: print to this PDF file
        bool printToFile = false;  // "Print to file": the report goes to a text file instead
        int copies = 1;
        bool landscape = false;
        bool landscapeOnly = false;  // the report always prints in landscape (no choice)
        QString paperSize;           // "Letter", "Legal" or "A4"; empty: the printer's own
        QString documentName;        // the report's name ("RANK03"), for a PDF file name to propose
    };

    static inline const QString kTitle = QStringLiteral("GAV 96");

    virtual ~Prompts() = default;

    // A modal message box; returns the button chosen (Ok for a notice).
    virtual Answer Message(const QString& text, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None, Answer defaultAnswer = Answer::None,
                           const QString& title = kTitle) = 0;

    // Open/save file dialog; nothing when cancelled.
    virtual std::optional<QString> ChooseFile(const FileDialog& dialog) = 0;

    // Print dialog; nothing when cancelled.
    virtual std::optional<PrintSetup> ChoosePrinter(const PrintSetup& initial) = 0;

    // Wait box: shown while long work runs, lines 1..3.
    virtual void WaitShow(const QString& msg1, const QString& msg2 = {},
                          const QString& msg3 = {}) = 0;
    virtual void WaitUpdate(int msgId, const QString& msg) = 0;
    virtual void WaitClose() = 0;
};

// The prompts sink of the calling thread. Defaults to a sink that writes to stderr and answers
// No/Cancel; each thread starts with the default.
Prompts& prompts();
// Installs p as the calling thread's sink (nullptr restores the default); returns the previous one.
Prompts* SetPrompts(Prompts* p);

// Shows "Error n occurred for reason: description" (errors 32755 and 482 are silent).
// An empty description takes the standard one for n.
void ShowErrorMessage(int errorNumber, const QString& description = {});

// Shows a refusal's reason to the person (a message box with OK) and gives the refusal back,
// told.
Outcome Tell(const Outcome& refusal);
