/*
 * Constant tables describe the menu, the three dialogs and the message texts, and two lookups find
 * a dialog or a text by its id. Each dialog's controls sit in a private array; dialogTemplates
 * ties that array to its title, position and size and stores its length beside the pointer. The
 * exported counts come from the arrays themselves, so an added row is counted without further
 * edits. The lookups return pointers into these static tables, which stay valid for the whole run
 * and must not be freed.
 */
#include "resources/ui_resources.h"

// The nesting is written flat: rows between MENU_POPUP and MENU_END_POPUP belong to that popup.
// Options stands outside both popups, so it is a command on the menu bar itself.
const MenuEntry mainMenu[] = {
    {MENU_POPUP, 0, "&Game"},         {MENU_ITEM, CMD_NEW, "&New"},
    {MENU_SEPARATOR, 0, nullptr},     {MENU_ITEM, CMD_QUIT, "&Quit"},
    {MENU_END_POPUP, 0, nullptr},     {MENU_ITEM, CMD_OPTIONS, "&Options"},
    {MENU_POPUP, 0, "&Info"},         {MENU_ITEM, CMD_BEST_OF, "&Best of"},
    {MENU_ITEM, CMD_ABOUT, "&About"}, {MENU_END_POPUP, 0, nullptr},
};
const int mainMenuCount = sizeof mainMenu / sizeof mainMenu[0];

namespace {

// The radio buttons must keep consecutive ids, because a choice is addressed as first item plus
// choice: speed 2 is 106 + 2 = 108, Turbo.
const DialogItem optionsItems[] = {
    {ITEM_OK, ITEM_DEFPUSHBUTTON, "OK", 0, true, false, 76, 100, 50, 14},
    {ITEM_SPEED_GROUP, ITEM_GROUPBOX, "Speed", 0, false, true, 8, 8, 100, 76},
    {ITEM_SPEED_SLOW, ITEM_AUTORADIOBUTTON, "Slow", 0, true, false, 28, 26, 60, 12},
    {ITEM_SPEED_NORMAL, ITEM_AUTORADIOBUTTON, "Normal", 0, true, false, 28, 45, 60, 12},
    {ITEM_SPEED_TURBO, ITEM_AUTORADIOBUTTON, "Turbo", 0, true, false, 28, 64, 60, 12},
    {ITEM_SOUND_GROUP, ITEM_GROUPBOX, "Sound", 0, false, true, 106, 8, 82, 76},
    {ITEM_SOUND_OFF, ITEM_AUTORADIOBUTTON, "Sound Off", 0, true, false, 117, 27, 60, 12},
    {ITEM_SOUND_ON, ITEM_AUTORADIOBUTTON, "Sound On", 0, true, false, 118, 45, 48, 12},
};

// The score and level texts start empty but have ids, so that they can be filled in at run time;
// row n, from 0, lies at y = 40 + 16 * n.
const DialogItem bestItems[] = {
    {ITEM_NO_ID, ITEM_GROUPBOX, "", 0, false, false, 15, 12, 160, 77},
    {ITEM_OK, ITEM_PUSHBUTTON, "Ok", 0, true, false, 21, 99, 40, 14},
    {ITEM_NO_ID, ITEM_LTEXT, "Score", 0, false, true, 70, 23, 36, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "Level", 0, false, true, 124, 25, 26, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "1.", 0, false, true, 28, 40, 20, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "2.", 0, false, true, 28, 56, 20, 8},
    {ITEM_NO_ID, ITEM_LTEXT, "3.", 0, false, true, 28, 72, 20, 8},
    {ITEM_SCORE_1, ITEM_LTEXT, "", 0, false, true, 64, 40, 60, 8},
    {ITEM_SCORE_2, ITEM_LTEXT, "", 0, false, true, 64, 56, 60, 8},
    {ITEM_SCORE_3, ITEM_LTEXT, "", 0, false, true, 64, 72, 60, 8},
    {ITEM_LEVEL_1, ITEM_LTEXT, "", 0, false, true, 130, 40, 25, 8},
    {ITEM_LEVEL_2, ITEM_LTEXT, "", 0, false, true, 130, 56, 25, 8},
    {ITEM_LEVEL_3, ITEM_LTEXT, "", 0, false, true, 130, 72, 25, 8},
};

const DialogItem aboutItems[] = {
    {ITEM_NO_ID, ITEM_ICON, nullptr, MAIN_RESOURCE_ID, false, false, 8, 85, 16, 16},
    {ITEM_NO_ID, ITEM_CTEXT, "Vorlax 2.0 for Windows 32 bits", 0, false, true, 0, 8, 144, 8},
    {ITEM_NO_ID, ITEM_CTEXT, "by the Vorlax team", 0, false, true, 0, 40, 144, 8},
    {ITEM_NO_ID, ITEM_CTEXT, "vorlax.example.org", 0, false, true, 0, 60, 144, 8},
    {ITEM_OK, ITEM_DEFPUSHBUTTON, "OK", 0, true, true, 53, 85, 32, 14},
};

// Takes the array by reference, so passing a plain pointer fails to compile instead of giving a
// wrong count.
template <int N>
constexpr int countOf(const DialogItem (&)[N])
{
    return N;
}

} // namespace

const DialogTemplate dialogTemplates[] = {
    {DLG_OPTIONS, "Options", 48, 42, 200, 119, "MS Sans Serif", 8, optionsItems,
     countOf(optionsItems)},
    {DLG_BEST, "Best score", 30, 38, 190, 123, nullptr, 0, bestItems, countOf(bestItems)},
    {DLG_ABOUT, "About Vorlax", 22, 17, 144, 110, nullptr, 0, aboutItems, countOf(aboutItems)},
};
const int dialogTemplateCount = sizeof dialogTemplates / sizeof dialogTemplates[0];

// Returns null for an unknown id; 273, for example, gives the "Best score" template with its 13
// items.
const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate& t : dialogTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Text 1 is the box shown when the game's tick thread cannot start; it gets
// the result code and 0. Text 2 ends a program whose window cannot be made.
const StringEntry stringTable[] = {
    {TEXT_TICK_THREAD_FAILED, "The game cannot start its tick thread (code %d, %d)."},
    {TEXT_NO_MAIN_WINDOW, "Vorlax 2.0 cannot create its main window."},
};
const int stringTableCount = sizeof stringTable / sizeof stringTable[0];

const char* FindString(int id)
{
    for (const StringEntry& s : stringTable)
        if (s.id == id)
            return s.text;
    return nullptr;
}
