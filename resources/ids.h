// Every number the program's parts share, in one place: the resources' ids
// (the main window's, the menu commands, the dialogs, their items and the
// texts), the virtual-key codes the game reads, the playfield's size and the
// settings store's key and value names. The Windows host includes
// <windows.h> beside this, so no name here is one of its macros.
#pragma once

// The main window's handler table, menu and icon.
constexpr int MAIN_RESOURCE_ID = 264;

// Menu commands.
enum {
    CMD_NEW = 257,
    CMD_QUIT = 258,
    CMD_OPTIONS = 259,
    CMD_BEST_OF = 260,
    CMD_ABOUT = 261,
};

// Dialog templates, each also the number its handler table is registered by.
enum { DLG_OPTIONS = 340, DLG_BEST = 273, DLG_ABOUT = 270 };

// Dialog items. A group's choices are numbered in a row, so a choice's item
// is the group's first item plus the choice.
enum {
    ITEM_OK = 301, // the button that ends each dialog
    ITEM_SPEED_GROUP = 101,
    ITEM_SPEED_SLOW = 106,
    ITEM_SPEED_NORMAL = 107,
    ITEM_SPEED_TURBO = 108,
    ITEM_SOUND_GROUP = 274,
    ITEM_SOUND_OFF = 275,
    ITEM_SOUND_ON = 276,
    ITEM_SCORE_1 = 320, // the best scores, first to third
    ITEM_SCORE_2 = 321,
    ITEM_SCORE_3 = 322,
    ITEM_LEVEL_1 = 323, // their levels
    ITEM_LEVEL_2 = 324,
    ITEM_LEVEL_3 = 325,
};
enum {
    ITEM_FIRST_SPEED = ITEM_SPEED_SLOW,
    ITEM_FIRST_SOUND = ITEM_SOUND_OFF,
    ITEM_FIRST_SCORE = ITEM_SCORE_1,
    ITEM_FIRST_LEVEL = ITEM_LEVEL_1,
};
constexpr int SPEED_CHOICES = 3; // Slow, Normal, Turbo
constexpr int SOUND_CHOICES = 2; // Off, On

// Texts of the program's message boxes, from the string table.
enum { TEXT_TICK_THREAD_FAILED = 1, TEXT_NO_MAIN_WINDOW = 2 };

// Virtual-key codes, as the platform's key messages carry them (the Qt and
// simulator hosts make the same codes).
enum {
    KEY_CODE_SPACE = 0x20,
    KEY_CODE_LEFT = 0x25,
    KEY_CODE_UP = 0x26,
    KEY_CODE_RIGHT = 0x27,
    KEY_CODE_DOWN = 0x28,
    KEY_CODE_PAUSE = 0x13, // the pause around the game: Pause and P
    KEY_CODE_P = 0x50,
};

// The playfield: the size of the window surface and of every surface like it.
constexpr int PLAYFIELD_WIDTH = 480;
constexpr int PLAYFIELD_HEIGHT = 400;
// The main window's outer size, frame and menu bar included, as the start
// hook asks for it.
constexpr int MAIN_WINDOW_OUTER_WIDTH = 500;
constexpr int MAIN_WINDOW_OUTER_HEIGHT = 440;

// The per-user settings store: the program's key under its maker's, and the
// names of the values the program keeps there.
#define VORLAX_SETTINGS_MAKER "Brenmoor"
#define VORLAX_SETTINGS_PROGRAM "VRX"
#define VORLAX_SETTINGS_MAKER_KEY "Software\\" VORLAX_SETTINGS_MAKER "\\"
constexpr const char SETTINGS_MAKER[] = VORLAX_SETTINGS_MAKER;
constexpr const char SETTINGS_PROGRAM[] = VORLAX_SETTINGS_PROGRAM; // the subkey
constexpr const char SETTINGS_MAKER_KEY[] = VORLAX_SETTINGS_MAKER_KEY;
constexpr const char SETTINGS_KEY_PATH[] = VORLAX_SETTINGS_MAKER_KEY VORLAX_SETTINGS_PROGRAM;
#undef VORLAX_SETTINGS_MAKER_KEY
#undef VORLAX_SETTINGS_PROGRAM
#undef VORLAX_SETTINGS_MAKER

constexpr const char SETTING_SPEED[] = "SPEED";
constexpr const char SETTING_SOUND[] = "SOUND";
constexpr int SETTING_BEST_COUNT = 3;
constexpr const char* const SETTING_BEST_SCORES[SETTING_BEST_COUNT] = {"BSTSCR0", "BSTSCR1",
                                                                       "BSTSCR2"};
constexpr const char* const SETTING_BEST_LEVELS[SETTING_BEST_COUNT] = {"BSTLVL0", "BSTLVL1",
                                                                       "BSTLVL2"};
