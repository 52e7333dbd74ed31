// The program's icon as the page shows it in a dialog.
#pragma once

#include <cstdint>
#include <vector>

// The icon's `side` x `side` image as bytes R, G, B, A in memory (the
// layer's 0x00BBGGRR with alpha on top), rows from the top; false when the
// program carries no image of that size.
bool WebIcon_Image(int side, std::vector<uint32_t>* rgba);
