// The error codes and limits of DecodeBmp (declared in platform/host.h, for
// the hosts that decode at run time), which decodes the bytes of a Windows BMP
// file into a host pixel buffer (0x00BBGGRR, device rows from the top). Every
// length and offset in the file is checked against the bytes given before it
// is used: any input, however malformed, gives an error code and no buffer.
#pragma once

#include <cstddef>

#include "platform/host.h"

// BMP_OK (0) is in platform/host.h.
enum {
    BMP_ERR_TRUNCATED = 1, // the file ends before its headers, palette or pixels do
    BMP_ERR_SIGNATURE = 2, // not "BM"
    BMP_ERR_HEADER = 3,    // unknown header size, or planes other than 1
    BMP_ERR_SIZE = 4,      // width or height zero, negative where not allowed, or too large
    BMP_ERR_FORMAT = 5,    // a bit depth or compression this decoder does not read
    BMP_ERR_PALETTE = 6,   // too many palette entries, or a pixel naming one that is absent
    BMP_ERR_OFFSET = 7,    // pixel data starting inside the headers or beyond the file
    BMP_ERR_NO_MEMORY = 8, // the host could not make the buffer
};

// The largest picture accepted, in each direction and in pixels.
constexpr int BMP_MAX_SIDE = 16384;
constexpr long long BMP_MAX_PIXELS = 1LL << 24;

// DecodeBmp reads 1-, 4- and 8-bit palettised and 24- and 32-bit
// uncompressed files, bottom-up or top-down, with the 12-byte core header or
// a 40-byte (or longer) info header. On success `out` holds a buffer made by
// Host_CreatePixels; on failure it is left empty.
