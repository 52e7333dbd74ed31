#include "hosts/qt/playfield.h"

#include <QMetaObject>
#include <QPainter>

#include "platform/kob_surface.h"

QtPlayfield::QtPlayfield(QWidget* parent, HostWindow window, int scale)
    : QWidget(parent), window_(window), scale_(scale)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void QtPlayfield::ScheduleShow()
{
    // One queued repaint at a time: a tick draws many sprites.
    if (showPending_.exchange(true)) return;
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
    const int16_t surface = Kob_WindowSurface(window_);
    if (surface < 0) return;
    const int width = kobSurfaces[surface].width, height = kobSurfaces[surface].height;
    if (width <= 0 || height <= 0) return;
    if (frame_.width() != width || frame_.height() != height)
        frame_ = QImage(width, height, QImage::Format_RGBX8888);
    // The layer's 0x00BBGGRR is, in memory on this little-endian machine,
    // the bytes R, G, B, 0: exactly RGBX8888 (the X byte is ignored).
    if (!Kob_CopySurfacePixels(surface, reinterpret_cast<uint32_t*>(frame_.bits()))) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, width * scale_, height * scale_), frame_);
}
