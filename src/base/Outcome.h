#pragma once

#include <QString>
#include <utility>

class GavError;

// What a workflow did, for a front end to turn into an exit status, an HTTP status or nothing
// at all: done; refused, with the reason a person reads; failed, with the error. told says that
// the message has already gone to the person through the prompts, so a front end that shows
// outcomes itself does not repeat it. error is the error number of a failure, or a number that
// names the cause of a refusal where a front end acts on it (Err::FileExists: an existing file
// was kept); 0 otherwise. refusal() says what kind of refusal it was, where a front end acts on
// that (a web page's status, the box a window puts the cursor in).
class Outcome {
  public:
    enum class Kind { Done, Refused, Failed };
    enum class Refusal {
        Rule,      // a rule of the pool says no (not a manager, the week is locked, ...)
        Input,     // what was entered is missing or does not fit; it may be entered again
        Declined,  // the person answered No to a question: nothing done, nothing more to say
    };

    static Outcome Done() { return Outcome(Kind::Done, {}, 0, false); }
    static Outcome Refused(QString reason, bool told = true, int error = 0) {
        return Outcome(Kind::Refused, std::move(reason), error, told);
    }
    static Outcome BadInput(QString reason, bool told = true) {
        return Outcome(Kind::Refused, std::move(reason), 0, told, Refusal::Input);
    }
    static Outcome Declined() { return Outcome(Kind::Refused, {}, 0, true, Refusal::Declined); }
    static Outcome Failed(const GavError& e, bool told = true);
    static Outcome Failed(int error, QString description, bool told = true) {
        return Outcome(Kind::Failed, std::move(description), error, told);
    }
    // A failure whose error a lower step has already shown and not passed on.
    static Outcome FailedShown() { return Outcome(Kind::Failed, {}, 0, true); }

    Kind kind() const { return m_kind; }
    bool done() const { return m_kind == Kind::Done; }
    bool refused() const { return m_kind == Kind::Refused; }
    bool failed() const { return m_kind == Kind::Failed; }
    explicit operator bool() const { return done(); }
    const QString& message() const { return m_message; }
    int error() const { return m_error; }
    bool told() const { return m_told; }
    // The kind of a refusal; Rule for an outcome that is no refusal.
    Refusal refusal() const { return m_refusal; }
    bool declined() const { return refused() && m_refusal == Refusal::Declined; }

  private:
    Outcome(Kind kind, QString message, int error, bool told, Refusal refusal = Refusal::Rule)
        : m_kind(kind),
          m_message(std::move(message)),
          m_error(error),
          m_told(told),
          m_refusal(refusal) {}

    Kind m_kind;
    QString m_message;
    int m_error;
    bool m_told;
    Refusal m_refusal;
};
