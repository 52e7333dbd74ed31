// BMP decoding: the layouts the decoder reads, the game's own bitmaps, and
// malformed files, which must fail cleanly without reading past their bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bmp_decode.h"
#include "resources/embedded_resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low byte first, as BMP fields need: 0x0102 becomes 02 01. Neither this nor Put32
// grows the vector, so the caller must have sized it to hold the whole field.
void Put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The test picture, 3 x 2 (an odd width, so rows need padding), as colours
// 0x00BBGGRR with device rows from the top.
constexpr int PICTURE_WIDTH = 3, PICTURE_HEIGHT = 2;
const uint32_t PICTURE_PIXELS[PICTURE_HEIGHT][PICTURE_WIDTH] = {
    {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x00FFFFFF, 0x00000000, 0x00808080}};
// Palette index of each picture pixel.
const unsigned INDEX[PICTURE_HEIGHT][PICTURE_WIDTH] = {{1, 2, 3}, {4, 0, 5}};
// PALETTE[INDEX[y][x]] must equal PICTURE_PIXELS[y][x] for each pixel, since palette and
// direct-colour layouts are checked against the same expected picture.
const uint32_t PALETTE[] = {0x00000000, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF, 0x00808080};

struct Layout {
    const char* name;
    int bits;
    bool topDown;
    // Selects the 12-byte header, with 16-bit width and height and 3-byte palette entries, over
    // the 40-byte one. MakeBmp records no row order in it, so pair it only with topDown false.
    bool coreHeader;
};

// Writes the test picture in the given layout.
Bytes MakeBmp(const Layout& l)
{
    const size_t headerSize = l.coreHeader ? 12 : 40;
    const size_t entrySize = l.coreHeader ? 3 : 4;
    // A full palette for the depth, 16 entries at 4 bits and 256 at 8; direct-colour layouts have
    // none.
    const size_t entries = l.bits <= 8 ? (1u << l.bits) : 0;
    // Rows are padded to a multiple of four bytes. At 24 bits, (72 + 31) / 32 * 4 gives 12 bytes
    // for 9 bytes of colour; at 4 bits, (12 + 31) / 32 * 4 gives 4.
    const size_t rowBytes = (PICTURE_WIDTH * l.bits + 31) / 32 * 4;
    const size_t pixelStart = 14 + headerSize + entries * entrySize;
    Bytes b(pixelStart + rowBytes * PICTURE_HEIGHT, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(pixelStart));
    Put32(b, 14, static_cast<uint32_t>(headerSize));
    if (l.coreHeader) {
        Put16(b, 18, PICTURE_WIDTH);
        Put16(b, 20, PICTURE_HEIGHT);
        Put16(b, 22, 1);
        Put16(b, 24, static_cast<unsigned>(l.bits));
    } else {
        Put32(b, 18, PICTURE_WIDTH);
        // A negative height is how the 40-byte header says that the first row in the file is the
        // top one.
        Put32(b, 22, static_cast<uint32_t>(l.topDown ? -PICTURE_HEIGHT : PICTURE_HEIGHT));
        Put16(b, 26, 1);
        Put16(b, 28, static_cast<unsigned>(l.bits));
    }
    // Only six entries have a colour to copy. The rest of the palette stays zero from the buffer's
    // construction.
    for (size_t i = 0; i < entries && i < 6; ++i) {
        const size_t at = 14 + headerSize + i * entrySize;
        b[at] = static_cast<unsigned char>(PALETTE[i] >> 16);    // blue
        b[at + 1] = static_cast<unsigned char>(PALETTE[i] >> 8); // green
        b[at + 2] = static_cast<unsigned char>(PALETTE[i]);      // red
    }
    for (int fileRow = 0; fileRow < PICTURE_HEIGHT; ++fileRow) {
        // In a bottom-up file, file row 0 holds picture row 1, the bottom one.
        const int row = l.topDown ? fileRow : PICTURE_HEIGHT - 1 - fileRow;
        unsigned char* out = b.data() + pixelStart + fileRow * rowBytes;
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            if (l.bits <= 8) {
                const int bit = x * l.bits;
                // The leftmost pixel takes the highest bits. At 4 bits the shifts are 4, 0 and 4,
                // so indexes 1, 2, 3 are stored as 0x12 0x30. Or-ing the bits in relies on the
                // buffer starting as zeros.
                out[bit / 8] |= static_cast<unsigned char>(INDEX[row][x] << (8 - l.bits - bit % 8));
            } else {
                unsigned char* p = out + x * (l.bits / 8);
                p[0] = static_cast<unsigned char>(PICTURE_PIXELS[row][x] >> 16);
                p[1] = static_cast<unsigned char>(PICTURE_PIXELS[row][x] >> 8);
                p[2] = static_cast<unsigned char>(PICTURE_PIXELS[row][x]);
                if (l.bits == 32)
                    p[3] = 0xAB; // the fourth byte is no part of the colour
            }
        }
    }
    return b;
}

