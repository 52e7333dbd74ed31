/*
 * Steps the player's shot through the shared game record and drawing surfaces and checks what ends
 * it: the top, a shield, an invader, a bomb or the ship. FireShot places the shot; StepShot moves
 * it 8 up and probes pixels just under its new place. A lit pixel says that something was hit, and
 * the record settles what. Many tests therefore light a block where a probe will look, call
 * PlaceShot, step once and read the record, where shotY -1 means no shot in flight. The start call
 * comes first, since it sets up the record that a test then alters.
 */
#include <ostream>
#include <vector>

#include "tests/unit/game_fixture.h"

namespace {

// A lit 2 x 5 block with its bottom-left pixel at (x, row).
void Dot(int16_t surface, int x, int row)
{
    Kob_DrawSprite(surface, game.sheetSurface, SPR_SHOT, x, row, KOB_ROP_COPY);
}

// Pixel (x, row) itself: a read sees the row below the point it is given.
bool Lit(int16_t surface, int x, int row)
{
    // A sprite drawn at row 100 and 5 high fills rows 100..104, which Kob_GetPixel reads as
    // 101..105; hence the + 1.
    return Kob_GetPixel(surface, x, row + 1) != 0;
}

std::vector<uint32_t> Pixels(int16_t surface)
{
    // The copy is given no length, so the buffer must hold the whole surface beforehand.
    std::vector<uint32_t> pixels(PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT);
    Kob_CopySurfacePixels(surface, pixels.data());
    return pixels;
}

} // namespace

class ShotTest : public GameFixture {
protected:
    // Play with black surfaces and the full formation in the record.
    void StartOnBlack()
    {
        StartPlaying();
        // With both surfaces black, a probe sees just what the test draws; a shield left on the
        // copy would end the shot first.
        ClearCells(game.screenSurface, 0, 0, 16, 15);
        ClearCells(game.shieldSurface, 0, 0, 16, 15);
        // Stored places far outside the playfield match no shot, so a bomb takes part only when a
        // test places it.
        for (Bomb& b : game.bombs) {
            b.x = -100;
            b.y = -100;
            b.countdown = 30000;
        }
    }
    // A shot whose next move brings it to (x, y).
    static void PlaceShot(int x, int y)
    {
        game.shotX = static_cast<int16_t>(x);
        // StepShot adds 8 before it probes: for y 324 the shot is stored at 316.
        game.shotY = static_cast<int16_t>(y - 8);
    }
};

TEST_F(ShotTest, ClimbsFrom76To388AndLeaves)
{
    StartPlaying();
    // Sound on and an emptied queue, so that the tones read back are those of this one shot.
    game.soundOn = 1;
    ClearTones();
    game.cannonX = 404; // a clear column: right of the formation and the shields
    FireShot(0);
    // The shot leaves 16 right of cannonX: 404 + 16 = 420.
    EXPECT_EQ(game.shotX, 420);
    EXPECT_EQ(game.shotY, 68);
    EXPECT_EQ(game.shotsFired, 1);
    const auto tones = QueuedTones();
    ASSERT_EQ(tones.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].frequency, 300 + 20 * i);
        EXPECT_EQ(tones[i].duration, 20);
    }
    // 40 steps, from 68 + 8 = 76 up to 388; the next one would reach 396 and ends the shot
    // instead.
    for (int y = 76; y <= 388; y += 8) {
        StepShot();
        ASSERT_EQ(game.shotY, y);
        // Opposite corners of the 2 x 5 picture: bottom left at (420, y), top right at (421, y +
        // 4).
        EXPECT_TRUE(Lit(game.screenSurface, 420, y) && Lit(game.screenSurface, 421, y + 4)) << y;
        if (y > 76) {
            EXPECT_FALSE(Lit(game.screenSurface, 420, y - 8)) << "trace left at " << y;
        }
    }
    StepShot();
    EXPECT_EQ(game.shotY, -1);
    EXPECT_FALSE(Lit(game.screenSurface, 420, 388));
}

