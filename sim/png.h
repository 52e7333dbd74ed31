// Writing a surface's pixels as a PNG picture.
#pragma once

#include <cstdint>

// Pixels 0x00BBGGRR, rows from the top. False when the file cannot be made.
bool SimPng_Write(const char* path, const uint32_t* pixels, int width, int height);
