// The surface table and everything that touches a surface's pixels: copies
// with raster operations, pixel reads, bitmap loading and text.
//
// Positions handed in are bottom-up; each surface converts them to device
// rows (from the top) with its own recorded height. Every pixel access holds
// the surface's own lock, so two threads' operations on one surface are whole.
// Allocation and release also hold the table lock; a write to an entry holds
// both, so a reader holding either sees a whole entry.
#include "platform/kob_surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kob_window.h"

KobSurface kobSurfaces[KOB_SURFACE_COUNT];

namespace {

std::mutex tableLock;
std::mutex pixelLocks[KOB_SURFACE_COUNT];
// Each handle's change count, under its pixel lock. It outlives the entries:
// a new surface at a handle never repeats a count an earlier one had.
uint64_t changeCounts[KOB_SURFACE_COUNT];

constexpr uint32_t COLOUR_MASK = 0x00FFFFFFu;

bool ValidHandle(int16_t surface)
{
    return surface >= 0 && surface < KOB_SURFACE_COUNT;
}

bool InUse(const KobSurface& s)
{
    return (s.flags & KOB_SURFACE_IN_USE) != 0;
}

// Called with the surface's lock held, after any write to its pixels.
void NoteChange(const KobSurface& s)
{
    ++changeCounts[&s - kobSurfaces];
}

// A device rectangle, clipped against a w x h buffer. Coordinates are 64-bit
// so that no caller's extreme position can overflow.
struct DeviceRect {
    long long x, y, w, h;
};

DeviceRect ClipToSurface(DeviceRect r, const KobSurface& s)
{
    long long left = r.x < 0 ? 0 : r.x;
    long long top = r.y < 0 ? 0 : r.y;
    long long right = r.x + r.w > s.width ? s.width : r.x + r.w;
    long long bottom = r.y + r.h > s.height ? s.height : r.y + r.h;
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    return {left, top, right - left, bottom - top};
}

// Device row of the top of an h-high rectangle placed at bottom-up y.
long long DeviceTop(const KobSurface& s, long long y, long long h)
{
    return s.height - y - h;
}

uint32_t Combine(uint32_t s, uint32_t d, int rop)
{
    switch (rop) {
    case KOB_ROP_AND:
        return s & d;
    case KOB_ROP_OR:
        return s | d;
    case KOB_ROP_XOR:
        return s ^ d;
    case KOB_ROP_NOTCOPY:
        return ~s & COLOUR_MASK;
    default:
        return s; // KOB_ROP_COPY and every unknown code
    }
}

// A source pixel outside the source buffer reads as black.
uint32_t SourcePixel(const HostPixels& p, long long x, long long y)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return 0;
    return p.bits[y * p.stride + x];
}

bool InsideBuffer(const HostPixels& p, long long x, long long y, long long w, long long h)
{
    return x >= 0 && y >= 0 && x + w <= p.width && y + h <= p.height;
}

// A row of a copy. Sprite rows are short (32 pixels): a call of memcpy each
// costs more than the copy, so short rows go in blocks of a fixed size,
// which the compiler turns into a few vector moves.
void CopyRow(uint32_t* to, const uint32_t* from, long long w)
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

// The common case, a source wholly inside its buffer: whole rows at a time,
// the raster operation chosen once per copy rather than once per pixel.
void CombineRows(const uint32_t* from, long long fromStride, uint32_t* to, long long toStride,
                 long long w, long long h, int rop)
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
                to[i] = ~from[i] & COLOUR_MASK;
            break;
        default:
            CopyRow(to, from, w);
            break;
        }
    }
}

// What a surface's drawing between Kob_BeginDrawing and Kob_EndDrawing
// changed, shown at the end; under the surface's lock.
struct HeldShow {
    int depth = 0;
    DeviceRect changed = {0, 0, 0, 0};
};
HeldShow heldShows[KOB_SURFACE_COUNT];

