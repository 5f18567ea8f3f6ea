/*
 * Replays the given answers strictly in order, matching each to its question by exact text. The
 * first mismatch ends the replay: later questions are declined, while Ok messages are still
 * collected.
 */
#include "WebPrompts.h"

WebPrompts::WebPrompts(QList<Given> answers) : m_answers(std::move(answers)) {
    // The destructor puts the replaced prompts back, so nested instances must end in reverse
    // order.
    m_previous = SetPrompts(this);
}

WebPrompts::~WebPrompts() {
    SetPrompts(m_previous);
}

Prompts::Answer WebPrompts::Message(const QString& text, Buttons buttons, Icon icon, Answer,
                                    const QString&) {
    if (buttons == Buttons::Ok) {
        m_notices.push_back({text, icon == Icon::Critical});
        return Answer::Ok;
    }
    const Answer declined = buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    if (!m_pending.isEmpty())
        return declined;  // after the first open question nothing more is answered
    if (!m_answers.isEmpty() && m_answers.first().question == text) {
        const Given given = m_answers.takeFirst();
        // Cancel given to a YesNo question is dropped, and the question becomes pending.
        const bool fits = given.answer == Answer::Yes || given.answer == Answer::No ||
                          (given.answer == Answer::Cancel && buttons == Buttons::YesNoCancel);
        if (fits) {
            m_used.push_back(given);
            return given.answer;
        }
    }
    // With answers for A then B, asking B first leaves B pending and uses neither.
    m_answers.clear();
    m_pending = text;
    return declined;
}

bool WebPrompts::HasError() const {
    for (const Notice& n : m_notices)
        if (n.error)
            return true;
    return false;
}

Prompts::Answer WebPrompts::ParseAnswer(const QString& text) {
    if (text == QLatin1String("yes"))
        return Answer::Yes;
    if (text == QLatin1String("no"))
        return Answer::No;
    // None fits no question, so such an answer leaves its question pending.
    return Answer::None;
}

QString WebPrompts::AnswerText(Answer answer) {
    return answer == Answer::Yes ? QStringLiteral("yes") : QStringLiteral("no");
}