// Decodes from a heap copy of exactly the file's size, so that a read past
// its end is a fault the address sanitizer sees.
int Decode(const Bytes& b, HostPixels* out)
{
    // An empty file still gets a one-byte block, so the decoder receives a real pointer with size
    // 0. The copy is then skipped, because data() of an empty vector may be null.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[b.size() ? b.size() : 1]);
    if (!b.empty())
        std::memcpy(copy.get(), b.data(), b.size());
    return DecodeBmp(copy.get(), b.size(), out);
}

// The base file for the corruption table and the random damage, whose offsets are written for
// exactly this layout. Changing it means recalculating them.
const Layout k4Bit = {"4-bit bottom-up", 4, false, false};

TEST(BmpDecode, ReadsEveryLayout)
{
    const Layout layouts[] = {
        k4Bit,
        {"4-bit top-down", 4, true, false},
        {"8-bit bottom-up", 8, false, false},
        {"8-bit top-down", 8, true, false},
        {"24-bit bottom-up", 24, false, false},
        {"32-bit top-down", 32, true, false},
        {"4-bit core header", 4, false, true},
        {"8-bit core header", 8, false, true},
    };
    // Pixels are looked up through stride, and row 0 must be the top row whatever order the file
    // used, so one expected picture serves bottom-up and top-down layouts alike.
    for (const Layout& l : layouts) {
        HostPixels p;
        ASSERT_EQ(Decode(MakeBmp(l), &p), BMP_OK) << l.name;
        ASSERT_EQ(p.width, PICTURE_WIDTH);
        ASSERT_EQ(p.height, PICTURE_HEIGHT);
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            for (int x = 0; x < PICTURE_WIDTH; ++x)
                EXPECT_EQ(p.bits[y * p.stride + x], PICTURE_PIXELS[y][x])
                    << l.name << " " << x << "," << y;
        Host_FreePixels(&p);
    }
}

// 1 bit per pixel: a two-colour 10 x 1 row, whose bits span two bytes.
TEST(BmpDecode, ReadsOneBitRows)
{
    // File header, info header, two 4-byte palette entries, and 10 bits of pixels padded to 4
    // bytes: 66 in all. The file size field at offset 2 stays 0, and decoding must succeed
    // regardless.
    Bytes b(14 + 40 + 8 + 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 14 + 40 + 8);
    Put32(b, 14, 40);
    Put32(b, 18, 10);
    Put32(b, 22, 1);
    Put16(b, 26, 1);
    Put16(b, 28, 1);
    b[14 + 40 + 4] = 0xFF; // palette entry 1: blue
    b[62] = 0xA5;          // 1010 0101
    b[63] = 0x80;          // 10
    HostPixels p;
    ASSERT_EQ(Decode(b, &p), BMP_OK);
    const char* expected = "X.X..X.XX.";
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(p.bits[x], expected[x] == 'X' ? 0x00FF0000u : 0u) << x;
    Host_FreePixels(&p);
}

// One way to spoil the valid 4-bit file. The function edits the bytes in place, and the decoder
// must answer with exactly the expected code, so a row also fixes which check comes first when
// several could fail.
struct Corruption {
    const char* name;
    void (*apply)(Bytes&);
    int expected;
};

