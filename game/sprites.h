// Sprite ids: the numbers of the bitmap resources.
#pragma once

// Numbers that name the pictures to the sprite drawing calls and fill the fleet grid, where
// SPR_BLANK marks a killed invader's cell.
enum {
    SPR_GROUND = 400,
    SPR_SHOT_ERASE = 401,
    SPR_SHOT = 402,
    SPR_UNUSED_403 = 403,
    SPR_CANNON = 404,
    SPR_ALIEN_A = 405,
    SPR_ALIEN_B = 407,
    SPR_ALIEN_C = 409,
    SPR_ALIEN_D = 411,
    SPR_BLANK = 413,
    SPR_BLOCK = 430,
    SPR_SHIELD = 434,
    SPR_SAUCER = 435,
    SPR_BLAST_1 = 450,
    SPR_BLAST_5 = 454,
    SPR_SCORE_ERASE = 455,
    SPR_BLOCK_BLANK = 456,
};
