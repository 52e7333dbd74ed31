/* A small console program run under the same Wine session as the game: it
 * looks at the game's windows and registry values from the inside, where the
 * X side cannot see (window class, outer rectangle, menu, dialog controls,
 * value lengths in bytes).
 *   probe window               the main window: class, rectangles, menu bar
 *                              (and the one row of it the metrics foresee)
 *   probe dialog TITLE         the dialog's controls: id, centre, check, text
 *   probe value KEY NAME       one value under HKCU\KEY: type, bytes, text
 *   probe count TITLE          how many visible dialogs of that title exist
 * and it acts on them as another program, or the system, can:
 *   probe post TARGET MSG W L  posts a message to the main window (TARGET
 *                              "main") or to the dialog titled TARGET
 *   probe session end|cancel   asks the main window whether the session may
 *                              end, tells it the session ends (or does not),
 *                              and on "end" then ends its process, as the
 *                              system does once that message has returned
 * Exit status 0 when the thing asked for exists or was done, 1 when not. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
/* after windows.h, which it needs */
#include <tlhelp32.h>

/* Answers from the game's window thread, which may be busy on a loaded
 * machine, are waited for this long. */
#define ANSWER_MS 15000

static HWND MainWindow(void)
{
    return FindWindowA("C00264", "Vorlax 2.0");
}

static int Window(void)
{
    HWND window = MainWindow();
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
    /* The one row of menu bar that the frame metrics foresee: a bar that
     * wraps takes more. */
    const DWORD style = (DWORD)GetWindowLongA(window, GWL_STYLE);
    const DWORD extended = (DWORD)GetWindowLongA(window, GWL_EXSTYLE);
    RECT bare = {0, 0, 0, 0}, withMenu = {0, 0, 0, 0};
    AdjustWindowRectEx(&bare, style, FALSE, extended);
    AdjustWindowRectEx(&withMenu, style, TRUE, extended);
    printf("menurow %ld\n", (withMenu.bottom - withMenu.top) - (bare.bottom - bare.top));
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

struct DialogCount {
    const char* title;
    int count;
};

static BOOL CALLBACK CountDialog(HWND window, LPARAM argument)
{
    struct DialogCount* counting = (struct DialogCount*)argument;
    char className[32] = "", text[64] = "";
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, text, sizeof text);
    if (strcmp(className, "#32770") == 0 && strcmp(text, counting->title) == 0 &&
        IsWindowVisible(window))
        ++counting->count;
    return TRUE;
}

static int Count(const char* title)
{
    struct DialogCount counting = {title, 0};
    EnumWindows(CountDialog, (LPARAM)&counting);
    printf("dialogs %d\n", counting.count);
    return 0;
}

/* The threads of the game's process: a second start would add its own. */
static int Threads(void)
{
    HWND window = MainWindow();
    if (!window)
        return 1;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 1;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == process;
    CloseHandle(snapshot);
    printf("threads %d\n", count);
    return 0;
}

static int Post(const char* target, const char* message, const char* first, const char* second)
{
    HWND window = strcmp(target, "main") == 0 ? MainWindow() : FindWindowA("#32770", target);
    if (!window)
        return 1;
    if (!PostMessageA(window, (UINT)strtoul(message, NULL, 0), (WPARAM)strtoul(first, NULL, 0),
                      (LPARAM)strtol(second, NULL, 0))) {
        printf("refused %lu\n", GetLastError());
        return 1;
    }
    printf("posted\n");
    return 0;
}

/* Sent as the system sends them, from another process, each answered before
 * the next. Once the end has been answered, the system ends the process
 * without another message: so does the probe. */
static int Session(const char* how)
{
    const BOOL ending = strcmp(how, "end") == 0;
    HWND window = MainWindow();
    if (!window)
        return 1;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, ANSWER_MS, &answer)) {
        printf("no answer to the query\n");
        return 1;
    }
    printf("query answered %lu\n", (unsigned long)answer);
    if (!SendMessageTimeoutA(window, WM_ENDSESSION, ending, 0, SMTO_NORMAL, ANSWER_MS, &answer)) {
        printf("no answer to the end\n");
        return 1;
    }
    printf("end %s answered\n", ending ? "TRUE" : "FALSE");
    if (!ending)
        return 0;
    HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process);
    if (!handle) {
        printf("process already gone\n");
        return 0;
    }
    TerminateProcess(handle, 1);
    WaitForSingleObject(handle, ANSWER_MS);
    CloseHandle(handle);
    printf("process ended\n");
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
    else if (argc == 3 && strcmp(argv[1], "count") == 0)
        result = Count(argv[2]);
    else if (argc == 2 && strcmp(argv[1], "threads") == 0)
        result = Threads();
    else if (argc == 6 && strcmp(argv[1], "post") == 0)
        result = Post(argv[2], argv[3], argv[4], argv[5]);
    else if (argc == 3 && strcmp(argv[1], "session") == 0 &&
             (strcmp(argv[2], "end") == 0 || strcmp(argv[2], "cancel") == 0))
        result = Session(argv[2]);
    else
        fprintf(stderr, "usage: probe window | dialog TITLE | value KEY NAME | count TITLE |\n"
                        "       threads | post main|TITLE MSG W L | session end|cancel\n");
    fflush(stdout);
    return result;
}
