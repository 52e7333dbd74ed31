// The committed bitmaps and icon, read back from their files: the sizes, outlines,
// black areas and colours that the game's drawing and collision tests rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Decodes the committed .bmp and .ico files byte by byte and checks the pictures the game draws
// and collides with. ReadBitmap and ReadIcon check the file's outer headers, work out where the
// picture header and the pixels begin, and leave the decoding to ReadDib. A failure comes back as
// text in the picture's error field, together with an empty picture, so a test has to assert that
// the text is empty before it looks at pixels. The tests then compare sizes, black areas, bounds
// and colours with the tables kept beside them.
struct Rgb {
    int red, green, blue;
    // Compares the three channels exactly, so a near shade does not pass for the expected one.
    bool operator==(const Rgb&) const = default;
    // Exactly 0, 0, 0: a pixel even one step brighter counts as part of the picture.
    bool Black() const { return red == 0 && green == 0 && blue == 0; }
};

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb YELLOW{255, 255, 0};
constexpr Rgb LIGHT_GREY{204, 204, 204};
constexpr Rgb DARK_GREY{128, 128, 128};
constexpr Rgb OLIVE{128, 128, 0};
// Close to LIGHT_GREY but a different colour: the icon's frame is 192, the ground and the shield
// use 204.
constexpr Rgb SILVER{192, 192, 192};
constexpr Rgb GREEN{0, 255, 0};

// A decoded picture, top row first, as the game sees it.
struct Picture {
    std::string error; // empty when the file read as a 4-bit picture
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    // Rows lie one after another, so in a picture 32 wide the pixel (30, 1) is at index 62. The
    // position is not checked: x and y must lie inside the picture, and a failed picture has no
    // pixels at all.
    Rgb At(int x, int y) const { return pixels[y * width + x]; }
};

// The result has size 0 by 0, so a loop over its pixels would check nothing and pass; this is why
// the tests assert the error text first.
Picture Failed(const std::string& why)
{
    Picture p;
    p.error = why;
    return p;
}

// A file that cannot be opened gives an empty vector, which the callers turn down by their minimum
// size. Binary mode matters on Windows, where text mode would change line-end bytes inside the
// picture.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first, so the bytes 40, 0 give 40. A field past the end of the file reads as 0, which
// lets the header checks reject a short file without testing the length for each field.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0;
}

// Get16 returns an unsigned 32-bit value, so moving the high half up by 16 does not touch a sign
// bit.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

// Reads a BITMAPINFOHEADER at `at`, its 16-colour palette and bottom-up 4-bit
// rows starting at `pixelsAt`. An icon's header height counts its AND mask too.
Picture ReadDib(const std::vector<uint8_t>& b, size_t at, size_t pixelsAt, bool icon)
{
    Picture p;
    // The palette is looked up 40 bytes after the header's start, which holds for this header size
    // only.
    if (Get32(b, at) != 40)
        return Failed("header is not 40 bytes");
    // Width and height are signed in the file: a negative height marks rows stored top first,
    // which the check below turns down because the loop counts from the bottom.
    const int32_t width = static_cast<int32_t>(Get32(b, at + 4));
    const int32_t rawHeight = static_cast<int32_t>(Get32(b, at + 8));
    if (Get16(b, at + 12) != 1 || Get16(b, at + 14) != 4)
        return Failed("not 1 plane of 4 bits");
    // Compressed rows have no fixed length, and the row offsets below depend on one.
    if (Get32(b, at + 16) != 0)
        return Failed("compressed");
    if (width <= 0 || rawHeight <= 0)
        return Failed("not a bottom-up picture");
    // An icon 32 pixels high has 64 in its header: 32 colour rows and 32 mask rows.
    const int height = icon ? rawHeight / 2 : rawHeight;
    // Rows are padded to a multiple of 4 bytes. A width of 10 needs 40 bits, and (40 + 31) / 32 *
    // 4 gives 8 bytes; a width of 2 still takes 4.
    const size_t rowBytes = static_cast<size_t>((width * 4 + 31) / 32 * 4);
    // The loop reads the rows without further checks, so their full length has to be in the file
    // before it starts.
    if (pixelsAt + rowBytes * height > b.size())
        return Failed("truncated");
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // The file's last row is the top of the picture: with height 20, y = 0 reads stored row
        // 19.
        const size_t row = pixelsAt + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // One byte holds two pixels, the left one in the high half. For x = 5 this is the low
            // half of byte 2 of the row.
            const unsigned index = (b[row + x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
            const size_t entry = at + 40 + 4 * index;
            // A palette entry is stored as blue, green, red and an unused byte, hence the reversed
            // order.
            p.pixels[static_cast<size_t>(y) * width + x] = {b[entry + 2], b[entry + 1], b[entry]};
        }
    }
    if (icon) { // the AND mask follows the colour rows: all clear, fully opaque
        const size_t maskAt = pixelsAt + rowBytes * height;
        // The mask has 1 bit per pixel, with rows padded to 4 bytes as well: 4 bytes times 32 rows
        // is 128 for a 32x32 icon.
        const size_t maskBytes = static_cast<size_t>((width + 31) / 32 * 4) * height;
        if (maskAt + maskBytes > b.size())
            return Failed("mask truncated");
        for (size_t i = 0; i < maskBytes; ++i)
            if (b[maskAt + i] != 0)
                return Failed("mask not all clear");
    }
    return p;
}

