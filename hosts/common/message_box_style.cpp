#include "hosts/common/message_box_style.h"

namespace {
// The platform's fields: the buttons in the low four bits, the icon in the
// next four.
constexpr unsigned BUTTONS_MASK = 0x0F;
constexpr unsigned BUTTONS_OK_CANCEL = 0x01;
constexpr unsigned ICON_MASK = 0xF0;
constexpr unsigned ICON_HAND = 0x10;
constexpr unsigned ICON_QUESTION = 0x20;
constexpr unsigned ICON_EXCLAMATION = 0x30;
constexpr unsigned ICON_ASTERISK = 0x40;
} // namespace

BoxStyle DecodeBoxStyle(unsigned style)
{
    BoxStyle decoded;
    if ((style & BUTTONS_MASK) == BUTTONS_OK_CANCEL) {
        decoded.buttons = BOX_BUTTONS_OK_CANCEL;
        decoded.escapeAnswer = HOST_IDCANCEL;
    }
    switch (style & ICON_MASK) {
    case ICON_HAND:
        decoded.icon = BOX_ICON_ERROR;
        break;
    case ICON_QUESTION:
        decoded.icon = BOX_ICON_QUESTION;
        break;
    case ICON_EXCLAMATION:
        decoded.icon = BOX_ICON_WARNING;
        break;
    case ICON_ASTERISK:
        decoded.icon = BOX_ICON_INFORMATION;
        break;
    default:
        break;
    }
    return decoded;
}
