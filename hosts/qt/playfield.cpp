#include "hosts/qt/playfield.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

#include <cmath>

#include <array>
#include <cstdint>

#include "platform/host.h"
#include "resources/ids.h"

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

// The banner's type and box, in game pixels (scaled with the picture).
constexpr int BANNER_TEXT = 13, BANNER_PAD_X = 10, BANNER_PAD_Y = 6;
const QColor BANNER_BOX(0, 0, 0, 176);
// The notice's: smaller, a little below the picture's top edge.
constexpr int NOTICE_TEXT = 11, NOTICE_PAD_X = 6, NOTICE_PAD_Y = 3, NOTICE_TOP = 4;

} // namespace

QtPlayfield::QtPlayfield(QWidget* parent, HostWindow window, int scale)
    : QWidget(parent), window_(window), scale_(scale < 1 ? 1 : scale)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

QSize QtPlayfield::PictureSize() const
{
    return QSize(PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
}

QSize QtPlayfield::WindowModeSize() const
{
    const double ratio = devicePixelRatioF();
    const QSize picture = PictureSize() * scale_;
    return QSize(static_cast<int>(std::ceil(picture.width() / ratio - 1e-9)),
                 static_cast<int>(std::ceil(picture.height() / ratio - 1e-9)));
}

void QtPlayfield::SetFullscreen(bool on, int scale)
{
    fullscreen_ = on;
    fullscreenScale_ = scale < 1 ? 1 : scale;
    bannerArea_ = LineArea(Line::BANNER);
    noticeArea_ = LineArea(Line::NOTICE);
    update();
}

QtPlayfield::Placement QtPlayfield::Place() const
{
    const double ratio = devicePixelRatioF();
    // The widget's corner in the window's physical pixels, put on a whole one.
    const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    const QPointF snapped(std::round(corner.x()), std::round(corner.y()));
    const QPointF shift = (snapped - corner) / ratio;
    Placement place;
    place.toLogical = QTransform(1.0 / ratio, 0, 0, 1.0 / ratio, shift.x(), shift.y());
    place.scale = ShownScale();
    if (fullscreen_) {
        // Centred in the whole window, whatever shows above the widget.
        const QSize whole(static_cast<int>(std::round(window()->width() * ratio)),
                          static_cast<int>(std::round(window()->height() * ratio)));
        const QSize picture = PictureSize() * place.scale;
        place.origin = QPoint((whole.width() - picture.width()) / 2 - int(snapped.x()),
                              (whole.height() - picture.height()) / 2 - int(snapped.y()));
    }
    return place;
}

QRect QtPlayfield::PictureArea() const
{
    const Placement place = Place();
    return place.toLogical.mapRect(QRectF(place.origin, PictureSize() * place.scale))
        .toAlignedRect();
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
    const Placement place = Place();
    QRegion asked;
    for (int i = 0; i < count; ++i) {
        const QRect& r = taken[i];
        const QRectF shown(place.origin + r.topLeft() * place.scale, r.size() * place.scale);
        asked += place.toLogical.mapRect(shown).toAlignedRect();
    }
    update(asked);
}

void QtPlayfield::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const Placement place = Place();
    painter.setTransform(place.toLogical);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QTransform toPhysical = place.toLogical.inverted();
    {
        std::unique_lock<std::mutex> guard(pictureLock_);
        if (picture_.isNull()) {
            guard.unlock(); // the buffer's lock comes before this one
            PaintFromBuffer(painter, place);
        } else {
            const QRect shown(place.origin, picture_.size() * place.scale);
            for (const QRect& logical : event->region()) {
                const QRect part = toPhysical.mapRect(QRectF(logical)).toAlignedRect();
                // Around the picture (fullscreen, or a fraction of a logical
                // pixel in a window) it is black, as the playfield is.
                if (!shown.contains(part))
                    painter.fillRect(part, Qt::black);
                const QRect inside = part & shown;
                if (inside.isEmpty())
                    continue;
                // The game pixels under the part, whole ones at the scale.
                const QPoint from = inside.topLeft() - place.origin;
                const QPoint to = inside.bottomRight() - place.origin;
                const int s = place.scale;
                const QRect source(from.x() / s, from.y() / s, to.x() / s - from.x() / s + 1,
                                   to.y() / s - from.y() / s + 1);
                painter.drawImage(QRect(place.origin + source.topLeft() * s, source.size() * s),
                                  picture_, source);
            }
        }
    }
    PaintLine(painter, place, Line::BANNER);
    PaintLine(painter, place, Line::NOTICE);
}

