// The cost of the game's per-tick work against a plain copy of the bytes it
// could at most touch, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_window.h"
#include "resources/ids.h"

namespace {

constexpr size_t SCREEN_BYTES = PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT * 4;

// The plain part of the record, so that every iteration starts alike.
struct Snapshot {
    unsigned char bytes[offsetof(GameState, soundOn)];
    void take() { std::memcpy(bytes, static_cast<const void*>(&game), sizeof bytes); }
    void restore() const { std::memcpy(static_cast<void*>(&game), bytes, sizeof bytes); }
};

void SetUpPlayfield()
{
    static bool ready = false;
    if (!ready) {
        ResetGameState();
        Kob_ResetSurfaces();
        Kob_OpenWindowSurface(&game.screenSurface, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
        Kob_CreateSurface(game.screenSurface, &game.shieldSurface, PLAYFIELD_WIDTH,
                          PLAYFIELD_HEIGHT);
        Kob_InitSpriteSheet(game.screenSurface, &game.sheetSurface, PLAYFIELD_WIDTH,
                            PLAYFIELD_HEIGHT);
        LoadSprites();
        ready = true;
    }
    NewGame();
    game.playState = PLAY_RUN;
    game.soundOn = 0;
    // A game in progress: a shot in flight and two bombs falling.
    game.shotX = 216;
    game.shotY = 200;
    game.bombs[0] = {130, 230, 0};
    game.bombs[1] = {290, 200, 0};
}

void BM_TickWithoutFleetStep(benchmark::State& state)
{
    SetUpPlayfield();
    game.stepTimer = 5;
    Snapshot start;
    start.take();
    for (auto _ : state) {
        start.restore();
        TickWork();
        benchmark::DoNotOptimize(game.shotY);
    }
}
BENCHMARK(BM_TickWithoutFleetStep);

void BM_TickWithFleetStep(benchmark::State& state)
{
    SetUpPlayfield();
    game.stepTimer = 0;
    Snapshot start;
    start.take();
    for (auto _ : state) {
        start.restore();
        TickWork();
        benchmark::DoNotOptimize(game.fleetX);
    }
}
BENCHMARK(BM_TickWithFleetStep);

void BM_RedrawPlayfield(benchmark::State& state)
{
    SetUpPlayfield();
    Snapshot start;
    start.take();
    for (auto _ : state) {
        start.restore();
        RedrawPlayfield();
        benchmark::DoNotOptimize(game.bombs[0].y);
    }
}
BENCHMARK(BM_RedrawPlayfield);

// The redraw's parts, to show which of them a change of the whole comes from.
template <void (*Part)()>
void BM_RedrawPart(benchmark::State& state)
{
    SetUpPlayfield();
    Snapshot start;
    start.take();
    for (auto _ : state) {
        start.restore();
        Part();
        benchmark::DoNotOptimize(game.bombs[0].y);
    }
}
void ClearScreenCells()
{
    ClearCells(game.screenSurface, 0, 0, 16, 15);
}
BENCHMARK(BM_RedrawPart<ClearScreenCells>)->Name("BM_RedrawPart/ClearCells");
BENCHMARK(BM_RedrawPart<DrawFleet>)->Name("BM_RedrawPart/DrawFleet");
BENCHMARK(BM_RedrawPart<DrawHud>)->Name("BM_RedrawPart/DrawHud");
BENCHMARK(BM_RedrawPart<DrawGround>)->Name("BM_RedrawPart/DrawGround");
BENCHMARK(BM_RedrawPart<CopyShields>)->Name("BM_RedrawPart/CopyShields");

void BM_StepShot(benchmark::State& state)
{
    SetUpPlayfield();
    Snapshot start;
    start.take();
    for (auto _ : state) {
        start.restore();
        StepShot();
        benchmark::DoNotOptimize(game.shotY);
    }
}
BENCHMARK(BM_StepShot);

void BM_StepBombs(benchmark::State& state)
{
    SetUpPlayfield();
    Snapshot start;
    start.take();
    for (auto _ : state) {
        start.restore();
        StepBombs();
        benchmark::DoNotOptimize(game.bombs[0].y);
    }
}
BENCHMARK(BM_StepBombs);

// The game-over banner's redraw (every eleventh tick once the game is over),
// fully revealed: as the tick repeats it, and after something else drew on
// the screen in between, which makes it draw every tile again.
template <bool DrawnBetween>
void BM_GameOverBanner(benchmark::State& state)
{
    SetUpPlayfield();
    game.playState = PLAY_OVER;
    game.bannerColumns = game.bannerWidth;
    for (auto _ : state) {
        if (DrawnBetween)
            Kob_DrawSprite(game.screenSurface, game.sheetSurface, SPR_BLANK, 0, 100, KOB_ROP_COPY);
        game.stepTimer = 10; // the next call acts
        StepGameOver();
        benchmark::DoNotOptimize(game.animFrame);
    }
}
BENCHMARK(BM_GameOverBanner<false>)->Name("BM_GameOverBanner/Repeated");
BENCHMARK(BM_GameOverBanner<true>)->Name("BM_GameOverBanner/AfterOtherDrawing");

void BM_MemcpyScreen(benchmark::State& state)
{
    std::vector<unsigned char> from(SCREEN_BYTES, 1), to(SCREEN_BYTES);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), SCREEN_BYTES);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyScreen);

void BM_MemsetScreen(benchmark::State& state)
{
    std::vector<unsigned char> to(SCREEN_BYTES);
    for (auto _ : state) {
        std::memset(to.data(), 0, SCREEN_BYTES);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemsetScreen);

} // namespace

BENCHMARK_MAIN();
