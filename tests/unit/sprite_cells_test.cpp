// Kob_RedrawSpriteCells: whatever was drawn between two redraws, on the
// target or on the sheet, each leaves the pixels of drawing every cell with
// Kob_DrawSprite, and a redraw draws (and shows) only the cells that change.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "hosts/virtual/records.h"
#include "platform/kob_surface.h"
#include "platform/kob_window.h"

namespace {

constexpr int WIDE = 405;  // 32 wide: cells 16 apart would cover each other
constexpr int BLANK = 456; // the banner's blank tile
constexpr int ROWS = 4, COLUMNS = 6;

class SpriteCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kob_ResetSurfaces();
        kobDrawWindow = nullptr;
        ASSERT_EQ(Kob_OpenWindowSurface(&screen, 480, 400), KOB_OK);
        ASSERT_EQ(Kob_CreateSurface(screen, &plain, 480, 400), KOB_OK);
        ASSERT_EQ(Kob_InitSpriteSheet(screen, &sheet, 480, 100), KOB_OK);
        for (int id : {430, 431, 432, 433, BLANK})
            ASSERT_EQ(Kob_AddSprite(sheet, id, 16, 16), KOB_OK);
        ASSERT_EQ(Kob_AddSprite(sheet, WIDE, 32, 16), KOB_OK);
    }
    void TearDown() override
    {
        VirtualKeepShows(false);
        Kob_ResetSurfaces();
    }

    // The cells of a banner-like grid: rows going down from (x, 300).
    static KobSpriteCells Cells(const std::vector<int>& ids, long long x, int columns,
                                long long pitchX = 16)
    {
        return {x, 300, pitchX, -16, columns, ROWS, ids.data()};
    }
    // Both surfaces: the redraw on the screen, every cell drawn on `plain`.
    int Redraw(const KobSpriteCells& cells)
    {
        for (int j = 0; j < cells.rows; ++j)
            for (int k = 0; k < cells.columns; ++k)
                Kob_DrawSprite(plain, sheet, cells.ids[j * cells.columns + k],
                               static_cast<int>(cells.x + cells.pitchX * k),
                               static_cast<int>(cells.y + cells.pitchY * j), KOB_ROP_COPY);
        return Kob_RedrawSpriteCells(screen, sheet, cells);
    }
    static std::vector<uint32_t> Pixels(int16_t s)
    {
        std::vector<uint32_t> out(480 * 400);
        EXPECT_TRUE(Kob_CopySurfacePixels(s, out.data()));
        return out;
    }
    static uint64_t Changes(int16_t s)
    {
        uint64_t changes = 0;
        Kob_ReadSurfacePixels(
            s, [](const HostPixels&, uint64_t c, void* to) { *static_cast<uint64_t*>(to) = c; },
            &changes);
        return changes;
    }
    // A frame of the banner's kind: lit blocks alternating with blanks.
    static std::vector<int> Frame(int frame, int columns, int blankEvery = 3)
    {
        std::vector<int> ids(static_cast<size_t>(ROWS * columns));
        for (int j = 0; j < ROWS; ++j)
            for (int k = 0; k < columns; ++k)
                ids[static_cast<size_t>(j * columns + k)] =
                    (j + k) % blankEvery == 0 ? BLANK : 430 + frame + 2 * (j % 2);
        return ids;
    }

public:
    int16_t screen = -1, plain = -1, sheet = -1;
};

TEST_F(SpriteCellsTest, EveryRedrawLeavesThePixelsOfDrawingEveryCell)
{
    struct Step {
        const char* what;
        int frame, columns;
        std::function<void(SpriteCellsTest&)> between; // on both surfaces, or the sheet
    };
    auto onBoth = [](int id, int x, int y) {
        return [=](SpriteCellsTest& t) {
            Kob_DrawSprite(t.screen, t.sheet, id, x, y, KOB_ROP_COPY);
            Kob_DrawSprite(t.plain, t.sheet, id, x, y, KOB_ROP_COPY);
        };
    };
    // A row (from the bottom) of the sheet's sprite at x blanked: 431 is at
    // 16, lit in rows 7 and 8.
    auto blankSheetRow = [](int x, int row) {
        return [=](SpriteCellsTest& t) {
            Kob_DrawSpritePart(t.sheet, t.sheet, BLANK, x, row, KOB_ROP_COPY, 0, row, 16, 1);
        };
    };
    const Step steps[] = {
        {"the first redraw", 0, 1, nullptr},
        {"one column more, the frame changed", 1, 2, nullptr},
        {"sliding in", 0, 3, nullptr},
        {"a blank over a lit cell", 1, 4, onBoth(BLANK, 480 - 64 + 16, 300)},
        {"a lit cell over a blank", 0, 5, onBoth(432, 480 - 80, 300)},
        {"the whole width", 1, COLUMNS, nullptr},
        {"the same frame again", 1, COLUMNS, nullptr},
        {"a sheet row of the frame shown blanked", 1, COLUMNS, blankSheetRow(16, 7)},
        {"another row of it blanked", 1, COLUMNS, blankSheetRow(16, 8)},
        {"a drawing elsewhere on the screen", 0, COLUMNS, onBoth(WIDE, 10, 10)},
        {"the frame back", 1, COLUMNS, nullptr},
    };
    for (const Step& step : steps) {
        if (step.between)
            step.between(*this);
        const std::vector<int> ids = Frame(step.frame, step.columns);
        EXPECT_EQ(Redraw(Cells(ids, 480 - 16 * step.columns, step.columns)), KOB_OK) << step.what;
        EXPECT_TRUE(Pixels(screen) == Pixels(plain)) << step.what;
    }
}