Picture ReadBitmap(int id)
{
    const std::string path =
        std::string(VORLAX_SOURCE_DIR) + "/resources/bitmaps/" + std::to_string(id) + ".bmp";
    const std::vector<uint8_t> b = ReadBytes(path);
    // 54 is the 14-byte file header plus the 40-byte picture header, the least that the fields
    // read below need.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return Failed(path + " is not a bitmap file");
    // Catches a file that was cut short or has bytes added at the end, even when its pixels would
    // still decode.
    if (Get32(b, 2) != b.size())
        return Failed("file size field is wrong");
    // The picture header follows the file header at 14, and the field at 10 says where the pixels
    // start.
    Picture p = ReadDib(b, 14, Get32(b, 10), false);
    if (!p.error.empty())
        p.error = path + ": " + p.error;
    return p;
}

Picture ReadIcon()
{
    const std::vector<uint8_t> b =
        ReadBytes(std::string(VORLAX_SOURCE_DIR) + "/resources/vorlax.ico");
    // 22 bytes are the 6-byte icon header and one 16-byte directory entry; the three fields are
    // the reserved 0, the type 1 for icons and the image count.
    if (b.size() < 22 || Get16(b, 0) != 0 || Get16(b, 2) != 1 || Get16(b, 4) != 1)
        return Failed("not an icon file with one image");
    if (b[6] != 32 || b[7] != 32 || Get16(b, 12) != 4)
        return Failed("directory entry is not 32x32x4");
    const size_t at = Get32(b, 18);
    // The single image must end exactly where the file ends, with no gap or extra bytes after it.
    if (at + Get32(b, 14) != b.size())
        return Failed("image size or offset is wrong");
    // An icon image has no file header that gives a pixel offset, so the pixels are taken to start
    // after the 40-byte header and 16 palette entries of 4 bytes, 104 bytes in.
    return ReadDib(b, at, at + 40 + 16 * 4, true);
}

// '.' for black, 'X' for anything else: what the collision tests see.
std::vector<std::string> Mask(const Picture& p)
{
    std::vector<std::string> rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < p.width; ++x)
            row += p.At(x, y).Black() ? '.' : 'X';
        rows.push_back(row);
    }
    return rows;
}

// Two rows stand on each line, the left one first, so ten lines make the 20 rows. The top row is
// black throughout.
const std::vector<std::string> CANNON_MASK = {
    "................................", "..............XXXX..............",
    "..............XXXX..............", "...............XX...............",
    "...............XX...............", "...............XX...............",
    "...............XX...............", "...............XX...............",
    "...............XX...............", "...............XX...............",
    "...............XX...............", "...........XXXXXXXXXX...........",
    "..........XXXXXXXXXXXX..........", ".........XXXXXXXXXXXXXX.........",
    "........XXXXXXXXXXXXXXXX........", ".......XXXXXXXXXXXXXXXXXX.......",
    "......XXXXXXXXXXXXXXXXXXXX......", "......XXXXXXXXXXXXXXXXXXXX......",
    "......XXXXXXXXXXXXXXXXXXXX......", "......XXXXXXXXXXXXXXXXXXXX......",
};

// One row to a line. The single dots among the X's are black pixels of the drawing and must match
// like the rest.
const std::vector<std::string> SHIELD_MASK = {
    ".........XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.........",
    "........XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X........",
    ".......XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X.......",
    "......XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X......",
    ".....XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X.....",
    "....XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X....",
    "...XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X...",
    "..XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X..",
    ".XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.XXXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.X.XXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX..XXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXX.X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.XXXXXXXXXX.X",
};

struct BitmapSize {
    int id, width, height;
};

