// The surface table, pixel reads, copies with raster operations, clipping and
// text placement on the layer's own pixel buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/kob_surface.h"
#include "platform/kob_window.h"

namespace {

constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr uint32_t YELLOW = 0x0000FFFF;

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kob_ResetSurfaces();
        kobDrawWindow = nullptr;
        ASSERT_EQ(Kob_OpenWindowSurface(&screen, 480, 400), KOB_OK);
    }
    void TearDown() override { Kob_ResetSurfaces(); }

    int16_t Memory(int w, int h)
    {
        int16_t s = -1;
        EXPECT_EQ(Kob_CreateSurface(screen, &s, w, h), KOB_OK);
        return s;
    }

    // Writes one pixel at a device position (row 0 at the top).
    static void Poke(int16_t s, int deviceX, int deviceY, uint32_t colour)
    {
        HostPixels& p = kobSurfaces[s].dc;
        p.bits[deviceY * p.stride + deviceX] = colour;
    }

    static std::vector<uint32_t> Pixels(int16_t s)
    {
        std::vector<uint32_t> out(static_cast<size_t>(kobSurfaces[s].width) *
                                  kobSurfaces[s].height);
        EXPECT_TRUE(Kob_CopySurfacePixels(s, out.data()));
        return out;
    }

    // A white w x h rectangle at bottom-up (x, y): NOT of a black source.
    void PaintWhite(int16_t target, int x, int y, int w, int h)
    {
        int16_t black = Memory(w, h);
        EXPECT_EQ(Kob_Blit(black, target, 0, 0, w, h, x, y, KOB_ROP_NOTCOPY), KOB_OK);
        Kob_FreeSurface(black);
    }

    int16_t screen = -1;
};

TEST_F(SurfaceTest, NewSurfacesAreRecordedWithTheirFlagsAndSize)
{
    int16_t memory = Memory(100, 50);
    EXPECT_EQ(kobSurfaces[screen].flags, 3);
    EXPECT_EQ(kobSurfaces[memory].flags, 5);
    EXPECT_EQ(kobSurfaces[memory].width, 100);
    EXPECT_EQ(kobSurfaces[memory].height, 50);
    EXPECT_EQ(Kob_WindowSurface(nullptr), screen);
    EXPECT_EQ(Kob_FreeSurface(memory), KOB_OK);
    EXPECT_EQ(kobSurfaces[memory].flags, 0);
}