DeviceRect Union(const DeviceRect& a, const DeviceRect& b)
{
    if (a.w <= 0 || a.h <= 0)
        return b;
    if (b.w <= 0 || b.h <= 0)
        return a;
    const long long left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

void ShowNow(const KobSurface& s, const DeviceRect& r)
{
    Host_ShowPixels(s.window, &s.dc, static_cast<int>(r.x), static_cast<int>(r.y),
                    static_cast<int>(r.w), static_cast<int>(r.h));
}

// Tells the host what changed on a window surface (called with its lock
// held), or keeps it for the end of the drawing under way.
void ShowIfWindow(const KobSurface& s, const DeviceRect& r)
{
    if ((s.flags & KOB_SURFACE_WINDOW) == 0 || r.w <= 0 || r.h <= 0)
        return;
    HeldShow& held = heldShows[&s - kobSurfaces];
    if (held.depth > 0)
        held.changed = Union(held.changed, r);
    else
        ShowNow(s, r);
}

// Combines the w x h source rectangle with device top-left (sx, sy) into the
// target at device (tx, ty), clipped to the target. Returns what changed.
DeviceRect CombineRect(const HostPixels& source, long long sx, long long sy, KobSurface& target,
                       long long tx, long long ty, long long w, long long h, int rop)
{
    DeviceRect clip = ClipToSurface({tx, ty, w, h}, target);
    if (clip.w == 0)
        return clip;
    const long long dx = sx - tx, dy = sy - ty;
    const bool same = source.bits == target.dc.bits;
    if (!same && InsideBuffer(source, clip.x + dx, clip.y + dy, clip.w, clip.h)) {
        CombineRows(source.bits + (clip.y + dy) * source.stride + (clip.x + dx), source.stride,
                    target.dc.bits + clip.y * target.dc.stride + clip.x, target.dc.stride, clip.w,
                    clip.h, rop);
        return clip;
    }
    // A copy within one surface reads its source before writing anything, so
    // overlapping rectangles copy as if from a separate picture.
    std::vector<uint32_t> snapshot;
    if (same) {
        snapshot.resize(static_cast<size_t>(clip.w * clip.h));
        for (long long row = 0; row < clip.h; ++row)
            for (long long col = 0; col < clip.w; ++col)
                snapshot[row * clip.w + col] =
                    SourcePixel(source, clip.x + col + dx, clip.y + row + dy);
    }
    for (long long row = 0; row < clip.h; ++row) {
        uint32_t* out = target.dc.bits + (clip.y + row) * target.dc.stride + clip.x;
        for (long long col = 0; col < clip.w; ++col) {
            uint32_t s = same ? snapshot[row * clip.w + col]
                              : SourcePixel(source, clip.x + col + dx, clip.y + row + dy);
            out[col] = Combine(s, out[col], rop);
        }
    }
    return clip;
}

void ReleaseEntry(KobSurface& s)
{
    if (s.dc.bits)
        Host_FreePixels(&s.dc);
    s = KobSurface{};
    NoteChange(s); // the next surface at this handle starts from a new count
    heldShows[&s - kobSurfaces] = HeldShow{};
}

int FirstFreeEntry()
{
    for (int i = 0; i < KOB_SURFACE_COUNT; ++i)
        if (!InUse(kobSurfaces[i]))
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
    std::lock_guard<std::mutex> pixelLock(pixelLocks[index]);
    KobSurface& s = kobSurfaces[index];
    s = KobSurface{};
    s.dc = pixels;
    s.window = window;
    s.width = static_cast<int16_t>(width);
    s.height = static_cast<int16_t>(height);
    s.flags = flags;
    return KOB_OK;
}

} // namespace

int Kob_ResetSurfaces()
{
    std::lock_guard<std::mutex> table(tableLock);
    for (int i = 0; i < KOB_SURFACE_COUNT; ++i) {
        std::lock_guard<std::mutex> pixelLock(pixelLocks[i]);
        ReleaseEntry(kobSurfaces[i]); // no buffer outlives its entry
    }
    return KOB_OK;
}

int Kob_OpenWindowSurface(int16_t* surface, int16_t width, int16_t height)
{
    std::lock_guard<std::mutex> table(tableLock);
    return MakeSurface(surface, width, height, KOB_SURFACE_IN_USE | KOB_SURFACE_WINDOW,
                       kobDrawWindow);
}

int Kob_CreateSurface(int16_t like, int16_t* surface, int width, int height)
{
    std::lock_guard<std::mutex> table(tableLock);
    if (!ValidHandle(like) || !InUse(kobSurfaces[like]))
        return KOB_ERR_UNUSED;
    return MakeSurface(surface, width, height, KOB_SURFACE_IN_USE | KOB_SURFACE_MEMORY, nullptr);
}

int Kob_FreeSurface(int16_t surface)
{
    if (!ValidHandle(surface))
        return KOB_ERR_UNUSED;
    std::lock_guard<std::mutex> table(tableLock);
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    if (!InUse(kobSurfaces[surface]))
        return KOB_ERR_UNUSED;
    ReleaseEntry(kobSurfaces[surface]);
    return KOB_OK;
}

bool Kob_SurfaceInUse(int16_t surface)
{
    if (!ValidHandle(surface))
        return false;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    return InUse(kobSurfaces[surface]);
}

