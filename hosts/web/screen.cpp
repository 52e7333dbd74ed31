// The main window's screen buffer on the page's canvas, and the banner as
// text over it. A show only marks the picture changed (it runs with the
// surface locked); the frame copies it under the layer's lock, then draws
// the rectangle in which it differs from what the canvas shows, nothing when
// it does not. The browser scales the canvas (CSS, image-rendering:
// pixelated), never the page.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/banner_look.h"
#include "hosts/web/page.h"
#include "platform/host.h"

namespace {

bool whole = false;   // the picture is to be looked at whole
HostPicture latest;   // the window's picture as last shown to the host
HostPicture onCanvas; // what the canvas shows, opaque, for the browser

// The canvas's pixels are opaque; the layer's have no alpha.
constexpr uint32_t OPAQUE = 0xFF000000u;

struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;
};

Rectangle touched; // where `latest` was drawn since the canvas last drew

Rectangle Union(const Rectangle& a, const Rectangle& b)
{
    if (a.width == 0)
        return b;
    if (b.width == 0)
        return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
            std::max(a.y + a.height, b.y + b.height) - y};
}

// Where `now` differs from what the canvas shows (`shown`, its pixels made
// opaque) inside `within` (a different size: everywhere).
Rectangle Changed(const HostPicture& shown, const HostPicture& now, const Rectangle& within)
{
    if (shown.width != now.width || shown.height != now.height)
        return {0, 0, now.width, now.height};
    if (within.width == 0)
        return {};
    const size_t w = static_cast<size_t>(now.width);
    const auto same = [](uint32_t opaque, uint32_t pixel) { return opaque == (pixel | OPAQUE); };
    int top = now.height, bottom = -1, left = now.width, right = -1;
    for (int y = within.y; y < within.y + within.height; ++y) {
        const uint32_t* a = shown.pixels.data() + static_cast<size_t>(y) * w;
        const uint32_t* b = now.pixels.data() + static_cast<size_t>(y) * w;
        int x = within.x;
        const int end = within.x + within.width;
        while (x < end && same(a[x], b[x]))
            ++x;
        if (x == end)
            continue;
        int last = end - 1;
        while (same(a[last], b[last]))
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

// Bytes R, G, B, A in memory: the layer's 0x00BBGGRR read as little-endian
// bytes, opaque, the whole picture (`pictureWidth` x `pictureHeight`) of
// which the rectangle at (x, y) is drawn. The ImageData is a view of the
// program's memory, not a copy.
EM_JS(void, WebPage_DrawPicture,
      (const uint32_t* pixels, int x, int y, int width, int height, int pictureWidth,
       int pictureHeight),
      {
          const canvas = document.getElementById('vorlax-canvas');
          if (!canvas)
              return;
          if (canvas.width != pictureWidth || canvas.height != pictureHeight) {
              canvas.width = pictureWidth;
              canvas.height = pictureHeight;
              if (Module.vorlaxFit)
                  Module.vorlaxFit();
          }
          // Desynchronized: the browser shows each picture as it is drawn,
          // without a frame of the page's own for it, which costs about half
          // as much; opaque, as the game's pixels are.
          const context = canvas.getContext('2d', {desynchronized : true, alpha : false});
          const bytes =
              new Uint8ClampedArray(HEAPU8.buffer, pixels, pictureWidth * pictureHeight * 4);
          context.putImageData(new ImageData(bytes, pictureWidth, pictureHeight), 0, 0, x, y, width,
                               height);
          Module.vorlaxPictures = (Module.vorlaxPictures || 0) + 1;
          Module.vorlaxDrawnPixels = (Module.vorlaxDrawnPixels || 0) + width * height;
          // A test's look at each picture as it is shown.
          if (Module.vorlaxOnPresent)
              Module.vorlaxOnPresent(canvas);
      });

// The shell's banner text; page/banner.js words it for the device.
EM_JS(void, WebPage_SetBanner, (const char* text), {
    if (Module.vorlaxBanner)
        Module.vorlaxBanner.show(text ? UTF8ToString(text) : "");
});

// The banner's look, which the page's banner takes (page/banner.js).
EM_JS(void, WebPage_BannerLook,
      (int textPixels, int padX, int padY, int frame, unsigned fill, unsigned frameColour,
       unsigned ink, const char* faces),
      {
          if (Module.vorlaxBanner)
              Module.vorlaxBanner.look({
                  textPixels : textPixels,
                  padX : padX,
                  padY : padY,
                  frame : frame,
                  fill : fill,
                  frameColour : frameColour,
                  ink : ink,
                  faces : UTF8ToString(faces).split(',')
              });
      });

namespace {

// The hosts' one banner look, handed to the page once, before any banner.
void GiveBannerLook()
{
    static bool given = false;
    if (given)
        return;
    given = true;
    std::string faces;
    for (const char* face : BANNER_FACES)
        faces += (faces.empty() ? "" : ",") + std::string(face);
    WebPage_BannerLook(BANNER_LOOK.textPixels, BANNER_LOOK.padX, BANNER_LOOK.padY,
                       BANNER_LOOK.frame, BANNER_LOOK.fill, BANNER_LOOK.frameColour,
                       BANNER_LOOK.ink, faces.c_str());
}

} // namespace

void WebPage_MarkDirty()
{
    whole = true;
}

void WebPage_Present()
{
    GiveBannerLook();
    const HostWindow window = WebWindows_Main();
    if (window == nullptr)
        return;
    // A paint, or a show that could not be followed: the whole picture
    // looked at again.
    if (whole && Kob_CopyWindowPicture(window, &latest)) {
        whole = false;
        touched = {0, 0, latest.width, latest.height};
    }
    const Rectangle r = Changed(onCanvas, latest, touched);
    touched = {};
    if (r.width == 0)
        return; // nothing changed: nothing to do
    if (onCanvas.width != latest.width || onCanvas.height != latest.height) {
        onCanvas.width = latest.width;
        onCanvas.height = latest.height;
        onCanvas.pixels.assign(latest.pixels.size(), 0);
    }
    const size_t w = static_cast<size_t>(latest.width);
    for (int y = 0; y < r.height; ++y) {
        const size_t at = static_cast<size_t>(r.y + y) * w + static_cast<size_t>(r.x);
        for (size_t x = at; x < at + static_cast<size_t>(r.width); ++x)
            onCanvas.pixels[x] = latest.pixels[x] | OPAQUE;
    }
    WebPage_DrawPicture(onCanvas.pixels.data(), r.x, r.y, r.width, r.height, latest.width,
                        latest.height);
}

// With the surface locked: the rectangle drawn is copied into the picture
// the canvas is to show; the next frame draws where it differs from the
// canvas (a sprite drawn away and back again changes nothing).
void Host_ShowPixels(HostWindow window, const HostPixels* pixels, int x, int y, int w, int h)
{
    if (window != WebWindows_Main())
        return;
    if (pixels == nullptr || pixels->bits == nullptr) {
        whole = true;
        return;
    }
    if (latest.width != pixels->width || latest.height != pixels->height) {
        latest.width = pixels->width;
        latest.height = pixels->height;
        latest.pixels.assign(static_cast<size_t>(latest.width) * static_cast<size_t>(latest.height),
                             0);
        x = y = 0;
        w = latest.width;
        h = latest.height;
    }
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(latest.width, x + w), y1 = std::min(latest.height, y + h);
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int row = y0; row < y1; ++row)
        std::copy(
            pixels->bits + static_cast<size_t>(row) * static_cast<size_t>(pixels->stride) + x0,
            pixels->bits + static_cast<size_t>(row) * static_cast<size_t>(pixels->stride) + x1,
            latest.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(latest.width) +
                x0);
    touched = Union(touched, {x0, y0, x1 - x0, y1 - y0});
}

void Host_ShowBanner(HostWindow window, const char* text)
{
    if (window == WebWindows_Main())
        WebPage_SetBanner(text);
}
