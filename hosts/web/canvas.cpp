// The main window's screen buffer on the page's canvas, and the banner as
// text over it. A show only marks the picture changed (it runs with the
// surface locked); the frame copies it under the layer's lock, then draws it.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "hosts/web/page.h"
#include "platform/host.h"

namespace {

bool dirty = false;
HostPicture picture;
std::vector<uint32_t> rgba;

} // namespace

// Bytes R, G, B, A in memory: the layer's 0x00BBGGRR read as little-endian
// bytes, opaque.
EM_JS(void, WebPage_DrawPicture, (const uint32_t* pixels, int width, int height), {
    const canvas = document.getElementById('vorlax-canvas');
    if (!canvas)
        return;
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
        if (Module.vorlaxFit)
            Module.vorlaxFit();
    }
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    canvas.getContext('2d').putImageData(new ImageData(bytes.slice(), width, height), 0, 0);
    Module.vorlaxFrames = (Module.vorlaxFrames || 0) + 1;
});

EM_JS(void, WebPage_SetBanner, (const char* text), {
    const banner = document.getElementById('vorlax-banner');
    if (!banner)
        return;
    const shown = text ? UTF8ToString(text) : "";
    banner.textContent = shown;
    banner.hidden = shown.length == 0;
});

void WebPage_MarkDirty()
{
    dirty = true;
}

void WebPage_Present()
{
    const HostWindow window = WebWindows_Main();
    if (!dirty || window == nullptr || !Kob_CopyWindowPicture(window, &picture))
        return;
    dirty = false;
    rgba.resize(picture.pixels.size());
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = picture.pixels[i] | 0xFF000000u;
    WebPage_DrawPicture(rgba.data(), picture.width, picture.height);
}

void Host_ShowPixels(HostWindow window, const HostPixels*, int, int, int, int)
{
    if (window == WebWindows_Main())
        dirty = true;
}

// No score server's client yet.
void Host_GameBegins(HostWindow) {}

void Host_GameOver(HostWindow, const char*, size_t) {}

void Host_ShowBanner(HostWindow window, const char* text)
{
    if (window == WebWindows_Main())
        WebPage_SetBanner(text);
}
