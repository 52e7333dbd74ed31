// The cannon's explosion and loss, the game-over banner and the best-score
// table's entry.
#include <cstdint>

#include "game/game.h"
#include "game/geometry.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_tone.h"

const char gameOverBanner[12][31] = {
    ".111..11..1...1.111.....", "1....1..1.11.11.1.......", "1.11.1111.1.1.1.111.....",
    "1..1.1..1.1...1.1.......", "1111.1..1.1...1.111.....", "........................",
    "........................", ".11..1...1.111.111......", "1..1.1...1.1...1..1.....",
    "1..1..1.1..111.111......", "1..1..1.1..1...1.1......", ".11....1...111.1..1.....",
};

namespace {

constexpr int FRAME_PAUSE_MS = 100;
constexpr int BANNER_ROWS = 12;
constexpr int TILE = 16;
constexpr int BANNER_TOP = 350;
constexpr int BANNER_PACE = 10; // the banner acts on one call in eleven

void Draw(int id, int x, int y)
{
    Kob_DrawSprite(game.screenSurface, game.sheetSurface, id, x, y, KOB_ROP_COPY);
}

int BannerTile(int row, int column)
{
    if (gameOverBanner[row][column] == '.')
        return SPR_BLOCK_BLANK;
    return SPR_BLOCK + game.animFrame + 2 * (row % 2);
}

// The banner is redrawn every eleventh tick for as long as the game stays
// over, and most of its tiles come out as they were. What the last redraw
// left, tile by tile, is kept with the change counts the screen and the sheet
// had right after it: while both stand, a tile that would get the same sprite
// again shows it already (a copy does not depend on what it covers), so only
// the tiles that change are drawn, and the pixels are those of a whole redraw.
constexpr int SCREEN_COLUMNS = PLAYFIELD_WIDTH / TILE;
constexpr int UNKNOWN_TILE = -1;

struct DrawnBanner {
    bool known = false;
    int16_t screen = -1, sheet = -1;
    uint64_t screenChanges = 0, sheetChanges = 0;
    int tiles[BANNER_ROWS][SCREEN_COLUMNS] = {};
};
DrawnBanner drawn; // the tick's, under the game lock

bool ReadChangeCount(int16_t surface, uint64_t* changes)
{
    return Kob_ReadSurfacePixels(
        surface,
        [](const HostPixels&, uint64_t count, void* context) {
            *static_cast<uint64_t*>(context) = count;
        },
        changes);
}

// True when the screen still shows what the last redraw left.
bool BannerStillDrawn()
{
    uint64_t screenChanges = 0, sheetChanges = 0;
    return drawn.known && drawn.screen == game.screenSurface && drawn.sheet == game.sheetSurface &&
           ReadChangeCount(game.screenSurface, &screenChanges) &&
           ReadChangeCount(game.sheetSurface, &sheetChanges) &&
           screenChanges == drawn.screenChanges && sheetChanges == drawn.sheetChanges;
}

void ForgetBanner()
{
    drawn.known = false;
    for (auto& row : drawn.tiles)
        for (int& tile : row)
            tile = UNKNOWN_TILE;
}

// The record of the tile at banner column i of n; null where none is kept.
int* DrawnTile(int row, int i, int n)
{
    if (n <= 0 || n > SCREEN_COLUMNS)
        return nullptr;
    return &drawn.tiles[row][SCREEN_COLUMNS - n + i];
}

// The rows, counted from the bottom, in which one sprite of the sheet differs
// from another of its size: a tile that shows the first becomes the second
// by a copy of those rows alone (the banner's frames differ in the legs).
struct RowSpan {
    int low = 0, count = 0;
};

RowSpan RowsThatDiffer(const KobSprite& from, const KobSprite& to)
{
    int low = to.h, high = 0;
    for (int k = 0; k < to.h; ++k)
        for (int i = 0; i < to.w; ++i)
            if (Kob_GetPixel(game.sheetSurface, from.x + i, from.y + 1 + k) !=
                Kob_GetPixel(game.sheetSurface, to.x + i, to.y + 1 + k)) {
                low = k < low ? k : low;
                high = k + 1;
                break;
            }
    return low < high ? RowSpan{low, high - low} : RowSpan{};
}

// The banner's sprites (the four frames of a block, then the blank) as the
// sheet holds them, and the spans between them found so far; found again
// whenever the sheet or its table of sprites changed.
constexpr int BANNER_SPRITES = 5;

int SpriteSlot(int id)
{
    return id == SPR_BLOCK_BLANK ? BANNER_SPRITES - 1 : id - SPR_BLOCK;
}

struct SpriteChanges {
    int16_t sheet = -1;
    uint64_t sheetChanges = 0;
    bool ready = false; // the sheet's count read for this redraw
    KobSprite sprites[BANNER_SPRITES] = {};
    bool found[BANNER_SPRITES] = {};
    bool known[BANNER_SPRITES][BANNER_SPRITES] = {};
    RowSpan rows[BANNER_SPRITES][BANNER_SPRITES];
};
SpriteChanges spriteChanges; // the tick's, under the game lock

bool SameSprite(const KobSprite& a, const KobSprite& b)
{
    return a.id == b.id && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Before each redraw: forgets the spans if the sheet or a sprite changed.
void LookUpSprites()
{
    SpriteChanges& c = spriteChanges;
    uint64_t sheetChanges = 0;
    c.ready = ReadChangeCount(game.sheetSurface, &sheetChanges);
    bool same = c.ready && c.sheet == game.sheetSurface && c.sheetChanges == sheetChanges;
    for (int slot = 0; slot < BANNER_SPRITES; ++slot) {
        const int id = slot == BANNER_SPRITES - 1 ? SPR_BLOCK_BLANK : SPR_BLOCK + slot;
        bool found = false;
        for (int i = 0; i < kobSheet.count && i < KOB_SPRITE_COUNT && !found; ++i) {
            if (kobSprites[i].id == id) {
                found = true;
                same = same && c.found[slot] && SameSprite(c.sprites[slot], kobSprites[i]);
                c.sprites[slot] = kobSprites[i];
            }
        }
        same = same && found == c.found[slot];
        c.found[slot] = found;
    }
    c.sheet = game.sheetSurface;
    c.sheetChanges = sheetChanges;
    if (!same)
        for (auto& row : c.known)
            for (bool& known : row)
                known = false;
}

// The rows to copy to turn `from` into `to`; false when the whole tile must
// be drawn (a sprite missing, or of another size, or the sheet unreadable).
bool RowsToCopy(int from, int to, RowSpan* rows)
{
    SpriteChanges& c = spriteChanges;
    const int a = SpriteSlot(from), b = SpriteSlot(to);
    if (!c.ready || a < 0 || a >= BANNER_SPRITES || b < 0 || b >= BANNER_SPRITES || !c.found[a] ||
        !c.found[b] || c.sprites[a].w != c.sprites[b].w || c.sprites[a].h != c.sprites[b].h)
        return false;
    if (!c.known[a][b]) {
        c.rows[a][b] = RowsThatDiffer(c.sprites[a], c.sprites[b]);
        c.known[a][b] = true;
    }
    *rows = c.rows[a][b];
    return true;
}

// Turns a run of tiles that show `shown` (or anything, when unknown) into
// sprite `id`; true when drawn.
bool DrawRun(int shown, int id, long long x, long long y, long long tiles)
{
    RowSpan rows;
    if (shown == UNKNOWN_TILE || !RowsToCopy(shown, id, &rows)) {
        const KobCellGrid run = {x, y, TILE, TILE, tiles, 1};
        return Kob_DrawSpriteGrid(game.screenSurface, game.sheetSurface, id, run, KOB_ROP_COPY) ==
               KOB_OK;
    }
    if (rows.count == 0)
        return true;
    const KobSprite& sprite = spriteChanges.sprites[SpriteSlot(id)];
    const KobCellGrid run = {x, y + rows.low, TILE, TILE, tiles, 1};
    return Kob_CopyCellGrid(game.sheetSurface, game.screenSurface, sprite.x, sprite.y + rows.low,
                            sprite.w, rows.count, run, KOB_ROP_COPY) == KOB_OK;
}

// Draws what a whole redraw of the first n columns would change: the tiles
// not known to show their sprite already, in the whole redraw's order, a run
// of tiles alike before and after as one grid. False when a copy failed.
bool DrawBannerTiles(int n)
{
    bool allDrawn = true;
    for (int j = 0; j < BANNER_ROWS; ++j) {
        for (int i = 0; i < n;) {
            const int id = BannerTile(j, i);
            const int* tile = DrawnTile(j, i, n);
            const int shown = tile != nullptr ? *tile : UNKNOWN_TILE;
            if (shown == id) {
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < n && BannerTile(j, end) == id) {
                tile = DrawnTile(j, end, n);
                if ((tile != nullptr ? *tile : UNKNOWN_TILE) != shown)
                    break;
                ++end;
            }
            const bool ok = DrawRun(shown, id, PLAYFIELD_WIDTH - TILE * n + TILE * i,
                                    BANNER_TOP - TILE * j, end - i);
            allDrawn = allDrawn && ok;
            for (; i < end; ++i) {
                int* drawnTile = DrawnTile(j, i, n);
                if (drawnTile != nullptr)
                    *drawnTile = ok ? id : UNKNOWN_TILE;
            }
        }
    }
    return allDrawn;
}

} // namespace

void StepDying()
{
    if (game.blastFrame <= SPR_BLAST_5) {
        const int frame = game.blastFrame;
        game.blastFrame = static_cast<int16_t>(game.blastFrame + 1);
        Draw(frame, game.cannonX, CANNON_Y);
        // Falling tones from the advanced value: 160 Hz down to a 0 Hz rest.
        QueueTone(18200 - 40 * game.blastFrame, 50);
        RequestTickPause(FRAME_PAUSE_MS);
        return;
    }
    game.lives = static_cast<int16_t>(game.lives - 1);
    for (Bomb& b : game.bombs)
        b.countdown = game.bombReload;
    RedrawPlayfield();
    if (game.lives == 0) {
        game.playState = PLAY_OVER;
        InsertBestScore(game.score, game.level);
        return;
    }
    game.playState = PLAY_WAIT;
    RequestTickPause(FRAME_PAUSE_MS);
}

void StepGameOver()
{
    game.stepTimer = static_cast<int16_t>(game.stepTimer + 1);
    if (game.stepTimer > BANNER_PACE)
        game.stepTimer = 0;
    if (game.stepTimer != 0)
        return;
    game.animFrame = static_cast<int16_t>(1 - game.animFrame);
    const int n = game.bannerColumns;
    if (!BannerStillDrawn())
        ForgetBanner();
    LookUpSprites();
    Kob_BeginDrawing(game.screenSurface); // one notice to the host for the whole banner
    if (n <= 0)
        ClearCells(game.screenSurface, 0, 4, 16, 10); // no column revealed yet
    // The revealed columns stand flush with the playfield's right edge.
    const bool allDrawn = DrawBannerTiles(n);
    Kob_EndDrawing(game.screenSurface);
    drawn.screen = game.screenSurface;
    drawn.sheet = game.sheetSurface;
    drawn.known = allDrawn && DrawnTile(0, 0, n) != nullptr &&
                  ReadChangeCount(game.screenSurface, &drawn.screenChanges) &&
                  ReadChangeCount(game.sheetSurface, &drawn.sheetChanges);
    if (game.bannerColumns < game.bannerWidth)
        game.bannerColumns = static_cast<int16_t>(game.bannerColumns + 1);
}

void InsertBestScore(int16_t score, int16_t level)
{
    int i = 0;
    while (i < BEST_COUNT && !(score > game.bestScore[i]))
        ++i;
    if (i == BEST_COUNT)
        return;
    for (int j = BEST_COUNT - 1; j > i; --j) {
        game.bestScore[j] = game.bestScore[j - 1];
        game.bestLevel[j] = game.bestLevel[j - 1];
    }
    game.bestScore[i] = score;
    game.bestLevel[i] = level;
}
