// The mystery ship: a small state machine stepped once per tick of play.
#include <cstdio>

#include "game/game.h"
#include "game/geometry.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_tone.h"

const int32_t saucerBonus[16] = {300, 50, 50, 100, 50, 50,  200, 50,
                                 100, 50, 50, 200, 50, 100, 50,  50};
char bonusText[8];

namespace {

constexpr int LAUNCH_X = 448;
constexpr int SCORE_TICKS = 20;

void Draw(int id)
{
    Kob_DrawSprite(game.screenSurface, game.sheetSurface, id, game.saucerX, SAUCER_Y, KOB_ROP_COPY);
}

void Idle()
{
    if (game.saucerTimer == 0) {
        game.saucerX = LAUNCH_X; // drawn from the next step on
        game.saucerState = SAUCER_FLYING;
    }
    game.saucerTimer = static_cast<int16_t>(game.saucerTimer + 1);
    if (game.saucerTimer == game.saucerPeriod)
        game.saucerTimer = 0;
}

void Fly()
{
    // Never erased between steps: the picture's black right columns cover
    // what is left of the previous one.
    game.saucerX = static_cast<int16_t>(game.saucerX - SAUCER_STEP);
    if (game.saucerX > 0) {
        Draw(SPR_SAUCER);
    } else {
        Draw(SPR_BLANK);
        game.saucerState = SAUCER_IDLE;
    }
}

void Hit()
{
    Draw(SPR_BLANK);
    const int bonus = saucerBonus[game.shotsFired & 15];
    std::snprintf(bonusText, sizeof bonusText, "%d", bonus);
    AddScore(bonus);
    DrawHud(); // also leaves the text colour yellow for the bonus
    game.saucerState = SAUCER_SCORE;
    game.saucerTimer = 0;
}

void ShowScore()
{
    game.saucerTimer = static_cast<int16_t>(game.saucerTimer + 1);
    if (game.saucerTimer >= SCORE_TICKS) {
        game.saucerState = SAUCER_CLEAR;
        return;
    }
    QueueTone(200 + 10 * game.saucerTimer, 20);
    Kob_DrawText(game.screenSurface, game.saucerX, SAUCER_Y, bonusText);
}

void Clear()
{
    Draw(SPR_BLANK);
    game.saucerState = SAUCER_IDLE;
    game.saucerTimer = 1;
}

} // namespace

void StepSaucer()
{
    switch (game.saucerState) {
    case SAUCER_IDLE:
        Idle();
        break;
    case SAUCER_FLYING:
        Fly();
        break;
    case SAUCER_HIT:
        Hit();
        break;
    case SAUCER_SCORE:
        ShowScore();
        break;
    case SAUCER_CLEAR:
        Clear();
        break;
    default:
        break;
    }
}

void SaucerHit()
{
    game.saucerState = SAUCER_HIT;
}
