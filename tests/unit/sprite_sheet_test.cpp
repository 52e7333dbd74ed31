// The sprite table and the sheet's packing, bitmap loading into cells, and
// drawing sprites (whole, in part, or an area of a sprite's size).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kob_surface.h"
#include "platform/kob_window.h"

namespace {

constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr uint32_t YELLOW = 0x0000FFFF;

class SpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kob_ResetSurfaces();
        kobDrawWindow = nullptr;
        ASSERT_EQ(Kob_OpenWindowSurface(&screen, 480, 400), KOB_OK);
    }
    void TearDown() override { Kob_ResetSurfaces(); }

    void MakeSheet(int w, int h) { ASSERT_EQ(Kob_InitSpriteSheet(screen, &sheet, w, h), KOB_OK); }

    std::vector<uint32_t> Pixels(int16_t s)
    {
        std::vector<uint32_t> out(static_cast<size_t>(kobSurfaces[s].width) *
                                  kobSurfaces[s].height);
        EXPECT_TRUE(Kob_CopySurfacePixels(s, out.data()));
        return out;
    }

    int16_t screen = -1;
    int16_t sheet = -1;
};

struct Cell {
    int id, w, h, x, y; // size asked for, and where the cell lands
};

// The game's registration order and cell sizes, and the layout they give on a
// 480 x 400 sheet: 17 cells in the first row (ending at x = 472), the rest in
// a second row 28 up, the tallest cell of the first.
const Cell GAME_CATALOGUE[] = {
    {401, 2, 5, 0, 0},      {402, 2, 5, 2, 0},      {400, 32, 12, 4, 0},    {404, 32, 20, 36, 0},
    {455, 20, 20, 68, 0},   {405, 32, 28, 88, 0},   {406, 32, 28, 120, 0},  {407, 32, 28, 152, 0},
    {408, 32, 28, 184, 0},  {409, 32, 28, 216, 0},  {410, 32, 28, 248, 0},  {411, 32, 28, 280, 0},
    {412, 32, 28, 312, 0},  {413, 32, 28, 344, 0},  {450, 32, 18, 376, 0},  {451, 32, 18, 408, 0},
    {452, 32, 18, 440, 0},  {453, 32, 18, 0, 28},   {454, 32, 18, 32, 28},  {430, 16, 16, 64, 28},
    {431, 16, 16, 80, 28},  {432, 16, 16, 96, 28},  {433, 16, 16, 112, 28}, {456, 16, 16, 128, 28},
    {434, 48, 32, 144, 28}, {435, 32, 24, 192, 28},
};

TEST_F(SpriteSheetTest, GameCataloguePacksIntoTwoRows)
{
    MakeSheet(480, 400);
    for (const Cell& c : GAME_CATALOGUE)
        ASSERT_EQ(Kob_AddSprite(sheet, c.id, c.w, c.h), KOB_OK) << c.id;
    ASSERT_EQ(kobSheet.count, 26);
    for (int i = 0; i < 26; ++i) {
        const Cell& c = GAME_CATALOGUE[i];
        const KobSprite& s = kobSprites[i];
        EXPECT_EQ(s.id, c.id);
        EXPECT_EQ(s.x, c.x) << c.id;
        EXPECT_EQ(s.y, c.y) << c.id;
        EXPECT_EQ(s.w, c.w) << c.id;
        EXPECT_EQ(s.h, c.h) << c.id;
    }
    EXPECT_EQ(kobSprites[16].x + kobSprites[16].w, 472);
    EXPECT_EQ(kobSheet.cursorX, 224);
    EXPECT_EQ(kobSheet.cursorY, 28);
    EXPECT_EQ(kobSheet.rowHeight, 32);
}

struct PackStep {
    int w, h;
    int result;
    int x, y;                               // where the cell went (when registered)
    int cursorX, cursorY, rowHeight, count; // the sheet afterwards
};

struct PackCase {
    const char* name;
    int sheetW, sheetH;
    std::vector<PackStep> steps;
};

