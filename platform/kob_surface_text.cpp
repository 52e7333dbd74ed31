// What the host makes for a surface: bitmaps loaded into it and text
// measured and drawn on it.
#include "platform/kob_surface_table.h"

// The bitmap's top-left w x h pixels as the picture is seen, a plain copy;
// beyond the bitmap's own size the cell gets black.
int Kob_LoadBitmap(int16_t surface, int id, int x, int y, int w, int h)
{
    return KobSurfaces_WithEntry(surface, int{KOB_ERR_UNUSED}, [&](KobSurface& s) {
        HostPixels bitmap;
        if (!Host_LoadBitmap(id, &bitmap))
            return int{KOB_ERR_PLATFORM};
        if (w > 0 && h > 0) {
            const KobDeviceRect changed =
                KobRaster_CombineRect(KobSurfaces_BufferRaster(bitmap), 0, 0, KobSurfaces_Raster(s),
                                      x, KobSurfaces_DeviceTop(s, y, h), w, h, KOB_ROP_COPY);
            KobSurfaces_NoteChange(s);
            KobSurfaces_Show(s, changed);
        }
        Host_FreePixels(&bitmap);
        return int{KOB_OK};
    });
}

int Kob_TextExtent(int16_t surface, int* width, int* height, const char* text)
{
    // Looked at under the lock; measured outside it.
    if (!KobSurfaces_WithEntry(surface, false, [](const KobSurface&) { return true; }))
        return KOB_ERR_UNUSED;
    int w = 0, h = 0;
    if (text == nullptr || !Host_TextExtent(text, &w, &h))
        return KOB_ERR_PLATFORM;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return KOB_OK;
}

// The text box's bottom edge lies at bottom-up y, whatever the font's height.
int Kob_DrawText(int16_t surface, int x, int y, const char* text)
{
    return KobSurfaces_WithEntry(surface, int{KOB_ERR_UNUSED}, [&](KobSurface& s) {
        int w = 0, h = 0;
        if (text == nullptr || !Host_TextExtent(text, &w, &h))
            return int{KOB_ERR_PLATFORM};
        const long long top = KobSurfaces_DeviceTop(s, y, h);
        if (top < INT32_MIN || top > INT32_MAX)
            return int{KOB_OK}; // nowhere near the surface
        const bool drawn =
            Host_DrawText(&s.dc, x, static_cast<int>(top), text, s.textColour & KOB_COLOUR_MASK);
        KobSurfaces_NoteChange(s); // a failed draw may have drawn part of the text
        if (!drawn)
            return int{KOB_ERR_PLATFORM};
        KobSurfaces_Show(s, KobRaster_Clip({x, top, w, h}, s.width, s.height));
        return int{KOB_OK};
    });
}
