// Sprite cells redrawn with only what changed (Kob_RedrawSpriteCells). The
// game-over banner is redrawn every eleventh tick for as long as the game
// stays over, and most of its tiles come out as they were. A plain copy does
// not depend on what it covers, so a cell that showed a sprite and would get
// the same sprite again shows it already, as long as nothing else drew on the
// target or on the sheet since: the change counts of both, taken right after
// the last redraw, say so.
#include <cstdlib>
#include <vector>

#include "platform/kob_surface_table.h"

namespace {

constexpr int UNKNOWN = -1;

// What a cell shows: the sprite drawn there last and where in the sheet it
// was drawn from; UNKNOWN where nothing is known.
struct Shown {
    int id = UNKNOWN;
    KobSprite sprite = {};
};

bool SameSprite(const KobSprite& a, const KobSprite& b)
{
    return a.id == b.id && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameShown(const Shown& a, const Shown& b)
{
    return a.id == b.id && (a.id == UNKNOWN || SameSprite(a.sprite, b.sprite));
}

// The rows, counted from the bottom, in which one sprite differs from another
// of its size: a cell that shows the first becomes the second by a copy of
// those rows alone (the banner's frames differ in the legs).
struct RowSpan {
    int low = 0, count = 0;
};

struct KnownSpan {
    KobSprite from, to;
    RowSpan rows;
};

// What the last redraw on a target left, with the change counts the target
// and the sheet had right after it; and the spans found in that sheet while
// its count stands. Each under its target's lock.
struct DrawnCells {
    bool known = false;
    int16_t sheet = -1;
    uint64_t targetChanges = 0, sheetChanges = 0;
    KobSpriteCells grid = {};
    std::vector<Shown> cells; // grid.rows x grid.columns
    std::vector<Shown> next;  // the redraw's, kept to spare an allocation
    int16_t spanSheet = -1;
    uint64_t spanSheetChanges = 0;
    std::vector<KnownSpan> spans;
};
DrawnCells drawnCells[KOB_SURFACE_COUNT];

// A sheet pixel as Kob_GetPixel reads it: bottom-up y names device row H - y.
uint32_t SheetPixel(const KobSurface& sheet, long long x, long long y)
{
    const long long row = sheet.height - y;
    if (x < 0 || x >= sheet.width || row < 0 || row >= sheet.height)
        return KOB_CLR_INVALID;
    return sheet.dc.bits[row * sheet.dc.stride + x];
}

RowSpan RowsThatDiffer(const KobSurface& sheet, const KobSprite& from, const KobSprite& to)
{
    int low = to.h, high = 0;
    for (int k = 0; k < to.h; ++k)
        for (int i = 0; i < to.w; ++i)
            if (SheetPixel(sheet, from.x + i, from.y + 1 + k) !=
                SheetPixel(sheet, to.x + i, to.y + 1 + k)) {
                low = k < low ? k : low;
                high = k + 1;
                break;
            }
    return low < high ? RowSpan{low, high - low} : RowSpan{};
}

RowSpan Span(DrawnCells& drawn, const KobSurface& sheet, const KobSprite& from, const KobSprite& to)
{
    for (const KnownSpan& known : drawn.spans)
        if (SameSprite(known.from, from) && SameSprite(known.to, to))
            return known.rows;
    const RowSpan rows = RowsThatDiffer(sheet, from, to);
    drawn.spans.push_back({from, to, rows});
    return rows;
}

const Shown NOTHING_KNOWN;

class Redraw {
public:
    Redraw(KobSurface& sheet, KobSurface& target, const KobSpriteCells& cells)
        : sheet_(sheet), target_(target), cells_(cells),
          drawn_(drawnCells[KobSurfaces_Handle(target)])
    {
    }

    int Run()
    {
        const int16_t sheetHandle = KobSurfaces_Handle(sheet_);
        const uint64_t sheetChanges = kobSurfaceChanges[sheetHandle];
        FindLastRedraw(sheetHandle, sheetChanges);
        if (drawn_.spanSheet != sheetHandle || drawn_.spanSheetChanges != sheetChanges) {
            drawn_.spans.clear();
            drawn_.spanSheet = sheetHandle;
            drawn_.spanSheetChanges = sheetChanges;
        }
        const long long columns = cells_.columns > 0 ? cells_.columns : 0;
        const long long rows = cells_.rows > 0 ? cells_.rows : 0;
        drawn_.next.resize(static_cast<size_t>(columns * rows)); // every cell is written below
        keep_ = &sheet_ != &target_ && cells_.pitchX > 0;
        for (long long j = 0; j < rows; ++j)
            for (long long k = 0; k < columns;)
                k = DrawRun(j, k);
        if (drewAny_)
            KobSurfaces_NoteChange(target_);
        KobSurfaces_Show(target_, changed_);
        drawn_.known = keep_;
        drawn_.sheet = sheetHandle;
        drawn_.targetChanges = kobSurfaceChanges[KobSurfaces_Handle(target_)];
        drawn_.sheetChanges = sheetChanges;
        drawn_.grid = cells_;
        drawn_.grid.ids = nullptr;
        drawn_.cells.swap(drawn_.next);
        return result_;
    }

private:
    // Whether the last redraw's cells still show on the target, and where
    // they lie in this grid: at the same places when both grids have the
    // same pitch and a cell's place in common.
    void FindLastRedraw(int16_t sheetHandle, uint64_t sheetChanges)
    {
        const KobSpriteCells& last = drawn_.grid;
        lastKnown_ = drawn_.known && drawn_.sheet == sheetHandle &&
                     drawn_.targetChanges == kobSurfaceChanges[KobSurfaces_Handle(target_)] &&
                     drawn_.sheetChanges == sheetChanges && last.pitchX == cells_.pitchX &&
                     last.pitchY == cells_.pitchY && cells_.pitchX > 0;
        if (!lastKnown_)
            return;
        const long long dx = cells_.x - last.x, dy = cells_.y - last.y;
        lastKnown_ =
            dx % cells_.pitchX == 0 && (cells_.pitchY != 0 ? dy % cells_.pitchY == 0 : dy == 0);
        columnShift_ = dx / cells_.pitchX;
        rowShift_ = cells_.pitchY != 0 ? dy / cells_.pitchY : 0;
    }

    // What cell k of row j shows now.
    const Shown& Now(long long j, long long k) const
    {
        if (!lastKnown_)
            return NOTHING_KNOWN;
        const long long row = j + rowShift_, column = k + columnShift_;
        const KobSpriteCells& last = drawn_.grid;
        if (row < 0 || row >= last.rows || column < 0 || column >= last.columns)
            return NOTHING_KNOWN;
        return drawn_.cells[static_cast<size_t>(row * last.columns + column)];
    }

    // The sheet's entry for an id; the few a grid uses are looked up once.
    const KobSprite* Sprite(int id)
    {
        for (int i = 0; i < foundCount_; ++i)
            if (found_[i].id == id)
                return found_[i].sprite;
        const KobSprite* sprite = KobSheet_FindSprite(id);
        if (foundCount_ < FOUND_KEPT)
            found_[foundCount_++] = {id, sprite};
        return sprite;
    }

    // Draws the run of cells of row j from k on that get one sprite and
    // show one thing now; returns where the next run starts.
    long long DrawRun(long long j, long long k)
    {
        const long long columns = cells_.columns;
        const int id = cells_.ids[j * columns + k];
        const Shown& now = Now(j, k);
        const KobSprite* sprite = Sprite(id);
        if (sprite != nullptr && now.id == id && SameSprite(now.sprite, *sprite)) {
            drawn_.next[static_cast<size_t>(j * columns + k)] = now;
            return k + 1;
        }
        long long end = k + 1;
        while (end < columns && cells_.ids[j * columns + end] == id && SameShown(Now(j, end), now))
            ++end;
        if (sprite == nullptr) {
            Fail(KOB_ERR_NO_SPRITE);
            for (long long i = k; i < end; ++i)
                drawn_.next[static_cast<size_t>(j * columns + i)] = NOTHING_KNOWN;
            return end;
        }
        // Only cells that cannot cover each other keep what they show.
        if (sprite->w > cells_.pitchX || (cells_.rows > 1 && sprite->h > std::llabs(cells_.pitchY)))
            keep_ = false;
        // The run's grid, as Kob_DrawSpriteGrid of its cells would make it.
        const long long y = cells_.y + cells_.pitchY * j;
        const long long pitchY = std::max<long long>(std::llabs(cells_.pitchY), sprite->h);
        KobCellGrid run = {cells_.x + cells_.pitchX * k, y, cells_.pitchX, pitchY, end - k, 1};
        RowSpan rows = {0, sprite->h};
        if (now.id != UNKNOWN && now.sprite.w == sprite->w && now.sprite.h == sprite->h)
            rows = Span(drawn_, sheet_, now.sprite, *sprite);
        if (rows.count > 0 && sprite->w > 0) {
            run.y += rows.low;
            changed_ = KobRaster_Union(
                changed_,
                KobRaster_CombineCellGrid(
                    KobSurfaces_BufferRaster(sheet_.dc), sprite->x,
                    KobSurfaces_DeviceTop(sheet_, sprite->y + rows.low, rows.count),
                    KobSurfaces_Raster(target_), run, sprite->w, rows.count, KOB_ROP_COPY));
            drewAny_ = true;
        }
        for (long long i = k; i < end; ++i)
            drawn_.next[static_cast<size_t>(j * columns + i)] = {id, *sprite};
        return end;
    }

    void Fail(int error)
    {
        if (result_ == KOB_OK)
            result_ = error;
        keep_ = false;
    }

    struct Found {
        int id;
        const KobSprite* sprite;
    };
    static constexpr int FOUND_KEPT = 8;

    KobSurface& sheet_;
    KobSurface& target_;
    const KobSpriteCells& cells_;
    DrawnCells& drawn_;
    bool lastKnown_ = false;
    long long columnShift_ = 0, rowShift_ = 0;
    Found found_[FOUND_KEPT] = {};
    int foundCount_ = 0;
    bool keep_ = true;
    bool drewAny_ = false;
    KobDeviceRect changed_ = {0, 0, 0, 0};
    int result_ = KOB_OK;
};

} // namespace

int Kob_RedrawSpriteCells(int16_t target, int16_t sheet, const KobSpriteCells& cells)
{
    if (cells.ids == nullptr && cells.columns > 0 && cells.rows > 0)
        return KOB_ERR_NO_SPRITE;
    int result = KOB_OK;
    const int locked =
        KobSurfaces_WithBothLocked(sheet, target, false, [&](KobSurface& from, KobSurface& to) {
            result = Redraw(from, to, cells).Run();
        });
    return locked != KOB_OK ? locked : result;
}
