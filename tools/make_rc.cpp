// Writes the Windows resource script (menu, dialog templates, string table,
// bitmaps and icon) from the shared resource data, so that the Windows
// program shows the same menu and dialogs as the other hosts.
// Usage: make_rc [OUTPUT.rc]   (standard output when no file is named)
#include <cstdarg>
#include <cstdio>
#include <string>

#include "resources/ui_resources.h"

namespace {

// The program's bitmap resources: the sprites and the one unused picture.
const int bitmapIds[] = {400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413,
                         430, 431, 432, 433, 434, 435, 450, 451, 452, 453, 454, 455, 456};

// Shared by every dialog through WriteDialog's STYLE line. The resource compiler resolves the
// names through windows.h, which Script includes in its output.
const char* const dialogFrame =
    "DS_MODALFRAME | DS_3DLOOK | DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU";

// A resource-script string literal: quotes doubled, backslashes escaped.
std::string Quoted(const char* text)
{
    std::string out = "\"";
    // A null text is written as an empty literal. The text Say "hi" becomes "Say ""hi""" and a\b
    // becomes "a\\b".
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"')
            out += "\"\"";
        else if (*p == '\\')
            out += "\\\\";
        else
            out += *p;
    }
    return out + "\"";
}

struct ControlClass {
    const char* className;
    const char* style;
};

ControlClass ClassOf(DialogItemKind kind)
{
    // There is no default case, so a compiler can warn when a new kind is left out; a value
    // without a case ends up as left-aligned text.
    switch (kind) {
    case ITEM_DEFPUSHBUTTON:
        return {"Button", "BS_DEFPUSHBUTTON"};
    case ITEM_PUSHBUTTON:
        return {"Button", "BS_PUSHBUTTON"};
    case ITEM_GROUPBOX:
        return {"Button", "BS_GROUPBOX"};
    case ITEM_AUTORADIOBUTTON:
        return {"Button", "BS_AUTORADIOBUTTON"};
    case ITEM_LTEXT:
        return {"Static", "SS_LEFT"};
    case ITEM_CTEXT:
        return {"Static", "SS_CENTER"};
    case ITEM_ICON:
        return {"Static", "SS_ICON"};
    }
    return {"Static", "SS_LEFT"};
}

// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this position on a definition.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    // One call adds at most 511 characters and cuts the rest, so longer text has to go in with +=
    // instead.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    out += line;
}

// The menu is a flat list in which MENU_POPUP and MENU_END_POPUP act as brackets. `indent` follows
// the nesting: 4 spaces at the top, 8 inside a popup.
void WriteMenu(std::string& out)
{
    Append(out, "%d MENU\nBEGIN\n", MAIN_RESOURCE_ID);
    std::string indent = "    ";
    for (int i = 0; i < mainMenuCount; ++i) {
        const MenuEntry& entry = mainMenu[i];
        switch (entry.kind) {
        case MENU_POPUP:
            Append(out, "%sPOPUP %s\n%sBEGIN\n", indent.c_str(), Quoted(entry.text).c_str(),
                   indent.c_str());
            indent += "    ";
            break;
        case MENU_ITEM:
            Append(out, "%sMENUITEM %s, %d\n", indent.c_str(), Quoted(entry.text).c_str(),
                   entry.command);
            break;
        case MENU_SEPARATOR:
            Append(out, "%sMENUITEM SEPARATOR\n", indent.c_str());
            break;
        case MENU_END_POPUP:
            // Needs a matching MENU_POPUP before it: with fewer than 4 characters left, the
            // unsigned subtraction would wrap.
            indent.resize(indent.size() - 4);
            Append(out, "%sEND\n", indent.c_str());
            break;
        }
    }
    out += "END\n";
}

// Every control as a CONTROL statement, so that its style is exactly the
// one given (a keyword statement would add its own tab stop or group).
void WriteControl(std::string& out, const DialogItem& item)
{
    const ControlClass controlClass = ClassOf(item.kind);
    std::string style = controlClass.style;
    if (item.tabStop)
        style += " | WS_TABSTOP";
    if (item.group)
        style += " | WS_GROUP";
    // For an icon this field gives the resource by number; quotes would turn the number into a
    // name.
    const std::string text =
        item.kind == ITEM_ICON ? std::to_string(item.iconId) : Quoted(item.text);
    Append(out, "    CONTROL %s, %d, \"%s\", %s, %d, %d, %d, %d\n", text.c_str(), item.id,
           controlClass.className, style.c_str(), item.x, item.y, item.w, item.h);
}

void WriteDialog(std::string& out, const DialogTemplate& dialog)
{
    Append(out, "%d DIALOG %d, %d, %d, %d\n", dialog.id, dialog.x, dialog.y, dialog.w, dialog.h);
    Append(out, "STYLE %s\n", dialogFrame);
    Append(out, "CAPTION %s\n", Quoted(dialog.title).c_str());
    if (dialog.font != nullptr)
        Append(out, "FONT %d, %s\n", dialog.pointSize, Quoted(dialog.font).c_str());
    out += "BEGIN\n";
    // The order of the items matters: it sets the tab order and where a WS_GROUP group ends.
    for (int i = 0; i < dialog.itemCount; ++i)
        WriteControl(out, dialog.items[i]);
    out += "END\n";
}

void WriteStrings(std::string& out)
{
    out += "STRINGTABLE\nBEGIN\n";
    for (int i = 0; i < stringTableCount; ++i)
        Append(out, "    %d, %s\n", stringTable[i].id, Quoted(stringTable[i].text).c_str());
    out += "END\n";
}

std::string Script()
{
    std::string out;
    out += "// The program's resources. Made by tools/make_rc from "
           "resources/ui_resources.cpp:\n// change the data there and run make_rc again.\n";
    out += "#include <windows.h>\n\n";
    // The menu has the same number, which is allowed because resource numbers need to be unique
    // only within one type.
    Append(out, "%d ICON \"vorlax.ico\"\n\n", MAIN_RESOURCE_ID);
    // 400 gives 400 BITMAP "bitmaps/400.bmp", the file name make_bitmaps writes for the bitmap
    // with that id.
    for (int id : bitmapIds)
        Append(out, "%d BITMAP \"bitmaps/%d.bmp\"\n", id, id);
    out += "\n";
    WriteMenu(out);
    for (int i = 0; i < dialogTemplateCount; ++i) {
        out += "\n";
        WriteDialog(out, dialogTemplates[i]);
    }
    out += "\n";
    WriteStrings(out);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: make_rc [OUTPUT.rc]\n");
        return 2;
    }
    // Built in full before the output is opened, since opening empties an existing file. Binary
    // mode then keeps its line ends as plain \n on every platform.
    const std::string script = Script();
    std::FILE* out = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(script.data(), 1, script.size(), out) == script.size();
    // Buffered data may reach the disk only at fclose, so a failure there counts as a failed
    // write. stdout is left for the C runtime to flush at exit.
    if (out != stdout && std::fclose(out) != 0)
        return 1;
    return written ? 0 : 1;
}
