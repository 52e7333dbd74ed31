// The settings go to a fresh directory for the whole run, set before Qt
// first looks up its paths.
#include <QApplication>
#include <QTemporaryDir>

#include "tests/qt/qt_tests.h"

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    int failed = RunQtUnitTests(argc, argv);
    failed += RunQtWindowTests(argc, argv);
    failed += RunQtProgramTests(argc, argv);
    failed += RunQtGamepadTests(argc, argv);
    failed += RunQtComfortTests(argc, argv);
    failed += RunQtStoreTests(argc, argv);
    return failed == 0 ? 0 : 1;
}
