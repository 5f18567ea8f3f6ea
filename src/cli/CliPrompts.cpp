/*
 * Answers a command's prompts without waiting for anyone: questions from the --yes flag, dialogs
 * from values set beforehand. The object is the calling thread's prompts sink from construction to
 * destruction. Reading a secret stands apart from that and uses the standard input directly.
 */
#include "CliPrompts.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

CliPrompts::CliPrompts(bool yes) : m_yes(yes), m_previous(SetPrompts(this)) {}

CliPrompts::~CliPrompts() {
    // The sink is kept per thread, so this must run on the thread that built the object. A null
    // m_previous stands for the default sink, which SetPrompts(nullptr) puts back.
    SetPrompts(m_previous);
}

Prompts::Answer CliPrompts::Message(const QString& text, Buttons buttons, Icon, Answer,
                                    const QString&) {
    Answer answer = Answer::Ok;
    QString shown;
    switch (buttons) {
        case Buttons::Ok:
            break;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            answer = m_yes ? Answer::Yes : Answer::No;
            shown = m_yes ? QStringLiteral(" [Yes]") : QStringLiteral(" [No]");
            break;
        case Buttons::RetryCancel:
            answer = Answer::Cancel;
            shown = QStringLiteral(" [Cancel]");
            break;
    }
    std::fprintf(stderr, "%s%s\n", qPrintable(text), qPrintable(shown));
    std::fflush(stderr);
    return answer;
}

std::optional<QString> CliPrompts::ChooseFile(const FileDialog&) {
    return m_file;
}

std::optional<Prompts::PrintSetup> CliPrompts::ChoosePrinter(const PrintSetup&) {
    return m_printSetup;
}

std::optional<QString> ReadSecret(const QString& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    bool quiet = false;
    if (terminal) {
        std::fprintf(stderr, "%s", qPrintable(prompt));
        std::fflush(stderr);
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios noEcho = saved;
            noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // With ECHO off the Enter key would not show either; ECHONL still echoes the newline,
            // so later output starts on its own line.
            noEcho.c_lflag |= ECHONL;
            quiet = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho) == 0;
        }
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    // Restored even when the read failed, since the terminal would otherwise stay without echo
    // after the program ends.
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!got)
        return std::nullopt;
    // A line piped in with CRLF ends keeps its CR after getline: "abc\r" becomes "abc". An empty
    // line gives an empty secret, not nothing.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}
