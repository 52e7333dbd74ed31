#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/geometry.h"
#include "hosts/virtual/records.h"
#include "tests/unit/game_fixture.h"

using PlayfieldTest = GameFixture;

TEST_F(PlayfieldTest, CatalogueFillsTwoRowsOfTheSheet)
{
    ASSERT_EQ(kobSheet.count, 26);
    // The first row: 17 cells from 401 at x = 0 to 452 ending at x = 472.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(kobSprites[i].y, 0) << kobSprites[i].id;
    EXPECT_EQ(kobSprites[0].id, 401);
    EXPECT_EQ(kobSprites[0].x, 0);
    EXPECT_EQ(kobSprites[16].id, 452);
    EXPECT_EQ(kobSprites[16].x + kobSprites[16].w, 472);
    EXPECT_EQ(kobSprites[17].id, 453);
    EXPECT_EQ(kobSprites[17].x, 0);
    EXPECT_EQ(kobSprites[17].y, 28);
    EXPECT_EQ(kobSprites[25].id, 435);
    EXPECT_EQ(kobSprites[25].x, 192);
    EXPECT_EQ(kobSprites[25].y, 28);
    for (int i = 0; i < 26; ++i) {
        const KobSprite& s = kobSprites[i];
        EXPECT_LE(s.x + s.w, PLAYFIELD_WIDTH) << s.id;
        EXPECT_LE(s.y + s.h, PLAYFIELD_HEIGHT) << s.id;
    }
}

TEST_F(PlayfieldTest, ShieldsStandAloneOnTheShieldSurface)
{
    // Something on the shield surface before, to see the blank.
    Kob_DrawSprite(game.shieldSurface, game.sheetSurface, SPR_GROUND, 0, 300, KOB_ROP_COPY);
    BuildShields();
    EXPECT_NE(Shield(68, 97), 0u); // the first shield's bottom-left pixel
    EXPECT_EQ(Shield(67, 97), 0u);
    EXPECT_EQ(Shield(68, 96), 0u);
    EXPECT_FALSE(AnyLit(game.shieldSurface, 0, 300, 32, 12));
    for (int x : {68, 205, 342})
        EXPECT_NE(Shield(x + 20, 110), 0u) << x;
}

TEST_F(PlayfieldTest, ClearCellsBlanksTheWholeSurface)
{
    NewGame();
    ClearCells(game.screenSurface, 0, 0, 16, 15);
    EXPECT_FALSE(AnyLit(game.screenSurface, 0, 0, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT));
}

TEST_F(PlayfieldTest, NegativeSpanDrawsNothing)
{
    NewGame();
    ClearCells(game.screenSurface, 0, 0, -1, 15);
    // The ground is still there.
    EXPECT_TRUE(AnyLit(game.screenSurface, 0, 36, PLAYFIELD_WIDTH, 12));
}

TEST_F(PlayfieldTest, SpareCannonsFollowTheLives)
{
    struct Case {
        int lives;
        int drawn;
    };
    for (Case c : {Case{3, 3}, Case{1, 1}, Case{0, 0}, Case{-1, 0}}) {
        NewGame();
        game.lives = static_cast<int16_t>(c.lives);
        RedrawPlayfield();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(AnyLit(game.screenSurface, 32 * i, 4, 32, 20), i < c.drawn)
                << "lives " << c.lives << " icon " << i;
    }
}

