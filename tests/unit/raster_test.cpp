// The raster functions alone, on plain buffers, against a model that works
// pixel by pixel: every fast path (whole rows, short sprite rows, fills of
// one colour, the solid rectangle) must leave the model's pixels, and write
// nothing outside the target's size, not even in a row's padding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kob_raster.h"

namespace {

constexpr uint32_t PADDING = 0xDEADBEEF;

// A width x height raster with `pad` pixels after each row that drawing must
// never touch.
struct Buffer {
    Buffer(long long width, long long height, long long pad = 3)
        : pixels(static_cast<size_t>((width + pad) * height), PADDING), raster{nullptr, width,
                                                                               height, width + pad}
    {
        raster.bits = pixels.data();
    }
    uint32_t& At(long long x, long long y)
    {
        return pixels[static_cast<size_t>(y * raster.stride + x)];
    }
    std::vector<uint32_t> pixels;
    KobRaster raster;
};

// Fills every pixel inside the size: `pattern(x, y)`.
template <typename Pattern>
void Paint(Buffer& b, Pattern pattern)
{
    for (long long y = 0; y < b.raster.height; ++y)
        for (long long x = 0; x < b.raster.width; ++x)
            b.At(x, y) = pattern(x, y);
}

uint32_t Noise(long long x, long long y)
{
    uint32_t v = static_cast<uint32_t>(x * 7919 + y * 104729 + 12345);
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    return v & 0x00FFFFFF;
}

uint32_t ModelPixel(uint32_t s, uint32_t d, int rop)
{
    switch (rop) {
    case KOB_ROP_AND:
        return s & d;
    case KOB_ROP_OR:
        return s | d;
    case KOB_ROP_XOR:
        return s ^ d;
    case KOB_ROP_NOTCOPY:
        return ~s & 0x00FFFFFF;
    default:
        return s;
    }
}

// The model of a rectangle copy: the source read whole first (black beyond
// it), then each target pixel inside the target's size combined.
KobDeviceRect ModelRect(const KobRaster& source, long long sx, long long sy,
                        const KobRaster& target, long long tx, long long ty, long long w,
                        long long h, int rop)
{
    std::vector<uint32_t> read(static_cast<size_t>(w * h));
    for (long long row = 0; row < h; ++row)
        for (long long col = 0; col < w; ++col) {
            const long long x = sx + col, y = sy + row;
            const bool inside = x >= 0 && y >= 0 && x < source.width && y < source.height;
            read[static_cast<size_t>(row * w + col)] =
                inside ? source.bits[y * source.stride + x] : 0;
        }
    long long left = target.width, top = target.height, right = 0, bottom = 0;
    for (long long row = 0; row < h; ++row)
        for (long long col = 0; col < w; ++col) {
            const long long x = tx + col, y = ty + row;
            if (x < 0 || y < 0 || x >= target.width || y >= target.height)
                continue;
            uint32_t& d = target.bits[y * target.stride + x];
            d = ModelPixel(read[static_cast<size_t>(row * w + col)], d, rop);
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        }
    if (right <= left)
        return {0, 0, 0, 0};
    return {left, top, right - left, bottom - top};
}

bool SameRect(const KobDeviceRect& a, const KobDeviceRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string RectText(const KobDeviceRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

TEST(RasterTest, EachRasterOperationCombinesAsItsName)
{
    const uint32_t s = 0x00F0F00F, d = 0x00FF0F0F;
    for (int rop : {int{KOB_ROP_COPY}, int{KOB_ROP_AND}, int{KOB_ROP_OR}, int{KOB_ROP_XOR},
                    int{KOB_ROP_NOTCOPY}, 0, 99})
        EXPECT_EQ(KobRaster_CombinePixel(s, d, rop), ModelPixel(s, d, rop)) << "rop " << rop;
    EXPECT_EQ(KobRaster_CombinePixel(s, d, KOB_ROP_NOTCOPY), 0x000F0FF0u);
    EXPECT_EQ(KobRaster_CombinePixel(s, d, 99), s) << "an unknown code copies";
}

TEST(RasterTest, RectangleCopiesClipToTheTargetAndReadBlackBeyondTheSource)
{
    struct Case {
        const char* what;
        long long sx, sy, tx, ty, w, h;
    };
    const Case cases[] = {
        {"inside both", 1, 1, 2, 1, 4, 3},
        {"off the target's left and top", 0, 0, -2, -1, 5, 4},
        {"off the target's right and bottom", 2, 2, 7, 5, 6, 6},
        {"wholly off the target", 0, 0, 20, 0, 3, 3},
        {"larger than the target on every side", 0, 0, -3, -3, 16, 14},
        {"the source partly beyond its buffer", 5, 4, 0, 0, 6, 5},
        {"the source wholly beyond its buffer", -20, 0, 1, 1, 3, 3},
        {"a single pixel", 0, 0, 9, 6, 1, 1},
        {"a long row (past the short-row blocks)", 0, 0, -40, 2, 200, 1},
    };
    for (const Case& c : cases) {
        for (int rop : {KOB_ROP_COPY, KOB_ROP_AND, KOB_ROP_OR, KOB_ROP_XOR, KOB_ROP_NOTCOPY}) {
            Buffer source(200, 6), target(10, 7), model(10, 7);
            Paint(source, Noise);
            Paint(target, [](long long x, long long y) { return Noise(y, x + 50); });
            model.pixels = target.pixels;
            const KobDeviceRect got = KobRaster_CombineRect(
                source.raster, c.sx, c.sy, target.raster, c.tx, c.ty, c.w, c.h, rop);
            const KobDeviceRect want =
                ModelRect(source.raster, c.sx, c.sy, model.raster, c.tx, c.ty, c.w, c.h, rop);
            EXPECT_TRUE(target.pixels == model.pixels) << c.what << ", rop " << rop;
            EXPECT_TRUE(SameRect(got, want))
                << c.what << ", rop " << rop << ": " << RectText(got) << " for " << RectText(want);
        }
    }
}

TEST(RasterTest, ACopyWithinOneBufferReadsItsSourceBeforeWriting)
{
    struct Case {
        long long sx, sy, tx, ty, w, h;
    };
    // Overlaps in every direction, and off the edges.
    const Case cases[] = {{0, 0, 1, 1, 6, 5}, {2, 2, 0, 0, 6, 5},  {0, 3, 0, 0, 8, 4},
                          {3, 0, 0, 0, 5, 7}, {-2, 0, 0, 0, 8, 7}, {0, 0, 4, 3, 9, 9}};
    for (const Case& c : cases) {
        for (int rop : {KOB_ROP_COPY, KOB_ROP_XOR}) {
            Buffer one(8, 7), model(8, 7);
            Paint(one, Noise);
            model.pixels = one.pixels;
            KobRaster_CombineRect(one.raster, c.sx, c.sy, one.raster, c.tx, c.ty, c.w, c.h, rop);
            ModelRect(model.raster, c.sx, c.sy, model.raster, c.tx, c.ty, c.w, c.h, rop);
            EXPECT_TRUE(one.pixels == model.pixels) << "from " << c.sx << "," << c.sy << " to "
                                                    << c.tx << "," << c.ty << ", rop " << rop;
        }
    }
}

// A grid must leave what copying its cells one by one leaves, in their order
// (rows from the first, bottom-up, each left to right), and name the
// rectangle around them.
TEST(RasterTest, GridsLeaveThePixelsOfTheirCellsCopiedOneByOne)
{
    using Pattern = uint32_t (*)(long long, long long);
    struct Case {
        const char* what;
        Pattern source;
        long long sx, sTop, w, h;
        KobCellGrid grid;
    };
    const Pattern noise = Noise;
    const Pattern black = [](long long, long long) -> uint32_t { return 0; };
    const Pattern grey = [](long long, long long) -> uint32_t { return 0x00404040; };
    const Pattern green = [](long long, long long) -> uint32_t { return 0x0000C000; };
    // Rows of one colour each, some black, some not: the fills' path.
    const Pattern rows = [](long long, long long y) -> uint32_t {
        return y % 3 == 0 ? 0 : static_cast<uint32_t>(0x00102030 * y) & 0x00FFFFFF;
    };
    // Lit in its middle rows only, like the fleet's sprites.
    const Pattern sprite = [](long long x, long long y) -> uint32_t {
        return y > 2 && y < 9 && (x + y) % 3 != 0 ? 0x00FFFFFF : 0;
    };
    const Case cases[] = {
        {"the fleet: 32-wide sprites with gaps", sprite, 0, 0, 32, 12, {8, 20, 40, 16, 5, 4}},
        {"the fleet partly off the left and top", sprite, 0, 0, 32, 12, {-20, 70, 40, 16, 5, 3}},
        {"the screen's blank: one colour, touching", black, 0, 0, 16, 16, {0, 0, 16, 16, 16, 10}},
        {"one colour not a byte fill", green, 2, 1, 16, 16, {-8, -8, 16, 16, 14, 9}},
        {"one grey, touching, off every edge", grey, 0, 0, 16, 16, {-7, -5, 16, 16, 16, 10}},
        {"rows of one colour, four cells and more", rows, 1, 0, 16, 12, {4, 10, 16, 14, 9, 3}},
        {"rows of one colour, three cells", rows, 1, 0, 16, 12, {4, 10, 16, 14, 3, 3}},
        {"noise with gaps both ways", noise, 3, 2, 10, 7, {5, 3, 13, 9, 8, 6}},
        {"a run of banner tiles", sprite, 0, 0, 16, 16, {112, 174, 16, 16, 12, 1}},
        {"cells that overlap", noise, 0, 0, 20, 10, {0, 0, 12, 6, 6, 5}},
        {"a source partly beyond its buffer", noise, 60, 0, 16, 8, {0, 0, 16, 8, 4, 2}},
        {"wholly off the target", noise, 0, 0, 8, 8, {500, 0, 8, 8, 4, 4}},
    };
    for (const Case& c : cases) {
        for (int rop : {KOB_ROP_COPY, KOB_ROP_NOTCOPY, KOB_ROP_XOR, KOB_ROP_AND}) {
            Buffer source(64, 20), target(150, 110), model(150, 110);
            Paint(source, c.source);
            Paint(target, [](long long x, long long y) { return Noise(x + 3, y * 5); });
            model.pixels = target.pixels;
            const KobDeviceRect got = KobRaster_CombineCellGrid(
                source.raster, c.sx, c.sTop, target.raster, c.grid, c.w, c.h, rop);
            KobDeviceRect want = {0, 0, 0, 0};
            for (long long j = 0; j < c.grid.rows; ++j)
                for (long long k = 0; k < c.grid.columns; ++k)
                    want = KobRaster_Union(
                        want, ModelRect(source.raster, c.sx, c.sTop, model.raster,
                                        c.grid.x + c.grid.pitchX * k,
                                        model.raster.height - (c.grid.y + c.grid.pitchY * j) - c.h,
                                        c.w, c.h, rop));
            EXPECT_TRUE(target.pixels == model.pixels) << c.what << ", rop " << rop;
            EXPECT_TRUE(SameRect(got, want))
                << c.what << ", rop " << rop << ": " << RectText(got) << " for " << RectText(want);
        }
    }
}

TEST(RasterTest, AGridWithinOneBufferCopiesCellByCell)
{
    // Each cell reads what the cells before it wrote.
    Buffer one(40, 30), model(40, 30);
    Paint(one, Noise);
    model.pixels = one.pixels;
    const KobCellGrid grid = {4, 2, 6, 5, 5, 4};
    KobRaster_CombineCellGrid(one.raster, 2, 20, one.raster, grid, 6, 5, KOB_ROP_XOR);
    for (long long j = 0; j < grid.rows; ++j)
        for (long long k = 0; k < grid.columns; ++k)
            ModelRect(model.raster, 2, 20, model.raster, grid.x + grid.pitchX * k,
                      30 - (grid.y + grid.pitchY * j) - 5, 6, 5, KOB_ROP_XOR);
    EXPECT_TRUE(one.pixels == model.pixels);
}

TEST(RasterTest, EmptyGridsAndRectanglesChangeNothing)
{
    struct Case {
        long long w, h, columns, rows;
    };
    const Case cases[] = {{0, 8, 2, 2}, {8, 0, 2, 2}, {-4, 8, 2, 2},
                          {8, 8, 0, 2}, {8, 8, 2, 0}, {8, 8, -1, 2}};
    for (const Case& c : cases) {
        Buffer source(16, 16), target(20, 20);
        Paint(source, Noise);
        Paint(target, [](long long x, long long y) { return Noise(y, x); });
        const std::vector<uint32_t> before = target.pixels;
        const KobCellGrid grid = {0, 0, 8, 8, c.columns, c.rows};
        const KobDeviceRect cells = KobRaster_CombineCellGrid(source.raster, 0, 0, target.raster,
                                                              grid, c.w, c.h, KOB_ROP_COPY);
        // The same size as one rectangle, where it is empty.
        const bool emptyRect = c.w <= 0 || c.h <= 0;
        const KobDeviceRect rect = emptyRect
                                       ? KobRaster_CombineRect(source.raster, 0, 0, target.raster,
                                                               0, 0, c.w, c.h, KOB_ROP_COPY)
                                       : KobDeviceRect{0, 0, 0, 0};
        EXPECT_TRUE(target.pixels == before)
            << c.w << "x" << c.h << ", " << c.columns << "x" << c.rows;
        EXPECT_EQ(cells.w * cells.h, 0);
        EXPECT_EQ(rect.w * rect.h, 0);
    }
}

} // namespace