// Packing on small sheets, 401 (a real 2 x 8 bitmap) in every cell: cells
// larger than the bitmap are still cells.
TEST_F(SpriteSheetTest, PackingRowsAndAFullSheet)
{
    const PackCase cases[] = {
        {"a row filled exactly moves the cursor at once",
         100,
         50,
         {{60, 10, 0, 0, 0, 60, 0, 10, 1},
          {40, 20, 0, 60, 0, 0, 20, 0, 2},
          {10, 5, 0, 0, 20, 10, 20, 5, 3}}},
        {"a cell too wide for the row's rest starts a new row",
         100,
         50,
         {{70, 10, 0, 0, 0, 70, 0, 10, 1}, {40, 5, 0, 0, 10, 40, 10, 5, 2}}},
        {"the registration that fills the last row reports 10",
         64,
         20,
         {{32, 20, 0, 0, 0, 32, 0, 20, 1},
          {32, 20, KOB_ERR_SHEET_FULL, 32, 0, 0, 20, 0, 2},
          {1, 1, KOB_ERR_SHEET_FULL, -1, -1, 0, 20, 0, 2}}},
        {"a cell taller than the sheet's rest is refused",
         64,
         20,
         {{10, 15, 0, 0, 0, 10, 0, 15, 1},
          {60, 5, 0, 0, 15, 60, 15, 5, 2},
          {10, 6, KOB_ERR_SHEET_FULL, -1, -1, 0, 20, 0, 2}}},
        {"a cell wider than an empty row is refused, nothing moves",
         64,
         20,
         {{65, 5, KOB_ERR_SHEET_FULL, -1, -1, 0, 0, 0, 0}, {64, 5, 0, 0, 0, 0, 5, 0, 1}}},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSheet(c.sheetW, c.sheetH);
        for (const PackStep& s : c.steps) {
            const int before = kobSheet.count;
            EXPECT_EQ(Kob_AddSprite(sheet, 401, s.w, s.h), s.result) << s.w << "x" << s.h;
            if (kobSheet.count > before) {
                EXPECT_EQ(kobSprites[before].x, s.x);
                EXPECT_EQ(kobSprites[before].y, s.y);
            }
            EXPECT_EQ(kobSheet.cursorX, s.cursorX);
            EXPECT_EQ(kobSheet.cursorY, s.cursorY);
            EXPECT_EQ(kobSheet.rowHeight, s.rowHeight);
            EXPECT_EQ(kobSheet.count, s.count);
        }
        Kob_FreeSurface(sheet);
    }
}

// A failed load registers nothing, but a row begun for it stays begun.
TEST_F(SpriteSheetTest, LoadFailureKeepsTheNewRow)
{
    MakeSheet(64, 40);
    ASSERT_EQ(Kob_AddSprite(sheet, 401, 2, 5), KOB_OK);
    EXPECT_EQ(Kob_AddSprite(sheet, 999, 63, 5), KOB_ERR_LOAD);
    EXPECT_EQ(kobSheet.count, 1);
    EXPECT_EQ(kobSheet.cursorX, 0);
    EXPECT_EQ(kobSheet.cursorY, 5);
    EXPECT_EQ(kobSheet.rowHeight, 0);
    EXPECT_EQ(Kob_DrawSprite(screen, sheet, 999, 0, 0, KOB_ROP_COPY), KOB_ERR_NO_SPRITE);
    // A sheet surface not in use cannot be loaded into either.
    EXPECT_EQ(Kob_AddSprite(-1, 401, 2, 5), KOB_ERR_LOAD);
    EXPECT_EQ(kobSheet.count, 1);
}

TEST_F(SpriteSheetTest, TheTwoHundredFiftySeventhRegistrationChangesNothing)
{
    MakeSheet(480, 400);
    for (int i = 0; i < KOB_SPRITE_COUNT; ++i)
        ASSERT_EQ(Kob_AddSprite(sheet, 401, 1, 1), KOB_OK) << i;
    KobSprite table[KOB_SPRITE_COUNT];
    std::memcpy(table, kobSprites, sizeof table);
    const KobSpriteSheet before = kobSheet;
    EXPECT_EQ(Kob_AddSprite(sheet, 402, 2, 5), KOB_ERR_SHEET_FULL);
    EXPECT_EQ(std::memcmp(table, kobSprites, sizeof table), 0);
    EXPECT_EQ(std::memcmp(&before, &kobSheet, sizeof before), 0);
    EXPECT_EQ(Kob_DrawSprite(screen, sheet, 402, 0, 0, KOB_ROP_COPY), KOB_ERR_NO_SPRITE);
}

// Registered on a fresh sheet: the game's catalogue.
class GameSheetTest : public SpriteSheetTest {
protected:
    void SetUp() override
    {
        SpriteSheetTest::SetUp();
        MakeSheet(480, 400);
        for (const Cell& c : GAME_CATALOGUE)
            Kob_AddSprite(sheet, c.id, c.w, c.h);
    }
};