// What the score line's text looks like, drawn by itself.
static std::vector<uint32_t> TextPicture(const char* text, int x)
{
    int16_t scratch = -1;
    Kob_CreateSurface(game.screenSurface, &scratch, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
    ClearCells(scratch, 0, 0, 16, 15);
    Kob_SetTextColor(scratch, 0xFFFF);
    Kob_DrawText(scratch, x, 10, text);
    std::vector<uint32_t> pixels;
    for (int y = 10; y < 30; ++y)
        for (int i = x; i < x + 60; ++i)
            pixels.push_back(Kob_GetPixel(scratch, i, y + 1));
    Kob_FreeSurface(scratch);
    return pixels;
}

static std::vector<uint32_t> ScreenPicture(int x)
{
    std::vector<uint32_t> pixels;
    for (int y = 10; y < 30; ++y)
        for (int i = x; i < x + 60; ++i)
            pixels.push_back(Kob_GetPixel(game.screenSurface, i, y + 1));
    return pixels;
}

TEST_F(PlayfieldTest, ScoreLineShowsPaddedNumbers)
{
    NewGame();
    game.score = 250;
    game.level = 1;
    RedrawPlayfield();
    EXPECT_EQ(ScreenPicture(350), TextPicture("0000250", 350));
    EXPECT_EQ(ScreenPicture(200), TextPicture("001", 200));
    // A later, smaller score leaves no digit of the earlier one.
    game.score = 32000;
    DrawHud();
    game.score = 1;
    DrawHud();
    EXPECT_EQ(ScreenPicture(350), TextPicture("0000001", 350));
}

TEST_F(PlayfieldTest, OpeningPlayfieldFollowsTheLayout)
{
    NewGame();
    EXPECT_TRUE(AnyLit(game.screenSurface, 100, 48, 32, 20));            // cannon
    EXPECT_FALSE(AnyLit(game.screenSurface, 0, 48, 100, 20));            // nothing else on its row
    EXPECT_TRUE(AnyLit(game.screenSurface, 0, 36, PLAYFIELD_WIDTH, 12)); // ground
    for (int x = 0; x < PLAYFIELD_WIDTH; ++x)                            // every ground pixel lit
        ASSERT_NE(Screen(x, 37), 0u) << x;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AnyLit(game.screenSurface, 68 + 137 * i, 96, 48, 32));
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 8; ++k)
            EXPECT_TRUE(AnyLit(game.screenSurface, 50 + 32 * k, 328 - 28 * r, 32, 28)) << r << k;
    EXPECT_FALSE(AnyLit(game.screenSurface, 0, 376, PLAYFIELD_WIDTH, 24)); // no mystery ship
    // No bomb, no shot between.
    EXPECT_FALSE(AnyLit(game.screenSurface, 0, 132, PLAYFIELD_WIDTH, 100));
}

TEST_F(PlayfieldTest, DeadCellOnSecondFrameKeepsWhatTheScreenShowed)
{
    NewGame();
    game.grid[0][0] = SPR_BLANK;
    const int x = game.fleetX, y = game.fleetY;
    Kob_DrawSprite(game.screenSurface, game.sheetSurface, SPR_ALIEN_A, x, y, KOB_ROP_COPY);
    game.animFrame = 1;
    DrawFleet();
    EXPECT_TRUE(AnyLit(game.screenSurface, x, y, 32, 28));
    game.animFrame = 0;
    DrawFleet();
    EXPECT_FALSE(AnyLit(game.screenSurface, x, y, 32, 28));
}

// A whole redraw leaves nothing of what the screen showed before it, wherever
// the fleet stands and whatever its cells hold: the same picture over a lit
// screen as over a black one.
TEST_F(PlayfieldTest, ARedrawLeavesNothingOfTheScreenBefore)
{
    struct Case {
        const char* name;
        void (*arrange)();
    };
    const Case cases[] = {
        {"the opening fleet", [] {}},
        {"dead cells on the second frame",
         [] {
             game.grid[0][0] = game.grid[1][3] = game.grid[3][7] = SPR_BLANK;
             game.animFrame = 1;
         }},
        {"dead cells on the first frame", [] { game.grid[2][2] = game.grid[2][3] = SPR_BLANK; }},
        {"a cell naming no picture", [] { game.grid[2][4] = 0; }},
        {"columns and rows cut from the fleet",
         [] {
             game.colFirst = 2;
             game.colLast = 5;
             game.rowFirst = 1;
             game.rowLast = 2;
         }},
        {"one invader left",
         [] {
             game.colFirst = game.colLast = 6;
             game.rowFirst = game.rowLast = 3;
         }},
        {"over the left edge", [] { game.fleetX = -45; }},
        {"over the right edge", [] { game.fleetX = PLAYFIELD_WIDTH - 32 * 8 + 57; }},
        {"over the top", [] { game.fleetY = PLAYFIELD_HEIGHT - 11; }},
        {"down on the cannon and the ground", [] { game.fleetY = 30 + 28 * 3; }},
        {"wholly beside the screen", [] { game.fleetX = PLAYFIELD_WIDTH + 5; }},
        {"wholly below the screen", [] { game.fleetY = -200; }},
    };
    const auto redrawOver = [](const Case& c, int rop) {
        NewGame();
        c.arrange();
        for (Bomb& b : game.bombs)
            b.countdown = 100; // no drop: a drop's column is drawn at random
        const KobCellGrid screen = {0, 0, CELL_WIDTH, CELL_HEIGHT, 16, 15};
        Kob_DrawSpriteGrid(game.screenSurface, game.sheetSurface, SPR_BLANK, screen, rop);
        RedrawPlayfield();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < PLAYFIELD_HEIGHT; ++y)
            for (int x = 0; x < PLAYFIELD_WIDTH; ++x)
                pixels.push_back(Screen(x, y + 1));
        return pixels;
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> overBlack = redrawOver(c, KOB_ROP_COPY);
        const std::vector<uint32_t> overLit = redrawOver(c, KOB_ROP_NOTCOPY);
        ASSERT_EQ(overLit.size(), overBlack.size());
        const size_t differ = static_cast<size_t>(
            std::mismatch(overLit.begin(), overLit.end(), overBlack.begin()).first -
            overLit.begin());
        EXPECT_EQ(differ, overLit.size())
            << c.name << ": first differs at (" << differ % PLAYFIELD_WIDTH << ", "
            << differ / PLAYFIELD_WIDTH << ") up from the bottom";
    }
}