// Every bitmap resource, 403 included; the bitmaps can be larger than the cells cut from them.
const BitmapSize SIZES[] = {
    {400, 32, 12}, {401, 2, 8},   {402, 2, 8},   {403, 10, 20}, {404, 32, 20}, {405, 32, 28},
    {406, 32, 28}, {407, 32, 28}, {408, 32, 28}, {409, 32, 28}, {410, 32, 28}, {411, 32, 28},
    {412, 32, 28}, {413, 32, 32}, {430, 16, 16}, {431, 16, 16}, {432, 16, 16}, {433, 16, 16},
    {434, 48, 32}, {435, 32, 24}, {450, 32, 20}, {451, 32, 20}, {452, 32, 20}, {453, 32, 20},
    {454, 32, 20}, {455, 20, 20}, {456, 16, 16},
};

TEST(BitmapArtTest, EveryBitmapIsA4BitPictureOfItsSize)
{
    for (const BitmapSize& size : SIZES) {
        SCOPED_TRACE(size.id);
        const Picture p = ReadBitmap(size.id);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.width, size.width);
        EXPECT_EQ(p.height, size.height);
    }
}

// Compares black against non-black only, so a recoloured cannon passes here while a single pixel
// added to its outline or taken away fails.
TEST(BitmapArtTest, CannonAndShieldOutlinesMatchTheirMasks)
{
    const struct {
        int id;
        const std::vector<std::string>* mask;
    } cases[] = {{404, &CANNON_MASK}, {434, &SHIELD_MASK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Picture p = ReadBitmap(c.id);
        ASSERT_EQ(p.error, "");
        const std::vector<std::string> mask = Mask(p);
        // The row counts must agree before the loop uses y in both lists.
        ASSERT_EQ(mask.size(), c.mask->size());
        for (size_t y = 0; y < mask.size(); ++y)
            EXPECT_EQ(mask[y], (*c.mask)[y]) << "row " << y;
    }
}

TEST(BitmapArtTest, ErasersAndBlanksAreAllBlack)
{
    for (int id : {401, 403, 413, 455, 456}) {
        SCOPED_TRACE(id);
        const Picture p = ReadBitmap(id);
        ASSERT_EQ(p.error, "");
        // Stops at the first stray pixel; a wrong 32x32 picture could otherwise report 1024 of
        // them.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_TRUE(p.At(x, y).Black()) << x << "," << y;
    }
}

// Bombs stop on any non-black pixel: a black one in the ground would let them through.
TEST(BitmapArtTest, GroundIsLightGreyWithDottedDarkGreyLines)
{
    const Picture p = ReadBitmap(400);
    ASSERT_EQ(p.error, "");
    int darkInRow1 = 0, darkInColumn30 = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = p.At(x, y);
            ASSERT_TRUE(c == LIGHT_GREY || c == DARK_GREY) << x << "," << y;
            if (c == DARK_GREY) {
                // Dark grey is allowed on row 1 and in column 30. The pixel where they cross lies
                // on both lines and is counted for both.
                ASSERT_TRUE(y == 1 || x == 30) << "dark grey off the lines at " << x << "," << y;
                darkInRow1 += y == 1;
                darkInColumn30 += x == 30;
            }
        }
    // Dotted: both lines are there, neither is solid.
    EXPECT_GT(darkInRow1, 0);
    EXPECT_LT(darkInRow1, p.width);
    EXPECT_GT(darkInColumn30, 0);
    EXPECT_LT(darkInColumn30, p.height);
}

TEST(BitmapArtTest, ShotIsWhiteOnTheLeftAndYellowOnTheRight)
{
    const Picture p = ReadBitmap(402);
    ASSERT_EQ(p.error, "");
    // The picture is 2 pixels wide, so columns 0 and 1 cover it completely.
    for (int y = 0; y < p.height; ++y) {
        EXPECT_EQ(p.At(0, y), WHITE) << "row " << y;
        EXPECT_EQ(p.At(1, y), YELLOW) << "row " << y;
    }
}

// With both ends included, the cannon's entry 6, 25, 1, 19 is a box 20 wide and 19 high, which
// agrees with the black top row of its mask.
struct Bounds {
    int id, left, right, top, bottom; // inclusive, from the top-left corner
};

// Each picture stays inside its bounds: the black margins erase the picture's
// old place as it moves, and keep neighbouring invaders apart.
const Bounds BOUNDS[] = {
    {404, 6, 25, 1, 19},  {405, 11, 20, 10, 24}, {406, 11, 20, 10, 24}, {407, 9, 21, 10, 24},
    {408, 9, 21, 10, 24}, {409, 10, 21, 7, 24},  {410, 10, 21, 7, 24},  {411, 7, 24, 6, 27},
    {412, 7, 24, 6, 27},  {435, 1, 27, 9, 20},
};

