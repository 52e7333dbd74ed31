// Reading what a surface holds: one pixel, a copy of all of them, the pixels
// themselves for a reader, and the surface that shows in a window.
#include "platform/kob_surface_table.h"

namespace {

// Called with the surface's lock held.
void CopyPixels(const KobSurface& s, uint32_t* out)
{
    for (int row = 0; row < s.height; ++row)
        for (int col = 0; col < s.width; ++col)
            out[row * s.width + col] = s.dc.bits[row * s.dc.stride + col];
}

void CopyPicture(const KobSurface& s, HostPicture* picture)
{
    picture->width = s.width;
    picture->height = s.height;
    picture->pixels.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    CopyPixels(s, picture->pixels.data());
}

bool ShowsIn(const KobSurface& s, HostWindow window)
{
    return KobSurfaces_InUse(s) && (s.flags & KOB_SURFACE_WINDOW) && s.window == window;
}

} // namespace

// Reads device row H - y: the row just below a rectangle placed at (x, y).
uint32_t Kob_GetPixel(int16_t surface, int x, int y)
{
    return KobSurfaces_WithEntry(surface, uint32_t{KOB_CLR_INVALID}, [&](const KobSurface& s) {
        const long long row = static_cast<long long>(s.height) - y;
        if (x < 0 || x >= s.width || row < 0 || row >= s.height)
            return uint32_t{KOB_CLR_INVALID};
        return s.dc.bits[row * s.dc.stride + x];
    });
}

bool Kob_CopySurfacePixels(int16_t surface, uint32_t* out)
{
    if (out == nullptr)
        return false;
    return KobSurfaces_WithEntry(surface, false, [&](const KobSurface& s) {
        CopyPixels(s, out);
        return true;
    });
}

bool Kob_CopySurfacePicture(int16_t surface, HostPicture* picture)
{
    if (picture == nullptr)
        return false;
    return KobSurfaces_WithEntry(surface, false, [&](const KobSurface& s) {
        CopyPicture(s, picture);
        return true;
    });
}

bool Kob_ReadSurfacePixels(int16_t surface, KobPixelReader read, void* context)
{
    if (read == nullptr)
        return false;
    return KobSurfaces_WithEntry(surface, false, [&](const KobSurface& s) {
        read(s.dc, kobSurfaceChanges[surface], context);
        return true;
    });
}

// The search and the copy hold the same lock, so the surface found is the
// one copied.
bool Kob_CopyWindowPicture(HostWindow window, HostPicture* picture)
{
    if (picture == nullptr)
        return false;
    for (int16_t i = 0; i < KOB_SURFACE_COUNT; ++i) {
        std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[i]);
        if (!ShowsIn(kobSurfaces[i], window))
            continue;
        CopyPicture(kobSurfaces[i], picture);
        return true;
    }
    return false;
}

int16_t Kob_WindowSurface(HostWindow window)
{
    for (int16_t i = 0; i < KOB_SURFACE_COUNT; ++i) {
        std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[i]);
        if (ShowsIn(kobSurfaces[i], window))
            return i;
    }
    return -1;
}
