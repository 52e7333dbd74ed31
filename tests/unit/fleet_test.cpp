/*
 * Steps the fleet by direct calls, so a step needs no waiting for ticks, and checks the result in
 * the shared game record, on the surfaces and in the tone ring. The tests start from StartPlaying
 * and most thin the grid with KillCell. KillCell leaves the fleet's bounds alone, so a test either
 * sets them by hand or has ShrinkFleetBounds find them. DrawFleet follows StepFleet where the
 * picture matters.
 */
#include <algorithm>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

#include "tests/unit/game_fixture.h"

namespace {

// Call it once per live cell: the count drops on each call, so a second call on a dead cell would
// leave aliveCount one too low.
void KillCell(int row, int col)
{
    game.grid[row][col] = SPR_BLANK;
    game.aliveCount = static_cast<int16_t>(game.aliveCount - 1);
}

} // namespace

using FleetTest = GameFixture;

struct Landing {
    int level;
    int rowsAlive;   // the top rows left alive
    int landingStep; // the step that ends the game
};

std::ostream& operator<<(std::ostream& out, const Landing& c)
{
    return out << "level " << c.level << ", " << c.rowsAlive << " rows";
}

class FleetLandingTest : public GameFixture, public ::testing::WithParamInterface<Landing> {};

TEST_P(FleetLandingTest, TurnsEvery33StepsAndLandsAtTheCannonsHeight)
{
    const Landing& c = GetParam();
    StartPlaying();
    game.level = static_cast<int16_t>(c.level);
    NewWave();
    for (int r = c.rowsAlive; r < FLEET_ROWS; ++r)
        for (int k = 0; k < FLEET_COLUMNS; ++k)
            KillCell(r, k);
    game.rowLast = static_cast<int16_t>(c.rowsAlive - 1);
    SetStepPeriod();
    const int16_t best[3] = {700, 500, 200};
    for (int i = 0; i < 3; ++i) {
        game.bestScore[i] = best[i];
        game.bestLevel[i] = static_cast<int16_t>(4 - i);
    }

    std::vector<int> turns;
    int step = 0;
    // The step limit ends the loop if the fleet fails to land; the test then fails on the step
    // count instead of hanging.
    while (game.playState == PLAY_RUN && step < 1000) {
        ++step;
        const int fleetY = game.fleetY;
        const int dir = game.fleetDir;
        StepFleet();
        DrawFleet();
        if (game.fleetY == fleetY)
            continue;
        turns.push_back(step);
        EXPECT_EQ(game.fleetY, fleetY - 28);
        // Placed against the turning line: 224 at the right, 32 at the left.
        EXPECT_EQ(game.fleetX, dir == MOVE_RIGHT ? 224 : 32) << "step " << step;
    }
    // From x 50 to 224 at 6 a step takes 29 steps, so the 30th turns. Between 224 and 32 lie 192 /
    // 6 = 32 steps, so the next turn is the 33rd after it.
    std::vector<int> expected;
    for (int s = 30; s <= c.landingStep; s += 33)
        expected.push_back(s);
    EXPECT_EQ(turns, expected);
    EXPECT_EQ(step, c.landingStep);
    EXPECT_EQ(game.playState, PLAY_OVER);
    EXPECT_EQ(game.fleetY - 28 * game.rowLast, 48); // bottom row at the cannon's bottom

    // The game is over; nothing enters the best table, the fleet stands.
    const int fleetY = game.fleetY;
    for (int t = 0; t < 30; ++t)
        TickWork();
    EXPECT_EQ(game.fleetY, fleetY);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game.bestScore[i], best[i]);
        EXPECT_EQ(game.bestLevel[i], 4 - i);
    }
}

// Each turn drops the fleet by 28. Level 1 starts at 328, so with four rows the bottom row needs
// seven turns to reach 48: 30 + 6 * 33 = 228. Each level up to 5 needs one turn fewer, and level 8
// lands at the same step as level 5. With three rows it takes an eighth turn, at 261.
INSTANTIATE_TEST_SUITE_P(ByLevel, FleetLandingTest,
                         ::testing::Values(Landing{1, 4, 228}, Landing{2, 4, 195},
                                           Landing{3, 4, 162}, Landing{4, 4, 129},
                                           Landing{5, 4, 96}, Landing{8, 4, 96},
                                           // no bottom row: one edge lower
                                           Landing{1, 3, 261}));

