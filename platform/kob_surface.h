// Drawing surfaces and the sprite sheet: portable code on the layer's own
// pixel buffers, so every host draws and collides identically.
#pragma once

#include <cstdint>

#include "platform/host.h"

enum {
    KOB_OK = 0,
    KOB_ERR_UNUSED = 1,
    KOB_ERR_PLATFORM = 2,
    KOB_ERR_FULL = 3,
    KOB_ERR_SHEET_FULL = 10,
    KOB_ERR_NO_SPRITE = 11,
    KOB_ERR_LOAD = 12,
    KOB_ERR_OUTSIDE = 14,
};

enum {
    KOB_ROP_COPY = 1,
    KOB_ROP_AND = 2,
    KOB_ROP_OR = 3,
    KOB_ROP_XOR = 4,
    KOB_ROP_NOTCOPY = 5,
};

enum { KOB_PEN_SOLID = 0, KOB_PEN_DASH = 1, KOB_PEN_DOT = 2, KOB_PEN_DASHDOT = 3 };

enum : uint16_t {
    KOB_SURFACE_IN_USE = 1,
    KOB_SURFACE_WINDOW = 2,
    KOB_SURFACE_MEMORY = 4,
};

constexpr uint32_t KOB_CLR_INVALID = 0xFFFFFFFFu;
constexpr int KOB_SURFACE_COUNT = 10;
constexpr int KOB_SPRITE_COUNT = 256;

struct KobSurface {
    HostPixels dc;     // the pixels drawn and read through this surface
    HostWindow window; // window surfaces only
    uint16_t flags;
    uint32_t colour;       // last pen colour
    int16_t width, height; // recorded size: the reference of every conversion
    uint32_t textColour;
    uint32_t backColour; // recorded only: text is always drawn transparent
};

struct KobSprite {
    int32_t id, x, y, w, h;
};

struct KobSpriteSheet {
    int16_t ready;
    int16_t count;
    int32_t width, height;
    int32_t rowHeight;
    int32_t cursorX, cursorY;
};

extern KobSurface kobSurfaces[KOB_SURFACE_COUNT];
extern KobSprite kobSprites[KOB_SPRITE_COUNT];
extern KobSpriteSheet kobSheet;

// Frees every entry (and any buffer still held: none outlives its entry).
int Kob_ResetSurfaces();
// A size outside 1..32767, which the entry could not record, fails with 2.
int Kob_OpenWindowSurface(int16_t* surface, int16_t width, int16_t height);
int Kob_CreateSurface(int16_t like, int16_t* surface, int width, int height);
int Kob_FreeSurface(int16_t surface);

int Kob_SetPen(int16_t surface, int colour, int width, int style);
int Kob_SetTextColor(int16_t surface, int colour);
int Kob_SetBackColor(int16_t surface, int colour);

uint32_t Kob_GetPixel(int16_t surface, int x, int y);
// Clipped to the target; source pixels beyond the source surface copy as
// black (then combined by `rop`). Within one surface, overlapping rectangles
// copy as if from a separate picture.
int Kob_Blit(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h, int targetX,
             int targetY, int rop);

// The sprite operations' copy: like Kob_Blit, but only the target must be in
// use (1 otherwise); a source not in use draws nothing and returns 0.
int Kob_CopyCell(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h,
                 int targetX, int targetY, int rop);

// A grid of cells: `columns` x `rows`, the first at bottom-up (x, y), the
// others pitchX to the right and pitchY above each other.
struct KobCellGrid {
    long long x, y, pitchX, pitchY, columns, rows;
};
// Kob_CopyCell to every cell of the grid, in rows from the first, each from
// left to right, under one pair of locks and with one notice to the host:
// the pixels those copies would leave, and the same results.
int Kob_CopyCellGrid(int16_t source, int16_t target, int sourceX, int sourceY, int w, int h,
                     const KobCellGrid& grid, int rop);

// Holds back the host's notices of what is drawn on a surface until the
// matching Kob_EndDrawing, which gives one notice of the rectangle around
// it all (pairs nest: the outermost end shows). The pixels themselves change
// at once, as ever.
void Kob_BeginDrawing(int16_t surface);
void Kob_EndDrawing(int16_t surface);

int Kob_TextExtent(int16_t surface, int* width, int* height, const char* text);
int Kob_DrawText(int16_t surface, int x, int y, const char* text);

int Kob_InitSpriteSheet(int16_t like, int16_t* sheet, int width, int height);
int Kob_AddSprite(int16_t sheet, int id, int w, int h);
int Kob_LoadBitmap(int16_t surface, int id, int x, int y, int w, int h);
int Kob_DrawSprite(int16_t target, int16_t sheet, int id, int x, int y, int rop);
// Kob_DrawSprite at every cell of a grid (see Kob_CopyCellGrid).
int Kob_DrawSpriteGrid(int16_t target, int16_t sheet, int id, const KobCellGrid& grid, int rop);
// Sprite cells drawn again and again with most of them as they were (the
// game-over banner): row j of `rows`, from the first, at bottom-up y +
// pitchY * j (pitchY < 0: rows going down), cell k of `columns` at x +
// pitchX * k, its sprite ids[j * columns + k].
struct KobSpriteCells {
    long long x, y, pitchX, pitchY;
    int columns, rows;
    const int* ids;
};
// Leaves the pixels of Kob_DrawSprite with a plain copy at every cell, in
// that order, but draws only the cells whose sprite changed: the layer keeps
// what the last call left on the target, cell by cell at its place, and
// trusts it while nothing else has drawn on the target or the sheet since;
// a cell that turns into another sprite of its size gets only the rows in
// which the two differ. Cells whose sprites could overlap are all drawn. One
// notice to the host for what changed. KOB_OK, or the first error (a missing
// sprite's cells are left as they are, the others drawn).
int Kob_RedrawSpriteCells(int16_t target, int16_t sheet, const KobSpriteCells& cells);
// The part's bottom-left corner goes to (x, y).
int Kob_DrawSpritePart(int16_t target, int16_t sheet, int id, int x, int y, int rop, int partX,
                       int partY, int partW, int partH);
int Kob_CopySpriteArea(int16_t target, int16_t source, int id, int x, int y, int rop);
int Kob_SpriteSheetReady();

// None of the next three may be called from inside Host_ShowPixels, which
// runs with the surface locked. (Hosts copy a window's pixels with
// Kob_CopyWindowPicture, in platform/host.h.)
// A copy of a surface's pixels (device rows from the top, width*height
// values, for the recorded size), taken under the surface's lock. False when
// the surface is not in use.
bool Kob_CopySurfacePixels(int16_t surface, uint32_t* out);
// The same with its size, taken under the same lock as the pixels: for a
// reader that does not know the size beforehand. False, and `picture`
// unchanged, when the surface is not in use.
bool Kob_CopySurfacePicture(int16_t surface, HostPicture* picture);
// Calls `read` with the surface's own pixels (not a copy) and its change
// count, under the surface's lock; `read` must not call the layer. The count
// moves on with every write through the layer and with every new entry at
// the handle, so an equal count means the pixels are unchanged (a write that
// changed nothing may still move it). False when the surface is not in use.
using KobPixelReader = void (*)(const HostPixels& pixels, uint64_t changes, void* context);
bool Kob_ReadSurfacePixels(int16_t surface, KobPixelReader read, void* context);
// The surface that shows in a window, or -1.
int16_t Kob_WindowSurface(HostWindow window);
// True when the handle names an entry in use (the sprite operations check
// only their target this way).
bool Kob_SurfaceInUse(int16_t surface);
