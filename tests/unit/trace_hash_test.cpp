// The trace's surface hashes: XXH3-64 over the colours as they stand, taken
// again whenever the layer wrote to the surface since the last line.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <string>
#include <vector>

#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_window.h"
#include "resources/ids.h"
#include "sim/trace.h"

namespace {

class TraceHashTest : public ::testing::Test {
public: // the table of writes below works on the fixture
    void SetUp() override
    {
        Kob_ResetSurfaces();
        kobDrawWindow = nullptr;
        ASSERT_EQ(Kob_OpenWindowSurface(&screen, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT), KOB_OK);
        ASSERT_EQ(Kob_CreateSurface(screen, &source, 8, 8), KOB_OK);
    }
    void TearDown() override { Kob_ResetSurfaces(); }

    // Puts `colour` at the screen's device (x, y) through a layer copy, as
    // the game draws: the source pixel is written directly.
    void Draw(int deviceX, int deviceY, uint32_t colour)
    {
        HostPixels& p = kobSurfaces[source].dc;
        p.bits[0] = colour; // the source's top-left: bottom-up (0, 7)
        ASSERT_EQ(Kob_Blit(source, screen, 0, 7, 1, 1, deviceX, PLAYFIELD_HEIGHT - 1 - deviceY,
                           KOB_ROP_COPY),
                  KOB_OK);
    }

    // The hash computed from a copy of the pixels, independently of the trace.
    std::string Expected(int16_t s)
    {
        std::vector<uint32_t> pixels(PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT);
        EXPECT_TRUE(Kob_CopySurfacePixels(s, pixels.data()));
        char text[17];
        std::snprintf(text, sizeof text, "%016llx",
                      static_cast<unsigned long long>(
                          XXH3_64bits(pixels.data(), pixels.size() * sizeof pixels[0])));
        return text;
    }

    int16_t screen = -1;
    int16_t source = -1;
};

TEST_F(TraceHashTest, KnownSurfacesHashToTheirPublishedValues)
{
    EXPECT_EQ(SimTrace_SurfaceHash(screen), "181dde96ec24eb22");
    Draw(0, 0, 0x00112233);
    EXPECT_EQ(SimTrace_SurfaceHash(screen), "5c4712e1c183830d");
}

// Each colour is hashed as its 4 bytes little-endian, rows from the top and
// nothing of a row's padding.
TEST_F(TraceHashTest, PaddedRowsHashLikeContiguousOnes)
{
    constexpr int width = 5, height = 3, stride = 7;
    std::vector<uint32_t> contiguous(width * height), padded(stride * height, 0xDEADBEEF);
    for (int i = 0; i < width * height; ++i) {
        contiguous[i] = 0x00010203u * static_cast<uint32_t>(i + 1);
        padded[(i / width) * stride + i % width] = contiguous[i];
    }
    HostPixels flat{contiguous.data(), width, height, width, nullptr};
    HostPixels withPadding{padded.data(), width, height, stride, nullptr};
    EXPECT_EQ(SimTrace_HashPixels(withPadding), SimTrace_HashPixels(flat));
    EXPECT_EQ(SimTrace_HashPixels(flat), XXH3_64bits(contiguous.data(), contiguous.size() * 4));
}

// The hash is kept while the surface is unchanged; every way the layer writes
// pixels makes it hashed again.
TEST_F(TraceHashTest, EveryWriteThroughTheLayerIsSeen)
{
    const std::string black = SimTrace_SurfaceHash(screen);
    struct Case {
        const char* write;
        void (*apply)(TraceHashTest& test);
    };
    const Case cases[] = {
        {"a copy", [](TraceHashTest& t) { t.Draw(100, 200, 0x00445566); }},
        {"a copy over the same spot", [](TraceHashTest& t) { t.Draw(100, 200, 0x00778899); }},
        {"text",
         [](TraceHashTest& t) {
             Kob_SetTextColor(t.screen, 0x0000FFFF);
             Kob_DrawText(t.screen, 10, 10, "SCORE");
         }},
        {"a bitmap",
         [](TraceHashTest& t) { Kob_LoadBitmap(t.screen, SPR_ALIEN_A, 300, 300, 32, 28); }},
        {"a new surface at the same handle",
         [](TraceHashTest& t) {
             Kob_FreeSurface(t.screen);
             int16_t again = -1;
             ASSERT_EQ(Kob_OpenWindowSurface(&again, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT), KOB_OK);
             ASSERT_EQ(again, t.screen);
         }},
    };
    std::string last = black;
    for (const Case& c : cases) {
        c.apply(*this);
        const std::string now = SimTrace_SurfaceHash(screen);
        EXPECT_NE(now, last) << c.write << " changed nothing";
        EXPECT_EQ(now, Expected(screen)) << c.write;
        EXPECT_EQ(SimTrace_SurfaceHash(screen), now) << c.write << ", unchanged";
        last = now;
    }
    EXPECT_EQ(last, black); // the remade surface is black again
}

TEST_F(TraceHashTest, OnlyPlayfieldSizedSurfacesInUseHaveAHash)
{
    EXPECT_EQ(SimTrace_SurfaceHash(source), "");
    EXPECT_EQ(SimTrace_SurfaceHash(KOB_SURFACE_COUNT - 1), "");
    EXPECT_EQ(SimTrace_SurfaceHash(-1), "");
    EXPECT_EQ(SimTrace_SurfaceHash(KOB_SURFACE_COUNT), "");
    EXPECT_NE(SimTrace_SurfaceHash(screen), "");
    Kob_FreeSurface(screen);
    EXPECT_EQ(SimTrace_SurfaceHash(screen), "");
}

} // namespace
