// The sprite catalogue's registration and the drawing of the playfield's
// fixed parts. Everything is a plain copy from the sheet; black sprites erase.
#include <cstdio>

#include "game/game.h"
#include "game/geometry.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"

namespace {

struct SpriteCell {
    int id, w, h;
};

// Registration order decides the sheet's layout. The invaders' second frames
// follow their first (406, 408, 410, 412).
constexpr SpriteCell CATALOGUE[] = {
    {401, SHOT_WIDTH, SHOT_HEIGHT},
    {402, SHOT_WIDTH, SHOT_HEIGHT},
    {400, 32, 12},
    {404, CANNON_WIDTH, CANNON_HEIGHT},
    {455, 20, 20},
    {405, CELL_WIDTH, CELL_HEIGHT},
    {406, CELL_WIDTH, CELL_HEIGHT},
    {407, CELL_WIDTH, CELL_HEIGHT},
    {408, CELL_WIDTH, CELL_HEIGHT},
    {409, CELL_WIDTH, CELL_HEIGHT},
    {410, CELL_WIDTH, CELL_HEIGHT},
    {411, CELL_WIDTH, CELL_HEIGHT},
    {412, CELL_WIDTH, CELL_HEIGHT},
    {413, CELL_WIDTH, CELL_HEIGHT},
    {450, 32, 18},
    {451, 32, 18},
    {452, 32, 18},
    {453, 32, 18},
    {454, 32, 18},
    {430, 16, 16},
    {431, 16, 16},
    {432, 16, 16},
    {433, 16, 16},
    {456, 16, 16},
    {434, SHIELD_WIDTH, SHIELD_HEIGHT},
    {435, 32, 24},
};

constexpr uint32_t YELLOW = 0xFFFF;

void Draw(int16_t surface, int id, int x, int y)
{
    Kob_DrawSprite(surface, game.sheetSurface, id, x, y, KOB_ROP_COPY);
}

} // namespace

void LoadSprites()
{
    for (const SpriteCell& c : CATALOGUE)
        Kob_AddSprite(game.sheetSurface, c.id, c.w, c.h);
}

void ClearCells(int16_t surface, int16_t firstColumn, int16_t firstRow, int16_t columnSpan,
                int16_t rowSpan)
{
    const KobCellGrid cells = {CELL_WIDTH * firstColumn,
                               CELL_HEIGHT * firstRow,
                               CELL_WIDTH,
                               CELL_HEIGHT,
                               columnSpan + 1,
                               rowSpan + 1};
    Kob_DrawSpriteGrid(surface, game.sheetSurface, SPR_BLANK, cells, KOB_ROP_COPY);
}

void DrawGround()
{
    // One grid of its pieces: one copy under one lock, one notice to the host.
    const KobCellGrid pieces = {0, 36, 32, 12, 16, 1};
    Kob_DrawSpriteGrid(game.screenSurface, game.sheetSurface, SPR_GROUND, pieces, KOB_ROP_COPY);
}

void DrawLives()
{
    for (int i = 0; i < game.lives; ++i)
        Draw(game.screenSurface, SPR_CANNON, 32 * i, 4);
}

void DrawCannon()
{
    Draw(game.screenSurface, SPR_CANNON, game.cannonX, CANNON_Y);
}

void DrawFleet()
{
    // Row by row; each run of neighbouring cells that draw alike is one grid
    // of copies. The cells do not overlap, so the pixels are those of the
    // copies made cell by cell, and the row is written across, not cell by
    // cell.
    for (int r = game.rowFirst; r <= game.rowLast; ++r) {
        const int y = game.fleetY - CELL_HEIGHT * r;
        for (int k = game.colFirst; k <= game.colLast;) {
            // A dead cell on frame 1 names sprite 414, which does not exist:
            // it is left as the screen showed it.
            const int id = game.grid[r][k] + game.animFrame;
            int end = k + 1;
            while (end <= game.colLast && game.grid[r][end] + game.animFrame == id)
                ++end;
            const KobCellGrid run = {
                game.fleetX + CELL_WIDTH * k, y, CELL_WIDTH, CELL_HEIGHT, end - k, 1};
            Kob_DrawSpriteGrid(game.screenSurface, game.sheetSurface, id, run, KOB_ROP_COPY);
            // A live invader eats into the shields it passes over. Away from
            // the shields' band the shield surface is black (only the
            // shields are drawn there in colour), so a blank would change
            // nothing there.
            if (game.grid[r][k] != SPR_BLANK && y < SHIELD_Y + SHIELD_HEIGHT &&
                y + CELL_HEIGHT > SHIELD_Y)
                Kob_DrawSpriteGrid(game.shieldSurface, game.sheetSurface, SPR_BLANK, run,
                                   KOB_ROP_COPY);
            k = end;
        }
    }
}

void DrawHud()
{
    const int16_t screen = game.screenSurface;
    Kob_SetPen(screen, 2, 0, KOB_PEN_SOLID);
    Kob_SetTextColor(screen, YELLOW);
    char text[16];
    Kob_DrawText(screen, 150, 10, "LEVEL");
    std::snprintf(text, sizeof text, "%03d", game.level);
    Kob_DrawText(screen, 200, 10, text);
    Kob_DrawText(screen, 300, 10, "SCORE");
    for (int x = 350; x <= 390; x += 20)
        Draw(screen, SPR_SCORE_ERASE, x, 10);
    std::snprintf(text, sizeof text, "%07d", game.score);
    Kob_DrawText(screen, 350, 10, text);
}

void BuildShields()
{
    ClearCells(game.shieldSurface, 0, 0, 16, 15);
    for (int i = 0; i < 3; ++i)
        Draw(game.shieldSurface, SPR_SHIELD, SHIELD_FIRST_X + SHIELD_PITCH * i, SHIELD_Y);
}

void CopyShields()
{
    for (int i = 0; i < 3; ++i) {
        const int x = SHIELD_FIRST_X + SHIELD_PITCH * i;
        Kob_Blit(game.shieldSurface, game.screenSurface, x, SHIELD_Y, SHIELD_WIDTH, SHIELD_HEIGHT,
                 x, SHIELD_Y, KOB_ROP_COPY);
    }
}

void RedrawPlayfield()
{
    // The host is told once, of the whole picture, not of each of its parts.
    Kob_BeginDrawing(game.screenSurface);
    ClearCells(game.screenSurface, 0, 0, 16, 15);
    DrawLives();
    DrawHud();
    DrawGround();
    DrawCannon();
    DrawFleet();
    StepBombs();
    CopyShields();
    Kob_EndDrawing(game.screenSurface);
}