TEST_F(PlayfieldTest, RepaintKeepsErosionExceptUnderLiveInvaders)
{
    NewGame();
    // A hole in the first shield, and a live invader's cell over the third.
    Kob_DrawSprite(game.shieldSurface, game.sheetSurface, SPR_SHOT_ERASE, 80, 110, KOB_ROP_COPY);
    game.fleetX = 342 - 32 * 7;
    game.fleetY = 96 + 84; // row 3 at y = 96
    RedrawPlayfield();
    EXPECT_EQ(Screen(80, 111), 0u);
    EXPECT_NE(Screen(90, 111), 0u);
    // The invader's cell was blanked on the shield surface and copied back.
    EXPECT_EQ(Shield(342 + 2, 97), 0u);
    EXPECT_EQ(Screen(342 + 2, 97), 0u);
}

// The shield surface is lit only in the shields' band: besides the shields
// the game draws nothing there but black cells and shot erasers. A live
// invader eats into a shield with any row of its cell over the band.
TEST_F(PlayfieldTest, InvadersEatIntoTheShieldsBandOnly)
{
    NewGame();
    for (int id : {SPR_BLANK, SPR_SHOT_ERASE}) {
        const KobSprite* sprite = nullptr;
        for (int i = 0; i < kobSheet.count; ++i)
            if (kobSprites[i].id == id)
                sprite = &kobSprites[i];
        ASSERT_NE(sprite, nullptr) << id;
        EXPECT_FALSE(AnyLit(game.sheetSurface, sprite->x, sprite->y, sprite->w, sprite->h)) << id;
    }
    const int bandTop = SHIELD_Y + SHIELD_HEIGHT;
    EXPECT_FALSE(AnyLit(game.shieldSurface, 0, 0, PLAYFIELD_WIDTH, SHIELD_Y));
    EXPECT_FALSE(
        AnyLit(game.shieldSurface, 0, bandTop, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT - bandTop));

    struct Case {
        const char* name;
        int cellY;     // the bottom row of row 0's cells
        int shieldRow; // a shield row the cell covers, or one just beyond it
        bool eaten;
    };
    const Case cases[] = {
        {"the cell's bottom row on the band's top row", bandTop - 1, bandTop - 1, true},
        {"the cell just above the band", bandTop, bandTop - 1, false},
        {"the cell's top row on the band's bottom row", SHIELD_Y + 1 - CELL_HEIGHT, SHIELD_Y, true},
        {"the cell just below the band", SHIELD_Y - CELL_HEIGHT, SHIELD_Y, false},
    };
    const int16_t x = SHIELD_FIRST_X + SHIELD_PITCH * 2 + SHIELD_WIDTH / 2;
    for (const Case& c : cases) {
        NewGame();
        ASSERT_NE(Shield(x, c.shieldRow + 1), 0u) << c.name;
        // One live cell, the first.
        game.rowFirst = game.rowLast = game.colFirst = game.colLast = 0;
        game.fleetX = x;
        game.fleetY = static_cast<int16_t>(c.cellY);
        DrawFleet();
        EXPECT_EQ(Shield(x, c.shieldRow + 1) == 0, c.eaten) << c.name;
    }
}

// However many parts a whole redraw copies, the host hears of it once, of
// the rectangle around them; drawing with no redraw under way is told at once.
TEST_F(PlayfieldTest, AWholeRedrawTellsTheHostOnce)
{
    StartPlaying();
    VirtualKeepShows(true);
    RedrawPlayfield();
    const std::vector<VirtualShowRecord> redraw = VirtualShows();
    VirtualKeepShows(true);
    DrawCannon();
    DrawFleet();
    const std::vector<VirtualShowRecord> parts = VirtualShows();
    VirtualKeepShows(false);
    ASSERT_EQ(redraw.size(), 1u);
    EXPECT_EQ(redraw[0].x, 0);
    EXPECT_EQ(redraw[0].y, 0);
    EXPECT_EQ(redraw[0].w, PLAYFIELD_WIDTH);
    EXPECT_EQ(redraw[0].h, PLAYFIELD_HEIGHT);
    EXPECT_GE(parts.size(), 2u);
}
