/*
 * Checks what follows a hit on the cannon: the five blast frames, the loss of a life, the best
 * score table and the banner that slides in once the game is over. Expected pictures are drawn on
 * a second surface, scratch, from the game's own sprite sheet and compared with the screen pixel
 * by pixel. TickWork moves the game on by one blast frame or by one count towards the next banner
 * action, so the tests count ticks; banner actions come 11 ticks apart and flip animFrame.
 */
#include "tests/unit/game_fixture.h"

namespace {

// The banner as it should read, row 0 at the top.
const char* const BANNER[12] = {
    ".111..11..1...1.111.....", "1....1..1.11.11.1.......", "1.11.1111.1.1.1.111.....",
    "1..1.1..1.1...1.1.......", "1111.1..1.1...1.111.....", "........................",
    "........................", ".11..1...1.111.111......", "1..1.1...1.1...1..1.....",
    "1..1..1.1..111.111......", "1..1..1.1..1...1.1......", ".11....1...111.1..1.....",
};

} // namespace

class GameOverTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ASSERT_EQ(
            Kob_CreateSurface(game.screenSurface, &scratch, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT), 0);
    }
    void TearDown() override
    {
        Kob_FreeSurface(scratch);
        GameFixture::TearDown();
    }

    // True when the screen's w x h rectangle at (x, y) shows what the
    // scratch surface shows there.
    bool SameAsScratch(int x, int y, int w, int h) const
    {
        // Reading is one row above drawing: a sprite drawn at y has its bottom row at y + 1.
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (Kob_GetPixel(game.screenSurface, i, j + 1) != Kob_GetPixel(scratch, i, j + 1))
                    return false;
        return true;
    }
    void ClearScratch() const { ClearCells(scratch, 0, 0, 16, 15); }
    void DrawOnScratch(int id, int x, int y) const
    {
        // Since the sheet is shared, a change made by ChangeSheetRow shows up in the expected
        // picture too.
        Kob_DrawSprite(scratch, game.sheetSurface, id, x, y, KOB_ROP_COPY);
    }
    // The first n banner columns flush with the right edge, in the given frame.
    void BannerOnScratch(int n, int frame) const
    {
        ClearScratch();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < 12; ++j) {
                // Even rows take 430 + frame and odd rows two more, so in frame 1 rows 0 and 1 use
                // 431 and 433. Row 0 goes at y 350 and row 11 at 350 - 176 = 174, the bottom of
                // the rectangle the tests compare.
                const int id = BANNER[j][i] == '.' ? SPR_BLOCK_BLANK : 430 + frame + 2 * (j % 2);
                DrawOnScratch(id, PLAYFIELD_WIDTH - 16 * n + 16 * i, 350 - 16 * j);
            }
    }
    static void Draw(int id, int x, int y)
    {
        Kob_DrawSprite(game.screenSurface, game.sheetSurface, id, x, y, KOB_ROP_COPY);
    }
    // Row `row` (from the bottom) of a sprite in the sheet becomes the row
    // above it of the next sprite, where the block frames differ from it.
    static void ChangeSheetRow(int id, int row)
    {
        const KobSprite* sprite = nullptr;
        for (int i = 0; i < kobSheet.count; ++i)
            if (kobSprites[i].id == id)
                sprite = &kobSprites[i];
        ASSERT_NE(sprite, nullptr);
        // The sheet is both source and target. With id n and row 4, row 5 of sprite n + 1 is
        // copied over row 4 of sprite n. The change lasts until the test ends, as SetUp makes a
        // new sheet.
        Kob_DrawSpritePart(game.sheetSurface, game.sheetSurface, id + 1, sprite->x, sprite->y + row,
                           KOB_ROP_COPY, 0, row + 1, 16, 1);
    }
    int16_t scratch = -1;
};

TEST_F(GameOverTest, ExplosionShowsFiveFramesWithFallingTones)
{
    StartPlaying();
    game.cannonX = 200;
    DrawCannon();
    game.soundOn = 1;
    CannonHit();
    ASSERT_EQ(game.playState, PLAY_DYING);
    for (int f = 0; f < 5; ++f) {
        ClearTones();
        TickWork();
        // blastFrame names the frame the next tick will draw: the tick that drew 450 leaves 451.
        EXPECT_EQ(game.blastFrame, 451 + f);
        const auto tones = QueuedTones();
        ASSERT_EQ(tones.size(), 1u) << f;
        // The tones run 160, 120, 80, 40, 0: the last frame still queues one, with frequency 0.
        EXPECT_EQ(tones[0].frequency, 160 - 40 * f);
        EXPECT_EQ(tones[0].duration, 50);
        EXPECT_EQ(TakeTickPause(), 100) << f;
        ClearScratch();
        DrawOnScratch(450 + f, 200, 48);
        EXPECT_TRUE(SameAsScratch(200, 48, 32, 18)) << "frame " << 450 + f;
        // The blast covers 18 rows and the cannon 20, so the row at 48 + 18 = 66, read at 67,
        // still shows the cannon.
        EXPECT_TRUE(Kob_GetPixel(game.screenSurface, 214, 67) != 0) << "the barrel's tip stays";
        EXPECT_EQ(game.lives, 3);
    }
    ClearTones();
    TickWork();
    EXPECT_TRUE(QueuedTones().empty());
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.playState, PLAY_WAIT);
    EXPECT_EQ(game.cannonX, 200) << "the next cannon starts where this one was";
    EXPECT_EQ(TakeTickPause(), 100);
    // Every bomb waits its reload, less the redraw's count.
    for (const Bomb& b : game.bombs)
        EXPECT_EQ(b.countdown, game.bombReload - 1);
}