// The layer draws no lines: a pen's lasting effects are the recorded colour
// and the text colour.
int Kob_SetPen(int16_t surface, int colour, int /*width*/, int /*style*/)
{
    if (!ValidHandle(surface))
        return KOB_ERR_UNUSED;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return KOB_ERR_UNUSED;
    s.colour = static_cast<uint32_t>(colour);
    s.textColour = static_cast<uint32_t>(colour);
    return KOB_OK;
}

int Kob_SetTextColor(int16_t surface, int colour)
{
    if (!ValidHandle(surface))
        return KOB_ERR_UNUSED;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return KOB_ERR_UNUSED;
    s.textColour = static_cast<uint32_t>(colour);
    return KOB_OK;
}

int Kob_SetBackColor(int16_t surface, int colour)
{
    if (!ValidHandle(surface))
        return KOB_ERR_UNUSED;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return KOB_ERR_UNUSED;
    s.backColour = static_cast<uint32_t>(colour);
    return KOB_OK;
}

// Reads device row H - y: the row just below a rectangle placed at (x, y).
uint32_t Kob_GetPixel(int16_t surface, int x, int y)
{
    if (!ValidHandle(surface))
        return KOB_CLR_INVALID;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    const KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return KOB_CLR_INVALID;
    const long long row = static_cast<long long>(s.height) - y;
    if (x < 0 || x >= s.width || row < 0 || row >= s.height)
        return KOB_CLR_INVALID;
    return s.dc.bits[row * s.dc.stride + x];
}

namespace {

// Runs `copy(from, to)` under the locks of both surfaces once both are in
// use. A sprite copy checks only its target: a sheet not in use draws
// nothing and still succeeds.
template <typename Copy>
int WithBothLocked(int16_t source, int16_t target, bool sourceMustBeInUse, Copy copy)
{
    if (!ValidHandle(target))
        return KOB_ERR_UNUSED;
    if (!ValidHandle(source))
        return sourceMustBeInUse ? KOB_ERR_UNUSED : KOB_OK;
    // Two surfaces are always locked lower index first, so no two copies
    // can wait for each other.
    std::unique_lock<std::mutex> firstLock(pixelLocks[std::min(source, target)]);
    std::unique_lock<std::mutex> secondLock;
    if (source != target)
        secondLock = std::unique_lock<std::mutex>(pixelLocks[std::max(source, target)]);
    KobSurface& from = kobSurfaces[source];
    KobSurface& to = kobSurfaces[target];
    if (!InUse(to))
        return KOB_ERR_UNUSED;
    if (!InUse(from))
        return sourceMustBeInUse ? KOB_ERR_UNUSED : KOB_OK;
    copy(from, to);
    return KOB_OK;
}

int LockedCopy(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h, int targetX,
               int targetY, int rop, bool sourceMustBeInUse)
{
    return WithBothLocked(source, target, sourceMustBeInUse, [&](KobSurface& from, KobSurface& to) {
        if (w <= 0 || h <= 0)
            return;
        DeviceRect changed = CombineRect(from.dc, sourceX, DeviceTop(from, sourceY, h), to, targetX,
                                         DeviceTop(to, targetY, h), w, h, rop);
        NoteChange(to);
        ShowIfWindow(to, changed);
    });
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

// The tiles of a grid whose cells do not overlap, from a source wholly
// inside its buffer on another surface: every target pixel is written
// once, so the order of the cells cannot show, and a row of the target
// that crosses contiguous cells of one colour is one fill.
DeviceRect CombineGrid(const HostPixels& source, long long sx, long long sTop, KobSurface& to,
                       const KobCellGrid& grid, long long w, long long h, int rop)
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
        const uint32_t colour = Combine(sourceTop[0], 0, rop);
        for (long long row = to.height - high; row < to.height - low; ++row)
            fills.Add(to.dc.bits + row * to.dc.stride + left, right - left, colour);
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
            uint32_t* out = to.dc.bits + row * to.dc.stride;
            if (oneColour[sourceRow]) {
                fills.Add(out + left, right - left, Combine(from[0], 0, rop));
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
                CombineRows(from + (a - cellLeft), 0, out + a, 0, b - a, 1, rop);
            }
        }
    }
    return {left, to.height - high, right - left, high - low};
}

} // namespace

int Kob_Blit(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h, int targetX,
             int targetY, int rop)
{
    if (!ValidHandle(source))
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
    return WithBothLocked(source, target, false, [&](KobSurface& from, KobSurface& to) {
        if (w <= 0 || h <= 0 || grid.columns <= 0 || grid.rows <= 0)
            return;
        const long long sTop = DeviceTop(from, sourceY, h);
        DeviceRect changed = {0, 0, 0, 0};
        if (&from != &to && grid.pitchX >= w && grid.pitchY >= h &&
            InsideBuffer(from.dc, sourceX, sTop, w, h)) {
            changed = CombineGrid(from.dc, sourceX, sTop, to, grid, w, h, rop);
        } else {
            // Cells that overlap, or read what the grid writes: cell by cell,
            // row by row.
            for (long long j = 0; j < grid.rows; ++j)
                for (long long k = 0; k < grid.columns; ++k)
                    changed =
                        Union(changed,
                              CombineRect(from.dc, sourceX, sTop, to, grid.x + grid.pitchX * k,
                                          DeviceTop(to, grid.y + grid.pitchY * j, h), w, h, rop));
        }
        NoteChange(to);
        ShowIfWindow(to, changed);
    });
}

