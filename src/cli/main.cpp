#include <QCoreApplication>

#include "cli/Gavctl.h"

#ifdef GAV_PDF_REPORTS
#include <QGuiApplication>

#include "reports/QtPrinter.h"
#endif

int main(int argc, char** argv) {
#ifdef GAV_PDF_REPORTS
    // A PDF report is drawn with Qt's fonts and painter, which need a GUI application; gavctl
    // shows no window, so it runs on the offscreen platform unless told otherwise.
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (NeedsPrinter(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return RunGavctl(app.arguments(), MakeQtPrinter);
    }
#endif
    QCoreApplication app(argc, argv);
    return RunGavctl(app.arguments());
}