TEST_F(ShotTest, FireCountsAndSoundsInEveryStateButOnlyWithoutAShotInFlight)
{
    for (int state : {PLAY_WAIT, PLAY_RUN, PLAY_DYING, PLAY_OVER}) {
        // Starting again also removes the shot left by the previous state; otherwise FireShot
        // would refuse the new one.
        StartPlaying();
        game.playState = static_cast<int16_t>(state);
        game.soundOn = 1;
        game.shotsFired = 15;
        ClearTones();
        FireShot(0);
        EXPECT_EQ(game.shotY, 68) << state;
        EXPECT_EQ(game.shotsFired, 0) << "wraps at 16, state " << state;
        EXPECT_EQ(QueuedTones().size(), 3u) << state;
        ClearTones();
        // Had the second call been accepted, the shot would stand at 300 + 16 = 316 and the count
        // at 1.
        game.cannonX = 300;
        FireShot(0);
        EXPECT_EQ(game.shotX, 116) << "a second shot moved the first, state " << state;
        EXPECT_EQ(game.shotsFired, 0) << state;
        EXPECT_TRUE(QueuedTones().empty()) << state;
    }
}

TEST_F(ShotTest, APlacedShotWaitsForPlay)
{
    NewGame();
    FireShot(0);
    TickWork();
    EXPECT_EQ(game.shotY, 68);
    // A direction ends the wait, but the tick that notices it is spent on the change of state; the
    // shot first moves on the tick after.
    game.moveDir = MOVE_LEFT;
    TickWork(); // starts play, moves nothing
    EXPECT_EQ(game.shotY, 68);
    TickWork();
    EXPECT_EQ(game.shotY, 76);
}

TEST_F(ShotTest, ShieldHitByProbeThreeMakesTheSameHoleOnBothSurfaces)
{
    StartPlaying();
    const int x = 78; // inside the first shield's solid part
    // Carve the shield copy so that only probe 3, (x + 1, 106), sees it.
    for (int16_t s : {game.screenSurface, game.shieldSurface}) {
        // After the move to y 108, probes 0 and 1 read row 107, which this erase clears. The next
        // one clears column x at row 105 for probe 2, and leaves (x + 1, 105) lit for probe 3.
        Kob_DrawSprite(s, game.sheetSurface, SPR_SHOT_ERASE, x, 106, KOB_ROP_COPY);
        Kob_DrawSprite(s, game.sheetSurface, SPR_SHOT_ERASE, x - 1, 101, KOB_ROP_COPY);
    }
    ASSERT_TRUE(Lit(game.shieldSurface, x + 1, 105));
    PlaceShot(x, 108);
    StepShot();
    EXPECT_EQ(game.shotY, -1);
    // The hole is 3 wide and 15 high, rows 100..114. It must be the same on the copy, which the
    // probes read, as on the screen, which the player sees.
    for (int16_t s : {game.screenSurface, game.shieldSurface}) {
        for (int row = 100; row <= 114; ++row)
            for (int col = x; col <= x + 2; ++col)
                EXPECT_FALSE(Lit(s, col, row)) << col << "," << row << " on " << s;
        for (int col = x + 1; col <= x + 2; ++col) {
            EXPECT_TRUE(Lit(s, col, 99)) << "below the hole, " << col;
            EXPECT_TRUE(Lit(s, col, 115)) << "above the hole, " << col;
        }
        for (int row = 100; row <= 114; ++row)
            EXPECT_TRUE(Lit(s, x + 3, row)) << row;
    }
    EXPECT_EQ(game.aliveCount, 32);
}

struct CellHit {
    const char* what;
    int shotX, shotY; // after the move
    int probe;        // the only probe that sees something (4 and 5 read the
                      // rows the move has just erased on the screen)
    bool blankCell;   // grid[1][3] dead beforehand
    int row, col;     // the invader destroyed, row -1 for none
};

// GoogleTest prints a parameter with this operator, so a failing case shows its description
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CellHit& c)
{
    return out << c.what;
}

class ShotCellTest : public ShotTest, public ::testing::WithParamInterface<CellHit> {};

TEST_P(ShotCellTest, TheHitPointsCellDecides)
{
    const CellHit& c = GetParam();
    StartOnBlack();
    if (c.blankCell) {
        // The count is lowered with the cell, so that the record stays consistent before the shot.
        game.grid[1][3] = SPR_BLANK;
        game.aliveCount = 31;
    }
    const int alive = game.aliveCount;
    // Probe offsets by index: two columns, at 0, 2 and 4 below the shot's place.
    const int dx[] = {0, 1, 0, 1, 0, 1};
    const int dy[] = {0, 0, 2, 2, 4, 4};
    // The block's top row is the one the probe sees. For probe 3 at (156, 326) the block starts at
    // (157, 319) and fills rows 319..323; the probe reads y 324, which is row 323. Probe 2 looks
    // at column 156 and finds it dark.
    Dot(game.screenSurface, c.shotX + dx[c.probe], c.shotY - dy[c.probe] - 5);
    PlaceShot(c.shotX, c.shotY);
    StepShot();
    EXPECT_EQ(game.shotY, -1);
    // A hit outside the formation or on a dead cell still ends the shot, but changes neither count
    // nor score.
    if (c.row < 0) {
        EXPECT_EQ(game.aliveCount, alive);
        EXPECT_EQ(game.score, 0);
        return;
    }
    // The probe's number matters as well as the height: at y 326 probe 2 kills in row 1 and probe
    // 3 in row 0.
    EXPECT_EQ(game.grid[c.row][c.col], SPR_BLANK);
    EXPECT_EQ(game.aliveCount, alive - 1);
    // The period is one less than the invaders left: 32 before, 31 after, period 30.
    EXPECT_EQ(game.stepPeriod, alive - 2);
    // Row 0 pays 40 and row 3 pays 10.
    EXPECT_EQ(game.score, 40 - 10 * c.row);
}

