// Build-time helper: writes every size of the program's icon as a PNG for the
// desktop, DIR/NxN/apps/vorlax.png, the hicolor theme's layout.
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "hosts/qt/icon.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QList<QImage> images = QtProgramIconImages();
    if (images.isEmpty())
        return 1;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const QImage& image : images) {
        const QString folder = QStringLiteral("%1x%2/apps").arg(image.width()).arg(image.height());
        if (!dir.mkpath(folder) || !image.save(dir.filePath(folder + "/vorlax.png"), "PNG"))
            return 1;
    }
    return 0;
}
