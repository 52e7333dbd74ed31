// BMP decoding. All sizes are worked out in 64 bits and checked against the
// file's length before a single pixel is read.
#include "platform/bmp_decode.h"

#include <cstdint>

namespace {

// Turns the bytes of a BMP file into a host pixel buffer in two stages. ReadHeaders checks the
// headers and fills a BmpLayout with sizes and offsets. DecodeBmp then allocates from that layout
// and converts row by row, using PaletteIndex and Colour for the stored pixels. The pixel loop
// never compares its read positions with the file's length, so it may run only after ReadHeaders
// has returned BMP_OK.
constexpr size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t LARGEST_HEADER_SIZE = 124; // BITMAPV5HEADER
constexpr uint32_t COMPRESSION_NONE = 0;

uint16_t Read16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Read32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would not
    // fit when shifted by 24.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Colour(unsigned blue, unsigned green, unsigned red)
{
    // Blue 0x11, green 0x22 and red 0x33 give 0x00112233.
    return red | green << 8 | blue << 16;
}

// What the headers say, once they have been read and checked.
struct BmpLayout {
    long long width = 0, height = 0; // height positive
    bool topDown = false;
    int bitsPerPixel = 0;
    long long paletteStart = 0, paletteEntries = 0, paletteEntrySize = 0;
    long long pixelStart = 0, rowBytes = 0;
};

int ReadHeaders(const unsigned char* bytes, size_t size, BmpLayout* layout)
{
    // 18 bytes cover the signature, the pixel offset and the header's own size field, which is all
    // that is read before the next length check.
    if (size < FILE_HEADER_SIZE + 4)
        return BMP_ERR_TRUNCATED;
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return BMP_ERR_SIGNATURE;
    const uint32_t pixelOffset = Read32(bytes + 10);
    const uint32_t headerSize = Read32(bytes + FILE_HEADER_SIZE);
    const bool core = headerSize == CORE_HEADER_SIZE;
    if (!core && (headerSize < INFO_HEADER_SIZE || headerSize > LARGEST_HEADER_SIZE))
        return BMP_ERR_HEADER;
    if (size < FILE_HEADER_SIZE + headerSize)
        return BMP_ERR_TRUNCATED;
    const unsigned char* h = bytes + FILE_HEADER_SIZE;

    long long width, height;
    unsigned planes, bits;
    uint32_t compression = COMPRESSION_NONE, coloursUsed = 0;
    if (core) {
        width = Read16(h + 4);
        height = Read16(h + 6);
        planes = Read16(h + 8);
        bits = Read16(h + 10);
    } else {
        // Both are signed here: a stored height of 0xFFFFFFFE is -2, meaning two rows stored from
        // the top.
        width = static_cast<int32_t>(Read32(h + 4));
        height = static_cast<int32_t>(Read32(h + 8));
        planes = Read16(h + 12);
        bits = Read16(h + 14);
        compression = Read32(h + 16);
        coloursUsed = Read32(h + 32);
    }
    if (planes != 1)
        return BMP_ERR_HEADER;
    layout->topDown = height < 0;
    if (height < 0)
        height = -height; // 64-bit: the most negative 32-bit value negates safely
    if (width <= 0 || height <= 0 || width > BMP_MAX_SIDE || height > BMP_MAX_SIDE ||
        width * height > BMP_MAX_PIXELS)
        return BMP_ERR_SIZE;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return BMP_ERR_FORMAT;
    if (compression != COMPRESSION_NONE)
        return BMP_ERR_FORMAT;

    layout->width = width;
    layout->height = height;
    layout->bitsPerPixel = static_cast<int>(bits);
    layout->paletteStart = static_cast<long long>(FILE_HEADER_SIZE) + headerSize;
    layout->paletteEntrySize = core ? 3 : 4;
    if (bits <= 8) {
        const long long most = 1LL << bits;
        if (coloursUsed > most)
            return BMP_ERR_PALETTE;
        // A count of zero means a full table, 256 entries at 8 bits. Above 8 bits the entries stay
        // 0, so the palette ends where it starts.
        layout->paletteEntries = coloursUsed == 0 ? most : coloursUsed;
    }
    const long long paletteEnd =
        layout->paletteStart + layout->paletteEntries * layout->paletteEntrySize;
    if (paletteEnd > static_cast<long long>(size))
        return BMP_ERR_TRUNCATED;
    if (pixelOffset < paletteEnd || pixelOffset > size)
        return BMP_ERR_OFFSET;
    layout->pixelStart = pixelOffset;
    // Five pixels of 24 bits are 120 bits: (120 + 31) / 32 * 4 gives 16 bytes, 15 of them used.
    layout->rowBytes = (width * bits + 31) / 32 * 4; // rows are padded to 4 bytes
    if (layout->pixelStart + layout->rowBytes * height > static_cast<long long>(size))
        return BMP_ERR_TRUNCATED;
    return BMP_OK;
}

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel.
unsigned PaletteIndex(const unsigned char* row, long long x, int bits)
{
    const long long bit = x * bits;
    const unsigned byte = row[bit / 8];
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
    // shift 0, the low half.
    const int shift = 8 - bits - static_cast<int>(bit % 8);
    return (byte >> shift) & ((1u << bits) - 1);
}

} // namespace

// The result is handed over only after the last pixel is converted; from then on the buffer is the
// caller's to free.
int DecodeBmp(const unsigned char* bytes, size_t size, HostPixels* out)
{
    *out = HostPixels{};
    if (bytes == nullptr)
        return BMP_ERR_TRUNCATED;
    BmpLayout layout;
    int result = ReadHeaders(bytes, size, &layout);
    if (result != BMP_OK)
        return result;

    HostPixels pixels;
    if (!Host_CreatePixels(&pixels, static_cast<int>(layout.width),
                           static_cast<int>(layout.height)))
        return BMP_ERR_NO_MEMORY;
    const unsigned char* palette = bytes + layout.paletteStart;
    for (long long fileRow = 0; fileRow < layout.height; ++fileRow) {
        const unsigned char* in = bytes + layout.pixelStart + fileRow * layout.rowBytes;
        // In a bottom-up file of 3 rows, file row 0 lands on device row 2.
        const long long deviceRow = layout.topDown ? fileRow : layout.height - 1 - fileRow;
        uint32_t* line = pixels.bits + deviceRow * pixels.stride;
        for (long long x = 0; x < layout.width; ++x) {
            if (layout.bitsPerPixel <= 8) {
                const unsigned index = PaletteIndex(in, x, layout.bitsPerPixel);
                // A palette may be shorter than the bit depth allows: with 16 entries at 8 bits,
                // index 16 is refused. The buffer is still local at this point, so it is freed
                // here.
                if (index >= layout.paletteEntries) {
                    Host_FreePixels(&pixels);
                    return BMP_ERR_PALETTE;
                }
                const unsigned char* e = palette + index * layout.paletteEntrySize;
                line[x] = Colour(e[0], e[1], e[2]);
            } else {
                const unsigned char* p = in + x * (layout.bitsPerPixel / 8);
                line[x] = Colour(p[0], p[1], p[2]);
            }
        }
    }
    *out = pixels;
    return BMP_OK;
}
