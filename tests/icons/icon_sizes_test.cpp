// The icon in every size the programs carry: the .ico made at build time (the
// Windows resource and the Qt program's embedded icon) and the PNGs installed
// into the hicolor theme. Each size must be the 32x32 art scaled without
// smoothing: every pixel the colour of the art pixel under its centre.
#include <QImage>
#include <QString>

#include "hosts/qt/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const int sides[] = {16, 24, 32, 48, 64, 128, 256};

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

// One picture as 0xRRGGBB colours, top row first.
struct Picture {
    int side = 0;
    std::vector<uint32_t> colours;
    uint32_t At(int x, int y) const { return colours[static_cast<size_t>(y) * side + x]; }
};

struct IconImage {
    int side = 0;
    Picture picture;
    std::string error; // empty when the image is well formed
};

// The images of an icon file as its directory lists them: 4-bit DIBs with a
// 16-colour palette, bottom-up rows, the AND mask after the pixels.
std::vector<IconImage> ReadIcon(const std::string& path, std::string* error)
{
    const std::vector<uint8_t> b = ReadBytes(path);
    if (b.size() < 6 || Get16(b, 0) != 0 || Get16(b, 2) != 1) {
        *error = path + " is not an icon file";
        return {};
    }
    const size_t count = Get16(b, 4);
    if (b.size() < 6 + 16 * count) {
        *error = path + ": directory truncated";
        return {};
    }
    std::vector<IconImage> images;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * i;
        IconImage image;
        image.side = b[entry] == 0 ? 256 : b[entry];
        const size_t size = Get32(b, entry + 8), at = Get32(b, entry + 12);
        const int side = image.side;
        const size_t rowBytes = static_cast<size_t>((side * 4 + 31) / 32 * 4);
        const size_t maskBytes = static_cast<size_t>((side + 31) / 32 * 4 * side);
        const size_t pixels = at + 40 + 16 * 4;
        if (b[entry + 1] != b[entry] || Get16(b, entry + 6) != 4)
            image.error = "directory entry is not square and 4-bit";
        else if (at + size > b.size() || size != 40 + 16 * 4 + rowBytes * side + maskBytes)
            image.error = "image size or offset is wrong";
        else if (Get32(b, at) != 40 || Get32(b, at + 4) != static_cast<uint32_t>(side) ||
                 Get32(b, at + 8) != static_cast<uint32_t>(2 * side) || Get16(b, at + 14) != 4)
            image.error = "header does not match the directory";
        if (!image.error.empty()) {
            images.push_back(image);
            continue;
        }
        image.picture.side = side;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const uint8_t pair = b[pixels + (side - 1 - y) * rowBytes + x / 2];
                const size_t entryAt = at + 40 + 4 * (x % 2 == 0 ? pair >> 4 : pair & 15);
                image.picture.colours.push_back(b[entryAt + 2] << 16 | b[entryAt + 1] << 8 |
                                                b[entryAt]);
            }
        for (size_t m = 0; m < maskBytes; ++m)
            if (b[pixels + rowBytes * side + m] != 0)
                image.error = "mask not all clear";
        images.push_back(image);
    }
    return images;
}

// An opaque PNG as a picture; an empty one when it is missing, not square or
// not opaque.
Picture ReadPng(const std::string& path)
{
    const QImage image(QString::fromStdString(path), "PNG");
    Picture p;
    if (image.isNull() || image.width() != image.height())
        return p;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 255)
                return Picture();
            p.colours.push_back(pixel & 0xFFFFFF);
        }
    p.side = image.width();
    return p;
}

// The committed 32x32 icon: the art itself (bitmaps_match_art holds it to the art).
Picture Art()
{
    std::string error;
    const std::vector<IconImage> images =
        ReadIcon(std::string(VORLAX_SOURCE_DIR) + "/resources/vorlax.ico", &error);
    return images.size() == 1 && images[0].side == 32 ? images[0].picture : Picture();
}

// Where `picture`, of `side`, is not the art sampled at pixel centres.
std::string Mismatch(const Picture& picture, int side, const Picture& art)
{
    if (picture.side != side)
        return "is " + std::to_string(picture.side) + " pixels wide";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int artX = (2 * x + 1) * art.side / (2 * side);
            const int artY = (2 * y + 1) * art.side / (2 * side);
            if (picture.At(x, y) != art.At(artX, artY))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) +
                       " is not art pixel " + std::to_string(artX) + "," + std::to_string(artY);
        }
    return "";
}

TEST(IconSizes, TheIconFileHoldsEverySizeScaledFromTheArt)
{
    const Picture art = Art();
    ASSERT_EQ(art.side, 32) << "resources/vorlax.ico is not one 32x32 image";
    std::string error;
    const std::vector<IconImage> images = ReadIcon(VORLAX_ICON_FILE, &error);
    ASSERT_EQ(error, "");
    std::vector<int> listed;
    for (const IconImage& image : images) {
        listed.push_back(image.side);
        SCOPED_TRACE(std::to_string(image.side) + "x" + std::to_string(image.side));
        ASSERT_EQ(image.error, "");
        EXPECT_EQ(Mismatch(image.picture, image.side, art), "");
    }
    EXPECT_EQ(listed, std::vector<int>(std::begin(sides), std::end(sides)));
}

TEST(IconSizes, TheInstalledThemeHasEverySizeScaledFromTheArt)
{
    const Picture art = Art();
    ASSERT_EQ(art.side, 32) << "resources/vorlax.ico is not one 32x32 image";
    for (int side : sides) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::string path = std::string(VORLAX_ICON_INSTALL_PREFIX) + "/share/icons/hicolor/" +
                                 size + "/apps/vorlax.png";
        SCOPED_TRACE(path);
        const Picture png = ReadPng(path);
        ASSERT_NE(png.side, 0) << "missing, not square or not opaque";
        EXPECT_EQ(Mismatch(png, side, art), "");
    }
}

// What the Qt program gives the window system and its About box.
TEST(IconSizes, TheQtProgramCarriesEverySize)
{
    std::vector<int> carried;
    for (const QImage& image : QtProgramIconImages()) {
        EXPECT_EQ(image.width(), image.height());
        carried.push_back(image.width());
    }
    EXPECT_EQ(carried, std::vector<int>(std::begin(sides), std::end(sides)));
    EXPECT_EQ(QtProgramIconImage().size(), QSize(32, 32));
}

} // namespace
