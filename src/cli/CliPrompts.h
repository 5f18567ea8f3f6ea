#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "base/Prompts.h"

// The prompts of the command line. Every message goes to stderr. A question is printed with the
// answer it gets: Yes only when the user gave --yes, otherwise No (Retry/Cancel questions are
// always cancelled). A file dialog is answered with the file the command was given; the print
// dialog with the setup the command prepared. The wait box shows nothing.
class CliPrompts final : public Prompts {
  public:
    explicit CliPrompts(bool yes);
    ~CliPrompts() override;
    CliPrompts(const CliPrompts&) = delete;
    CliPrompts& operator=(const CliPrompts&) = delete;

    Answer Message(const QString& text, Buttons buttons, Icon icon, Answer defaultAnswer,
                   const QString& title) override;
    std::optional<QString> ChooseFile(const FileDialog& dialog) override;
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup& initial) override;
    void WaitShow(const QString&, const QString&, const QString&) override {}
    void WaitUpdate(int, const QString&) override {}
    void WaitClose() override {}

    // The answer of the next file dialogs (nothing: cancelled).
    void SetFile(const std::optional<QString>& file) { m_file = file; }
    // The answer of the next print dialogs (nothing: cancelled).
    void SetPrintSetup(const std::optional<PrintSetup>& setup) { m_printSetup = setup; }

  private:
    bool m_yes;
    Prompts* m_previous;
    std::optional<QString> m_file;
    std::optional<PrintSetup> m_printSetup;
};

// Reads a secret from the terminal without echoing it (prompt on stderr); from a pipe, one line.
// Nothing at the end of the input.
std::optional<QString> ReadSecret(const QString& prompt);
