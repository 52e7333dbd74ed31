// Copies between surfaces with the raster operations: a rectangle, a cell,
// a grid of cells. Each runs under the locks of both surfaces, counts the
// change and shows it.
#include "platform/kob_surface_table.h"

namespace {

int LockedCopy(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h, int targetX,
               int targetY, int rop, bool sourceMustBeInUse)
{
    return KobSurfaces_WithBothLocked(
        source, target, sourceMustBeInUse, [&](KobSurface& from, KobSurface& to) {
            if (w <= 0 || h <= 0)
                return;
            const KobDeviceRect changed = KobRaster_CombineRect(
                KobSurfaces_BufferRaster(from.dc), sourceX, KobSurfaces_DeviceTop(from, sourceY, h),
                KobSurfaces_Raster(to), targetX, KobSurfaces_DeviceTop(to, targetY, h), w, h, rop);
            KobSurfaces_NoteChange(to);
            KobSurfaces_Show(to, changed);
        });
}

} // namespace

int Kob_Blit(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h, int targetX,
             int targetY, int rop)
{
    if (!KobSurfaces_ValidHandle(source))
        return KOB_ERR_UNUSED;
    return LockedCopy(source, target, sourceX, sourceY, w, h, targetX, targetY, rop, true);
}

int Kob_CopyCell(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h,
                 int targetX, int targetY, int rop)
{
    return LockedCopy(source, target, sourceX, sourceY, w, h, targetX, targetY, rop, false);
}

int Kob_CopyCellGrid(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h,
                     const KobCellGrid& grid, int rop)
{
    return KobSurfaces_WithBothLocked(source, target, false, [&](KobSurface& from, KobSurface& to) {
        if (w <= 0 || h <= 0 || grid.columns <= 0 || grid.rows <= 0)
            return;
        const KobDeviceRect changed = KobRaster_CombineCellGrid(
            KobSurfaces_BufferRaster(from.dc), sourceX, KobSurfaces_DeviceTop(from, sourceY, h),
            KobSurfaces_Raster(to), grid, w, h, rop);
        KobSurfaces_NoteChange(to);
        KobSurfaces_Show(to, changed);
    });
}
