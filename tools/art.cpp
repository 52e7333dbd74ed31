/*
 * Turns text art into the bytes of Windows bitmap and icon files. ReadArt parses and checks a file
 * into an Art, PutImage lays out the headers, palette and pixels, and BitmapFile or IconFile puts
 * the file's own header in front before WriteFile stores the result. The writing side checks
 * nothing again: it needs what ReadArt ensures, namely at most 16 colours, rows that match the
 * size and a palette entry for each character. Errors go through Fail and travel up as 1.
 */
#include "tools/art.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Bounds bitmaps as well as icons, since 'size' is read the same way for both.
constexpr int MAX_SIDE = 256;

// Carriage returns are stripped too, so files with CRLF line ends read alike. A line of blanks
// gives "", which the caller skips.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Both bounds are allowed, and *value is written only on success. Reading a long long lets a
// number too big for an int be compared before it is narrowed; one too big even for that fails the
// read.
bool ParseInt(std::istringstream& in, int lo, int hi, int* value)
{
    long long v;
    if (!(in >> v) || v < lo || v > hi)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// One colour line: KEY = RED GREEN BLUE  free description.
int ParseColour(const std::string& line, const std::string& where, Art* art)
{
    std::istringstream in(line);
    std::string key, equals;
    int red, green, blue;
    // The blanks around '=' are needed: "R=255" is read as one word and refused. In "R = 255 0 0
    // bright red" the words after the third number are never read.
    if (!(in >> key >> equals) || key.size() != 1 || equals != "=" || !ParseInt(in, 0, 255, &red) ||
        !ParseInt(in, 0, 255, &green) || !ParseInt(in, 0, 255, &blue))
        return Fail(where, "expected 'KEY = RED GREEN BLUE  name'");
    for (const PaletteEntry& entry : art->palette)
        if (entry.key == key[0])
            return Fail(where, "colour key '" + key + "' given twice");
    // Tested before the entry is added, so a palette index stays within 0 to 15 and fits in 4
    // bits.
    if (static_cast<int>(art->palette.size()) == ART_MAX_COLOURS)
        return Fail(where, "more than 16 colours");
    art->palette.push_back({key[0], static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                            static_cast<uint8_t>(blue)});
    return 0;
}

// Low byte first, as both file formats need: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void Put16(std::vector<uint8_t>* out, unsigned value)
{
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Four bits a pixel, rounded up to whole 32-bit units: 9 pixels take 36 bits, (36 + 31) / 32 = 2
// units, so 8 bytes.
int RowBytes(int width)
{
    return (width * 4 + 31) / 32 * 4;
}

// An icon's AND mask: one bit a pixel, rows padded to 32 bits.
int MaskBytes(const Art& art)
{
    return (art.width + 31) / 32 * 4 * art.height;
}

// BITMAPINFOHEADER, the 16-entry palette (unused entries black) and the
// bottom-up 4-bit rows. An icon's header counts its AND mask in the height.
void PutImage(const Art& art, std::vector<uint8_t>* out)
{
    const int rowBytes = RowBytes(art.width);
    const int headerHeight = art.kind == ART_ICON ? art.height * 2 : art.height;
    // A 32 x 32 icon has 16 * 32 = 512 bytes of pixels and 4 * 32 = 128 of mask, 640 in all, under
    // a header height of 64.
    uint32_t imageSize = static_cast<uint32_t>(rowBytes * art.height);
    if (art.kind == ART_ICON)
        imageSize += static_cast<uint32_t>(MaskBytes(art));
    // The header's own size; the fields up to the palette must keep this order and these widths to
    // fill it.
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(art.width));
    Put32(out, static_cast<uint32_t>(headerHeight));
    Put16(out, 1); // planes
    Put16(out, 4); // bits per pixel
    Put32(out, 0); // BI_RGB
    Put32(out, imageSize);
    Put32(out, 0); // pixels per metre, x and y: unspecified
    Put32(out, 0);
    Put32(out, ART_MAX_COLOURS);
    Put32(out, 0); // every colour important
    for (int i = 0; i < ART_MAX_COLOURS; ++i) {
        // All 16 entries are written however few are used, as BitmapFile's fixed pixel offset
        // counts on them.
        const PaletteEntry entry =
            i < static_cast<int>(art.palette.size()) ? art.palette[i] : PaletteEntry{' ', 0, 0, 0};
        out->push_back(entry.blue);
        out->push_back(entry.green);
        out->push_back(entry.red);
        out->push_back(0);
    }
    for (int y = art.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < art.width; ++x) {
            const char c = art.rows[y][x];
            unsigned index = 0;
            // The search has no end test: the character must be in the palette, which ReadArt has
            // checked for each row.
            while (art.palette[index].key != c)
                ++index;
            // Two pixels share a byte, the left one in the high half: indices 3 and 10 give 0x3A.
            // An odd width leaves the last low half zero.
            row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out->insert(out->end(), row.begin(), row.end());
    }
    if (art.kind == ART_ICON) // AND mask all clear: every pixel opaque
        out->insert(out->end(), static_cast<size_t>(MaskBytes(art)), 0);
}

} // namespace