// fleetX 50, fleetY 328: column 3 spans x 146..177, row 0 y 328..355, row 1 300..327.
INSTANTIATE_TEST_SUITE_P(
    ByProbe, ShotCellTest,
    ::testing::Values(CellHit{"probe 0", 156, 324, 0, false, 1, 3},
                      CellHit{"probe 3 counts as 3 lower, not 2", 156, 326, 3, false, 0, 3},
                      CellHit{"probe 2 at the same height", 156, 326, 2, false, 1, 3},
                      CellHit{"probe 1", 156, 300, 1, false, 1, 3},
                      CellHit{"probe 0 a row lower", 156, 300, 0, false, 2, 3},
                      CellHit{"row 3", 156, 248, 1, false, 3, 3},
                      CellHit{"below the formation", 156, 244, 0, false, -1, 0},
                      CellHit{"above row 0, truncated into it", 156, 372, 0, false, 0, 3},
                      CellHit{"left of the formation truncates to column 0", 30, 324, 0, false, 1,
                              0},
                      CellHit{"32 left of the formation is outside", 18, 324, 0, false, -1, 0},
                      CellHit{"right of the formation", 306, 324, 0, false, -1, 0},
                      CellHit{"a blank cell", 156, 324, 0, true, -1, 0}));

TEST_F(ShotTest, BombMatchNeedsItsStoredPlaceJustAboveTheShot)
{
    struct Case {
        int dx, dy; // bomb's stored place relative to the shot
        bool match;
    };
    // A match is 0 or 1 to the right and 0 to 3 above; the false cases lie one step past each
    // side.
    const Case cases[] = {{0, 0, true},   {0, 3, true},   {1, 2, true}, {0, 4, false},
                          {0, -1, false}, {-1, 0, false}, {2, 0, false}};
    for (const Case& c : cases) {
        StartOnBlack();
        const int x = 156, y = 324;
        // Something the probes see inside a live cell (row 1, column 3).
        Dot(game.screenSurface, x, y - 5);
        // The bomb is not drawn: the lit block causes the hit, and the stored place alone decides
        // whether the bomb takes it.
        game.bombs[1] = Bomb{static_cast<int16_t>(x + c.dx), static_cast<int16_t>(y + c.dy), 5};
        // A twin at the same place shows that the search stops at the lower index.
        game.bombs[2] = game.bombs[1];
        PlaceShot(x, y);
        StepShot();
        EXPECT_EQ(game.shotY, -1);
        if (c.match) {
            EXPECT_EQ(game.bombs[1].countdown, game.bombReload) << c.dx << "," << c.dy;
            EXPECT_EQ(game.bombs[2].countdown, 5) << "only the first match ends";
            EXPECT_EQ(game.aliveCount, 32) << "a matched bomb saves the invader";
        } else {
            EXPECT_EQ(game.bombs[1].countdown, 5) << c.dx << "," << c.dy;
            EXPECT_EQ(game.grid[1][3], SPR_BLANK) << c.dx << "," << c.dy;
        }
    }
}

TEST_F(ShotTest, AMatchedBombIsErased)
{
    StartOnBlack();
    Dot(game.screenSurface, 156, 319);
    game.bombs[0] = Bomb{157, 326, 0};
    // This fills rows 326..330, while probe 0 reads row 323, so the picture can vanish only
    // through the match at offset (1, 2).
    Dot(game.screenSurface, 157, 326); // its picture, above the probes
    PlaceShot(156, 324);
    StepShot();
    EXPECT_FALSE(AnyLit(game.screenSurface, 157, 326, 2, 5));
}

