// Showing what is drawn on a window surface: at once, or held back between
// Kob_BeginDrawing and Kob_EndDrawing and shown then as one rectangle.
#include "platform/kob_surface_table.h"

namespace {

// What a surface's drawing between Kob_BeginDrawing and Kob_EndDrawing
// changed, shown at the end; under the surface's lock.
struct HeldShow {
    int depth = 0;
    KobDeviceRect changed = {0, 0, 0, 0};
};
HeldShow heldShows[KOB_SURFACE_COUNT];

void ShowNow(const KobSurface& s, const KobDeviceRect& r)
{
    Host_ShowPixels(s.window, &s.dc, static_cast<int>(r.x), static_cast<int>(r.y),
                    static_cast<int>(r.w), static_cast<int>(r.h));
}

} // namespace

void KobSurfaces_Show(const KobSurface& s, const KobDeviceRect& changed)
{
    if ((s.flags & KOB_SURFACE_WINDOW) == 0 || changed.w <= 0 || changed.h <= 0)
        return;
    HeldShow& held = heldShows[KobSurfaces_Handle(s)];
    if (held.depth > 0)
        held.changed = KobRaster_Union(held.changed, changed);
    else
        ShowNow(s, changed);
}

void KobSurfaces_ForgetHeldShow(int16_t surface)
{
    heldShows[surface] = HeldShow{};
}

void Kob_BeginDrawing(int16_t surface)
{
    if (!KobSurfaces_ValidHandle(surface))
        return;
    std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[surface]);
    if (KobSurfaces_InUse(kobSurfaces[surface]))
        ++heldShows[surface].depth;
}

void Kob_EndDrawing(int16_t surface)
{
    if (!KobSurfaces_ValidHandle(surface))
        return;
    std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[surface]);
    HeldShow& held = heldShows[surface];
    if (held.depth == 0 || --held.depth > 0)
        return;
    const KobDeviceRect changed = held.changed;
    held.changed = {0, 0, 0, 0};
    if (changed.w > 0 && changed.h > 0)
        ShowNow(kobSurfaces[surface], changed);
}
