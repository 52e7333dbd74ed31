// Raster operations on plain pixel buffers: clipping, the five raster
// operations, rectangle copies and grids of cell copies. Pure: they read and
// write only the buffers they are handed (no surface table, no lock), so
// every host's surfaces combine identically and the code is tested alone.
// Device coordinates: rows from the top, 64-bit so that no caller's extreme
// position can overflow.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/kob_surface.h"

// A buffer of 0x00BBGGRR pixels, `stride` per row, and the size that drawing
// into it clips to and reading from it stays inside.
struct KobRaster {
    uint32_t* bits = nullptr;
    long long width = 0, height = 0, stride = 0;
};

struct KobDeviceRect {
    long long x, y, w, h;
};

constexpr uint32_t KOB_COLOUR_MASK = 0x00FFFFFFu;

// The part of `r` inside a width x height buffer; empty (all zero) when none.
KobDeviceRect KobRaster_Clip(KobDeviceRect r, long long width, long long height);
// The smallest rectangle around both; an empty one adds nothing.
inline KobDeviceRect KobRaster_Union(const KobDeviceRect& a, const KobDeviceRect& b)
{
    if (a.w <= 0 || a.h <= 0)
        return b;
    if (b.w <= 0 || b.h <= 0)
        return a;
    const long long left = a.x < b.x ? a.x : b.x, top = a.y < b.y ? a.y : b.y;
    const long long right = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
    const long long bottom = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
    return {left, top, right - left, bottom - top};
}

// One source pixel combined with the pixel under it.
inline uint32_t KobRaster_CombinePixel(uint32_t s, uint32_t d, int rop)
{
    switch (rop) {
    case KOB_ROP_AND:
        return s & d;
    case KOB_ROP_OR:
        return s | d;
    case KOB_ROP_XOR:
        return s ^ d;
    case KOB_ROP_NOTCOPY:
        return ~s & KOB_COLOUR_MASK;
    default:
        return s; // KOB_ROP_COPY and every unknown code
    }
}

// A row of a copy. Sprite rows are short (32 pixels): a call of memcpy each
// costs more than the copy, so short rows go in blocks of a fixed size,
// which the compiler turns into a few vector moves.
inline void KobRaster_CopyRow(uint32_t* to, const uint32_t* from, long long w)
{
    constexpr long long BLOCK = 8;
    if (w > 16 * BLOCK) {
        std::memcpy(to, from, static_cast<size_t>(w) * sizeof *to);
        return;
    }
    long long i = 0;
    for (; i + BLOCK <= w; i += BLOCK)
        std::memcpy(to + i, from + i, BLOCK * sizeof *to);
    for (; i < w; ++i)
        to[i] = from[i];
}

// w x h pixels of one buffer combined into another that they do not overlap:
// whole rows at a time, the raster operation chosen once per row rather than
// once per pixel.
inline void KobRaster_CombineRows(const uint32_t* from, long long fromStride, uint32_t* to,
                                  long long toStride, long long w, long long h, int rop)
{
    for (long long row = 0; row < h; ++row, from += fromStride, to += toStride) {
        switch (rop) {
        case KOB_ROP_AND:
            for (long long i = 0; i < w; ++i)
                to[i] &= from[i];
            break;
        case KOB_ROP_OR:
            for (long long i = 0; i < w; ++i)
                to[i] |= from[i];
            break;
        case KOB_ROP_XOR:
            for (long long i = 0; i < w; ++i)
                to[i] ^= from[i];
            break;
        case KOB_ROP_NOTCOPY:
            for (long long i = 0; i < w; ++i)
                to[i] = ~from[i] & KOB_COLOUR_MASK;
            break;
        default:
            KobRaster_CopyRow(to, from, w);
            break;
        }
    }
}

// Combines the w x h source rectangle at device (sx, sy) into the target at
// device (tx, ty), clipped to the target; source pixels beyond the source
// buffer read as black. Source and target may be one buffer: overlapping
// rectangles copy as if from a separate picture. Returns what changed.
KobDeviceRect KobRaster_CombineRect(const KobRaster& source, long long sx, long long sy,
                                    const KobRaster& target, long long tx, long long ty,
                                    long long w, long long h, int rop);

// KobRaster_CombineRect of the source rectangle at (sx, sTop) into every cell
// of the grid, in rows from the first, each from left to right: the pixels
// those copies would leave, by faster paths where the order of the cells
// cannot show. The grid's positions are bottom-up on the target (its cell j
// has its device top at target.height - grid.y - pitchY * j - h). Returns the
// rectangle around what changed.
KobDeviceRect KobRaster_CombineCellGrid(const KobRaster& source, long long sx, long long sTop,
                                        const KobRaster& target, const KobCellGrid& grid,
                                        long long w, long long h, int rop);
