#include "hosts/qt/playfield.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>

#include "platform/host.h"

QtPlayfield::QtPlayfield(QWidget* parent, HostWindow window, int scale)
    : QWidget(parent), window_(window), scale_(scale)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void QtPlayfield::ScheduleShow()
{
    // One queued repaint at a time: a tick draws many sprites.
    if (showPending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            showPending_.store(false);
            update();
        },
        Qt::QueuedConnection);
}

void QtPlayfield::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Outside the buffer the window's background shows, as on the platform.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!Kob_CopyWindowPicture(window_, &frame_))
        return;
    const int width = frame_.width, height = frame_.height;
    if (width <= 0 || height <= 0)
        return;
    // The layer's 0x00BBGGRR is, in memory on this little-endian machine,
    // the bytes R, G, B, 0: exactly RGBX8888 (the X byte is ignored). The
    // image only looks at the copy, which outlives it.
    const QImage image(reinterpret_cast<const uchar*>(frame_.pixels.data()), width, height,
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGBX8888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, width * scale_, height * scale_), image);
}
