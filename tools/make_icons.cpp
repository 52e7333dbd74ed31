// make_icons ICON_ART OUT_ICO SIDE...
//
// Writes the program's icon in every SIDE (1..256) as one icon file, each image
// scaled from the 32x32 art without smoothing: a pixel takes the colour of the
// art pixel under its centre, so every size shows the art's own colours and
// the 32x32 image is the art itself. The sizes are made at build time and
// never kept beside the art.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/art.h"

namespace {

// The art pixel under the centre of pixel `at` of `side`, along one axis.
int Nearest(int at, int side, int artSide)
{
    return (2 * at + 1) * artSide / (2 * side);
}

Art Scaled(const Art& art, int side)
{
    Art image = art;
    image.width = image.height = side;
    image.rows.assign(side, std::string(side, ' '));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.rows[y][x] = art.rows[Nearest(y, side, art.height)][Nearest(x, side, art.width)];
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons ICON_ART OUT_ICO SIDE...\n");
        return 2;
    }
    Art art;
    if (int result = ReadArt(argv[1], &art))
        return result;
    if (art.kind != ART_ICON)
        return Fail(argv[1], "not the icon's art");
    std::vector<Art> images;
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long side = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || side < 1 || side > 256)
            return Fail(argv[i], "a side is 1 to 256 pixels");
        images.push_back(Scaled(art, static_cast<int>(side)));
    }
    return WriteFile(argv[2], IconFile(images));
}
