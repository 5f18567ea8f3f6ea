/*
 * Creates the Qt application object first, then returns RunGav's result as exit code.
 */
#include <QApplication>

#include "ui/StartUp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return RunGav(app);
}
