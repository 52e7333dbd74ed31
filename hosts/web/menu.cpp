// The main window's menu as the page's menu bar, built from the shared menu
// (resources/ui_resources.h); page/menu.js opens it and sends its commands.
#include <emscripten.h>

#include "hosts/web/page.h"
#include "resources/ui_resources.h"

EM_JS(void, WebPage_AddMenuEntry, (int kind, int command, const char* text), {
    if (Module.vorlaxMenu)
        Module.vorlaxMenu.add(kind, command, text ? UTF8ToString(text) : "");
});

void WebPage_BuildMenu()
{
    static_assert(MENU_POPUP == 0 && MENU_ITEM == 1 && MENU_SEPARATOR == 2 && MENU_END_POPUP == 3,
                  "page/menu.js reads the kinds by these numbers");
    for (int i = 0; i < mainMenuCount; ++i)
        WebPage_AddMenuEntry(mainMenu[i].kind, mainMenu[i].command, mainMenu[i].text);
}
