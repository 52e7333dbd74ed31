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
    int16_t spanSheet = -1;
    uint64_t spanSheetChanges = 0;
    std::vector<KnownSpan> spans;

    // What the cell at bottom-up (x, y) shows, by its place in the last grid.
    Shown At(long long x, long long y) const
    {
        if (!known || grid.columns <= 0 || grid.rows <= 0 || grid.pitchX <= 0)
            return {};
        const long long dx = x - grid.x, dy = y - grid.y;
        if (dx % grid.pitchX != 0 || dx < 0 || dx / grid.pitchX >= grid.columns)
            return {};
        long long row = 0;
        if (grid.rows > 1) {
            if (grid.pitchY == 0 || dy % grid.pitchY != 0)
                return {};
            row = dy / grid.pitchY;
        } else if (dy != 0) {
            return {};
        }
        if (row < 0 || row >= grid.rows)
            return {};
        return cells[static_cast<size_t>(row * grid.columns + dx / grid.pitchX)];
    }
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
        if (!(drawn_.known && drawn_.sheet == sheetHandle &&
              drawn_.targetChanges == kobSurfaceChanges[KobSurfaces_Handle(target_)] &&
              drawn_.sheetChanges == sheetChanges))
            drawn_.known = false;
        if (drawn_.spanSheet != sheetHandle || drawn_.spanSheetChanges != sheetChanges) {
            drawn_.spans.clear();
            drawn_.spanSheet = sheetHandle;
            drawn_.spanSheetChanges = sheetChanges;
        }
        const long long columns = cells_.columns > 0 ? cells_.columns : 0;
        const long long rows = cells_.rows > 0 ? cells_.rows : 0;
        std::vector<Shown> shown(static_cast<size_t>(columns * rows));
        keep_ = &sheet_ != &target_ && cells_.pitchX > 0;
        for (long long j = 0; j < rows; ++j)
            for (long long k = 0; k < columns;)
                k = DrawRun(j, k, &shown);
        if (drewAny_)
            KobSurfaces_NoteChange(target_);
        KobSurfaces_Show(target_, changed_);
        drawn_.known = keep_;
        drawn_.sheet = sheetHandle;
        drawn_.targetChanges = kobSurfaceChanges[KobSurfaces_Handle(target_)];
        drawn_.sheetChanges = sheetChanges;
        drawn_.grid = cells_;
        drawn_.grid.ids = nullptr;
        drawn_.cells = std::move(shown);
        return result_;
    }

private:
    // Draws the run of cells of row j from k on that get one sprite and
    // show one thing now; returns where the next run starts.
    long long DrawRun(long long j, long long k, std::vector<Shown>* shown)
    {
        const long long columns = cells_.columns;
        const int id = cells_.ids[j * columns + k];
        const long long y = cells_.y + cells_.pitchY * j;
        const Shown now = drawn_.At(CellX(k), y);
        const KobSprite* sprite = KobSheet_FindSprite(id);
        if (sprite != nullptr && now.id == id && SameSprite(now.sprite, *sprite)) {
            (*shown)[static_cast<size_t>(j * columns + k)] = now;
            return k + 1;
        }
        long long end = k + 1;
        while (end < columns && cells_.ids[j * columns + end] == id &&
               SameShown(drawn_.At(CellX(end), y), now))
            ++end;
        if (sprite == nullptr) {
            Fail(KOB_ERR_NO_SPRITE);
            return end;
        }
        // Only cells that cannot cover each other keep what they show.
        if (sprite->w > cells_.pitchX || (cells_.rows > 1 && sprite->h > std::llabs(cells_.pitchY)))
            keep_ = false;
        const KobRaster sheet = KobSurfaces_BufferRaster(sheet_.dc);
        const KobRaster target = KobSurfaces_Raster(target_);
        // The run's grid, as Kob_DrawSpriteGrid of its cells would make it.
        const long long pitchY = std::max<long long>(std::llabs(cells_.pitchY), sprite->h);
        KobCellGrid run = {CellX(k), y, cells_.pitchX, pitchY, end - k, 1};
        RowSpan rows = {0, sprite->h};
        if (now.id != UNKNOWN && now.sprite.w == sprite->w && now.sprite.h == sprite->h)
            rows = Span(drawn_, sheet_, now.sprite, *sprite);
        if (rows.count > 0 && sprite->w > 0) {
            run.y += rows.low;
            changed_ = KobRaster_Union(
                changed_, KobRaster_CombineCellGrid(
                              sheet, sprite->x,
                              KobSurfaces_DeviceTop(sheet_, sprite->y + rows.low, rows.count),
                              target, run, sprite->w, rows.count, KOB_ROP_COPY));
            drewAny_ = true;
        }
        for (long long i = k; i < end; ++i)
            (*shown)[static_cast<size_t>(j * columns + i)] = {id, *sprite};
        return end;
    }

    long long CellX(long long k) const { return cells_.x + cells_.pitchX * k; }

    void Fail(int error)
    {
        if (result_ == KOB_OK)
            result_ = error;
        keep_ = false;
    }

    KobSurface& sheet_;
    KobSurface& target_;
    const KobSpriteCells& cells_;
    DrawnCells& drawn_;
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
