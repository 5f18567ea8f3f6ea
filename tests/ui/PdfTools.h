/*
 * Runs the poppler command line tools as child processes and turns their output into plain values
 * for tests. Calls go through Run, which folds a missing tool, a timeout and a non-zero exit code
 * into one empty string, so Pages then gives 0 and Text an empty text.
 */
#pragma once

// pdfinfo and pdftotext (poppler-utils) on a printed PDF, and a page rendered with pdftoppm.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace PdfTools {

inline bool Available() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

inline QString Run(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    // A tool that cannot start also lands here, since waitForFinished then returns false.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int Pages(const QString& pdf) {
    const QString out = Run(QStringLiteral("pdfinfo"), {pdf});
    // Without MultilineOption the ^ would match only at the start of the whole output.
    const QRegularExpression re(QStringLiteral("^Pages:\\s*(\\d+)"),
                                QRegularExpression::MultilineOption);
    return re.match(out).captured(1).toInt();
}

inline QString Text(const QString& pdf) {
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Renders page 1 of pdf as "<name>@<scale>.png" into $GAV_SCREENSHOT_DIR (nothing when unset),
// at 96 dpi times QT_SCALE_FACTOR.
inline void ScreenshotPage(const QString& pdf, const QString& name) {
    const QString dir = qEnvironmentVariable("GAV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    // Text that is not a number converts to 0 and falls back to 1; 1.5 gives "@150" and 144 dpi.
    if (scale <= 0)
        scale = 1;
    const QString base = QStringLiteral("%1/%2@%3").arg(dir, name).arg(qRound(scale * 100));
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-r"), QString::number(qRound(96 * scale)), pdf,
         base});
}

}  // namespace PdfTools
