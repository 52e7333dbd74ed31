// Grids of cell copies (the fleet, the screen's blank, the banner's runs) on
// plain pixel buffers, with the fast paths that leave the pixels of copying
// cell by cell.
#include <algorithm>
#include <cstring>

#include "platform/kob_raster.h"

namespace {

// Device row of the top of an h-high cell placed at bottom-up y.
long long DeviceTop(const KobRaster& r, long long y, long long h)
{
    return r.height - y - h;
}

bool InsideBuffer(const KobRaster& p, long long x, long long y, long long w, long long h)
{
    return x >= 0 && y >= 0 && x + w <= p.width && y + h <= p.height;
}

// The cells [*first, *last) of `count` along one axis that meet [0, limit):
// cell i spans [origin + pitch * i, + size), pitch >= size > 0.
void VisibleCells(long long origin, long long pitch, long long size, long long count,
                  long long limit, long long* first, long long* last)
{
    const long long before = -origin - size; // cells at or below it end before 0
    const long long beyond = limit - origin; // cells from it on start at limit or after
    *first = before < 0 ? 0 : std::min(count, before / pitch + 1);
    *last = beyond <= 0 ? 0 : std::min(count, (beyond + pitch - 1) / pitch);
}

// A colour whose four bytes are alike, black above all, is a byte fill,
// which the C library does faster than any loop the compiler makes.
void Fill(uint32_t* out, long long count, uint32_t colour)
{
    if (colour == (colour & 0xFFu) * 0x01010101u)
        std::memset(out, static_cast<int>(colour & 0xFFu),
                    static_cast<size_t>(count) * sizeof *out);
    else
        std::fill(out, out + count, colour);
}

// Fills that follow each other in memory, made one: whole rows of one
// colour become one fill of the rows' span, which the C library writes far
// faster than row by row.
class Fills {
public:
    ~Fills() { Flush(); }
    void Add(uint32_t* start, long long count, uint32_t colour)
    {
        if (start != start_ + count_ || colour != colour_)
            Flush();
        if (count_ == 0) {
            start_ = start;
            colour_ = colour;
        }
        count_ += count;
    }
    void Flush()
    {
        if (count_ > 0)
            Fill(start_, count_, colour_);
        count_ = 0;
    }

private:
    uint32_t* start_ = nullptr;
    long long count_ = 0;
    uint32_t colour_ = 0;
};

bool Uniform(const uint32_t* row, long long w)
{
    return std::all_of(row, row + w, [&](uint32_t p) { return p == row[0]; });
}

// The cells of a grid that do not overlap, from a source wholly inside its
// buffer, another than the target's: every target pixel is written once, so
// the order of the cells cannot show, and a row of the target that crosses
// contiguous cells of one colour is one fill.
KobDeviceRect CombineGrid(const KobRaster& source, long long sx, long long sTop,
                          const KobRaster& to, const KobCellGrid& grid, long long w, long long h,
                          int rop)
{
    long long c0, c1, r0, r1;
    VisibleCells(grid.x, grid.pitchX, w, grid.columns, to.width, &c0, &c1);
    VisibleCells(grid.y, grid.pitchY, h, grid.rows, to.height, &r0, &r1);
    if (c0 >= c1 || r0 >= r1)
        return {0, 0, 0, 0};
    const long long left = std::max(0LL, grid.x + grid.pitchX * c0);
    const long long right = std::min<long long>(to.width, grid.x + grid.pitchX * (c1 - 1) + w);
    const long long low = std::max(0LL, grid.y + grid.pitchY * r0); // bottom-up
    const long long high = std::min<long long>(to.height, grid.y + grid.pitchY * (r1 - 1) + h);
    // The source rows of one colour, found once for every cell's use; worth
    // the looking only where a fill replaces several cells' copies.
    constexpr long long MOST_ROWS = 64, FEWEST_CELLS = 4;
    bool oneColour[MOST_ROWS] = {};
    if (grid.pitchX == w && (rop == KOB_ROP_COPY || rop == KOB_ROP_NOTCOPY) && h <= MOST_ROWS &&
        c1 - c0 >= FEWEST_CELLS)
        for (long long i = 0; i < h; ++i)
            oneColour[i] = Uniform(source.bits + (sTop + i) * source.stride + sx, w);
    Fills fills;
    // Cells of one colour throughout, in rows that touch (the screen's
    // blank): the rectangle is that colour, with no cell to work out.
    const uint32_t* sourceTop = source.bits + sTop * source.stride + sx;
    bool solid = grid.pitchY == h && oneColour[0];
    for (long long i = 1; solid && i < h; ++i)
        solid = oneColour[i] && sourceTop[i * source.stride] == sourceTop[0];
    if (solid) {
        const uint32_t colour = KobRaster_CombinePixel(sourceTop[0], 0, rop);
        for (long long row = to.height - high; row < to.height - low; ++row)
            fills.Add(to.bits + row * to.stride + left, right - left, colour);
        return {left, to.height - high, right - left, high - low};
    }
    // The fleet's cells: a plain copy of rows of the usual sprite width, whose
    // size the compiler can make straight vector moves of.
    constexpr long long SPRITE_ROW = 32;
    const bool plainSpriteRows = rop == KOB_ROP_COPY && w == SPRITE_ROW;
    for (long long j = r1 - 1; j >= r0; --j) { // from the top, so that rows follow in memory
        const long long cellTop = DeviceTop(to, grid.y + grid.pitchY * j, h);
        const long long rowEnd = std::min<long long>(to.height, cellTop + h);
        for (long long row = std::max(0LL, cellTop); row < rowEnd; ++row) {
            const long long sourceRow = row - cellTop;
            const uint32_t* from = source.bits + (sTop + sourceRow) * source.stride + sx;
            uint32_t* out = to.bits + row * to.stride;
            if (oneColour[sourceRow]) {
                fills.Add(out + left, right - left, KobRaster_CombinePixel(from[0], 0, rop));
                continue;
            }
            for (long long k = c0; k < c1; ++k) {
                const long long cellLeft = grid.x + grid.pitchX * k;
                if (plainSpriteRows && cellLeft >= 0 && cellLeft + w <= to.width) {
                    std::memcpy(out + cellLeft, from, SPRITE_ROW * sizeof *out);
                    continue;
                }
                const long long a = std::max(0LL, cellLeft);
                const long long b = std::min<long long>(to.width, cellLeft + w);
                KobRaster_CombineRows(from + (a - cellLeft), 0, out + a, 0, b - a, 1, rop);
            }
        }
    }
    return {left, to.height - high, right - left, high - low};
}

} // namespace

KobDeviceRect KobRaster_CombineCellGrid(const KobRaster& source, long long sx, long long sTop,
                                        const KobRaster& target, const KobCellGrid& grid,
                                        long long w, long long h, int rop)
{
    if (w <= 0 || h <= 0 || grid.columns <= 0 || grid.rows <= 0)
        return {0, 0, 0, 0};
    if (source.bits != target.bits && grid.pitchX >= w && grid.pitchY >= h &&
        InsideBuffer(source, sx, sTop, w, h))
        return CombineGrid(source, sx, sTop, target, grid, w, h, rop);
    // Cells that overlap, or read what the grid writes: cell by cell, row by
    // row.
    KobDeviceRect changed = {0, 0, 0, 0};
    for (long long j = 0; j < grid.rows; ++j)
        for (long long k = 0; k < grid.columns; ++k)
            changed = KobRaster_Union(
                changed,
                KobRaster_CombineRect(source, sx, sTop, target, grid.x + grid.pitchX * k,
                                      DeviceTop(target, grid.y + grid.pitchY * j, h), w, h, rop));
    return changed;
}
