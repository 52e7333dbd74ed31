/* A small console program run under the same Wine session as the game: it
 * looks at the game's windows and registry values from the inside, where the
 * X side cannot see (window class, outer rectangle, menu, dialog controls,
 * value lengths in bytes).
 *   probe window               the main window: class, rectangles, menu bar
 *   probe dialog TITLE         the dialog's controls: id, centre, check, text
 *   probe value KEY NAME       one value under HKCU\KEY: type, bytes, text
 * Exit status 0 when the thing asked for exists, 1 when it does not. */
#include <stdio.h>
#include <windows.h>

static int Window(void)
{
    HWND window = FindWindowA("C00264", "Vorlax 2.0");
    if (!window)
        return 1;
    RECT outer, client;
    POINT origin = {0, 0};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    printf("window %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
           outer.bottom - outer.top);
    printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    printf("style %08lx\n", (unsigned long)GetWindowLongA(window, GWL_STYLE));
    /* Menus are private to their process under Wine: the bar is seen by its
     * handle and by the room it takes between the caption and the client. */
    const int bar =
        origin.y - outer.top - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFIXEDFRAME);
    printf("menubar %s %d\n", GetMenu(window) ? "yes" : "no", bar);
    return 0;
}

static BOOL CALLBACK PrintControl(HWND control, LPARAM unused)
{
    (void)unused;
    char className[32] = "", text[64] = "";
    RECT rect;
    GetClassNameA(control, className, sizeof className);
    GetWindowTextA(control, text, sizeof text);
    GetWindowRect(control, &rect);
    int check = -1;
    if (lstrcmpiA(className, "Button") == 0)
        check = (int)SendMessageA(control, BM_GETCHECK, 0, 0);
    printf("control %d %ld %ld %d %s\n", GetDlgCtrlID(control), (rect.left + rect.right) / 2,
           (rect.top + rect.bottom) / 2, check, text);
    return TRUE;
}

static int Dialog(const char* title)
{
    HWND dialog = FindWindowA("#32770", title);
    if (!dialog || !IsWindowVisible(dialog))
        return 1;
    printf("dialog %s\n", title);
    EnumChildWindows(dialog, PrintControl, 0);
    return 0;
}

static int Value(const char* keyPath, const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    unsigned char data[256];
    DWORD type = 0, size = sizeof data;
    LONG result = RegQueryValueExA(key, name, NULL, &type, data, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return 1;
    printf("value %s type %lu bytes %lu text [", name, type, size);
    for (DWORD i = 0; i < size && data[i]; ++i)
        putchar(data[i]);
    printf("]\n");
    return 0;
}

int main(int argc, char** argv)
{
    int result = 2;
    if (argc == 2 && strcmp(argv[1], "window") == 0)
        result = Window();
    else if (argc == 3 && strcmp(argv[1], "dialog") == 0)
        result = Dialog(argv[2]);
    else if (argc == 4 && strcmp(argv[1], "value") == 0)
        result = Value(argv[2], argv[3]);
    else
        fprintf(stderr, "usage: probe window | dialog TITLE | value KEY NAME\n");
    fflush(stdout);
    return result;
}
