#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "base/Prompts.h"

// The prompts of one web request. A question is answered from the answers the page sent with
// the request, in the order asked and only when the text is the same; the first question without
// an answer is kept as Pending() (and answered No or Cancel, so the form state stops there), for
// the page to show as a confirmation and send again with the answer. Notices and errors are
// collected for the page. Installed for the calling thread while it lives.
class WebPrompts final : public Prompts {
  public:
    struct Notice {
        QString text;
        bool error = false;  // an error message (critical icon)
    };
    struct Given {
        QString question;
        Answer answer = Answer::None;
    };

    explicit WebPrompts(QList<Given> answers = {});
    ~WebPrompts() override;
    WebPrompts(const WebPrompts&) = delete;
    WebPrompts& operator=(const WebPrompts&) = delete;

    Answer Message(const QString& text, Buttons buttons, Icon icon, Answer defaultAnswer,
                   const QString& title) override;
    std::optional<QString> ChooseFile(const FileDialog&) override { return std::nullopt; }
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup&) override { return std::nullopt; }
    void WaitShow(const QString&, const QString&, const QString&) override {}
    void WaitUpdate(int, const QString&) override {}
    void WaitClose() override {}

    const QList<Notice>& Notices() const { return m_notices; }
    bool HasError() const;
    // The first question that had no answer; empty when every question was answered.
    const QString& Pending() const { return m_pending; }
    // The answers used, in order (the page sends them back with the next answer).
    const QList<Given>& Used() const { return m_used; }

    // "yes"/"no" as the page sends them; None for anything else.
    static Answer ParseAnswer(const QString& text);
    static QString AnswerText(Answer answer);

  private:
    QList<Given> m_answers;
    QList<Given> m_used;
    QList<Notice> m_notices;
    QString m_pending;
    Prompts* m_previous = nullptr;
};