TEST_F(FleetTest, DeadEdgeColumnsWidenTheSweep)
{
    struct Case {
        int dir;
        int colFirst, colLast;
        int startX;  // two steps short of the turning line
        int placedX; // where the turn leaves column 0
    };
    // The turning line holds for the outermost live column. With column 0 dead, column 1 turns at
    // 0 + 32 = 32, where column 0 turns otherwise. With column 7 dead, column 6 reaches 256 + 192
    // = 448, the same place as 224 + 224 for column 7.
    const Case cases[] = {
        {MOVE_LEFT, 0, 7, 44, 32},
        {MOVE_LEFT, 1, 7, 12, 0},
        {MOVE_RIGHT, 0, 7, 212, 224},
        {MOVE_RIGHT, 0, 6, 244, 256},
    };
    for (const Case& c : cases) {
        StartPlaying();
        for (int k = 0; k < FLEET_COLUMNS; ++k)
            if (k < c.colFirst || k > c.colLast)
                for (int r = 0; r < FLEET_ROWS; ++r)
                    KillCell(r, k);
        game.colFirst = static_cast<int16_t>(c.colFirst);
        game.colLast = static_cast<int16_t>(c.colLast);
        game.fleetDir = static_cast<int16_t>(c.dir);
        game.fleetX = static_cast<int16_t>(c.startX);
        ClearCells(game.screenSurface, 0, 0, 16, 15);
        DrawFleet();
        for (int s = 0; s < 2; ++s) {
            StepFleet();
            DrawFleet();
        }
        ASSERT_EQ(game.fleetY, 328) << "turned before the line, start " << c.startX;
        const int columns = c.colLast - c.colFirst + 1;
        // The turning step reaches 6 past the line, and the erase covers the live block there at
        // the old height. For a left turn with all columns alive its left edge is 32 - 6 = 26.
        const int reachedLeft = c.placedX + 32 * c.colFirst + (c.dir == MOVE_LEFT ? -6 : 6);
        // Something on the shield surface inside the rectangle the turn erases.
        Kob_DrawSprite(game.shieldSurface, game.sheetSurface, SPR_SHOT, reachedLeft + 20, 250,
                       KOB_ROP_COPY);
        StepFleet();
        EXPECT_EQ(game.fleetY, 300);
        EXPECT_EQ(game.fleetX, c.placedX);
        EXPECT_EQ(game.fleetDir, c.dir == MOVE_LEFT ? MOVE_RIGHT : MOVE_LEFT);
        // The erase blanked the screen at the place just reached, and only the screen.
        // The rest is clipped.
        const int width = std::min(32 * columns, PLAYFIELD_WIDTH - reachedLeft);
        // Four rows of 28 give 112, from 328 - 84 = 244 up. At the right, 230 + 256 would pass the
        // edge at 480, so only 250 are looked at.
        EXPECT_FALSE(AnyLit(game.screenSurface, reachedLeft, 244, width, 112))
            << "start " << c.startX;
        EXPECT_NE(Shield(reachedLeft + 20, 251), 0u);
    }
}

TEST_F(FleetTest, MarchRunsOnAcrossGames)
{
    StartPlaying();
    game.soundOn = 1;
    game.marchNote = 0;
    ClearTones();
    for (int s = 0; s < 5; ++s)
        StepFleet();
    // The sixth step must play 240, the second of the four notes; a march begun afresh here would
    // give 280.
    NewGame();
    game.playState = PLAY_RUN;
    StepFleet();
    NewWave();
    StepFleet();
    const int expected[] = {280, 240, 230, 220, 280, 240, 230};
    const auto tones = QueuedTones();
    ASSERT_EQ(tones.size(), std::size(expected));
    for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].frequency, expected[i]) << i;
        EXPECT_EQ(tones[i].duration, 10) << i;
    }
    EXPECT_EQ(game.marchNote, 3);
}