// Device row H - y: y = 1 .. H inside, 0 and H + 1 outside.
TEST_F(SurfaceTest, PixelReadsUseRowHeightMinusY)
{
    Poke(screen, 7, 399, 0x00000011); // bottom row
    Poke(screen, 7, 0, 0x00000022);   // top row
    Poke(screen, 7, 200, 0x00000033);
    struct Case {
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {7, 0, KOB_CLR_INVALID},
        {7, 1, 0x11},
        {7, 400, 0x22},
        {7, 401, KOB_CLR_INVALID},
        {7, 200, 0x33},
        {7, -5, KOB_CLR_INVALID},
        {-1, 1, KOB_CLR_INVALID},
        {480, 1, KOB_CLR_INVALID},
        {479, 1, 0},
        {8, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kob_GetPixel(screen, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Each side of a copy converts with its own surface's recorded height.
TEST_F(SurfaceTest, CopyConvertsEachRectangleWithItsOwnHeight)
{
    int16_t small = Memory(40, 100);
    Poke(small, 5, 99, 0x00123456); // bottom-up (5, 0) on the 100-high source
    EXPECT_EQ(Kob_Blit(small, screen, 5, 0, 1, 1, 20, 30, KOB_ROP_COPY), KOB_OK);
    EXPECT_EQ(Kob_GetPixel(screen, 20, 31), 0x00123456u); // device row 369
    EXPECT_EQ(kobSurfaces[screen].dc.bits[369 * 480 + 20], 0x00123456u);
    // A 3 x 2 rectangle at (10, 0) covers device rows 398..399.
    PaintWhite(screen, 10, 0, 3, 2);
    for (int y : {1, 2})
        EXPECT_EQ(Kob_GetPixel(screen, 12, y), WHITE) << y;
    EXPECT_EQ(Kob_GetPixel(screen, 12, 3), 0u);
    EXPECT_EQ(Kob_GetPixel(screen, 13, 1), 0u);
}

TEST_F(SurfaceTest, RasterOperationsCombineSourceWithTarget)
{
    constexpr uint32_t s = 0x00CC5533, d = 0x00AA0F0F;
    struct Case {
        int rop;
        uint32_t expected;
    };
    const Case cases[] = {
        {KOB_ROP_COPY, s},
        {KOB_ROP_AND, s & d},
        {KOB_ROP_OR, s | d},
        {KOB_ROP_XOR, s ^ d},
        {KOB_ROP_NOTCOPY, 0x0033AACC},
        {0, s},
        {-1, s},
        {6, s},
        {1000, s},
    };
    int16_t source = Memory(4, 4);
    Poke(source, 0, 3, s);
    for (const Case& c : cases) {
        Poke(screen, 100, 399, d);
        EXPECT_EQ(Kob_Blit(source, screen, 0, 0, 1, 1, 100, 0, c.rop), KOB_OK);
        EXPECT_EQ(Kob_GetPixel(screen, 100, 1), c.expected) << "rop " << c.rop;
    }
}

// The game blanks 17 x 16 cells of 32 x 28 over the 480 x 400 playfield.
TEST_F(SurfaceTest, CopiesAreClippedToTheTarget)
{
    int16_t neighbour = Memory(480, 400);
    PaintWhite(screen, 0, 0, 544, 448);
    for (uint32_t p : Pixels(screen))
        ASSERT_EQ(p, WHITE);
    for (uint32_t p : Pixels(neighbour))
        ASSERT_EQ(p, 0u);

    struct Case {
        int x, y, w, h;
        int lit; // pixels drawn inside the 480 x 400 target
    };
    const Case cases[] = {
        {475, 395, 10, 10, 25}, {-3, -2, 5, 4, 4},
        {470, -5, 20, 8, 30},   {480, 0, 5, 5, 0},
        {0, 400, 5, 5, 0},      {-5, 0, 5, 5, 0},
        {0, -5, 5, 5, 0},       {-100, -100, 700, 700, 480 * 400},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Kob_Blit(neighbour, screen, 0, 0, 544, 448, 0, 0, KOB_ROP_COPY), KOB_OK);
        PaintWhite(screen, c.x, c.y, c.w, c.h);
        int lit = 0;
        for (uint32_t p : Pixels(screen))
            lit += p != 0;
        EXPECT_EQ(lit, c.lit) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

// Source pixels beyond the source surface copy as black.
TEST_F(SurfaceTest, SourceOutsideItsSurfaceCopiesBlack)
{
    int16_t source = Memory(4, 4);
    PaintWhite(source, 0, 0, 4, 4);
    PaintWhite(screen, 0, 0, 8, 8);
    EXPECT_EQ(Kob_Blit(source, screen, -2, 0, 8, 4, 0, 0, KOB_ROP_COPY), KOB_OK);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Kob_GetPixel(screen, x, 1), x >= 2 && x < 6 ? WHITE : 0u) << x;
    EXPECT_EQ(Kob_GetPixel(screen, 0, 5), WHITE); // above the copy: untouched
}

// A copy within one surface reads its whole source before writing.
TEST_F(SurfaceTest, OverlappingCopyWithinOneSurface)
{
    struct Case {
        int from, to;
    };
    for (Case c : {Case{0, 1}, Case{1, 0}}) {
        for (int x = 0; x < 5; ++x)
            Poke(screen, x, 399, x < 4 ? 0x10u + x : 0);
        EXPECT_EQ(Kob_Blit(screen, screen, c.from, 0, 4 - c.from, 1, c.to, 0, KOB_ROP_COPY), 0);
        for (int i = 0; i < 4 - c.from; ++i)
            EXPECT_EQ(Kob_GetPixel(screen, c.to + i, 1), 0x10u + c.from + i)
                << c.from << "->" << c.to << " at " << i;
    }
}

TEST_F(SurfaceTest, EleventhSurfaceRequestFindsTheTableFull)
{
    std::vector<int16_t> made;
    for (int i = 1; i < KOB_SURFACE_COUNT; ++i)
        made.push_back(Memory(8, 8));
    EXPECT_EQ(made.back(), 9);
    int16_t handle = 5;
    EXPECT_EQ(Kob_CreateSurface(screen, &handle, 8, 8), KOB_ERR_FULL);
    EXPECT_EQ(handle, -1);
    handle = 5;
    EXPECT_EQ(Kob_OpenWindowSurface(&handle, 480, 400), KOB_ERR_FULL);
    EXPECT_EQ(handle, -1);
    // A freed entry is the next one taken.
    EXPECT_EQ(Kob_FreeSurface(4), KOB_OK);
    EXPECT_EQ(Kob_CreateSurface(screen, &handle, 8, 8), KOB_OK);
    EXPECT_EQ(handle, 4);
}

// A failed create names the entry it would have taken, which stays free.
TEST_F(SurfaceTest, FailedCreateLeavesTheEntryFree)
{
    struct Case {
        int w, h;
    };
    for (Case c : {Case{0, 10}, Case{10, -1}, Case{40000, 10}, Case{10, 70000}}) {
        int16_t handle = 7;
        EXPECT_EQ(Kob_CreateSurface(screen, &handle, c.w, c.h), KOB_ERR_PLATFORM) << c.w;
        EXPECT_EQ(handle, 1);
        EXPECT_EQ(kobSurfaces[1].flags, 0);
        EXPECT_EQ(Kob_SetTextColor(handle, 0), KOB_ERR_UNUSED);
    }
    int16_t handle = -1;
    EXPECT_EQ(Kob_OpenWindowSurface(&handle, 0, 400), KOB_ERR_PLATFORM);
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(Kob_CreateSurface(screen, &handle, 8, 8), KOB_OK);
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(Kob_CreateSurface(-1, &handle, 8, 8), KOB_ERR_UNUSED);
    EXPECT_EQ(Kob_CreateSurface(9, &handle, 8, 8), KOB_ERR_UNUSED);
}

// A freed entry, a handle outside 0..9 and -1 all count as not in use.
TEST_F(SurfaceTest, OperationsOnSurfacesNotInUse)
{
    int16_t freed = Memory(16, 16);
    ASSERT_EQ(Kob_FreeSurface(freed), KOB_OK);
    int w = 0;
    for (int16_t s : {freed, int16_t(-1), int16_t(10), int16_t(-300)}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(Kob_FreeSurface(s), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_SetPen(s, 1, 0, KOB_PEN_SOLID), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_SetTextColor(s, 1), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_SetBackColor(s, 1), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_GetPixel(s, 1, 1), KOB_CLR_INVALID);
        EXPECT_EQ(Kob_Blit(s, screen, 0, 0, 4, 4, 0, 0, KOB_ROP_COPY), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_Blit(screen, s, 0, 0, 4, 4, 0, 0, KOB_ROP_COPY), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_TextExtent(s, &w, nullptr, "A"), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_DrawText(s, 0, 0, "A"), KOB_ERR_UNUSED);
        EXPECT_EQ(Kob_LoadBitmap(s, 400, 0, 0, 32, 12), KOB_ERR_UNUSED);
        EXPECT_FALSE(Kob_CopySurfacePixels(s, nullptr));
    }
}

TEST_F(SurfaceTest, PenAndTextColoursAreRecorded)
{
    EXPECT_EQ(Kob_SetPen(screen, 2, 0, KOB_PEN_SOLID), KOB_OK);
    EXPECT_EQ(kobSurfaces[screen].colour, 2u);
    EXPECT_EQ(kobSurfaces[screen].textColour, 2u);
    EXPECT_EQ(Kob_SetTextColor(screen, static_cast<int>(YELLOW)), KOB_OK);
    EXPECT_EQ(kobSurfaces[screen].textColour, YELLOW);
    EXPECT_EQ(kobSurfaces[screen].colour, 2u);
    EXPECT_EQ(Kob_SetBackColor(screen, 0x0000FF), KOB_OK);
    EXPECT_EQ(kobSurfaces[screen].textColour, YELLOW);
}

// The lit pixels of a text drawn at (x, y), as bottom-up read positions.
struct LitBox {
    int top = -1, bottom = 1 << 30, left = 1 << 30, right = -1;
    uint32_t colour = 0;
};

LitBox FindLit(int16_t s)
{
    LitBox box;
    for (int y = 1; y <= kobSurfaces[s].height; ++y)
        for (int x = 0; x < kobSurfaces[s].width; ++x) {
            uint32_t p = Kob_GetPixel(s, x, y);
            if (p == 0)
                continue;
            box.colour = p;
            box.top = std::max(box.top, y);
            box.bottom = std::min(box.bottom, y);
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
        }
    return box;
}

// The text box's bottom edge lies at y whatever the font's height: its
// bottom row is read at y + 1, its top row at y + height.
TEST_F(SurfaceTest, TextBoxSitsOnItsBottomEdge)
{
    int w = 0, h = 0;
    ASSERT_EQ(Kob_TextExtent(screen, &w, &h, "_g"), KOB_OK);
    ASSERT_GT(h, 0);
    Kob_SetPen(screen, 2, 0, KOB_PEN_SOLID);
    Kob_SetTextColor(screen, 0x7F00FFFF); // the top byte is no part of a pixel
    struct Case {
        int16_t height;
        int x, y;
    };
    for (Case c : {Case{400, 150, 10}, Case{100, 0, 0}, Case{50, 20, 30}}) {
        int16_t s = Memory(480, c.height);
        Kob_SetTextColor(s, static_cast<int>(YELLOW));
        ASSERT_EQ(Kob_DrawText(s, c.x, c.y, "_g"), KOB_OK);
        LitBox box = FindLit(s);
        EXPECT_EQ(box.bottom, c.y + 1) << c.height; // descender on the box's bottom row
        EXPECT_LE(box.top, c.y + h);
        EXPECT_GE(box.left, c.x);
        EXPECT_LT(box.right, c.x + w);
        EXPECT_EQ(box.colour, YELLOW);
        Kob_FreeSurface(s);
    }
    ASSERT_EQ(Kob_DrawText(screen, 150, 10, "_"), KOB_OK);
    EXPECT_EQ(FindLit(screen).colour, YELLOW);
}

// The score line's texts fit the game's cells and its 60 x 20 score field.
TEST_F(SurfaceTest, TextExtentMeasuresTheWholeString)
{
    struct Case {
        const char* text;
        int maxWidth, maxHeight;
    };
    const Case cases[] = {{"300", 32, 28}, {"0000250", 60, 20}, {"LEVEL", 50, 20}, {"", 0, 20}};
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(Kob_TextExtent(screen, &w, &h, c.text), KOB_OK);
        EXPECT_LE(w, c.maxWidth) << c.text;
        EXPECT_LE(h, c.maxHeight) << c.text;
        EXPECT_GT(h, 0);
    }
    int one = 0, two = 0;
    Kob_TextExtent(screen, &one, nullptr, "SCORE");
    Kob_TextExtent(screen, &two, nullptr, "SCORESCORE");
    EXPECT_EQ(two, 2 * one);
    EXPECT_EQ(Kob_TextExtent(screen, nullptr, nullptr, "x"), KOB_OK);
    EXPECT_EQ(Kob_TextExtent(screen, &one, nullptr, nullptr), KOB_ERR_PLATFORM);
    EXPECT_EQ(Kob_DrawText(screen, 0, 0, nullptr), KOB_ERR_PLATFORM);
}

// Text reaching past the surface is clipped; the pixels inside still show.
TEST_F(SurfaceTest, TextIsClippedToTheSurface)
{
    int16_t s = Memory(12, 10);
    Kob_SetTextColor(s, static_cast<int>(WHITE));
    struct Case {
        int x, y;
    };
    for (Case c : {Case{-4, -6}, Case{6, 2}, Case{-1000, 0}, Case{1000, 1000}}) {
        EXPECT_EQ(Kob_DrawText(s, c.x, c.y, "MW"), KOB_OK) << c.x;
    }
    EXPECT_NE(FindLit(s).right, -1);
}

TEST_F(SurfaceTest, CopyOfPixelsMatchesReads)
{
    Poke(screen, 3, 0, 0x00ABCDEF);
    std::vector<uint32_t> pixels = Pixels(screen);
    EXPECT_EQ(pixels[3], 0x00ABCDEFu);
    EXPECT_EQ(Kob_GetPixel(screen, 3, 400), 0x00ABCDEFu);
}

// A picture carries the size it was copied with; a window's is the window
// surface shown in it, never a memory surface; a surface not in use leaves
// the picture as it was.
TEST_F(SurfaceTest, PicturesCarryTheirSurfacesSizeAndPixels)
{
    const HostWindow window = reinterpret_cast<HostWindow>(uintptr_t{0x40});
    kobDrawWindow = window;
    int16_t shown = -1;
    ASSERT_EQ(Kob_OpenWindowSurface(&shown, 32, 16), KOB_OK);
    kobDrawWindow = nullptr;
    int16_t memory = Memory(100, 50);
    Poke(screen, 3, 0, 0x00ABCDEF);
    Poke(shown, 31, 15, 0x00445566);
    Poke(memory, 99, 49, 0x00123456);
    const struct {
        const char* what;
        bool byWindow;
        int16_t surface;
        int width, height;
        size_t at;
        uint32_t colour;
    } cases[] = {
        {"screen", false, screen, 480, 400, 3, 0x00ABCDEF},
        {"memory", false, memory, 100, 50, 49 * 100 + 99, 0x00123456},
        {"window", true, shown, 32, 16, 15 * 32 + 31, 0x00445566},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostPicture picture;
        ASSERT_TRUE(c.byWindow ? Kob_CopyWindowPicture(window, &picture)
                               : Kob_CopySurfacePicture(c.surface, &picture));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(c.width) * c.height);
        EXPECT_EQ(picture.pixels[c.at], c.colour);
        EXPECT_EQ(picture.pixels, Pixels(c.surface));
    }

    HostPicture kept;
    kept.width = 7;
    const HostWindow noSurface = reinterpret_cast<HostWindow>(uintptr_t{0x80});
    EXPECT_FALSE(Kob_CopyWindowPicture(noSurface, &kept));
    ASSERT_EQ(Kob_FreeSurface(shown), KOB_OK);
    EXPECT_FALSE(Kob_CopyWindowPicture(window, &kept));
    for (int16_t s : {shown, int16_t(-1), int16_t(10)})
        EXPECT_FALSE(Kob_CopySurfacePicture(s, &kept)) << s;
    EXPECT_EQ(kept.width, 7);
    EXPECT_TRUE(kept.pixels.empty());
}

// A window surface remade at another size while a host copies it: size and
// pixels come from one lock hold, so a copy never mixes two surfaces.
TEST_F(SurfaceTest, WindowPictureIsWholeWhileItsSurfaceIsRemade)
{
    const HostWindow window = reinterpret_cast<HostWindow>(uintptr_t{0x40});
    kobDrawWindow = window;
    int16_t shown = -1;
    ASSERT_EQ(Kob_OpenWindowSurface(&shown, 32, 16), KOB_OK);
    std::atomic<bool> done{false};
    std::thread remaker([&] {
        for (int i = 0; i < 2000; ++i) {
            Kob_FreeSurface(shown);
            Kob_OpenWindowSurface(&shown, i % 2 ? 32 : 16, i % 2 ? 16 : 32);
        }
        done = true;
    });
    HostPicture picture;
    bool whole = true;
    while (!done && whole) {
        if (!Kob_CopyWindowPicture(window, &picture))
            continue;
        const bool wide = picture.width == 32 && picture.height == 16;
        const bool tall = picture.width == 16 && picture.height == 32;
        whole = (wide || tall) && picture.pixels.size() == 512u;
    }
    remaker.join();
    kobDrawWindow = nullptr;
    EXPECT_TRUE(whole) << picture.width << " x " << picture.height << ", " << picture.pixels.size()
                       << " pixels";
    EXPECT_TRUE(Kob_CopyWindowPicture(window, &picture));
}

// Two threads combining into one surface at once: each copy is whole, so an
// even number of XORs leaves every pixel as it was.
TEST_F(SurfaceTest, ConcurrentCopiesOnOneSurfaceAreWhole)
{
    int16_t source = Memory(64, 64);
    PaintWhite(source, 0, 0, 64, 64);
    std::atomic<bool> go{false};
    auto work = [&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 200; ++i)
            Kob_Blit(source, screen, 0, 0, 64, 64, 0, 0, KOB_ROP_XOR);
    };
    std::thread a(work), b(work);
    go = true;
    a.join();
    b.join();
    for (uint32_t p : Pixels(screen))
        ASSERT_EQ(p, 0u);
}

// A grid of copies leaves exactly what its copies, made one by one, row by
// row, would leave: clipped at every edge, with gaps or overlaps between
// cells, any raster operation, a source partly beyond its buffer, and a
// source that is the target itself.
TEST_F(SurfaceTest, GridCopiesLeaveWhatTheirCopiesOneByOneWould)
{
    constexpr int W = 40, H = 30;
    // 6 x 5: rows of one colour (black, bytes alike, bytes unlike) and
    // rows of different colours.
    int16_t tile = Memory(6, 5);
    const uint32_t rows[5] = {0, 0x00121212, 0x00123456, 0, 0};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            Poke(tile, x, y, y >= 3 ? 0x00010203u * static_cast<uint32_t>(x + 7 * y) : rows[y]);
    // One colour throughout; rows each of one colour, unlike; a sprite-wide
    // tile with no row of one colour.
    int16_t solid = Memory(6, 5), stripes = Memory(6, 5), wide = Memory(32, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            Poke(solid, x, y, 0x00345678u);
            Poke(stripes, x, y, y == 3 ? 0x00FF00FFu : rows[y]);
        }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 32; ++x)
            Poke(wide, x, y, 0x00102030u + static_cast<uint32_t>(x * 3 + y * 101));
    const int16_t tiles[] = {tile, solid, stripes, wide};
    auto startAlike = [&](int16_t s) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                Poke(s, x, y, 0x00A05030u + static_cast<uint32_t>(x * 977 + y * 131));
    };
    struct Case {
        const char* name;
        KobCellGrid grid;
        int sourceX, sourceY, w, h, rop;
        bool fromTarget;
        int tile = 0; // of tiles
    };
    const Case cases[] = {
        {"whole rows, past every edge", {-4, -3, 6, 5, 9, 8}, 0, 0, 6, 5, KOB_ROP_COPY, false},
        {"inside", {3, 4, 6, 5, 3, 2}, 0, 0, 6, 5, KOB_ROP_COPY, false},
        {"gaps between cells", {1, 2, 8, 7, 5, 4}, 0, 0, 6, 5, KOB_ROP_COPY, false},
        {"overlapping cells", {1, 2, 4, 3, 6, 5}, 0, 0, 6, 5, KOB_ROP_COPY, false},
        {"part of the tile", {0, 0, 4, 3, 10, 10}, 1, 1, 4, 3, KOB_ROP_COPY, false},
        {"not copy", {-2, -2, 6, 5, 8, 7}, 0, 0, 6, 5, KOB_ROP_NOTCOPY, false},
        {"xor", {-2, -2, 6, 5, 8, 7}, 0, 0, 6, 5, KOB_ROP_XOR, false},
        {"and", {5, 5, 6, 5, 3, 3}, 0, 0, 6, 5, KOB_ROP_AND, false},
        {"or", {5, 5, 6, 5, 3, 3}, 0, 0, 6, 5, KOB_ROP_OR, false},
        {"source beyond its buffer", {0, 0, 6, 5, 7, 6}, 3, 2, 6, 5, KOB_ROP_COPY, false},
        {"far outside but for a few cells",
         {-1000, -600, 6, 5, 175, 125},
         0,
         0,
         6,
         5,
         KOB_ROP_COPY,
         false},
        {"nowhere near", {5000, 5000, 6, 5, 3, 3}, 0, 0, 6, 5, KOB_ROP_COPY, false},
        {"no cells", {0, 0, 6, 5, 0, 4}, 0, 0, 6, 5, KOB_ROP_COPY, false},
        {"from the target itself", {0, 0, 6, 5, 7, 6}, 2, 3, 6, 5, KOB_ROP_COPY, true},
        {"one colour, rows touching", {-4, -3, 6, 5, 9, 8}, 0, 0, 6, 5, KOB_ROP_COPY, false, 1},
        {"one colour, not copy", {-1, 2, 6, 5, 7, 4}, 0, 0, 6, 5, KOB_ROP_NOTCOPY, false, 1},
        {"one colour, gaps between rows", {1, 2, 6, 7, 6, 4}, 0, 0, 6, 5, KOB_ROP_COPY, false, 1},
        {"rows each of one colour", {-4, -3, 6, 5, 9, 8}, 0, 0, 6, 5, KOB_ROP_COPY, false, 2},
        {"sprite-wide cells inside", {4, 2, 32, 3, 1, 5}, 0, 0, 32, 3, KOB_ROP_COPY, false, 3},
        {"sprite-wide cells past both edges",
         {-20, -1, 32, 3, 3, 11},
         0,
         0,
         32,
         3,
         KOB_ROP_COPY,
         false,
         3},
        {"sprite-wide cells, xor", {4, 2, 32, 3, 1, 5}, 0, 0, 32, 3, KOB_ROP_XOR, false, 3},
    };
    int16_t grid = Memory(W, H), oneByOne = Memory(W, H);
    for (const Case& c : cases) {
        startAlike(grid);
        startAlike(oneByOne);
        const int16_t from = c.fromTarget ? grid : tiles[c.tile];
        const int16_t referenceFrom = c.fromTarget ? oneByOne : tiles[c.tile];
        EXPECT_EQ(Kob_CopyCellGrid(from, grid, c.sourceX, c.sourceY, c.w, c.h, c.grid, c.rop),
                  KOB_OK)
            << c.name;
        for (long long j = 0; j < c.grid.rows; ++j)
            for (long long k = 0; k < c.grid.columns; ++k)
                Kob_CopyCell(referenceFrom, oneByOne, c.sourceX, c.sourceY, c.w, c.h,
                             static_cast<int>(c.grid.x + c.grid.pitchX * k),
                             static_cast<int>(c.grid.y + c.grid.pitchY * j), c.rop);
        EXPECT_EQ(Pixels(grid), Pixels(oneByOne)) << c.name;
    }
}

