// A playfield as the start event makes it: the three playfield-sized surfaces, the
// sprites loaded, the record at its program-load state.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/game.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_tone.h"
#include "platform/kob_window.h"
#include "resources/ids.h"

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameState();
        Kob_ResetSurfaces();
        kobDrawWindow = nullptr;
        ASSERT_EQ(Kob_OpenWindowSurface(&game.screenSurface, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT), 0);
        ASSERT_EQ(Kob_CreateSurface(game.screenSurface, &game.shieldSurface, PLAYFIELD_WIDTH,
                                    PLAYFIELD_HEIGHT),
                  0);
        ASSERT_EQ(Kob_InitSpriteSheet(game.screenSurface, &game.sheetSurface, PLAYFIELD_WIDTH,
                                      PLAYFIELD_HEIGHT),
                  0);
        LoadSprites();
    }

    void TearDown() override
    {
        Kob_FreeSurface(game.screenSurface);
        Kob_FreeSurface(game.sheetSurface);
        Kob_FreeSurface(game.shieldSurface);
    }

    // The first game as the start event sets it running.
    void StartPlaying()
    {
        NewGame();
        game.playState = PLAY_RUN;
    }

    static uint32_t Screen(int x, int y) { return Kob_GetPixel(game.screenSurface, x, y); }
    static uint32_t Shield(int x, int y) { return Kob_GetPixel(game.shieldSurface, x, y); }

    // True when any pixel of the w x h rectangle at bottom-up (x, y) is lit.
    static bool AnyLit(int16_t surface, int x, int y, int w, int h)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (Kob_GetPixel(surface, i, j + 1) != 0)
                    return true;
        return false;
    }

    // The tones queued since the ring was last emptied, oldest first.
    static std::vector<ToneRequest> QueuedTones()
    {
        std::vector<ToneRequest> tones;
        for (int i = game.toneRead; i != game.toneWrite; i = (i + 1) % TONE_RING_SIZE)
            tones.push_back(toneQueue[i]);
        return tones;
    }
    static void ClearTones() { game.toneRead = game.toneWrite.load(); }
};
