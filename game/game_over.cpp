// The cannon's explosion and loss, the game-over banner and the best-score
// table's entry.
#include <cstdint>
#include <vector>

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

// The first n columns of the banner, flush with the playfield's right edge.
// Redrawn every eleventh tick with most tiles as they were, so the layer
// draws only the tiles that change.
void DrawBanner(int n)
{
    static std::vector<int> ids; // the tick's, under the game lock
    ids.resize(n > 0 ? static_cast<size_t>(BANNER_ROWS * n) : 0);
    for (int j = 0; j < BANNER_ROWS; ++j)
        for (int i = 0; i < n; ++i)
            ids[static_cast<size_t>(j * n + i)] = BannerTile(j, i);
    const KobSpriteCells banner = {
        PLAYFIELD_WIDTH - TILE * n, BANNER_TOP, TILE, -TILE, n, BANNER_ROWS, ids.data()};
    Kob_RedrawSpriteCells(game.screenSurface, game.sheetSurface, banner);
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
    Kob_BeginDrawing(game.screenSurface); // one notice to the host for the whole banner
    if (n <= 0)
        ClearCells(game.screenSurface, 0, 4, 16, 10); // no column revealed yet
    DrawBanner(n);
    Kob_EndDrawing(game.screenSurface);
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
