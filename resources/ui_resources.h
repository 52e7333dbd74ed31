// The program's menu, dialog templates and string table as data: the Windows
// resource script is generated from it and the other hosts build their menus
// and dialogs from it, so every host shows the same controls.
#pragma once

#include <cstdint>

#include "resources/ids.h"

enum MenuEntryKind { MENU_POPUP, MENU_ITEM, MENU_SEPARATOR, MENU_END_POPUP };

struct MenuEntry {
    MenuEntryKind kind;
    int command; // MENU_ITEM only
    const char* text;
};

extern const MenuEntry mainMenu[];
extern const int mainMenuCount;

enum DialogItemKind {
    ITEM_DEFPUSHBUTTON,
    ITEM_PUSHBUTTON,
    ITEM_GROUPBOX,
    ITEM_AUTORADIOBUTTON,
    ITEM_LTEXT,
    ITEM_CTEXT,
    ITEM_ICON,
};

constexpr int ITEM_NO_ID = -1; // a static control without a number

struct DialogItem {
    int id;
    DialogItemKind kind;
    const char* text; // for ITEM_ICON: null, the icon is iconId
    int iconId;
    bool tabStop;
    bool group;
    int16_t x, y, w, h; // dialog units
};

struct DialogTemplate {
    int id;
    const char* title;
    int16_t x, y, w, h;
    const char* font; // null: the system's dialog font
    int pointSize;
    const DialogItem* items;
    int itemCount;
};

extern const DialogTemplate dialogTemplates[];
extern const int dialogTemplateCount;
const DialogTemplate* FindDialogTemplate(int id);

struct StringEntry {
    int id;
    const char* text;
};

extern const StringEntry stringTable[];
extern const int stringTableCount;
// The text of a string resource, or null.
const char* FindString(int id);
