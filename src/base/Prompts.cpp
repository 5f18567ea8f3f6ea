#include "Prompts.h"

#include <cstdio>

#include "GavError.h"
#include "Outcome.h"

namespace {

// Used until a front end installs its own: writes to stderr and declines every question.
class StderrPrompts final : public Prompts {
  public:
    // The default answer is ignored: even a question that proposes Yes gets No or Cancel.
    Answer Message(const QString& text, Buttons buttons, Icon, Answer, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        switch (buttons) {
            case Buttons::Ok:
                return Answer::Ok;
            case Buttons::YesNo:
                return Answer::No;
            case Buttons::YesNoCancel:
            case Buttons::RetryCancel:
                return Answer::Cancel;
        }
        return Answer::None;
    }
    std::optional<QString> ChooseFile(const FileDialog&) override { return std::nullopt; }
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup&) override { return std::nullopt; }
    void WaitShow(const QString&, const QString&, const QString&) override {}
    void WaitUpdate(int, const QString&) override {}
    void WaitClose() override {}
};

StderrPrompts g_defaultPrompts;
// Each thread has its own sink: a web server's workers answer each request's questions from that
// request alone. A thread that installs none uses the default.
thread_local Prompts* g_prompts = &g_defaultPrompts;

}  // namespace

Prompts& prompts() {
    return *g_prompts;
}

Prompts* SetPrompts(Prompts* p) {
    Prompts* previous = g_prompts;
    g_prompts = p ? p : &g_defaultPrompts;
    // The built-in sink is reported as nullptr, so the returned value can be handed back to
    // SetPrompts to restore what was there.
    return previous == &g_defaultPrompts ? nullptr : previous;
}

void ShowErrorMessage(int errorNumber, const QString& description) {
    if (errorNumber == Err::Cancelled || errorNumber == Err::PrinterError)
        return;
    const QString reason = description.isEmpty() ? ErrorDescription(errorNumber) : description;
    prompts().Message(
        QStringLiteral("Error %1 occurred for reason: %2").arg(errorNumber).arg(reason),
        Prompts::Buttons::Ok, Prompts::Icon::Critical);
}

Outcome Tell(const Outcome& refusal) {
    prompts().Message(refusal.message());
    return refusal;
}
