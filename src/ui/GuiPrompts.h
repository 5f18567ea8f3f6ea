#pragma once

#include <memory>

#include "base/Prompts.h"

class FWaitBox;

// The windows' prompts: Qt message boxes with the title "GAV 96", file and print dialogs, and the
// one wait box of the process. The only place that builds a message box or a file or print
// dialog.
class GuiPrompts final : public Prompts {
  public:
    GuiPrompts();
    ~GuiPrompts() override;

    Answer Message(const QString& text, Buttons buttons, Icon icon, Answer defaultAnswer,
                   const QString& title) override;
    std::optional<QString> ChooseFile(const FileDialog& dialog) override;
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup& initial) override;
    void WaitShow(const QString& msg1, const QString& msg2, const QString& msg3) override;
    void WaitUpdate(int msgId, const QString& msg) override;
    void WaitClose() override;

    FWaitBox& waitBox();

  private:
    std::unique_ptr<FWaitBox> m_waitBox;
};
