/*
 * Decodes the embedded icon anew on each call into a list of images, from which one is picked or a
 * QIcon is built; with no data the list is empty, and the image or icon null.
 */
#include "hosts/qt/icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>

#include "resources/embedded_resources.h"

QList<QImage> QtProgramIconImages()
{
    QList<QImage> images;
    if (embeddedIcon.bytes == nullptr || embeddedIcon.size <= 0)
        return images;
    // fromRawData copies nothing, so the embedded bytes must outlive the reader.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(embeddedIcon.bytes),
                                               embeddedIcon.size);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ICO");
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            images.append(image);
    }
    return images;
}

QImage QtProgramIconImage()
{
    const QList<QImage> images = QtProgramIconImages();
    for (const QImage& image : images)
        if (image.width() == 32 && image.height() == 32)
            return image;
    return images.isEmpty() ? QImage() : images.first();
}

QIcon QtProgramIcon()
{
    QIcon icon;
    // QPixmap needs a GUI application to exist; the QImage functions above do not.
    for (const QImage& image : QtProgramIconImages())
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