// Unknown ids draw nothing, whatever lay on the screen: 414 is the second
// frame of a dead cell, 0 matches only the table's empty entries.
TEST_F(GameSheetTest, UnregisteredIdDrawsNothing)
{
    Kob_DrawSprite(screen, sheet, 400, 100, 100, KOB_ROP_COPY);
    const std::vector<uint32_t> before = Pixels(screen);
    for (int id : {414, 0, 403, -1, 999}) {
        EXPECT_EQ(Kob_DrawSprite(screen, sheet, id, 100, 100, KOB_ROP_COPY), KOB_ERR_NO_SPRITE)
            << id;
        EXPECT_EQ(Kob_CopySpriteArea(screen, sheet, id, 100, 100, KOB_ROP_COPY), KOB_ERR_NO_SPRITE);
        EXPECT_EQ(Kob_DrawSpritePart(screen, sheet, id, 0, 0, KOB_ROP_COPY, 0, 0, 1, 1),
                  KOB_ERR_NO_SPRITE);
    }
    EXPECT_EQ(Pixels(screen), before);
}

// A sprite at (x, 0) on a 400-high surface covers device rows 400 - h .. 399.
TEST_F(GameSheetTest, SpriteAtTheBottomEdge)
{
    ASSERT_EQ(Kob_DrawSprite(screen, sheet, 400, 0, 0, KOB_ROP_COPY), KOB_OK);
    EXPECT_EQ(Kob_GetPixel(screen, 0, 0), KOB_CLR_INVALID);
    for (int y = 1; y <= 12; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_NE(Kob_GetPixel(screen, x, y), 0u) << x << "," << y;
    EXPECT_EQ(Kob_GetPixel(screen, 0, 13), 0u);
    EXPECT_EQ(Kob_GetPixel(screen, 32, 1), 0u);
    // A plain copy of a black sprite erases.
    ASSERT_EQ(Kob_DrawSprite(screen, sheet, 413, 0, 0, KOB_ROP_COPY), KOB_OK);
    for (int y = 1; y <= 28; ++y)
        ASSERT_EQ(Kob_GetPixel(screen, 5, y), 0u) << y;
}

// A cell smaller than its bitmap holds the bitmap's top rows and left
// columns. The shot's 2 x 8 bitmap is one colour a column; the cannon's top
// five rows are its barrel tip (4 wide) and barrel (2 wide), not its base.
TEST_F(GameSheetTest, SmallCellKeepsTheBitmapsTopRows)
{
    ASSERT_EQ(Kob_DrawSprite(screen, sheet, 402, 10, 100, KOB_ROP_COPY), KOB_OK);
    for (int y = 101; y <= 105; ++y) {
        EXPECT_EQ(Kob_GetPixel(screen, 10, y), WHITE) << y;
        EXPECT_EQ(Kob_GetPixel(screen, 11, y), YELLOW) << y;
    }
    EXPECT_EQ(Kob_GetPixel(screen, 10, 106), 0u);
    EXPECT_EQ(Kob_GetPixel(screen, 10, 100), 0u);

    Kob_ResetSurfaces();
    ASSERT_EQ(Kob_OpenWindowSurface(&screen, 480, 400), KOB_OK);
    MakeSheet(480, 400);
    ASSERT_EQ(Kob_AddSprite(sheet, 404, 32, 5), KOB_OK);
    ASSERT_EQ(Kob_DrawSprite(screen, sheet, 404, 0, 0, KOB_ROP_COPY), KOB_OK);
    // Rows from the top of the 5-row cell: read at y = 5 (top) .. 1 (bottom).
    const char* expected[5] = {
        "................................", "..............XXXX..............",
        "..............XXXX..............", "...............XX...............",
        "...............XX...............",
    };
    for (int row = 0; row < 5; ++row)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(Kob_GetPixel(screen, x, 5 - row) != 0, expected[row][x] == 'X')
                << "row " << row << " column " << x;
    EXPECT_EQ(Kob_GetPixel(screen, 15, 6), 0u);
}

// The sprite operations check only their target: a sheet or source not in
// use draws nothing and still reports success.
TEST_F(GameSheetTest, OnlyTheTargetIsChecked)
{
    int16_t other = -1;
    ASSERT_EQ(Kob_CreateSurface(screen, &other, 480, 400), KOB_OK);
    ASSERT_EQ(Kob_FreeSurface(other), KOB_OK);
    EXPECT_EQ(Kob_DrawSprite(other, sheet, 400, 0, 0, KOB_ROP_COPY), KOB_ERR_UNUSED);
    EXPECT_EQ(Kob_CopySpriteArea(other, sheet, 400, 0, 0, KOB_ROP_COPY), KOB_ERR_UNUSED);
    EXPECT_EQ(Kob_DrawSpritePart(other, sheet, 400, 0, 0, KOB_ROP_COPY, 0, 0, 1, 1),
              KOB_ERR_UNUSED);
    EXPECT_EQ(Kob_DrawSprite(screen, other, 400, 0, 0, KOB_ROP_COPY), KOB_OK);
    EXPECT_EQ(Kob_CopySpriteArea(screen, -1, 400, 0, 0, KOB_ROP_COPY), KOB_OK);
    for (uint32_t p : Pixels(screen))
        ASSERT_EQ(p, 0u);
    // Freeing the sheet does not clear its ready flag.
    EXPECT_EQ(Kob_SpriteSheetReady(), 1);
    ASSERT_EQ(Kob_FreeSurface(sheet), KOB_OK);
    EXPECT_EQ(Kob_SpriteSheetReady(), 1);
    EXPECT_EQ(Kob_DrawSprite(screen, sheet, 400, 0, 0, KOB_ROP_COPY), KOB_OK);
    for (uint32_t p : Pixels(screen))
        ASSERT_EQ(p, 0u);
    int16_t handle = 3;
    EXPECT_EQ(Kob_InitSpriteSheet(-1, &handle, 480, 400), KOB_ERR_UNUSED);
}

// The part's bottom-left corner goes to (x, y); parts must lie in the sprite.
TEST_F(GameSheetTest, SpritePartsStayInsideTheSprite)
{
    struct Case {
        int partX, partY, partW, partH;
        int result;
    };
    const Case cases[] = {
        {0, 0, 2, 5, KOB_OK},           {1, 0, 1, 5, KOB_OK},
        {0, 3, 2, 2, KOB_OK},           {-1, 0, 1, 1, KOB_ERR_OUTSIDE},
        {0, -1, 1, 1, KOB_ERR_OUTSIDE}, {1, 0, 2, 1, KOB_ERR_OUTSIDE},
        {0, 4, 1, 2, KOB_ERR_OUTSIDE},  {2, 0, 1, 1, KOB_ERR_OUTSIDE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kob_DrawSpritePart(screen, sheet, 402, 50, 50, KOB_ROP_COPY, c.partX, c.partY,
                                     c.partW, c.partH),
                  c.result)
            << c.partX << "," << c.partY << " " << c.partW << "x" << c.partH;
    // The shot's right (yellow) column alone, two rows high, at (200, 20).
    ASSERT_EQ(Kob_DrawSpritePart(screen, sheet, 402, 200, 20, KOB_ROP_COPY, 1, 0, 1, 2), KOB_OK);
    EXPECT_EQ(Kob_GetPixel(screen, 200, 21), YELLOW);
    EXPECT_EQ(Kob_GetPixel(screen, 200, 22), YELLOW);
    EXPECT_EQ(Kob_GetPixel(screen, 200, 23), 0u);
    EXPECT_EQ(Kob_GetPixel(screen, 201, 21), 0u);
}

// An area of the sprite's size is copied to the same place on the target.
TEST_F(GameSheetTest, SpriteAreaCopiesInPlace)
{
    int16_t shields = -1;
    ASSERT_EQ(Kob_CreateSurface(screen, &shields, 480, 400), KOB_OK);
    Kob_DrawSprite(shields, sheet, 434, 68, 96, KOB_ROP_COPY);
    Kob_DrawSprite(shields, sheet, 400, 200, 200, KOB_ROP_COPY); // outside the area
    ASSERT_EQ(Kob_CopySpriteArea(screen, shields, 434, 68, 96, KOB_ROP_COPY), KOB_OK);
    for (int y = 97; y <= 128; ++y)
        for (int x = 68; x < 68 + 48; ++x)
            ASSERT_EQ(Kob_GetPixel(screen, x, y), Kob_GetPixel(shields, x, y)) << x << "," << y;
    EXPECT_NE(Kob_GetPixel(screen, 68, 97), 0u);
    EXPECT_EQ(Kob_GetPixel(screen, 200, 201), 0u);
}

} // namespace
