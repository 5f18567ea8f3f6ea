/*
 * Hands the application's arguments to RunGavctl, whose result becomes the exit code.
 */
#include <QCoreApplication>

#include "cli/Gavctl.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunGavctl(app.arguments());
}
