// Writing a surface's pixels as a PNG picture.
#pragma once

#include <cstdint>
#include <string>

// Pixels 0x00BBGGRR, rows from the top. False, and `reason` set, when the
// file cannot be made or written.
bool SimPng_Write(const char* path, const uint32_t* pixels, int width, int height,
                  std::string* reason);