TEST_F(FleetTest, ShrinkScansOnlyTheBoundsTheKillLiesOn)
{
    struct Bounds {
        int rowFirst, rowLast, colFirst, colLast;
        bool operator==(const Bounds&) const = default;
    };
    struct Case {
        const char* what;
        // These die without a call to ShrinkFleetBounds, so the bounds still span the full grid
        // and the one tested call must also pass lines emptied earlier.
        std::vector<std::pair<int, int>> deadBefore;
        int row, col; // the kill
        Bounds after;
    };
    // Each list leaves one cell of its edge alive for the case's kill. topRows and rightColumns
    // also empty the next line inwards, so the kill at row 0, column 5 moves rowFirst from 0
    // straight to 2.
    std::vector<std::pair<int, int>> topRows, bottomRow, leftColumn, rightColumns, corner;
    for (int k = 0; k < FLEET_COLUMNS; ++k) {
        if (k != 5)
            topRows.push_back({0, k});
        topRows.push_back({1, k});
        if (k != 2)
            bottomRow.push_back({3, k});
        if (k != 0)
            corner.push_back({0, k});
    }
    for (int r = 0; r < FLEET_ROWS; ++r) {
        if (r != 2)
            leftColumn.push_back({r, 0});
        if (r != 1)
            rightColumns.push_back({r, 7});
        rightColumns.push_back({r, 6});
        if (r != 0)
            corner.push_back({r, 0});
    }
    const Case cases[] = {
        {"inside", {}, 1, 3, {0, 3, 0, 7}},
        {"on the top row, others left", {}, 0, 4, {0, 3, 0, 7}},
        {"last of the top row, past an empty row", topRows, 0, 5, {2, 3, 0, 7}},
        {"last of the bottom row", bottomRow, 3, 2, {0, 2, 0, 7}},
        {"last of the left column", leftColumn, 2, 0, {0, 3, 1, 7}},
        {"last of the right column, past an empty one", rightColumns, 1, 7, {0, 3, 0, 5}},
        {"a corner: a row and a column at once", corner, 0, 0, {1, 3, 1, 7}},
    };
    for (const Case& c : cases) {
        StartPlaying();
        for (auto [r, k] : c.deadBefore)
            KillCell(r, k);
        KillCell(c.row, c.col);
        ShrinkFleetBounds(static_cast<int16_t>(c.row), static_cast<int16_t>(c.col));
        const Bounds got{game.rowFirst, game.rowLast, game.colFirst, game.colLast};
        EXPECT_TRUE(got == c.after) << c.what << ": rows " << got.rowFirst << ".." << got.rowLast
                                    << ", columns " << got.colFirst << ".." << got.colLast;
    }
}

// What the bombs and the built-in player ask of a column: only the live rows
// count, and a column outside the grid holds nobody.
TEST_F(FleetTest, LiveColumnsAndTheirLowestRowSeeOnlyTheLiveRows)
{
    StartPlaying();
    // Column 2 keeps only row 0 alive, column 5 only row 3; column 6 is dead.
    for (int r = 0; r < FLEET_ROWS; ++r) {
        if (r != 0)
            KillCell(r, 2);
        if (r != 3)
            KillCell(r, 5);
        KillCell(r, 6);
    }
    struct Case {
        int rowFirst, rowLast, column;
        bool live;
        int lowest;
    };
    // Row numbers grow downwards, so the lowest row has the greatest number. Rows 1..2 give 2 for
    // column 0 although its row 3 is alive; rows 1..3 find nobody in column 2, whose one live cell
    // is in row 0.
    const Case cases[] = {
        {0, 3, 0, true, 3},   {0, 3, 2, true, 0},    {0, 3, 5, true, 3},
        {0, 3, 6, false, -1}, {1, 3, 2, false, -1},  {0, 2, 5, false, -1},
        {1, 2, 0, true, 2},   {0, 3, -1, false, -1}, {0, 3, FLEET_COLUMNS, false, -1},
    };
    for (const Case& c : cases) {
        game.rowFirst = static_cast<int16_t>(c.rowFirst);
        game.rowLast = static_cast<int16_t>(c.rowLast);
        EXPECT_EQ(ColumnLive(c.column), c.live)
            << "column " << c.column << ", rows " << c.rowFirst << ".." << c.rowLast;
        EXPECT_EQ(LowestLiveRow(c.column), c.lowest)
            << "column " << c.column << ", rows " << c.rowFirst << ".." << c.rowLast;
    }
}