void QtPlayfield::resizeEvent(QResizeEvent* event)
{
    bannerArea_ = LineArea(Line::BANNER);
    noticeArea_ = LineArea(Line::NOTICE);
    QWidget::resizeEvent(event);
}

void QtPlayfield::ShowBanner(const char* text)
{
    {
        std::lock_guard<std::mutex> lock(bannerLock_);
        bannerAsked_ = text != nullptr ? text : "";
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::string asked;
            {
                std::lock_guard<std::mutex> lock(bannerLock_);
                asked = bannerAsked_;
            }
            SetBanner(QString::fromStdString(asked));
        },
        Qt::QueuedConnection);
}

// Only the widget is repainted: the game hears nothing of it.
void QtPlayfield::SetBanner(const QString& text)
{
    if (text == banner_)
        return;
    update(bannerArea_);
    banner_ = text;
    bannerArea_ = LineArea(Line::BANNER);
    update(bannerArea_);
}

void QtPlayfield::ShowNotice(const QString& text)
{
    if (text == notice_)
        return;
    update(noticeArea_);
    notice_ = text;
    noticeArea_ = LineArea(Line::NOTICE);
    update(noticeArea_);
}

namespace {

struct LineStyle {
    int text, padX, padY;
    bool bold, top;
};
constexpr LineStyle BANNER_STYLE{BANNER_TEXT, BANNER_PAD_X, BANNER_PAD_Y, true, false};
constexpr LineStyle NOTICE_STYLE{NOTICE_TEXT, NOTICE_PAD_X, NOTICE_PAD_Y, false, true};

QFont LineFont(const QFont& base, const LineStyle& style, int scale)
{
    QFont font(base);
    font.setPixelSize(style.text * scale);
    font.setBold(style.bold);
    return font;
}

// The text as it fits across the picture.
QString Fitted(const QFont& font, const QString& text, const LineStyle& style, const QRect& picture,
               int scale)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight,
                                         picture.width() - 4 * style.padX * scale);
}

// The box around the text, physical pixels: centred on the picture, or
// centred across its top.
QRect LineBox(const QFont& font, const QString& text, const LineStyle& style, const QRect& picture,
              int scale)
{
    const QFontMetrics metrics(font);
    const QSize box(metrics.horizontalAdvance(text) + 2 * style.padX * scale,
                    metrics.height() + 2 * style.padY * scale);
    if (style.top)
        return QRect(
            QPoint(picture.center().x() - box.width() / 2, picture.top() + NOTICE_TOP * scale),
            box);
    return QRect(picture.center() - QPoint(box.width() / 2, box.height() / 2), box);
}

} // namespace

QRect QtPlayfield::LineArea(Line line) const
{
    const QString& text = line == Line::BANNER ? banner_ : notice_;
    if (text.isEmpty())
        return QRect();
    const LineStyle& style = line == Line::BANNER ? BANNER_STYLE : NOTICE_STYLE;
    const Placement place = Place();
    const QRect picture(place.origin, PictureSize() * place.scale);
    const QFont font = LineFont(this->font(), style, place.scale);
    const QRect box =
        LineBox(font, Fitted(font, text, style, picture, place.scale), style, picture, place.scale);
    return place.toLogical.mapRect(QRectF(box)).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void QtPlayfield::PaintLine(QPainter& painter, const Placement& place, Line line)
{
    const QString& text = line == Line::BANNER ? banner_ : notice_;
    if (text.isEmpty())
        return;
    const LineStyle& style = line == Line::BANNER ? BANNER_STYLE : NOTICE_STYLE;
    const QFont font = LineFont(this->font(), style, place.scale);
    const QRect picture(place.origin, PictureSize() * place.scale);
    const QString shown = Fitted(font, text, style, picture, place.scale);
    const QRect box = LineBox(font, shown, style, picture, place.scale);
    painter.fillRect(box, BANNER_BOX);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, shown);
}

void QtPlayfield::PaintFromBuffer(QPainter& painter, const Placement& place)
{
    painter.fillRect(place.toLogical.inverted().mapRect(QRectF(rect())), Qt::black);
    if (!Kob_CopyWindowPicture(window_, &frame_))
        return;
    const int width = frame_.width, height = frame_.height;
    if (width <= 0 || height <= 0)
        return;
    // 0x00BBGGRR is, in memory on this little-endian machine, the bytes R,
    // G, B, 0: exactly RGBX8888 (the X byte is ignored).
    const QImage image(reinterpret_cast<const uchar*>(frame_.pixels.data()), width, height,
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGBX8888);
    painter.drawImage(QRect(place.origin, QSize(width, height) * place.scale), image);
}