TEST_F(SpriteCellsTest, ARedrawDrawsAndShowsOnlyTheCellsThatChange)
{
    std::vector<int> ids = Frame(0, COLUMNS);
    Redraw(Cells(ids, 100, COLUMNS));
    const uint64_t drawn = Changes(screen);
    VirtualKeepShows(true);
    Kob_BeginDrawing(screen);
    Redraw(Cells(ids, 100, COLUMNS));
    Kob_EndDrawing(screen);
    EXPECT_EQ(Changes(screen), drawn) << "an unchanged redraw drew";
    EXPECT_TRUE(VirtualShows().empty());

    // One cell in the second row and third column: only its rectangle.
    ids[1 * COLUMNS + 2] = ids[1 * COLUMNS + 2] == BLANK ? 430 : BLANK;
    Kob_BeginDrawing(screen);
    Redraw(Cells(ids, 100, COLUMNS));
    Kob_EndDrawing(screen);
    const std::vector<VirtualShowRecord> shows = VirtualShows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].x, 100 + 2 * 16);
    EXPECT_EQ(shows[0].w, 16);
    // Within the cell, whose device rows are 100 to 116.
    EXPECT_GE(shows[0].y, 100);
    EXPECT_LE(shows[0].y + shows[0].h, 116);
    EXPECT_GT(shows[0].h, 0);
    EXPECT_TRUE(Pixels(screen) == Pixels(plain));
}

TEST_F(SpriteCellsTest, AMissingSpriteLeavesItsCellsAndTheNextRedrawDrawsThemAll)
{
    std::vector<int> ids = Frame(0, COLUMNS);
    Redraw(Cells(ids, 0, COLUMNS));
    const std::vector<uint32_t> before = Pixels(screen);
    ids[0] = 999; // no such sprite
    EXPECT_EQ(Kob_RedrawSpriteCells(screen, sheet, Cells(ids, 0, COLUMNS)), KOB_ERR_NO_SPRITE);
    EXPECT_TRUE(Pixels(screen) == before) << "the other cells were unchanged";
    // Drawn over behind its back, the screen is repaired whole by the next.
    Kob_DrawSprite(screen, sheet, WIDE, 16, 300, KOB_ROP_COPY);
    ids[0] = 431;
    EXPECT_EQ(Redraw(Cells(ids, 0, COLUMNS)), KOB_OK);
    EXPECT_TRUE(Pixels(screen) == Pixels(plain));
}

TEST_F(SpriteCellsTest, CellsThatCoverEachOtherAreDrawnInOrderEveryTime)
{
    // 32-wide sprites 16 apart: each cell covers half of the one before it,
    // so no cell can be known to show its sprite.
    std::vector<int> ids(ROWS * COLUMNS, WIDE);
    for (size_t i = 0; i < ids.size(); i += 2)
        ids[i] = 430;
    Redraw(Cells(ids, 50, COLUMNS));
    ids[2] = WIDE; // over half of the next cell, which is drawn after it
    ids[9] = 430;
    EXPECT_EQ(Redraw(Cells(ids, 50, COLUMNS)), KOB_OK);
    EXPECT_TRUE(Pixels(screen) == Pixels(plain));
}

TEST_F(SpriteCellsTest, ATargetOrSheetNotInUseDrawsNothing)
{
    const std::vector<int> ids = Frame(0, 2);
    int16_t gone = -1;
    ASSERT_EQ(Kob_CreateSurface(screen, &gone, 10, 10), KOB_OK);
    ASSERT_EQ(Kob_FreeSurface(gone), KOB_OK);
    EXPECT_EQ(Kob_RedrawSpriteCells(gone, sheet, Cells(ids, 0, 2)), KOB_ERR_UNUSED);
    EXPECT_EQ(Kob_RedrawSpriteCells(-1, sheet, Cells(ids, 0, 2)), KOB_ERR_UNUSED);
    const std::vector<uint32_t> before = Pixels(screen);
    EXPECT_EQ(Kob_RedrawSpriteCells(screen, gone, Cells(ids, 0, 2)), KOB_OK);
    EXPECT_TRUE(Pixels(screen) == before);
}

} // namespace
