// make_bitmaps ART_DIR OUT_BITMAP_DIR OUT_ICO
//
// Turns the text art of resources/art/ into the game's 4-bit bitmaps
// (OUT_BITMAP_DIR/NNN.bmp) and its 32x32 icon (OUT_ICO). The format of an art
// file is described in resources/art/README.md. The output depends on nothing
// but the art, so the committed files can be checked by regenerating them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/art.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bitmaps ART_DIR OUT_BITMAP_DIR OUT_ICO\n");
        return 2;
    }
    const fs::path artDir = argv[1], bitmapDir = argv[2], iconFile = argv[3];
    std::error_code error;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(artDir, error))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    if (error)
        return Fail(artDir.string(), error.message());
    std::sort(files.begin(), files.end());

    std::vector<Art> arts;
    int icons = 0;
    for (const fs::path& file : files) {
        Art art;
        if (int result = ReadArt(file, &art))
            return result;
        for (const Art& other : arts)
            if (other.kind == ART_BITMAP && art.kind == ART_BITMAP && other.id == art.id)
                return Fail(file.string(), "bitmap " + std::to_string(art.id) + " drawn twice");
        if (art.kind == ART_ICON)
            ++icons;
        arts.push_back(art);
    }
    if (icons != 1)
        return Fail(artDir.string(), "expected exactly one icon");

    fs::create_directories(bitmapDir, error);
    for (const Art& art : arts) {
        int result = art.kind == ART_ICON ? WriteFile(iconFile, IconFile({art}))
                                          : WriteFile(bitmapDir / (std::to_string(art.id) + ".bmp"),
                                                      BitmapFile(art));
        if (result)
            return result;
    }
    return 0;
}
