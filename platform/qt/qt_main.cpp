// The Linux desktop program: a Qt application around the layer's entry.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/kob_window.h"
#include "qt_synthetic_input.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the game decides when to end
    QApplication::setApplicationName(QStringLiteral("vorlax"));
    QApplication::setDesktopFileName(QStringLiteral("vorlax"));
    QtStartSyntheticInput(); // only when VORLAX_SYNTHETIC_INPUT asks for it
    const int code = Kob_RunProgram(nullptr);
    // The tick thread ends with the program, as on the platform: nothing is
    // torn down under it.
    std::fflush(nullptr);
    std::_Exit(code);
}