// Offsets in the 4-bit test file: info header at 14, palette at 54 (16
// entries), pixels at 118, two rows of 4 bytes.
const Corruption CORRUPTIONS[] = {
    {"empty", [](Bytes& b) { b.clear(); }, BMP_ERR_TRUNCATED},
    {"file header only", [](Bytes& b) { b.resize(14); }, BMP_ERR_TRUNCATED},
    {"cut in the info header", [](Bytes& b) { b.resize(40); }, BMP_ERR_TRUNCATED},
    {"cut in the palette", [](Bytes& b) { b.resize(100); }, BMP_ERR_TRUNCATED},
    {"last row missing", [](Bytes& b) { b.resize(b.size() - 4); }, BMP_ERR_TRUNCATED},
    {"last byte missing", [](Bytes& b) { b.pop_back(); }, BMP_ERR_TRUNCATED},
    {"signature", [](Bytes& b) { b[1] = 'A'; }, BMP_ERR_SIGNATURE},
    {"header size 20", [](Bytes& b) { Put32(b, 14, 20); }, BMP_ERR_HEADER},
    {"header size huge", [](Bytes& b) { Put32(b, 14, 0xFFFFFFF0u); }, BMP_ERR_HEADER},
    {"header longer than the file",
     [](Bytes& b) {
         // 14 + 124 is 138, past the 100 bytes left. The expected code is truncation and not a bad
         // header, so 124 has to be an accepted header size, unlike 20.
         Put32(b, 14, 124);
         b.resize(100);
     },
     BMP_ERR_TRUNCATED},
    {"two planes", [](Bytes& b) { Put16(b, 26, 2); }, BMP_ERR_HEADER},
    {"width 0", [](Bytes& b) { Put32(b, 18, 0); }, BMP_ERR_SIZE},
    {"width negative", [](Bytes& b) { Put32(b, 18, static_cast<uint32_t>(-3)); }, BMP_ERR_SIZE},
    {"height 0", [](Bytes& b) { Put32(b, 22, 0); }, BMP_ERR_SIZE},
    {"height most negative", [](Bytes& b) { Put32(b, 22, 0x80000000u); }, BMP_ERR_SIZE},
    {"width too large", [](Bytes& b) { Put32(b, 18, 20000); }, BMP_ERR_SIZE},
    {"too many pixels",
     [](Bytes& b) {
         // 16384 x 16384 is 268435456 pixels. The file is also far too short for them, so the size
         // check has to come before the length check to give this code.
         Put32(b, 18, 16384);
         Put32(b, 22, 16384);
     },
     BMP_ERR_SIZE},
    {"16 bits per pixel", [](Bytes& b) { Put16(b, 28, 16); }, BMP_ERR_FORMAT},
    {"0 bits per pixel", [](Bytes& b) { Put16(b, 28, 0); }, BMP_ERR_FORMAT},
    {"run-length compressed", [](Bytes& b) { Put32(b, 30, 2); }, BMP_ERR_FORMAT},
    {"17 colours for 4 bits", [](Bytes& b) { Put32(b, 46, 17); }, BMP_ERR_PALETTE},
    {"huge colour count", [](Bytes& b) { Put32(b, 46, 0xFFFFFFFFu); }, BMP_ERR_PALETTE},
    {"pixel beyond a short palette",
     [](Bytes& b) {
         // With four colours the palette ends at 70, where the pixels now start. The rows read
         // there are the old entries 4 and 5: bytes FF FF FF give index 15 for each pixel of the
         // first row, beyond the four entries.
         Put32(b, 46, 4);
         Put32(b, 10, 14 + 40 + 16);
     },
     BMP_ERR_PALETTE},
    {"pixels inside the palette", [](Bytes& b) { Put32(b, 10, 60); }, BMP_ERR_OFFSET},
    {"pixels inside the header", [](Bytes& b) { Put32(b, 10, 0); }, BMP_ERR_OFFSET},
    {"pixels beyond the file", [](Bytes& b) { Put32(b, 10, 0x7FFFFFFF); }, BMP_ERR_OFFSET},
    {"pixels start too late", [](Bytes& b) { Put32(b, 10, 120); }, BMP_ERR_TRUNCATED},
};

