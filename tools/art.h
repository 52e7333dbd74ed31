// The text art of resources/art/ (format in resources/art/README.md): reading
// an art file, and writing a picture as a 4-bit Windows DIB or an icon file.
// Shared by make_bitmaps and make_icons, so an icon image of either is made
// by the same code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr int ART_MAX_COLOURS = 16;
constexpr int ART_ICON_SIDE = 32;

enum ArtKind { ART_BITMAP, ART_ICON };

struct PaletteEntry {
    char key;
    uint8_t red, green, blue;
};

struct Art {
    ArtKind kind = ART_BITMAP;
    int id = -1;
    int width = 0, height = 0;
    std::vector<PaletteEntry> palette;
    std::vector<std::string> rows; // top row first
};

// Prints "WHERE: WHAT" and returns 1, for `return Fail(...)`.
int Fail(const std::string& where, const std::string& what);

// 0, or 1 after printing what is wrong with the file.
int ReadArt(const std::filesystem::path& file, Art* art);

// A bitmap file (BITMAPFILEHEADER and DIB).
std::vector<uint8_t> BitmapFile(const Art& art);

// An icon file holding one image per picture, in the order given; each
// picture is an ART_ICON of any side from 1 to 256.
std::vector<uint8_t> IconFile(const std::vector<Art>& images);

int WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