TEST_F(GameOverTest, ThreeLossesEndTheGameAndEnterTheScore)
{
    struct Loss {
        int lives;
        int state;
        int pause;
    };
    StartPlaying();
    game.score = 800;
    game.level = 4;
    const int16_t best[3] = {700, 500, 200};
    for (int i = 0; i < 3; ++i) {
        game.bestScore[i] = best[i];
        game.bestLevel[i] = static_cast<int16_t>(3 - i);
    }
    for (Loss l : {Loss{2, PLAY_WAIT, 100}, Loss{1, PLAY_WAIT, 100}, Loss{0, PLAY_OVER, 0}}) {
        // A loss with lives left ends in PLAY_WAIT, so the state is put back to PLAY_RUN by hand
        // before the next hit.
        game.playState = PLAY_RUN;
        CannonHit();
        for (int call = 0; call < 5; ++call) {
            TickWork();
            // Taking the pause after every blast tick makes the value read after the sixth tick
            // that tick's own: 100 before a next cannon, 0 at the end of the game.
            TakeTickPause();
        }
        TickWork();
        EXPECT_EQ(game.lives, l.lives);
        EXPECT_EQ(game.playState, l.state);
        EXPECT_EQ(TakeTickPause(), l.pause);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(AnyLit(game.screenSurface, 32 * i, 4, 32, 20), i < l.lives)
                << "spare cannon " << i << " with " << l.lives << " left";
        if (l.lives > 0) {
            EXPECT_EQ(game.bestScore[0], 700) << "entered before the end";
        }
    }
    const int scores[3] = {800, 700, 500};
    const int levels[3] = {4, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game.bestScore[i], scores[i]) << i;
        EXPECT_EQ(game.bestLevel[i], levels[i]) << i;
    }
}

TEST_F(GameOverTest, InsertBestScoreKeepsTheTableOrdered)
{
    struct Case {
        int score, level;
        int scores[3], levels[3]; // the table afterwards
    };
    // A new score goes in below every entry it does not beat, and the last one falls out. So 500
    // lands behind the old 500, 201 replaces 200, and a second 200 changes nothing. Level 4 is in
    // no old entry, so it shows where the new score went.
    const Case cases[] = {
        {800, 4, {800, 700, 500}, {4, 3, 2}}, {600, 4, {700, 600, 500}, {3, 4, 2}},
        {500, 4, {700, 500, 500}, {3, 2, 4}}, // equal to the second: goes third
        {201, 4, {700, 500, 201}, {3, 2, 4}}, {200, 4, {700, 500, 200}, {3, 2, 1}},
        {-5, 4, {700, 500, 200}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        game.bestScore[0] = 700, game.bestScore[1] = 500, game.bestScore[2] = 200;
        game.bestLevel[0] = 3, game.bestLevel[1] = 2, game.bestLevel[2] = 1;
        InsertBestScore(static_cast<int16_t>(c.score), static_cast<int16_t>(c.level));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(game.bestScore[i], c.scores[i]) << c.score << ", entry " << i;
            EXPECT_EQ(game.bestLevel[i], c.levels[i]) << c.score << ", entry " << i;
        }
    }
    // A first game of 0 points against an empty table enters nothing.
    for (int i = 0; i < 3; ++i)
        game.bestScore[i] = game.bestLevel[i] = 0;
    InsertBestScore(0, 1);
    // The score would be 0 either way; only a level of 1 could show that the game had been
    // entered.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(game.bestLevel[i], 0);
}

