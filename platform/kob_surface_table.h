// The surface table's shared parts, for the layer's surface files alone: the
// locks, the change counts and the deferred showing that every operation on
// a surface's pixels goes through.
//
// Positions handed in are bottom-up; each surface converts them to device
// rows (from the top) with its own recorded height. Every pixel access holds
// the surface's own lock, so two threads' operations on one surface are whole.
// Allocation and release also hold the table lock; a write to an entry holds
// both, so a reader holding either sees a whole entry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/kob_raster.h"
#include "platform/kob_surface.h"

extern std::mutex kobSurfaceTableLock;
extern std::mutex kobSurfacePixelLocks[KOB_SURFACE_COUNT];
// Each handle's change count, under its pixel lock. It outlives the entries:
// a new surface at a handle never repeats a count an earlier one had.
extern uint64_t kobSurfaceChanges[KOB_SURFACE_COUNT];

inline bool KobSurfaces_ValidHandle(int16_t surface)
{
    return surface >= 0 && surface < KOB_SURFACE_COUNT;
}

inline bool KobSurfaces_InUse(const KobSurface& s)
{
    return (s.flags & KOB_SURFACE_IN_USE) != 0;
}

inline int16_t KobSurfaces_Handle(const KobSurface& s)
{
    return static_cast<int16_t>(&s - kobSurfaces);
}

// Called with the surface's lock held, after any write to its pixels.
inline void KobSurfaces_NoteChange(const KobSurface& s)
{
    ++kobSurfaceChanges[KobSurfaces_Handle(s)];
}

// Device row of the top of an h-high rectangle placed at bottom-up y.
inline long long KobSurfaces_DeviceTop(const KobSurface& s, long long y, long long h)
{
    return s.height - y - h;
}

// The surface's pixels as the raster code draws into them: clipped to its
// recorded size.
inline KobRaster KobSurfaces_Raster(const KobSurface& s)
{
    return {s.dc.bits, s.width, s.height, s.dc.stride};
}

// A buffer as the raster code reads it: within its own size.
inline KobRaster KobSurfaces_BufferRaster(const HostPixels& p)
{
    return {p.bits, p.width, p.height, p.stride};
}

// Runs `use(entry)` under the surface's pixel lock when the handle names a
// surface in use, and gives what it gives; `unused` otherwise.
template <typename Result, typename Use>
Result KobSurfaces_WithEntry(int16_t surface, Result unused, Use use)
{
    if (!KobSurfaces_ValidHandle(surface))
        return unused;
    std::lock_guard<std::mutex> pixelLock(kobSurfacePixelLocks[surface]);
    KobSurface& s = kobSurfaces[surface];
    if (!KobSurfaces_InUse(s))
        return unused;
    return use(s);
}

// Runs `copy(from, to)` under the locks of both surfaces once both are in
// use. A sprite copy checks only its target: a sheet not in use draws
// nothing and still succeeds.
template <typename Copy>
int KobSurfaces_WithBothLocked(int16_t source, int16_t target, bool sourceMustBeInUse, Copy copy)
{
    if (!KobSurfaces_ValidHandle(target))
        return KOB_ERR_UNUSED;
    if (!KobSurfaces_ValidHandle(source))
        return sourceMustBeInUse ? KOB_ERR_UNUSED : KOB_OK;
    // Two surfaces are always locked lower index first, so no two copies
    // can wait for each other.
    std::unique_lock<std::mutex> firstLock(kobSurfacePixelLocks[std::min(source, target)]);
    std::unique_lock<std::mutex> secondLock;
    if (source != target)
        secondLock = std::unique_lock<std::mutex>(kobSurfacePixelLocks[std::max(source, target)]);
    KobSurface& from = kobSurfaces[source];
    KobSurface& to = kobSurfaces[target];
    if (!KobSurfaces_InUse(to))
        return KOB_ERR_UNUSED;
    if (!KobSurfaces_InUse(from))
        return sourceMustBeInUse ? KOB_ERR_UNUSED : KOB_OK;
    copy(from, to);
    return KOB_OK;
}

// The sheet's entry for a sprite id, or null (kob_sprite_sheet.cpp).
const KobSprite* KobSheet_FindSprite(int id);

// Deferred showing (kob_surface_show.cpp). Tells the host what changed on a
// window surface, or keeps it for the end of the drawing under way (see
// Kob_BeginDrawing); called with the surface's lock held.
void KobSurfaces_Show(const KobSurface& s, const KobDeviceRect& changed);
// Forgets a drawing under way on a surface released; with its lock held.
void KobSurfaces_ForgetHeldShow(int16_t surface);