void Kob_BeginDrawing(int16_t surface)
{
    if (!ValidHandle(surface))
        return;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    if (InUse(kobSurfaces[surface]))
        ++heldShows[surface].depth;
}

void Kob_EndDrawing(int16_t surface)
{
    if (!ValidHandle(surface))
        return;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    HeldShow& held = heldShows[surface];
    if (held.depth == 0 || --held.depth > 0)
        return;
    const DeviceRect changed = held.changed;
    held.changed = {0, 0, 0, 0};
    if (changed.w > 0 && changed.h > 0)
        ShowNow(kobSurfaces[surface], changed);
}

// The bitmap's top-left w x h pixels as the picture is seen, a plain copy;
// beyond the bitmap's own size the cell gets black.
int Kob_LoadBitmap(int16_t surface, int id, int x, int y, int w, int h)
{
    if (!ValidHandle(surface))
        return KOB_ERR_UNUSED;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return KOB_ERR_UNUSED;
    HostPixels bitmap;
    if (!Host_LoadBitmap(id, &bitmap))
        return KOB_ERR_PLATFORM;
    if (w > 0 && h > 0) {
        DeviceRect changed =
            CombineRect(bitmap, 0, 0, s, x, DeviceTop(s, y, h), w, h, KOB_ROP_COPY);
        NoteChange(s);
        ShowIfWindow(s, changed);
    }
    Host_FreePixels(&bitmap);
    return KOB_OK;
}

int Kob_TextExtent(int16_t surface, int* width, int* height, const char* text)
{
    if (!ValidHandle(surface))
        return KOB_ERR_UNUSED;
    {
        std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
        if (!InUse(kobSurfaces[surface]))
            return KOB_ERR_UNUSED;
    }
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
    if (!ValidHandle(surface))
        return KOB_ERR_UNUSED;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return KOB_ERR_UNUSED;
    int w = 0, h = 0;
    if (text == nullptr || !Host_TextExtent(text, &w, &h))
        return KOB_ERR_PLATFORM;
    const long long top = DeviceTop(s, y, h);
    if (top < INT32_MIN || top > INT32_MAX)
        return KOB_OK; // nowhere near the surface
    const bool drawn =
        Host_DrawText(&s.dc, x, static_cast<int>(top), text, s.textColour & COLOUR_MASK);
    NoteChange(s); // a failed draw may have drawn part of the text
    if (!drawn)
        return KOB_ERR_PLATFORM;
    ShowIfWindow(s, ClipToSurface({x, top, w, h}, s));
    return KOB_OK;
}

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
    return InUse(s) && (s.flags & KOB_SURFACE_WINDOW) && s.window == window;
}

} // namespace

bool Kob_CopySurfacePixels(int16_t surface, uint32_t* out)
{
    if (!ValidHandle(surface) || out == nullptr)
        return false;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    const KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return false;
    CopyPixels(s, out);
    return true;
}

bool Kob_CopySurfacePicture(int16_t surface, HostPicture* picture)
{
    if (!ValidHandle(surface) || picture == nullptr)
        return false;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    const KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return false;
    CopyPicture(s, picture);
    return true;
}

bool Kob_ReadSurfacePixels(int16_t surface, KobPixelReader read, void* context)
{
    if (!ValidHandle(surface) || read == nullptr)
        return false;
    std::lock_guard<std::mutex> pixelLock(pixelLocks[surface]);
    const KobSurface& s = kobSurfaces[surface];
    if (!InUse(s))
        return false;
    read(s.dc, changeCounts[surface], context);
    return true;
}

// The search and the copy hold the same lock, so the surface found is the
// one copied.
bool Kob_CopyWindowPicture(HostWindow window, HostPicture* picture)
{
    if (picture == nullptr)
        return false;
    for (int16_t i = 0; i < KOB_SURFACE_COUNT; ++i) {
        std::lock_guard<std::mutex> pixelLock(pixelLocks[i]);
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
        std::lock_guard<std::mutex> pixelLock(pixelLocks[i]);
        if (ShowsIn(kobSurfaces[i], window))
            return i;
    }
    return -1;
}
