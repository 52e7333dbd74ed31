// Build-time helper: writes the program's icon as a PNG for the desktop.
#include <QCoreApplication>
#include <QImage>

#include "hosts/qt/icon.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QImage icon = QtProgramIconImage();
    return !icon.isNull() && icon.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
