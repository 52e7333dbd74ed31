// The screen surface is an off-screen buffer: whatever was drawn on it goes
// to the window's client area at once, by the window's own thread. A banner
// is laid over the rows on their way to the window, so it survives every
// later drawing, never flickers, and is never in the buffer the game reads.
// Nothing here invalidates the window, so showing never causes a paint event.
#include "hosts/win32/screen.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "hosts/win32/banner_picture.h"
#include "hosts/win32/dib.h"
#include "hosts/win32/handles.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

// Rows of a rectangle in the DIB's encoding, a band at a time; under
// showMutex. Fixed buffers, not heap ones: the tick thread may still draw
// while the program's static objects are destroyed at exit.
constexpr int BAND_PIXELS = PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT;
std::mutex showMutex;
uint32_t band[BAND_PIXELS];

// One banner per window, at most one window per slot; under showMutex.
struct Banner {
    HWND window = nullptr; // null: a free record
    RECT box = {};         // client coordinates
    uint32_t pixels[WIN32_BANNER_MAX_WIDTH * WIN32_BANNER_MAX_HEIGHT] = {};
};
Banner banners[KOB_WINDOW_COUNT];

// Counts the blits of the game's pixels, so that a banner change can tell
// that its copy of the picture went stale before it took showMutex.
std::atomic<unsigned> pixelsShown{0};

Banner* BannerOf(HWND window)
{
    for (Banner& banner : banners)
        if (banner.window == window)
            return &banner;
    return nullptr;
}

// Copies w x h pixels, already in the DIB's encoding and packed, to (x, y).
void BlitPacked(HDC dc, const uint32_t* pixels, int x, int y, int w, int h)
{
    const BITMAPINFO info = Win32TopDownDib(w, h);
    StretchDIBits(dc, x, y, w, h, 0, 0, w, h, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

// Lays the window's banner over packed rows bound for (x, y); under showMutex.
void LayBanner(HWND window, uint32_t* rows, int x, int y, int w, int h)
{
    const Banner* banner = BannerOf(window);
    if (banner == nullptr)
        return;
    RECT area{x, y, x + w, y + h}, overlap;
    if (!IntersectRect(&overlap, &area, &banner->box))
        return;
    const int boxWidth = banner->box.right - banner->box.left;
    for (int row = overlap.top; row < overlap.bottom; ++row) {
        const uint32_t* in = banner->pixels +
                             static_cast<size_t>(row - banner->box.top) * boxWidth +
                             (overlap.left - banner->box.left);
        uint32_t* out = rows + static_cast<size_t>(row - y) * w + (overlap.left - x);
        for (int col = overlap.left; col < overlap.right; ++col)
            *out++ = *in++;
    }
}

// The picture's w x h rectangle at (x, y), banner laid over, to the window,
// a band of rows at a time; under showMutex.
void ShowRectangle(HWND window, HDC dc, const uint32_t* pixels, int stride, int x, int y, int w,
                   int h)
{
    const int bandRows = BAND_PIXELS / w;
    for (int top = 0; top < h; top += bandRows) {
        const int rows = h - top < bandRows ? h - top : bandRows;
        for (int row = 0; row < rows; ++row) {
            const uint32_t* in = pixels + static_cast<size_t>(y + top + row) * stride + x;
            uint32_t* out = band + static_cast<size_t>(row) * w;
            for (int col = 0; col < w; ++col)
                out[col] = Win32SwapRedBlue(in[col]);
        }
        LayBanner(window, band, x, y + top, w, rows);
        BlitPacked(dc, band, x, y + top, w, rows);
    }
}

// Stores the window's new banner (none for an empty picture); returns the
// client rectangle whose picture changed. Under showMutex.
RECT StoreBanner(HWND window, const Win32BannerPicture& picture)
{
    Banner* banner = BannerOf(window);
    RECT changed = {};
    if (banner != nullptr) {
        changed = banner->box;
        banner->window = nullptr;
    }
    if (picture.width <= 0 || picture.height <= 0)
        return changed;
    if (banner == nullptr)
        banner = BannerOf(nullptr);
    if (banner == nullptr)
        return changed; // every record taken: windows the game does not have
    banner->window = window;
    const int left = (PLAYFIELD_WIDTH - picture.width) / 2;
    const int top = (PLAYFIELD_HEIGHT - picture.height) / 2;
    banner->box = RECT{left, top, left + picture.width, top + picture.height};
    std::copy(picture.pixels.begin(), picture.pixels.end(), banner->pixels);
    RECT both;
    UnionRect(&both, &changed, &banner->box);
    return both;
}

} // namespace

namespace {

// What was drawn on another thread is shown by the window's own thread:
// Wine shows a thread's drawing on another thread's window only in batches,
// tens of milliseconds late. So the pixels go to the host's copy of the
// screen, and a posted message has the window thread show what changed.
// Under showMutex; the layer's encoding, a playfield's width a row.
uint32_t shadow[BAND_PIXELS];
HWND shadowWindow = nullptr;
RECT unshown = {};
bool presentPosted = false;

UINT PresentMessage()
{
    static const UINT message = RegisterWindowMessageA("Vorlax.Present");
    return message;
}

// Shows what the copy holds that the window does not; under showMutex.
void ShowUnshown(HWND window, HDC dc)
{
    if (window != shadowWindow || IsRectEmpty(&unshown))
        return;
    ShowRectangle(window, dc, shadow, PLAYFIELD_WIDTH, unshown.left, unshown.top,
                  unshown.right - unshown.left, unshown.bottom - unshown.top);
    GdiFlush();
    unshown = RECT{};
}

// Keeps the drawn rectangle in the host's copy; false for a picture larger
// than a playfield, which is shown as it comes. Under showMutex.
bool KeepInCopy(HWND window, const HostPixels* pixels, int x, int y, int w, int h)
{
    if (pixels->width > PLAYFIELD_WIDTH || pixels->height > PLAYFIELD_HEIGHT)
        return false;
    if (window != shadowWindow) {
        shadowWindow = window;
        unshown = RECT{};
        presentPosted = false;
    }
    for (int row = y; row < y + h; ++row)
        std::copy(pixels->bits + static_cast<size_t>(row) * pixels->stride + x,
                  pixels->bits + static_cast<size_t>(row) * pixels->stride + x + w,
                  shadow + static_cast<size_t>(row) * PLAYFIELD_WIDTH + x);
    const RECT drawn{x, y, x + w, y + h};
    UnionRect(&unshown, &unshown, &drawn);
    return true;
}

// True when the window's own thread will show the copy: the caller is
// another thread and the message is (or already was) posted. Under showMutex.
bool LeftToWindowThread(HWND window)
{
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return false;
    if (!presentPosted)
        presentPosted = PostMessageA(window, PresentMessage(), 0, 0) != FALSE;
    return presentPosted;
}

} // namespace

void Host_ShowPixels(HostWindow window, const HostPixels* pixels, int x, int y, int w, int h)
{
    if (window == nullptr || pixels == nullptr || pixels->bits == nullptr)
        return;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > pixels->width || y + h > pixels->height ||
        w > BAND_PIXELS)
        return;
    // A window that is gone is not drawn on, nor one that now has its handle.
    HWND handle = Win32LiveWindow(window);
    if (handle == nullptr)
        return;
    bool inCopy = false;
    {
        std::lock_guard<std::mutex> lock(showMutex);
        ++pixelsShown;
        inCopy = KeepInCopy(handle, pixels, x, y, w, h);
        if (inCopy && LeftToWindowThread(handle))
            return;
    }
    HDC dc = GetDC(handle);
    if (dc == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(showMutex);
        if (inCopy)
            ShowUnshown(handle, dc);
        else
            ShowRectangle(handle, dc, pixels->bits, pixels->stride, x, y, w, h);
        GdiFlush();
    }
    ReleaseDC(handle, dc);
}

