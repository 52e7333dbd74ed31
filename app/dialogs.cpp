// The Options, Best score and About dialogs: their tables, openers and
// handlers.
#include <cstdio>

#include "app/app.h"

#include "game/game_lock.h"
#include "game/game_state.h"

namespace {

// Registers the dialog anew for this opening (its slot is freed when it is
// destroyed) and runs it. A command for a dialog that is up (a doubled click,
// another program's message) does nothing.
int OpenDialog(int window, int resourceId, int16_t rowCount, const KobHandler* rows)
{
    if (Kob_DialogIsOpen(resourceId))
        return 0;
    if (Kob_RegisterWindow(resourceId, rowCount, rows, 0) == 0)
        Kob_ShowDialog(window, resourceId);
    return 0;
}

} // namespace

const KobHandler optionsTable[3] = {
    {KOB_EV_INITDIALOG, 0, OnOptionsInit},
    {KOB_EV_CLOSE, 0, OnOptionsOk},
    {KOB_EV_CLICKED, ITEM_OK, OnOptionsOk},
};

const KobHandler bestTable[3] = {
    {KOB_EV_INITDIALOG, 0, OnBestInit},
    {KOB_EV_CLOSE, 0, OnDialogDone},
    {KOB_EV_CLICKED, ITEM_OK, OnDialogDone},
};

const KobHandler aboutTable[2] = {
    {KOB_EV_CLOSE, 0, OnDialogDone},
    {KOB_EV_CLICKED, ITEM_OK, OnDialogDone},
};

namespace {

template <int16_t N>
int OpenWithTable(int window, int resourceId, const KobHandler (&rows)[N])
{
    return OpenDialog(window, resourceId, N, rows);
}

} // namespace

int OpenOptionsDialog(int window)
{
    return OpenWithTable(window, DLG_OPTIONS, optionsTable);
}

int OpenBestDialog(int window)
{
    return OpenWithTable(window, DLG_BEST, bestTable);
}

int OpenAboutDialog(int window)
{
    return OpenWithTable(window, DLG_ABOUT, aboutTable);
}

int OnOptionsInit(int dialog, KobPoint*)
{
    int16_t speed;
    int16_t soundOn;
    {
        GameLock lock(GameMutex());
        speed = game.speed;
        soundOn = game.soundOn.load();
    }
    Kob_SetCheck(dialog, ITEM_FIRST_SPEED + speed, 1);
    Kob_SetCheck(dialog, ITEM_FIRST_SOUND + soundOn, 1);
    return 0;
}

void TakeOptions(int speed, int soundOn)
{
    GameLock lock(GameMutex());
    // A group with no button checked keeps the current choice.
    if (speed >= 0 && speed < SPEED_CHOICES)
        game.speed = static_cast<int16_t>(speed);
    if (soundOn >= 0 && soundOn < SOUND_CHOICES)
        game.soundOn.store(static_cast<int16_t>(soundOn));
}

int OnOptionsOk(int dialog, KobPoint*)
{
    TakeOptions(Kob_CheckedIndex(dialog, ITEM_FIRST_SPEED, SPEED_CHOICES),
                Kob_CheckedIndex(dialog, ITEM_FIRST_SOUND, SOUND_CHOICES));
    Kob_EndDialog(dialog, 0);
    return 0;
}

int OnBestInit(int dialog, KobPoint*)
{
    int16_t scores[BEST_COUNT];
    int16_t levels[BEST_COUNT];
    CopyBestTable(scores, levels);
    char text[8];
    for (int i = 0; i < BEST_COUNT; ++i) {
        std::snprintf(text, sizeof text, "%07d", static_cast<int>(scores[i]));
        Kob_SetItemText(dialog, ITEM_FIRST_SCORE + i, text);
        std::snprintf(text, sizeof text, "%03d", static_cast<int>(levels[i]));
        Kob_SetItemText(dialog, ITEM_FIRST_LEVEL + i, text);
    }
    return 0;
}

int OnDialogDone(int dialog, KobPoint*)
{
    Kob_EndDialog(dialog, 0);
    return 0;
}