TEST(BmpDecode, RejectsMalformedFiles)
{
    for (const Corruption& c : CORRUPTIONS) {
        // Built afresh for each row, so that damage never adds up from one case to the next.
        Bytes b = MakeBmp(k4Bit);
        c.apply(b);
        HostPixels p;
        p.bits = reinterpret_cast<uint32_t*>(&p); // must come back empty
        EXPECT_EQ(Decode(b, &p), c.expected) << c.name;
        EXPECT_EQ(p.bits, nullptr) << c.name;
    }
}

// Every shorter prefix of a valid file fails; a sanitizer build sees any
// read beyond the bytes given.
TEST(BmpDecode, EveryTruncationFails)
{
    for (const Layout& l :
         {k4Bit, Layout{"24-bit", 24, true, false}, Layout{"core", 8, false, true}}) {
        const Bytes whole = MakeBmp(l);
        // Starts at the empty file and stops one byte short of the whole, which makes 126, 78 and
        // 802 cuts for the three layouts.
        for (size_t n = 0; n < whole.size(); ++n) {
            Bytes b(whole.begin(), whole.begin() + static_cast<long>(n));
            HostPixels p;
            EXPECT_NE(Decode(b, &p), BMP_OK) << l.name << " cut at " << n;
        }
    }
}

// Random damage to the headers and palette: any outcome but a bad read or a
// picture beyond the limits.
TEST(BmpDecode, SurvivesDamagedHeaders)
{
    const Bytes whole = MakeBmp(k4Bit);
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned product wraps by definition. The upper half is returned because the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 5000; ++round) {
        Bytes b = whole;
        const int changes = 1 + next() % 4;
        // Offsets 0 to 69 cover the 54 header bytes and the first four palette entries, and lie
        // well inside the 126-byte file.
        for (int i = 0; i < changes; ++i)
            b[next() % 70] = static_cast<unsigned char>(next());
        HostPixels p;
        if (Decode(b, &p) == BMP_OK) {
            EXPECT_GT(p.width, 0);
            // Widened before multiplying, so that damaged dimensions cannot overflow an int and
            // slip under the limit.
            EXPECT_LE(static_cast<long long>(p.width) * p.height, BMP_MAX_PIXELS);
            Host_FreePixels(&p);
        }
    }
}

// The game's bitmaps decode at their catalogue sizes.
TEST(BmpDecode, GameBitmapsDecode)
{
    struct Case {
        int id, w, h;
    };
    const Case cases[] = {
        {400, 32, 12}, {401, 2, 8},   {402, 2, 8},   {403, 10, 20}, {404, 32, 20}, {405, 32, 28},
        {406, 32, 28}, {407, 32, 28}, {408, 32, 28}, {409, 32, 28}, {410, 32, 28}, {411, 32, 28},
        {412, 32, 28}, {413, 32, 32}, {430, 16, 16}, {431, 16, 16}, {432, 16, 16}, {433, 16, 16},
        {434, 48, 32}, {435, 32, 24}, {450, 32, 20}, {451, 32, 20}, {452, 32, 20}, {453, 32, 20},
        {454, 32, 20}, {455, 20, 20}, {456, 16, 16},
    };
    for (const Case& c : cases) {
        // The assertion that follows ends the test on a missing bitmap, before the pointer is
        // used.
        const EmbeddedResource* file = FindEmbeddedBitmap(c.id);
        ASSERT_NE(file, nullptr) << c.id;
        HostPixels p;
        ASSERT_EQ(DecodeBmp(file->bytes, static_cast<size_t>(file->size), &p), BMP_OK) << c.id;
        EXPECT_EQ(p.width, c.w) << c.id;
        EXPECT_EQ(p.height, c.h) << c.id;
        Host_FreePixels(&p);
        // The same bitmap again by its id, through the host's loader instead of a direct decode.
        HostPixels loaded;
        EXPECT_TRUE(Host_LoadBitmap(c.id, &loaded)) << c.id;
        Host_FreePixels(&loaded);
    }
    // An id outside the table above must give false and leave the pixels empty.
    HostPixels none;
    EXPECT_FALSE(Host_LoadBitmap(999, &none));
    EXPECT_EQ(none.bits, nullptr);
}

} // namespace
