#include "resources/ui_resources.h"

const MenuEntry mainMenu[] = {
    {MENU_POPUP, 0, "&Game"},
    {MENU_ITEM, 257, "&New"},
    {MENU_SEPARATOR, 0, nullptr},
    {MENU_ITEM, 258, "&Quit"},
    {MENU_END_POPUP, 0, nullptr},
    {MENU_ITEM, 259, "&Options"},
    {MENU_POPUP, 0, "&Info"},
    {MENU_ITEM, 260, "&Best of"},
    {MENU_ITEM, 261, "&About"},
    {MENU_END_POPUP, 0, nullptr},
};
const int mainMenuCount = sizeof mainMenu / sizeof mainMenu[0];

namespace {

const DialogItem optionsItems[] = {
    {301, ITEM_DEFPUSHBUTTON, "OK", 0, true, false, 76, 100, 50, 14},
    {101, ITEM_GROUPBOX, "Speed", 0, false, true, 8, 8, 100, 76},
    {106, ITEM_AUTORADIOBUTTON, "Slow", 0, true, false, 28, 26, 60, 12},
    {107, ITEM_AUTORADIOBUTTON, "Normal", 0, true, false, 28, 45, 60, 12},
    {108, ITEM_AUTORADIOBUTTON, "Turbo", 0, true, false, 28, 64, 60, 12},
    {274, ITEM_GROUPBOX, "Sound", 0, false, true, 106, 8, 82, 76},
    {275, ITEM_AUTORADIOBUTTON, "Sound Off", 0, true, false, 117, 27, 60, 12},
    {276, ITEM_AUTORADIOBUTTON, "Sound On", 0, true, false, 118, 45, 48, 12},
};

const DialogItem bestItems[] = {
    {ITEM_NO_ID, ITEM_GROUPBOX, "", 0, false, false, 15, 12, 160, 77},
    {301, ITEM_PUSHBUTTON, "Ok", 0, true, false, 21, 99, 40, 14},
    {ITEM_NO_ID, ITEM_LTEXT, "Score", 0, false, true, 70, 23, 36, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "Level", 0, false, true, 124, 25, 26, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "1.", 0, false, true, 28, 40, 20, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "2.", 0, false, true, 28, 56, 20, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "3.", 0, false, true, 28, 72, 20, 8},
    {320, ITEM_LTEXT, "", 0, false, true, 64, 40, 60, 8},
    {321, ITEM_LTEXT, "", 0, false, true, 64, 56, 60, 8},
    {322, ITEM_LTEXT, "", 0, false, true, 64, 72, 60, 8},
    {323, ITEM_LTEXT, "", 0, false, true, 130, 40, 25, 8},
    {324, ITEM_LTEXT, "", 0, false, true, 130, 56, 25, 8},
    {325, ITEM_LTEXT, "", 0, false, true, 130, 72, 25, 8},
};

const DialogItem aboutItems[] = {
    {ITEM_NO_ID, ITEM_ICON, nullptr, MAIN_RESOURCE_ID, false, false, 8, 85, 16, 16},
    {ITEM_NO_ID, ITEM_CTEXT, "Vorlax 2.0 for Windows 32 bits", 0, false, true, 0, 8, 144, 8},
    {ITEM_NO_ID, ITEM_CTEXT, "by the Vorlax team", 0, false, true, 0, 40, 144, 8},
    {ITEM_NO_ID, ITEM_CTEXT, "vorlax.example.org", 0, false, true, 0, 60, 144, 8},
    {301, ITEM_DEFPUSHBUTTON, "OK", 0, true, true, 53, 85, 32, 14},
};

template <int N>
constexpr int countOf(const DialogItem (&)[N]) { return N; }

} // namespace

const DialogTemplate dialogTemplates[] = {
    {340, "Options", 48, 42, 200, 119, "MS Sans Serif", 8, optionsItems, countOf(optionsItems)},
    {273, "Best score", 30, 38, 190, 123, nullptr, 0, bestItems, countOf(bestItems)},
    {270, "About Vorlax", 22, 17, 144, 110, nullptr, 0, aboutItems, countOf(aboutItems)},
};
const int dialogTemplateCount = sizeof dialogTemplates / sizeof dialogTemplates[0];

const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate& t : dialogTemplates)
        if (t.id == id) return &t;
    return nullptr;
}

// Text 1 is the box shown when the game's tick thread cannot start; it gets
// the result code and 0. Text 2 ends a program whose window cannot be made.
const StringEntry stringTable[] = {
    {TEXT_TICK_THREAD_FAILED, "The game cannot start its tick thread (code %d, %d)."},
    {TEXT_NO_MAIN_WINDOW, "Vorlax 2.0 cannot create its main window."},
};
const int stringTableCount = sizeof stringTable / sizeof stringTable[0];

const char* FindString(int id) {
    for (const StringEntry& s : stringTable)
        if (s.id == id) return s.text;
    return nullptr;
}
