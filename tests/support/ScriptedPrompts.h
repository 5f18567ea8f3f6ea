/*
 * Stands in for the program's dialogs so that a test can run code that asks questions with nobody
 * there to answer. The expect calls queue steps in one script shared by messages, file dialogs and
 * print dialogs, so the steps must be queued in the order in which the prompts will appear, across
 * all three kinds. Each prompt is recorded first and then checked against the front step, which is
 * removed only when it fits. Mismatches collect as texts instead of stopping the test, so the
 * outcome shows only when ok() or failures() is read.
 */
#pragma once

#include <QList>
#include <QStringList>
#include <deque>

#include "base/Prompts.h"

// Answers prompts from a script and records every one. A prompt without a scripted answer fails
// the test (recorded in failures()); call verify() at the end to check nothing was left over.
class ScriptedPrompts : public Prompts {
  public:
    // One scripted answer for any of the three prompt kinds. ChooseFile accepts a step only when
    // file is set, even for a cancelled dialog.
    struct Step {
        QString contains;  // the prompt's text must contain this (empty: any text)
        Answer answer = Answer::Ok;
        std::optional<QString> file;           // answer of ChooseFile
        std::optional<PrintSetup> printSetup;  // answer of ChoosePrinter
    };
    struct Record {
        QString text;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        Answer defaultAnswer = Answer::None;
        QString title;
    };

    // Installs itself as the current prompts and keeps the former ones for the destructor to put
    // back, so nested objects must be destroyed in reverse order of creation.
    ScriptedPrompts() { m_previous = SetPrompts(this); }
    ~ScriptedPrompts() override { SetPrompts(m_previous); }

    // Expect a message whose text contains `contains`, answered with `answer`.
    ScriptedPrompts& expect(const QString& contains, Answer answer = Answer::Ok) {
        m_script.push_back({contains, answer, std::nullopt, std::nullopt});
        return *this;
    }
    ScriptedPrompts& expectFile(const std::optional<QString>& file) {
        // A cancelled dialog still gets a file value, a null string, because that marks the step
        // as one for ChooseFile; the Cancel answer set below tells the two cases apart.
        m_script.push_back(
            {QString(), Answer::Ok, file ? file : std::optional<QString>(QString()), std::nullopt});
        m_script.back().answer = file ? Answer::Ok : Answer::Cancel;
        return *this;
    }
    ScriptedPrompts& expectPrinter(const std::optional<PrintSetup>& setup) {
        // Without a setup the step carries Cancel, which ChoosePrinter reads as a dialog the user
        // dismissed.
        m_script.push_back({QString(), setup ? Answer::Ok : Answer::Cancel, std::nullopt, setup});
        return *this;
    }
    // Messages whose text contains one of these are accepted with OK without a script step.
    void allow(const QString& contains) { m_allowed << contains; }
    // What the last print dialog was opened with.
    const PrintSetup& printInitial() const { return m_printInitial; }

    Answer Message(const QString& text, Buttons buttons, Icon icon, Answer defaultAnswer,
                   const QString& title) override {
        m_records.push_back({text, buttons, icon, defaultAnswer, title});
        // Allowed texts are tested before the script, so they use up no step. With buttons other
        // than a lone OK, the caller's default answer is returned.
        for (const QString& a : std::as_const(m_allowed))
            if (text.contains(a))
                return buttons == Buttons::Ok ? Answer::Ok : defaultAnswer;
        if (m_script.empty() || !text.contains(m_script.front().contains)) {
            // The front step stays queued, so one wrong prompt can show up twice in failures(): as
            // unexpected here and as an unused answer. The caller gets the declining answer, No or
            // Cancel, where there is a choice.
            m_failures << QStringLiteral("unexpected prompt: ") + text;
            return buttons == Buttons::Ok
                       ? Answer::Ok
                       : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
        }
        Answer a = m_script.front().answer;
        m_script.pop_front();
        return a;
    }
    std::optional<QString> ChooseFile(const FileDialog& dialog) override {
        // The record's title field holds the proposed file name here, and the printer name for
        // print dialogs.
        m_records.push_back({QStringLiteral("[file] ") + dialog.title, Buttons::Ok, Icon::None,
                             Answer::None, dialog.fileName});
        if (m_script.empty() || !m_script.front().file) {
            m_failures << QStringLiteral("unexpected file dialog: ") + dialog.title;
            return std::nullopt;
        }
        const bool cancelled = m_script.front().answer == Answer::Cancel;
        // Copied out before pop_front() destroys the step.
        const QString file = m_script.front().file.value_or(QString());
        m_script.pop_front();
        if (cancelled)
            return std::nullopt;
        return file;
    }
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup& initial) override {
        m_printInitial = initial;
        m_records.push_back({QStringLiteral("[printer]"), Buttons::Ok, Icon::None, Answer::None,
                             initial.printerName});
        if (m_script.empty() ||
            (m_script.front().answer != Answer::Cancel && !m_script.front().printSetup)) {
            m_failures << QStringLiteral("unexpected print dialog");
            return std::nullopt;
        }
        // Past the check above, a missing setup can only mean a scripted Cancel.
        if (!m_script.front().printSetup) {
            m_script.pop_front();
            return std::nullopt;
        }
        const PrintSetup setup = *m_script.front().printSetup;
        m_script.pop_front();
        return setup;
    }
    void WaitShow(const QString& m1, const QString& m2, const QString& m3) override {
        m_waitLines = {m1, m2, m3};
        m_waitLog << m1;
        if (!m2.isEmpty())
            m_waitLog << m2;
        if (!m3.isEmpty())
            m_waitLog << m3;
        m_waitOpen = true;
    }
    void WaitUpdate(int id, const QString& msg) override {
        // Ids count from 1, so id 3 changes m_waitLines[2]; other ids change no line but are still
        // logged.
        if (id >= 1 && id <= 3)
            m_waitLines[id - 1] = msg;
        m_waitLog << msg;
    }
    void WaitClose() override { m_waitOpen = false; }

    const QList<Record>& records() const { return m_records; }
    QStringList texts() const {
        QStringList t;
        for (const Record& r : m_records)
            t << r.text;
        return t;
    }
    const QStringList& waitLog() const { return m_waitLog; }
    bool waitOpen() const { return m_waitOpen; }
    // Built anew on each call from the mismatches so far plus the steps still queued, so a call in
    // mid-test also lists answers whose prompts are yet to come.
    QStringList failures() const {
        QStringList f = m_failures;
        for (const Step& s : m_script)
            f << QStringLiteral("unused answer for: ") + s.contains;
        return f;
    }
    // True when every prompt was scripted and every scripted answer was used.
    bool ok() const { return failures().isEmpty(); }
    // Allowed texts, the last print setup and the wait window's open state are kept.
    void clear() {
        m_records.clear();
        m_failures.clear();
        m_script.clear();
        m_waitLog.clear();
    }

  private:
    Prompts* m_previous = nullptr;
    std::deque<Step> m_script;
    QStringList m_allowed;
    QList<Record> m_records;
    PrintSetup m_printInitial;
    QStringList m_failures;
    QStringList m_waitLines{QString(), QString(), QString()};
    QStringList m_waitLog;
    bool m_waitOpen = false;
};

// Use in a test: QVERIFY2(p.ok(), qPrintable(p.failures().join('\n')));
#define VERIFY_PROMPTS(p) QVERIFY2((p).ok(), qPrintable((p).failures().join(QLatin1Char('\n'))))
