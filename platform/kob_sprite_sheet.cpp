// The sprite sheet: every picture loaded once into cells packed in rows from
// the sheet's bottom edge upwards, and drawn from there by its resource id.
#include "platform/kob_surface_table.h"

KobSprite kobSprites[KOB_SPRITE_COUNT];
KobSpriteSheet kobSheet;

namespace {

void StartNewRow()
{
    kobSheet.cursorX = 0;
    kobSheet.cursorY += kobSheet.rowHeight;
    kobSheet.rowHeight = 0;
}

} // namespace

// Only the registered entries are searched: a table filled by an earlier
// sheet, or an id of 0 matching an empty entry, never names a sprite.
const KobSprite* KobSheet_FindSprite(int id)
{
    for (int i = 0; i < kobSheet.count; ++i)
        if (kobSprites[i].id == id)
            return &kobSprites[i];
    return nullptr;
}

int Kob_InitSpriteSheet(int16_t like, int16_t* sheet, int width, int height)
{
    int result = Kob_CreateSurface(like, sheet, width, height);
    if (result != KOB_OK)
        return result;
    kobSheet.count = 0;
    kobSheet.width = width;
    kobSheet.height = height;
    kobSheet.rowHeight = 0;
    kobSheet.cursorX = 0;
    kobSheet.cursorY = 0;
    kobSheet.ready = 1;
    return KOB_OK;
}

int Kob_AddSprite(int16_t sheet, int id, int w, int h)
{
    if (kobSheet.count >= KOB_SPRITE_COUNT)
        return KOB_ERR_SHEET_FULL;
    // Sums in 64 bits: no cell size can wrap round and seem to fit.
    if (kobSheet.cursorX > 0 && static_cast<long long>(kobSheet.cursorX) + w > kobSheet.width)
        StartNewRow();
    if (static_cast<long long>(kobSheet.cursorX) + w > kobSheet.width ||
        static_cast<long long>(kobSheet.cursorY) + h > kobSheet.height)
        return KOB_ERR_SHEET_FULL;
    if (Kob_LoadBitmap(sheet, id, kobSheet.cursorX, kobSheet.cursorY, w, h) != KOB_OK)
        return KOB_ERR_LOAD; // a row begun above stays begun
    if (h > kobSheet.rowHeight)
        kobSheet.rowHeight = h;
    kobSprites[kobSheet.count] = KobSprite{id, kobSheet.cursorX, kobSheet.cursorY, w, h};
    ++kobSheet.count;
    kobSheet.cursorX += w;
    if (kobSheet.cursorX >= kobSheet.width) {
        StartNewRow();
        // Registered, but the sheet is full from now on.
        if (kobSheet.cursorY >= kobSheet.height)
            return KOB_ERR_SHEET_FULL;
    }
    return KOB_OK;
}

// Sprites are opaque rectangles: with a plain copy their black pixels
// overwrite what lay beneath, which is how the game erases.
int Kob_DrawSprite(int16_t target, int16_t sheet, int id, int x, int y, int rop)
{
    // The hot path of every frame: one locked copy checks the target itself.
    const KobSprite* sprite = KobSheet_FindSprite(id);
    if (sprite == nullptr)
        return Kob_SurfaceInUse(target) ? KOB_ERR_NO_SPRITE : KOB_ERR_UNUSED;
    return Kob_CopyCell(sheet, target, sprite->x, sprite->y, sprite->w, sprite->h, x, y, rop);
}

int Kob_DrawSpriteGrid(int16_t target, int16_t sheet, int id, const KobCellGrid& grid, int rop)
{
    const KobSprite* sprite = KobSheet_FindSprite(id);
    if (sprite == nullptr)
        return Kob_SurfaceInUse(target) ? KOB_ERR_NO_SPRITE : KOB_ERR_UNUSED;
    return Kob_CopyCellGrid(sheet, target, sprite->x, sprite->y, sprite->w, sprite->h, grid, rop);
}

// The part's bottom-left corner goes to (x, y) on the target.
int Kob_DrawSpritePart(int16_t target, int16_t sheet, int id, int x, int y, int rop, int partX,
                       int partY, int partW, int partH)
{
    if (!Kob_SurfaceInUse(target))
        return KOB_ERR_UNUSED;
    const KobSprite* sprite = KobSheet_FindSprite(id);
    if (sprite == nullptr)
        return KOB_ERR_NO_SPRITE;
    if (partX < 0 || partY < 0 || static_cast<long long>(partX) + partW > sprite->w ||
        static_cast<long long>(partY) + partH > sprite->h)
        return KOB_ERR_OUTSIDE;
    Kob_Blit(sheet, target, sprite->x + partX, sprite->y + partY, partW, partH, x, y, rop);
    return KOB_OK;
}

int Kob_CopySpriteArea(int16_t target, int16_t source, int id, int x, int y, int rop)
{
    if (!Kob_SurfaceInUse(target))
        return KOB_ERR_UNUSED;
    const KobSprite* sprite = KobSheet_FindSprite(id);
    if (sprite == nullptr)
        return KOB_ERR_NO_SPRITE;
    Kob_Blit(source, target, x, y, sprite->w, sprite->h, x, y, rop);
    return KOB_OK;
}

int Kob_SpriteSheetReady()
{
    return kobSheet.ready;
}