bool Win32PresentMessage(HWND window, UINT message)
{
    if (message != PresentMessage())
        return false;
    HDC dc = GetDC(window);
    std::lock_guard<std::mutex> lock(showMutex);
    presentPosted = false;
    if (dc != nullptr)
        ShowUnshown(window, dc);
    if (dc != nullptr)
        ReleaseDC(window, dc);
    return true;
}

void Win32ShowScreenBuffer(HWND window, HDC dc)
{
    if (dc == nullptr)
        return;
    // Copied under the surface's own lock, which is taken before showMutex.
    HostPicture copy;
    if (!Kob_CopyWindowPicture(Win32HostWindow(window), &copy) || copy.width <= 0 ||
        copy.height <= 0 || copy.width > BAND_PIXELS)
        return;
    std::lock_guard<std::mutex> lock(showMutex);
    ++pixelsShown;
    ShowRectangle(window, dc, copy.pixels.data(), copy.width, 0, 0, copy.width, copy.height);
}

void Host_ShowBanner(HostWindow window, const char* text)
{
    HWND handle = Win32LiveWindow(window);
    if (handle == nullptr)
        return;
    // Drawn outside every lock; an empty picture takes the banner away.
    Win32BannerPicture picture;
    if (text != nullptr && text[0] != '\0')
        Win32DrawBannerPicture(text, &picture);
    HDC dc = GetDC(handle);
    // The picture under the banner comes from a copy of the game's buffer,
    // taken before showMutex as a surface lock must be. Should the game's
    // pixels be shown meanwhile, the copy is taken again, so an older picture
    // never covers a newer one.
    constexpr int TRIES = 4;
    for (int attempt = 1; attempt <= TRIES; ++attempt) {
        const unsigned shownBefore = pixelsShown.load();
        HostPicture copy;
        const bool copied = Kob_CopyWindowPicture(window, &copy) && copy.width > 0 &&
                            copy.height > 0 && copy.width <= BAND_PIXELS;
        std::lock_guard<std::mutex> lock(showMutex);
        if (pixelsShown.load() != shownBefore && attempt < TRIES)
            continue;
        RECT changed = StoreBanner(handle, picture), inside;
        const RECT whole{0, 0, copied ? copy.width : 0, copied ? copy.height : 0};
        if (dc != nullptr && IntersectRect(&inside, &changed, &whole)) {
            ShowRectangle(handle, dc, copy.pixels.data(), copy.width, inside.left, inside.top,
                          inside.right - inside.left, inside.bottom - inside.top);
            GdiFlush();
        }
        break;
    }
    if (dc != nullptr)
        ReleaseDC(handle, dc);
}

void Win32ForgetBanner(HWND window)
{
    std::lock_guard<std::mutex> lock(showMutex);
    if (Banner* banner = BannerOf(window))
        banner->window = nullptr;
    if (shadowWindow == window)
        shadowWindow = nullptr;
}
