// Icon 264 for the page's dialogs: the 32 x 32 image of the icon file the
// program carries (resources/embedded_resources.h), as the desktop shows it.
// An icon's image is a BMP without its file header, twice as high (the
// colours, then the AND mask), so it is given a file header and its own
// height and read by the layer's BMP decoder; the mask's set bits are clear.
#include "hosts/web/icon.h"

#include <cstddef>

#include "platform/host.h"
#include "resources/embedded_resources.h"

namespace {

constexpr size_t DIRECTORY_SIZE = 6;
constexpr size_t ENTRY_SIZE = 16;
constexpr size_t FILE_HEADER_SIZE = 14;
constexpr size_t INFO_HEADER_SIZE = 40;

uint32_t Read16(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}

uint32_t Read32(const unsigned char* p)
{
    return Read16(p) | Read16(p + 2) << 16;
}

void Put32(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The image of the directory entry `side` x `side`, or null.
const unsigned char* FindImage(const unsigned char* file, size_t size, int side, size_t* length)
{
    if (file == nullptr || size < DIRECTORY_SIZE || Read16(file + 2) != 1)
        return nullptr;
    const size_t count = Read16(file + 4);
    for (size_t i = 0; i < count && DIRECTORY_SIZE + (i + 1) * ENTRY_SIZE <= size; ++i) {
        const unsigned char* entry = file + DIRECTORY_SIZE + i * ENTRY_SIZE;
        const int width = entry[0] != 0 ? entry[0] : 256;
        const int height = entry[1] != 0 ? entry[1] : 256;
        const size_t bytes = Read32(entry + 8);
        const size_t offset = Read32(entry + 12);
        if (width == side && height == side && offset <= size && bytes <= size - offset &&
            bytes >= INFO_HEADER_SIZE) {
            *length = bytes;
            return file + offset;
        }
    }
    return nullptr;
}

} // namespace

bool WebIcon_Image(int side, std::vector<uint32_t>* rgba)
{
    size_t length = 0;
    const unsigned char* image =
        FindImage(embeddedIcon.bytes, static_cast<size_t>(embeddedIcon.size), side, &length);
    if (image == nullptr)
        return false;
    const size_t headerSize = Read32(image);
    const uint32_t bits = Read16(image + 14);
    if (headerSize < INFO_HEADER_SIZE || headerSize > length || bits == 0 || bits > 32)
        return false;
    const uint32_t coloursUsed = Read32(image + 32);
    const size_t colours = coloursUsed != 0 ? coloursUsed : bits <= 8 ? 1u << bits : 0;
    const size_t colourRow = (static_cast<size_t>(side) * bits + 31) / 32 * 4;
    const size_t maskRow = (static_cast<size_t>(side) + 31) / 32 * 4;
    const size_t pixelStart = headerSize + 4 * colours;
    const size_t maskStart = pixelStart + colourRow * static_cast<size_t>(side);
    if (maskStart + maskRow * static_cast<size_t>(side) > length)
        return false;

    std::vector<unsigned char> bmp(FILE_HEADER_SIZE + maskStart);
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put32(&bmp[2], static_cast<uint32_t>(bmp.size()));
    Put32(&bmp[10], static_cast<uint32_t>(FILE_HEADER_SIZE + pixelStart));
    for (size_t i = 0; i < maskStart; ++i)
        bmp[FILE_HEADER_SIZE + i] = image[i];
    Put32(&bmp[FILE_HEADER_SIZE + 8], static_cast<uint32_t>(side)); // the colours' rows alone
    HostPixels pixels;
    if (DecodeBmp(bmp.data(), bmp.size(), &pixels) != BMP_OK)
        return false;
    const bool whole = pixels.width == side && pixels.height == side;
    if (whole) {
        rgba->assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        for (int y = 0; y < side; ++y) {
            // The mask's rows go bottom-up, the decoded ones top-down.
            const unsigned char* mask =
                image + maskStart + maskRow * static_cast<size_t>(side - 1 - y);
            for (int x = 0; x < side; ++x) {
                const bool clear = (mask[x / 8] >> (7 - x % 8) & 1) != 0;
                const uint32_t colour = pixels.bits[static_cast<size_t>(y) * pixels.stride + x];
                (*rgba)[static_cast<size_t>(y) * side + x] = clear ? 0 : colour | 0xFF000000u;
            }
        }
    }
    Host_FreePixels(&pixels);
    return whole;
}
