// The bitmap and icon files compiled into hosts that have no resource
// section (the simulator and the Qt program).
#pragma once

struct EmbeddedResource {
    int id;
    const unsigned char* bytes;
    int size;
};

extern const EmbeddedResource embeddedBitmaps[];
extern const int embeddedBitmapCount;
extern const EmbeddedResource embeddedIcon;

// The bitmap file of resource `id`, or null.
const EmbeddedResource* FindEmbeddedBitmap(int id);
