// The bitmap decoder on arbitrary bytes. A file it accepts must give a
// buffer of the size its header states, every pixel of which can be read;
// a file it refuses must give a known error and no buffer.
#include <cstddef>
#include <cstdint>

#include "platform/bmp_decode.h"
#include "platform/host.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

uint32_t Read16(const uint8_t* p)
{
    return p[0] | p[1] << 8;
}
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The picture size as the file's header states it, read here on its own so
// that a decoder mixing up fields is caught.
void StatedSize(const uint8_t* data, size_t size, long long* width, long long* height)
{
    FUZZ_CHECK(size >= 26, "accepted a file of %zu bytes", size);
    const uint32_t headerSize = Read32(data + 14);
    if (headerSize == 12) {
        *width = Read16(data + 18);
        *height = Read16(data + 20);
        return;
    }
    FUZZ_CHECK(size >= 30, "accepted a %u-byte header in %zu bytes", headerSize, size);
    *width = static_cast<int32_t>(Read32(data + 18));
    const long long h = static_cast<int32_t>(Read32(data + 22));
    *height = h < 0 ? -h : h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HostPixels pixels;
    pixels.bits = reinterpret_cast<uint32_t*>(uintptr_t{1}); // must be cleared on failure
    pixels.width = -7;
    const int result = DecodeBmp(data, size, &pixels);

    if (result != BMP_OK) {
        FUZZ_CHECK(result >= BMP_ERR_TRUNCATED && result <= BMP_ERR_NO_MEMORY, "unknown result %d",
                   result);
        FUZZ_CHECK(pixels.bits == nullptr && pixels.width == 0 && pixels.height == 0,
                   "failure %d left a buffer %p %dx%d", result, static_cast<void*>(pixels.bits),
                   pixels.width, pixels.height);
        return 0;
    }

    long long width = 0, height = 0;
    StatedSize(data, size, &width, &height);
    FUZZ_CHECK(pixels.bits != nullptr, "success without a buffer");
    FUZZ_CHECK(pixels.width == width && pixels.height == height,
               "decoded %dx%d, the header says %lldx%lld", pixels.width, pixels.height, width,
               height);
    FUZZ_CHECK(pixels.width > 0 && pixels.width <= BMP_MAX_SIDE && pixels.height > 0 &&
                   pixels.height <= BMP_MAX_SIDE &&
                   static_cast<long long>(pixels.width) * pixels.height <= BMP_MAX_PIXELS,
               "size %dx%d outside the limits", pixels.width, pixels.height);
    FUZZ_CHECK(pixels.stride >= pixels.width, "stride %d below width %d", pixels.stride,
               pixels.width);

    // Every pixel is read (the address sanitizer checks the buffer's extent)
    // and is a colour of the 0x00BBGGRR form.
    for (int row = 0; row < pixels.height; ++row) {
        const uint32_t* line = pixels.bits + static_cast<size_t>(row) * pixels.stride;
        for (int x = 0; x < pixels.width; ++x)
            FUZZ_CHECK((line[x] & 0xFF000000u) == 0, "pixel (%d, %d) is 0x%08x", x, row, line[x]);
    }
    Host_FreePixels(&pixels);
    return 0;
}
