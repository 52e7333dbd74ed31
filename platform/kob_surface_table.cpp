// The surface table: handles, entries made and released, and what an entry
// records besides its pixels (the pen and text colours).
#include "platform/kob_surface_table.h"

#include "platform/kob_window.h"

KobSurface kobSurfaces[KOB_SURFACE_COUNT];
std::mutex kobSurfaceTableLock;
std::mutex kobSurfacePixelLocks[KOB_SURFACE_COUNT];
uint64_t kobSurfaceChanges[KOB_SURFACE_COUNT];

namespace {

void ReleaseEntry(KobSurface& s)
{
    if (s.dc.bits)
        Host_FreePixels(&s.dc);
    s = KobSurface{};
    KobSurfaces_NoteChange(s); // the next surface at this handle starts from a new count
    KobSurfaces_ForgetHeldShow(KobSurfaces_Handle(s));
}

int FirstFreeEntry()
{
    for (int i = 0; i < KOB_SURFACE_COUNT; ++i)
        if (!KobSurfaces_InUse(kobSurfaces[i]))
            return i;
    return -1;
}

// The recorded size is 16-bit; a size that does not fit, or no pixels at
// all, is refused like a platform failure instead of being truncated.
bool UsableSize(int width, int height)
{
    return width > 0 && height > 0 && width <= INT16_MAX && height <= INT16_MAX;
}

// Takes a free entry: the buffer first, the entry marked in use only once
// every step succeeded. Called with the table lock held.
int MakeSurface(int16_t* surface, int width, int height, uint16_t flags, HostWindow window)
{
    int index = FirstFreeEntry();
    if (index < 0) {
        *surface = -1;
        return KOB_ERR_FULL;
    }
    *surface = static_cast<int16_t>(index); // a failure names the entry, still free
    HostPixels pixels;
    if (!UsableSize(width, height) || !Host_CreatePixels(&pixels, width, height))
        return KOB_ERR_PLATFORM;
    std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[index]);
    KobSurface& s = kobSurfaces[index];
    s = KobSurface{};
    s.dc = pixels;
    s.window = window;
    s.width = static_cast<int16_t>(width);
    s.height = static_cast<int16_t>(height);
    s.flags = flags;
    return KOB_OK;
}

// Runs `set(entry)` under the surface's lock when it is in use.
template <typename Set>
int WithEntry(int16_t surface, Set set)
{
    return KobSurfaces_WithEntry(surface, int{KOB_ERR_UNUSED}, [&](KobSurface& s) {
        set(s);
        return int{KOB_OK};
    });
}

} // namespace

int Kob_ResetSurfaces()
{
    std::lock_guard<std::mutex> table(kobSurfaceTableLock);
    for (int i = 0; i < KOB_SURFACE_COUNT; ++i) {
        std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[i]);
        ReleaseEntry(kobSurfaces[i]); // no buffer outlives its entry
    }
    return KOB_OK;
}

int Kob_OpenWindowSurface(int16_t* surface, int16_t width, int16_t height)
{
    std::lock_guard<std::mutex> table(kobSurfaceTableLock);
    return MakeSurface(surface, width, height, KOB_SURFACE_IN_USE | KOB_SURFACE_WINDOW,
                       kobDrawWindow);
}

int Kob_CreateSurface(int16_t like, int16_t* surface, int width, int height)
{
    std::lock_guard<std::mutex> table(kobSurfaceTableLock);
    if (!KobSurfaces_ValidHandle(like) || !KobSurfaces_InUse(kobSurfaces[like]))
        return KOB_ERR_UNUSED;
    return MakeSurface(surface, width, height, KOB_SURFACE_IN_USE | KOB_SURFACE_MEMORY, nullptr);
}

int Kob_FreeSurface(int16_t surface)
{
    if (!KobSurfaces_ValidHandle(surface))
        return KOB_ERR_UNUSED;
    std::lock_guard<std::mutex> table(kobSurfaceTableLock);
    std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[surface]);
    if (!KobSurfaces_InUse(kobSurfaces[surface]))
        return KOB_ERR_UNUSED;
    ReleaseEntry(kobSurfaces[surface]);
    return KOB_OK;
}

bool Kob_SurfaceInUse(int16_t surface)
{
    if (!KobSurfaces_ValidHandle(surface))
        return false;
    std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[surface]);
    return KobSurfaces_InUse(kobSurfaces[surface]);
}

// The layer draws no lines: a pen's lasting effects are the recorded colour
// and the text colour.
int Kob_SetPen(int16_t surface, int colour, int /*width*/, int /*style*/)
{
    return WithEntry(surface, [&](KobSurface& s) {
        s.colour = static_cast<uint32_t>(colour);
        s.textColour = static_cast<uint32_t>(colour);
    });
}

int Kob_SetTextColor(int16_t surface, int colour)
{
    return WithEntry(surface, [&](KobSurface& s) { s.textColour = static_cast<uint32_t>(colour); });
}

int Kob_SetBackColor(int16_t surface, int colour)
{
    return WithEntry(surface, [&](KobSurface& s) { s.backColour = static_cast<uint32_t>(colour); });
}
