// The application shell: start and exit hooks, the main window's table and
// handlers, settings persistence and the three dialogs.
#pragma once

#include "game/game_state.h"
#include "platform/kob_window.h"
#include "resources/ids.h"

enum { KOB_EV_START = 0x400 };

extern const KobHandler mainWindowTable[18];
extern const KobHandler optionsTable[3];
extern const KobHandler bestTable[3];
extern const KobHandler aboutTable[2];

int OnCreate(int window, KobPoint* = nullptr);
// Lets the next start message start the game; the start hook calls it.
void ArmGameStart();
int OnStart(int window, KobPoint* = nullptr);
int OnNew(int window, KobPoint* = nullptr);
int OnOptions(int window, KobPoint* = nullptr);
int OnBestOf(int window, KobPoint* = nullptr);
int OnAbout(int window, KobPoint* = nullptr);
int OnQuit(int window, KobPoint* = nullptr);
int OnPaint(int window, KobPoint* = nullptr);
int OnDestroy(int window, KobPoint* = nullptr);

// Settings and best scores.
void LoadBestScores();
void LoadOptions();
void SaveOptions();
void SaveBestScores();
// A whole copy of the best-score table, taken under the game lock.
void CopyBestTable(int16_t scores[BEST_COUNT], int16_t levels[BEST_COUNT]);
// Parses stored text as a number the lenient way (blanks, a sign, digits up
// to the first other character, the low 16 bits): a switch's value.
int16_t ParseDecimalSetting(const char* text);
// A stored best score or level: blanks, then digits of a number in 0..32767,
// then blanks at most; false for anything else (a sign, other characters,
// no digits, a number the game cannot make).
bool ParseStoredCount(const char* text, int16_t* value);

// Dialogs.
int OpenOptionsDialog(int window);
int OpenBestDialog(int window);
int OpenAboutDialog(int window);
int OnOptionsInit(int dialog, KobPoint* = nullptr);
int OnOptionsOk(int dialog, KobPoint* = nullptr);
// The Options dialog's choices taken into the record, as its OK takes them.
void TakeOptions(int speed, int soundOn);
int OnBestInit(int dialog, KobPoint* = nullptr);
int OnDialogDone(int dialog, KobPoint* = nullptr);
