#include "hosts/qt/icon.h"

#include <QPixmap>

#include "resources/embedded_resources.h"

QImage QtProgramIconImage()
{
    if (embeddedIcon.bytes == nullptr || embeddedIcon.size <= 0)
        return QImage();
    return QImage::fromData(embeddedIcon.bytes, embeddedIcon.size, "ICO");
}

QIcon QtProgramIcon()
{
    const QImage image = QtProgramIconImage();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
