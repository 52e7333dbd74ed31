#include "hosts/qt/playfield.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <array>
#include <cstdint>

#include "platform/host.h"

namespace {

// The layer's 0x00BBGGRR as Format_RGB32's 0xFFRRGGBB.
inline uint32_t Rgb32Of(uint32_t bgr)
{
    return 0xFF000000u | (bgr & 0x0000FF00u) | ((bgr & 0xFFu) << 16) | ((bgr >> 16) & 0xFFu);
}

void CopyRect(const HostPixels& from, const QRect& r, QImage* to)
{
    for (int row = r.top(); row <= r.bottom(); ++row) {
        const uint32_t* in = from.bits + static_cast<size_t>(row) * from.stride;
        auto* out = reinterpret_cast<uint32_t*>(to->scanLine(row));
        for (int col = r.left(); col <= r.right(); ++col)
            out[col] = Rgb32Of(in[col]);
    }
}

} // namespace

QtPlayfield::QtPlayfield(QWidget* parent, HostWindow window, int scale)
    : QWidget(parent), window_(window), scale_(scale)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void QtPlayfield::TakePixels(const HostPixels* pixels, int x, int y, int w, int h)
{
    QRect drawn(x, y, w, h);
    {
        std::lock_guard<std::mutex> guard(pictureLock_);
        if (pixels != nullptr && pixels->bits != nullptr && pixels->width > 0 &&
            pixels->height > 0) {
            const QRect whole(0, 0, pixels->width, pixels->height);
            // A new buffer, or one of another size: all of it is taken once.
            if (picture_.size() != whole.size() || mirrored_ != pixels->bits) {
                picture_ = QImage(whole.size(), QImage::Format_RGB32);
                mirrored_ = pixels->bits;
                drawn = whole;
            }
            drawn &= whole;
            if (!drawn.isEmpty())
                CopyRect(*pixels, drawn, &picture_);
        }
        if (drawn.isEmpty())
            return;
        Take(drawn);
        // One queued repaint at a time: a tick draws many sprites.
        if (repaintPending_)
            return;
        repaintPending_ = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { RepaintTaken(); }, Qt::QueuedConnection);
}

// A few rectangles kept apart, so that a shot at the top and the cannon at
// the bottom do not repaint everything between them; past that many, a new
// one joins the one it grows least. No allocation: the drawing thread holds
// the buffer's lock here.
void QtPlayfield::Take(const QRect& drawn)
{
    for (int i = 0; i < takenCount_; ++i)
        if (taken_[i].contains(drawn))
            return;
    if (takenCount_ < MOST_TAKEN) {
        taken_[takenCount_++] = drawn;
        return;
    }
    auto growth = [&drawn](const QRect& r) {
        const QRect both = r | drawn;
        return static_cast<long long>(both.width()) * both.height() -
               static_cast<long long>(r.width()) * r.height();
    };
    int best = 0;
    for (int i = 1; i < takenCount_; ++i)
        if (growth(taken_[i]) < growth(taken_[best]))
            best = i;
    taken_[best] |= drawn;
}

void QtPlayfield::RepaintTaken()
{
    std::array<QRect, MOST_TAKEN> taken;
    int count;
    {
        std::lock_guard<std::mutex> guard(pictureLock_);
        taken = taken_;
        count = takenCount_;
        takenCount_ = 0;
        repaintPending_ = false;
    }
    QRegion asked;
    for (int i = 0; i < count; ++i) {
        const QRect& r = taken[i];
        asked += QRect(r.x() * scale_, r.y() * scale_, r.width() * scale_, r.height() * scale_);
    }
    update(asked);
}

void QtPlayfield::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    std::unique_lock<std::mutex> guard(pictureLock_);
    if (picture_.isNull()) {
        guard.unlock(); // the buffer's lock comes before this one
        PaintFromBuffer(painter);
        return;
    }
    const QRect shown(0, 0, picture_.width() * scale_, picture_.height() * scale_);
    // Outside the buffer the window's background shows, as on the platform.
    for (const QRect& r : event->region() - QRegion(shown))
        painter.fillRect(r, palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& part : event->region() & shown) {
        // The device pixels under the part, whole ones at the scale.
        const int left = part.left() / scale_, top = part.top() / scale_;
        const QRect source(left, top, part.right() / scale_ - left + 1,
                           part.bottom() / scale_ - top + 1);
        if (scale_ == 1)
            painter.drawImage(source.topLeft(), picture_, source);
        else
            painter.drawImage(QRect(source.x() * scale_, source.y() * scale_,
                                    source.width() * scale_, source.height() * scale_),
                              picture_, source);
    }
}

void QtPlayfield::PaintFromBuffer(QPainter& painter)
{
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!Kob_CopyWindowPicture(window_, &frame_))
        return;
    const int width = frame_.width, height = frame_.height;
    if (width <= 0 || height <= 0)
        return;
    // 0x00BBGGRR is, in memory on this little-endian machine, the bytes R,
    // G, B, 0: exactly RGBX8888 (the X byte is ignored).
    const QImage image(reinterpret_cast<const uchar*>(frame_.pixels.data()), width, height,
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGBX8888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, width * scale_, height * scale_), image);
}