int Fail(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    return 1;
}

// `art` must come in fresh: rows and colours are appended, and the starting id of -1 and width of
// 0 mean "not given yet".
int ReadArt(const fs::path& file, Art* art)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Fail(file.string(), "cannot be read");
    enum { HEADER, COLOURS, PICTURE } section = HEADER;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = file.string() + ":" + std::to_string(number);
        // Picture rows are not trimmed, since every character counts as a pixel; only a carriage
        // return is dropped. This section is never left, so words such as 'size' have no meaning
        // in it.
        if (section == PICTURE) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            if (static_cast<int>(art->rows.size()) == art->height)
                return Fail(where, "more picture rows than the height");
            if (static_cast<int>(line.size()) != art->width)
                return Fail(where, "row is " + std::to_string(line.size()) +
                                       " characters wide, not " + std::to_string(art->width));
            for (char c : line) {
                const bool known = std::any_of(art->palette.begin(), art->palette.end(),
                                               [c](const PaletteEntry& e) { return e.key == c; });
                if (!known)
                    return Fail(where, std::string("character '") + c + "' has no colour");
            }
            art->rows.push_back(line);
            continue;
        }
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string word;
        words >> word;
        if (word == "bitmap" || word == "icon") {
            art->kind = word == "icon" ? ART_ICON : ART_BITMAP;
            if (!ParseInt(words, 0, 65535, &art->id))
                return Fail(where, "expected a resource number");
        } else if (word == "size") {
            if (!ParseInt(words, 1, MAX_SIDE, &art->width) ||
                !ParseInt(words, 1, MAX_SIDE, &art->height))
                return Fail(where, "expected 'size WIDTH HEIGHT'");
        } else if (word == "colours") {
            section = COLOURS;
        } else if (word == "picture") {
            // Testing the width covers the height too, because a 'size' line sets both or fails.
            // From here on size and palette are fixed, so each row can be checked as it is read.
            if (art->id < 0 || art->width == 0 || art->palette.empty())
                return Fail(where, "'picture' needs a resource number, a size and colours first");
            section = PICTURE;
        } else if (section == COLOURS) {
            if (int result = ParseColour(text, where, art))
                return result;
        } else {
            return Fail(where, "unknown line '" + text + "'");
        }
    }
    if (section != PICTURE)
        return Fail(file.string(), "no picture");
    // Only too few rows can get here; one too many was refused as it was read.
    if (static_cast<int>(art->rows.size()) != art->height)
        return Fail(file.string(), "picture has " + std::to_string(art->rows.size()) +
                                       " rows, not " + std::to_string(art->height));
    if (art->kind == ART_ICON && (art->width != ART_ICON_SIDE || art->height != ART_ICON_SIDE))
        return Fail(file.string(), "the icon must be 32 x 32");
    return 0;
}

std::vector<uint8_t> BitmapFile(const Art& art)
{
    std::vector<uint8_t> image;
    PutImage(art, &image);
    // 14 bytes of file header, 40 of picture header and 64 of palette put the pixels at 118.
    const uint32_t pixelOffset = 14 + 40 + 4 * ART_MAX_COLOURS;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(&out, static_cast<uint32_t>(14 + image.size()));
    Put32(&out, 0); // reserved
    Put32(&out, pixelOffset);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::vector<uint8_t> IconFile(const std::vector<Art>& images)
{
    const size_t count = images.size();
    // The pictures are gathered apart from the directory, which has to be complete before the
    // first of them.
    std::vector<uint8_t> out, data;
    Put16(&out, 0); // reserved
    Put16(&out, 1); // an icon
    Put16(&out, static_cast<unsigned>(count));
    for (const Art& art : images) {
        std::vector<uint8_t> image;
        PutImage(art, &image);
        out.push_back(static_cast<uint8_t>(art.width)); // 256 is written as 0
        out.push_back(static_cast<uint8_t>(art.height));
        out.push_back(ART_MAX_COLOURS);
        out.push_back(0);
        Put16(&out, 1); // planes
        Put16(&out, 4); // bits per pixel
        // The size covers the picture's header, palette, pixels and mask: 40 + 64 + 640 = 744 for
        // 32 x 32. With two such pictures the first starts at 6 + 32 = 38 and the second at 38 +
        // 744 = 782.
        Put32(&out, static_cast<uint32_t>(image.size()));
        // The images follow the directory, in its order.
        Put32(&out, static_cast<uint32_t>(6 + 16 * count + data.size()));
        data.insert(data.end(), image.begin(), image.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

int WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes what is buffered, so a late write error is caught; a file
    // that could not be opened fails the same test.
    out.close();
    if (!out)
        return Fail(file.string(), "cannot be written");
    return 0;
}