// The results of a grid are those of its copies: the target must be in use,
// a source not in use draws nothing.
TEST_F(SurfaceTest, GridCopiesCheckTheirSurfacesLikeACopy)
{
    int16_t tile = Memory(4, 4);
    PaintWhite(tile, 0, 0, 4, 4);
    const KobCellGrid grid = {0, 0, 4, 4, 2, 2};
    int16_t freed = Memory(4, 4);
    Kob_FreeSurface(freed);
    EXPECT_EQ(Kob_CopyCellGrid(tile, freed, 0, 0, 4, 4, grid, KOB_ROP_COPY), KOB_ERR_UNUSED);
    EXPECT_EQ(Kob_CopyCellGrid(tile, -1, 0, 0, 4, 4, grid, KOB_ROP_COPY), KOB_ERR_UNUSED);
    EXPECT_EQ(Kob_CopyCellGrid(freed, screen, 0, 0, 4, 4, grid, KOB_ROP_COPY), KOB_OK);
    EXPECT_EQ(Kob_CopyCellGrid(-1, screen, 0, 0, 4, 4, grid, KOB_ROP_COPY), KOB_OK);
    EXPECT_EQ(Kob_GetPixel(screen, 0, 1), 0u);
    EXPECT_EQ(Kob_CopyCellGrid(tile, screen, 0, 0, 4, 4, grid, KOB_ROP_COPY), KOB_OK);
    EXPECT_EQ(Kob_GetPixel(screen, 7, 8), WHITE);
    EXPECT_EQ(Kob_GetPixel(screen, 8, 8), 0u);
}

} // namespace
