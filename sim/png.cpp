// PNG output through libpng: 8-bit RGB, no interlace.
#include "sim/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/safe_file.h"

namespace {

// libpng reports its errors by a long jump back to the setjmp below.
bool WriteRows(FILE* file, const std::vector<png_byte>& rgb, int width, int height)
{
    // With null handlers libpng uses its own, which print the message and jump to the setjmp
    // point.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Must precede the writing calls, as any of them may jump back here. Both pointers are set
    // before it and not changed until the cleanup, so they still hold good after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool SimPng_Write(const char* path, const uint32_t* pixels, int width, int height,
                  std::string* reason)
{
    if (width <= 0 || height <= 0) {
        *reason = "no picture to write";
        return false;
    }
    std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rgb[3 * i] = static_cast<png_byte>(pixels[i] & 0xFF);
        rgb[3 * i + 1] = static_cast<png_byte>((pixels[i] >> 8) & 0xFF);
        rgb[3 * i + 2] = static_cast<png_byte>((pixels[i] >> 16) & 0xFF);
    }
    FILE* file = OpenOutputFile(path, reason);
    if (file == nullptr)
        return false;
    errno = 0;
    const bool written = WriteRows(file, rgb, width, height);
    // libpng's own write stops at the first failed fwrite, whose errno stays.
    const int writeError = errno;
    const bool closed = CloseOutputFile(file, reason);
    if (!written)
        *reason = std::strerror(writeError != 0 ? writeError : EIO);
    return closed && written;
}
