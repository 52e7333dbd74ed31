/*
 * Translates a Qt key code in stages, the first match winning: letters, digits and function keys
 * by arithmetic on their contiguous ranges, keypad operators by a switch, the rest by a linear
 * search of a table. The keypad flag is needed because Qt gives a keypad key the same code as its
 * twin on the main keyboard.
 */
#include "hosts/qt/keys.h"

#include <Qt>

#include "resources/ids.h"

namespace {

struct KeyPair {
    int qtKey;
    int virtualKey;
};

// Qt tells apart keys that share one virtual key: Shift+Tab arrives as Key_Backtab, the keypad's
// Enter as Key_Enter.
const KeyPair KEYS[] = {
    {Qt::Key_Left, KEY_CODE_LEFT},
    {Qt::Key_Up, KEY_CODE_UP},
    {Qt::Key_Right, KEY_CODE_RIGHT},
    {Qt::Key_Down, KEY_CODE_DOWN},
    {Qt::Key_Space, KEY_CODE_SPACE},
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
};

} // namespace

int QtVirtualKey(int qtKey, bool keypad)
{
    // Letters: Qt's codes are the upper-case characters, as the virtual keys.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    // The keypad's 5 gives 0x65, the main row's stays 0x35.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 0x60 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    // Comes before the table, which would turn the keypad's minus into 0xBD instead of 0x6D.
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return 0x6A;
        case Qt::Key_Plus:
            return 0x6B;
        case Qt::Key_Minus:
            return 0x6D;
        case Qt::Key_Period:
            return 0x6E;
        case Qt::Key_Slash:
            return 0x6F;
        // Enter, or an arrow with Num Lock off, goes on to the table.
        default:
            break;
        }
    }
    for (const KeyPair& pair : KEYS)
        if (pair.qtKey == qtKey)
            return pair.virtualKey;
    return 0;
}
