// Text measured and drawn with Qt onto the layer's buffers. The tick thread
// draws text too: QFont and QPainter on a QImage may be used off the window
// thread, each thread with its own objects.
#include "hosts/qt/text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/host.h"

QFont QtPlayfieldFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(QT_TEXT_PIXEL_SIZE);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

namespace {

const QFont& ThreadFont()
{
    thread_local const QFont font = QtPlayfieldFont();
    return font;
}

bool CanUseFonts()
{
    return QGuiApplication::instance() != nullptr;
}

} // namespace

bool Host_TextExtent(const char* text, int* width, int* height)
{
    if (text == nullptr || !CanUseFonts())
        return false;
    const QFontMetrics metrics(ThreadFont());
    if (width)
        *width = metrics.horizontalAdvance(QString::fromLatin1(text));
    if (height)
        *height = metrics.height();
    return true;
}

// The glyphs are drawn into a mask first, then set in the buffer in the
// exact colour, clipped to it: the pixels between the strokes stay as they
// were, and no byte above the colour is touched.
bool Host_DrawText(HostPixels* pixels, int x, int y, const char* text, uint32_t colour)
{
    if (pixels == nullptr || pixels->bits == nullptr || text == nullptr || !CanUseFonts())
        return false;
    const QString string = QString::fromLatin1(text);
    const QFontMetrics metrics(ThreadFont());
    const int w = metrics.horizontalAdvance(string), h = metrics.height();
    if (w <= 0 || h <= 0)
        return true;
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setFont(ThreadFont());
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), string);
    }
    const uint32_t value = colour & 0x00FFFFFFu;
    for (int row = 0; row < h; ++row) {
        const long long deviceRow = static_cast<long long>(y) + row;
        if (deviceRow < 0 || deviceRow >= pixels->height)
            continue;
        const uchar* coverage = mask.constScanLine(row);
        uint32_t* out = pixels->bits + deviceRow * pixels->stride;
        for (int col = 0; col < w; ++col) {
            const long long deviceCol = static_cast<long long>(x) + col;
            if (deviceCol < 0 || deviceCol >= pixels->width)
                continue;
            if (coverage[col] >= 128)
                out[deviceCol] = value;
        }
    }
    return true;
}
