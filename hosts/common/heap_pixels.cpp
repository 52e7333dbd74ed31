// Pixel buffers on the heap (black when made) and bitmaps decoded from the
// files compiled into the program: the hosts without a resource section of
// their own (the simulator and the Qt program) share these.
#include <cstdlib>

#include "platform/host.h"
#include "resources/embedded_resources.h"

namespace {
// Large enough for any surface the game makes, small enough that an absurd
// request fails instead of exhausting memory.
constexpr long long MOST_PIXELS = 1LL << 26;
} // namespace

bool Host_CreatePixels(HostPixels* pixels, int width, int height)
{
    *pixels = HostPixels{};
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > MOST_PIXELS)
        return false;
    void* bits =
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(uint32_t));
    if (bits == nullptr)
        return false;
    pixels->bits = static_cast<uint32_t*>(bits);
    pixels->width = width;
    pixels->height = height;
    pixels->stride = width;
    return true;
}

void Host_FreePixels(HostPixels* pixels)
{
    std::free(pixels->bits);
    *pixels = HostPixels{};
}

bool Host_LoadBitmap(int id, HostPixels* pixels)
{
    *pixels = HostPixels{};
    const EmbeddedResource* file = FindEmbeddedBitmap(id);
    if (file == nullptr || file->size < 0)
        return false;
    return DecodeBmp(file->bytes, static_cast<size_t>(file->size), pixels) == BMP_OK;
}