TEST_F(GameOverTest, BannerSlidesInFromTheRightOneColumnPerAction)
{
    StartPlaying();
    game.playState = PLAY_OVER;
    game.stepTimer = 0;
    // What the end of the game left on the screen.
    std::vector<uint32_t> before(PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT);
    Kob_CopySurfacePixels(game.screenSurface, before.data());
    for (int t = 1; t <= 10; ++t)
        TickWork();
    std::vector<uint32_t> now(PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT);
    Kob_CopySurfacePixels(game.screenSurface, now.data());
    EXPECT_TRUE(now == before) << "drawn before the 11th tick";
    // This is the number of columns the next action will show, 1 before the first.
    EXPECT_EQ(game.bannerColumns, 1);

    int frame = game.animFrame;
    for (int action = 1; action <= 25; ++action) {
        // The first action skips this wait, since ten ticks have already run above.
        for (int t = 1; t < 11 && action > 1; ++t)
            TickWork();
        TickWork();
        frame = 1 - frame;
        ASSERT_EQ(game.animFrame, frame) << "action " << action;
        const int shown = action < 24 ? action : 24;
        // The count stays at 24 once the banner is whole, so action 25 redraws it in place with
        // the other frame.
        EXPECT_EQ(game.bannerColumns, action < 24 ? action + 1 : 24);
        BannerOnScratch(shown, frame);
        EXPECT_TRUE(SameAsScratch(PLAYFIELD_WIDTH - 16 * shown, 174, 16 * shown, 192))
            << "action " << action;
        if (shown < 24) {
            // Left of the banner the playfield stands as the game left it.
            Kob_CopySurfacePixels(game.screenSurface, now.data());
            const int left = PLAYFIELD_WIDTH - 16 * shown - 1;
            for (int y = 0; y < PLAYFIELD_HEIGHT; ++y)
                ASSERT_EQ(now[y * PLAYFIELD_WIDTH + left], before[y * PLAYFIELD_WIDTH + left])
                    << "action " << action;
        }
    }
}

// A redraw draws only what it changes, from what the last one left; drawing
// on the screen or the sheet in between must not show through.
TEST_F(GameOverTest, EveryRedrawLeavesTheWholeBannerWhateverWasDrawnBetween)
{
    struct Between {
        int action; // drawn before this action's redraw
        const char* what;
        void (*draw)();
    };
    // Banner column i of 24 at row j: x 96 + 16 i, y 350 - 16 j.
    static const Between betweens[] = {
        {5, "a blank over a lit tile", [] { Draw(SPR_BLOCK_BLANK, 480 - 16 * 4, 350); }},
        {12, "a changed frame during the slide", [] { ChangeSheetRow(SPR_BLOCK + 2, 4); }},
        {26, "a blank over a lit tile", [] { Draw(SPR_BLOCK_BLANK, 96 + 16 * 1, 350); }},
        {27, "a block over a blank tile", [] { Draw(SPR_BLOCK + 2, 96 + 16 * 3, 350 - 16 * 5); }},
        {29, "a changed frame in the sheet", [] { ChangeSheetRow(SPR_BLOCK + 1, 5); }},
        {30, "the same frame changed again", [] { ChangeSheetRow(SPR_BLOCK + 1, 6); }},
        {32, "a whole redraw of the playfield", RedrawPlayfield},
    };
    StartPlaying();
    game.playState = PLAY_OVER;
    game.stepTimer = 0;
    int frame = game.animFrame;
    for (int action = 1; action <= 36; ++action) {
        for (int t = 1; t < 11; ++t)
            TickWork();
        std::string drawn = "nothing";
        for (const Between& b : betweens)
            if (b.action == action) {
                // It runs after the tenth tick, right before the tick that redraws, so no other
                // tick comes between the damage and the redraw.
                b.draw();
                drawn = b.what;
            }
        TickWork();
        frame = 1 - frame;
        ASSERT_EQ(game.animFrame, frame);
        const int shown = action < 24 ? action : 24;
        BannerOnScratch(shown, frame);
        EXPECT_TRUE(SameAsScratch(PLAYFIELD_WIDTH - 16 * shown, 174, 16 * shown, 192))
            << "action " << action << " after " << drawn;
    }
}

TEST_F(GameOverTest, TheCountLeftByThePaceDecidesTheFirstAction)
{
    struct Case {
        int stepTimer;
        int firstActionTick;
    };
    // The action comes once the count passes 10: from 5, the sixth tick makes it 11. A count
    // already past that, such as 31, acts on the first tick, so a test for an exact match would
    // not do.
    for (Case c : {Case{0, 11}, Case{5, 6}, Case{10, 1}, Case{31, 1}}) {
        StartPlaying();
        game.playState = PLAY_OVER;
        game.stepTimer = static_cast<int16_t>(c.stepTimer);
        int tick = 0;
        while (game.bannerColumns == 1 && tick < 20) {
            TickWork();
            ++tick;
        }
        EXPECT_EQ(tick, c.firstActionTick) << "stepTimer " << c.stepTimer;
    }
}

TEST_F(GameOverTest, ARepaintDuringGameOverBlanksTheBannerUntilTheNextAction)
{
    StartPlaying();
    game.playState = PLAY_OVER;
    // From 10 a single tick brings the first action, which shows one column at x 464 and raises
    // bannerColumns to 2.
    game.stepTimer = 10;
    TickWork();
    ASSERT_EQ(game.bannerColumns, 2);
    RedrawPlayfield();
    EXPECT_FALSE(AnyLit(game.screenSurface, 464, 174, 16, 192));
    for (int t = 0; t < 11; ++t)
        TickWork();
    // Eleven ticks later the second action shows two columns, from x 448 on.
    EXPECT_TRUE(AnyLit(game.screenSurface, 448, 174, 32, 192));
}
