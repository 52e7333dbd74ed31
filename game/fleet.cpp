// The formation's march: sideways steps, the turn and drop at an edge, the
// landing that ends the game, and the live rectangle's upkeep after a kill.
#include "game/game.h"
#include "game/geometry.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_tone.h"

const int32_t marchNotes[4] = {280, 240, 230, 220};

namespace {

constexpr int LEFT_TURN = 32;   // the live rectangle's left edge may not pass it
constexpr int RIGHT_TURN = 448; // x of the rightmost live column at the right edge
constexpr int MARCH_NOTE_MS = 10;

bool Live(int row, int col)
{
    return game.grid[row][col] != SPR_BLANK;
}

bool RowHasLive(int row)
{
    for (int k = game.colFirst; k <= game.colLast; ++k)
        if (Live(row, k))
            return true;
    return false;
}

} // namespace

bool ColumnLive(int column)
{
    if (column < 0 || column >= FLEET_COLUMNS)
        return false;
    for (int r = game.rowFirst; r <= game.rowLast; ++r)
        if (Live(r, column))
            return true;
    return false;
}

int LowestLiveRow(int column)
{
    if (column < 0 || column >= FLEET_COLUMNS)
        return -1;
    for (int row = game.rowLast; row >= game.rowFirst; --row)
        if (Live(row, column))
            return row;
    return -1;
}

void StepFleet()
{
    const bool movingLeft = game.fleetDir == MOVE_LEFT;
    bool edge;
    if (movingLeft) {
        game.fleetX = static_cast<int16_t>(game.fleetX - FLEET_SIDE_STEP);
        edge = game.fleetX + CELL_WIDTH * game.colFirst < LEFT_TURN;
    } else {
        game.fleetX = static_cast<int16_t>(game.fleetX + FLEET_SIDE_STEP);
        edge = game.fleetX + CELL_WIDTH * game.colLast > RIGHT_TURN;
    }
    if (edge) {
        // Blanks the place just reached; the strip it misses is black margin.
        EraseFleet();
        const int bottom = game.fleetY - CELL_HEIGHT * game.rowLast;
        if (bottom - CELL_HEIGHT > CANNON_Y)
            game.fleetDir = static_cast<int16_t>(movingLeft ? MOVE_RIGHT : MOVE_LEFT);
        else
            game.playState = PLAY_OVER; // landed at the cannon's height
        game.fleetY = static_cast<int16_t>(game.fleetY - CELL_HEIGHT);
        // The live rectangle touches the turning line, replacing the sideways move.
        if (movingLeft)
            game.fleetX = static_cast<int16_t>(LEFT_TURN - CELL_WIDTH * game.colFirst);
        else
            game.fleetX = static_cast<int16_t>(RIGHT_TURN - CELL_WIDTH * game.colLast);
    }
    QueueTone(marchNotes[game.marchNote], MARCH_NOTE_MS);
    game.marchNote = game.marchNote + 1 > 3 ? 0 : game.marchNote + 1;
}

void EraseFleet()
{
    for (int r = game.rowFirst; r <= game.rowLast; ++r)
        for (int k = game.colFirst; k <= game.colLast; ++k)
            Kob_DrawSprite(game.screenSurface, game.sheetSurface, SPR_BLANK,
                           game.fleetX + CELL_WIDTH * k, game.fleetY - CELL_HEIGHT * r,
                           KOB_ROP_COPY);
}

void ShrinkFleetBounds(int16_t row, int16_t col)
{
    // The row scans use the column bounds as they were; the column scans the
    // row bounds the row scans left. A live invader always stops a scan before
    // its bound meets the opposite one, so those limits only keep the scans
    // inside the grid.
    if (row == game.rowFirst)
        while (game.rowFirst < game.rowLast && !RowHasLive(game.rowFirst))
            game.rowFirst = static_cast<int16_t>(game.rowFirst + 1);
    if (row == game.rowLast)
        while (game.rowLast > game.rowFirst && !RowHasLive(game.rowLast))
            game.rowLast = static_cast<int16_t>(game.rowLast - 1);
    if (col == game.colFirst)
        while (game.colFirst < game.colLast && !ColumnLive(game.colFirst))
            game.colFirst = static_cast<int16_t>(game.colFirst + 1);
    if (col == game.colLast)
        while (game.colLast > game.colFirst && !ColumnLive(game.colLast))
            game.colLast = static_cast<int16_t>(game.colLast - 1);
}