TEST_F(ShotTest, FiredFromTheRightEndTheShotEndsAsAShieldHit)
{
    // The shots start at x 480 and 492. The step ends them without changing a pixel on either
    // surface or costing an invader.
    for (int cannonX : {464, 476}) {
        StartPlaying();
        game.cannonX = static_cast<int16_t>(cannonX);
        FireShot(0);
        const auto screen = Pixels(game.screenSurface);
        const auto shield = Pixels(game.shieldSurface);
        StepShot();
        EXPECT_EQ(game.shotY, -1) << cannonX;
        EXPECT_EQ(game.aliveCount, 32);
        EXPECT_TRUE(Pixels(game.shieldSurface) == shield) << cannonX;
        EXPECT_TRUE(Pixels(game.screenSurface) == screen) << cannonX;
    }
}

TEST_F(ShotTest, InTheShipsBandOnlyAFlyingShipIsHit)
{
    struct Case {
        int state;
        int y;
        int after;
    };
    // The shot ends in all four cases, but SAUCER_FLYING alone changes state. No score also means
    // no invader died, although a shot at y 372 still counts as a hit on row 0.
    const Case cases[] = {{SAUCER_FLYING, 380, SAUCER_HIT},
                          {SAUCER_FLYING, 388, SAUCER_HIT},
                          {SAUCER_SCORE, 380, SAUCER_SCORE},
                          {SAUCER_IDLE, 388, SAUCER_IDLE}};
    for (const Case& c : cases) {
        StartOnBlack();
        game.saucerState = static_cast<int16_t>(c.state);
        game.saucerX = 200;
        Dot(game.screenSurface, 210, c.y - 5);
        PlaceShot(210, c.y);
        StepShot();
        EXPECT_EQ(game.shotY, -1);
        EXPECT_EQ(game.saucerState, c.after) << c.state << " at " << c.y;
        EXPECT_EQ(game.score, 0) << "the bonus is the ship's step's to count";
    }
}

TEST_F(ShotTest, LastInvaderStartsTheNextLevel)
{
    StartOnBlack();
    for (auto& row : game.grid)
        for (int16_t& cell : row)
            cell = SPR_BLANK;
    game.grid[3][3] = SPR_ALIEN_D;
    // The bounds must close around the one live cell, and the period follows the count of 1.
    game.rowFirst = game.rowLast = 3;
    game.colFirst = game.colLast = 3;
    game.aliveCount = 1;
    SetStepPeriod();
    game.score = 500;
    Dot(game.screenSurface, 156, 243);
    PlaceShot(156, 248);
    StepShot();
    EXPECT_EQ(game.level, 2);
    // Row 3 pays 10, and the new formation starts 28 lower than the first, at 300 instead of 328.
    EXPECT_EQ(game.score, 510);
    EXPECT_EQ(game.aliveCount, 32);
    EXPECT_EQ(game.fleetY, 300);
    EXPECT_EQ(game.shotY, -1);
    EXPECT_EQ(game.playState, PLAY_RUN);
}

TEST_F(ShotTest, KillRedrawsTheScoreAndBlanksTheCell)
{
    StartPlaying();
    DrawFleet();
    // 32750 + 40 = 32790 would not fit in int16_t.
    game.score = 32750;
    // The top row's invader of column 3, seen at its lowest lit pixel.
    Kob_DrawSprite(game.screenSurface, game.sheetSurface, SPR_SHOT, 156, 333, KOB_ROP_COPY);
    PlaceShot(156, 338);
    StepShot();
    EXPECT_EQ(game.grid[0][3], SPR_BLANK);
    EXPECT_EQ(game.score, 32767) << "the score stops instead of wrapping";
    EXPECT_FALSE(AnyLit(game.screenSurface, 146, 328, 32, 28));
    // Only the score field was repainted: the same pixels as a full score line.
    std::vector<uint32_t> after = Pixels(game.screenSurface);
    // If the kill had left the score field stale, this full redraw would change pixels.
    DrawHud();
    EXPECT_TRUE(Pixels(game.screenSurface) == after);
}

TEST_F(ShotTest, ScoreStopsAt32767)
{
    struct Case {
        int start, points, result;
    };
    // 32727 + 40 reaches the limit exactly; 32740 + 300 = 33040 passes it and is cut to 32767.
    for (Case c : {Case{0, 40, 40}, Case{32726, 40, 32766}, Case{32727, 40, 32767},
                   Case{32740, 300, 32767}, Case{32767, 10, 32767}}) {
        game.score = static_cast<int16_t>(c.start);
        AddScore(c.points);
        EXPECT_EQ(game.score, c.result) << c.start << " + " << c.points;
    }
}