// The bounds are a limit and not an exact fit, so a smaller picture passes too. An entirely black
// one would have nothing outside either, which is why the pixels inside are counted.
TEST(BitmapArtTest, PicturesStayInsideTheirBounds)
{
    for (const Bounds& b : BOUNDS) {
        SCOPED_TRACE(b.id);
        const Picture p = ReadBitmap(b.id);
        ASSERT_EQ(p.error, "");
        int inside = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (p.At(x, y).Black())
                    continue;
                const bool in = x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
                EXPECT_TRUE(in) << "non-black at " << x << "," << y;
                inside += in;
            }
        EXPECT_GT(inside, 0) << "picture is empty";
    }
}

// The march and the banner animate by switching to the next id: two equal frames would freeze them.
TEST(BitmapArtTest, AnimationFramesDiffer)
{
    // Each number is the first of a pair, such as 405 with 406. The masks are compared, so frames
    // that differ in colour alone would count as equal.
    for (int first : {405, 407, 409, 411, 430, 432}) {
        SCOPED_TRACE(first);
        const Picture a = ReadBitmap(first), b = ReadBitmap(first + 1);
        ASSERT_EQ(a.error, "");
        ASSERT_EQ(b.error, "");
        EXPECT_NE(Mask(a), Mask(b));
    }
}

TEST(BitmapArtTest, ShieldAndSaucerUseOnlyTheirColours)
{
    const struct {
        int id;
        std::vector<Rgb> colours; // every one of them used, nothing else but black
    } cases[] = {{434, {DARK_GREY, LIGHT_GREY}}, {435, {YELLOW, WHITE, OLIVE}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Picture p = ReadBitmap(c.id);
        ASSERT_EQ(p.error, "");
        std::vector<int> used(c.colours.size(), 0);
        for (const Rgb& pixel : p.pixels) {
            if (pixel.Black())
                continue;
            size_t i = 0;
            // The index test comes first and keeps the lookup inside the list; i ends at the
            // list's size when the colour is not in it.
            while (i < c.colours.size() && !(c.colours[i] == pixel))
                ++i;
            // Has to stop the test and not just report, because i is used as an index right after.
            ASSERT_LT(i, c.colours.size())
                << "stray colour " << pixel.red << "," << pixel.green << "," << pixel.blue;
            ++used[i];
        }
        for (size_t i = 0; i < used.size(); ++i)
            EXPECT_GT(used[i], 0) << "colour " << i << " unused";
    }
}

// Builds the expected icon as 32 rows of letters, S for silver, G for green and a dot for black,
// then compares it pixel by pixel.
TEST(BitmapArtTest, IconIsSilverFramedBlackWithGreenFigures)
{
    const Picture p = ReadIcon();
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 32);
    std::vector<std::string> expected(32, std::string(32, '.'));
    // Setting [edge][i] and [i][edge] together draws the rows and the columns of a frame two
    // pixels thick on all four sides.
    for (int i = 0; i < 32; ++i)
        for (int edge : {0, 1, 30, 31})
            expected[edge][i] = expected[i][edge] = 'S';
    const struct {
        int row, firstColumn, lastColumn;
        std::vector<int> columns; // used when not empty, instead of the range
    } green[] = {
        {5, 0, 0, {7, 10, 14, 17}},
        {8, 0, 0, {7, 10, 14, 17}}, // the crosses
        {6, 0, 0, {8, 9, 15, 16}},
        {7, 0, 0, {8, 9, 15, 16}},
        {12, 8, 9, {}},
        {13, 7, 10, {}},
        {14, 7, 10, {}},
        {15, 0, 0, {7, 10}}, // the invader
        {23, 13, 13, {}},
        {24, 12, 14, {}},
        {25, 11, 15, {}},
        {26, 11, 15, {}}, // the cannon
    };
    for (const auto& g : green) {
        // The range counts only for an entry without a column list. The listed entries carry 0, 0
        // as filler, and using it would paint green over the frame in column 0.
        if (g.columns.empty())
            for (int x = g.firstColumn; x <= g.lastColumn; ++x)
                expected[g.row][x] = 'G';
        for (int x : g.columns)
            expected[g.row][x] = 'G';
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Rgb c = p.At(x, y);
            // An unexpected colour becomes '?', which the expected rows do not contain, so it
            // fails at its own position.
            const char seen = c == SILVER ? 'S' : c == GREEN ? 'G' : c.Black() ? '.' : '?';
            EXPECT_EQ(seen, expected[y][x]) << x << "," << y;
        }
}

} // namespace
