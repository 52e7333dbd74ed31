// A message box's style bits as the hosts that draw boxes themselves read them.
#include <gtest/gtest.h>

#include <ostream>

#include "hosts/common/message_box_style.h"

namespace {

struct StyleCase {
    unsigned style;
    BoxButtons buttons;
    BoxIcon icon;
    int escapeAnswer;
};

void PrintTo(const StyleCase& c, std::ostream* out)
{
    *out << "style 0x" << std::hex << c.style;
}

class BoxStyleDecoding : public testing::TestWithParam<StyleCase> {};

} // namespace

TEST_P(BoxStyleDecoding, ButtonsIconAndEscape)
{
    const StyleCase& c = GetParam();
    const BoxStyle decoded = DecodeBoxStyle(c.style);
    EXPECT_EQ(decoded.buttons, c.buttons);
    EXPECT_EQ(decoded.icon, c.icon);
    EXPECT_EQ(decoded.escapeAnswer, c.escapeAnswer);
}

INSTANTIATE_TEST_SUITE_P(Styles, BoxStyleDecoding,
                         testing::Values(
                             // What the layer asks for: errors and warnings, the confirmation, the
                             // information and the last error's text.
                             StyleCase{0x10, BOX_BUTTONS_OK, BOX_ICON_ERROR, HOST_IDOK},
                             StyleCase{0x11, BOX_BUTTONS_OK_CANCEL, BOX_ICON_ERROR, HOST_IDCANCEL},
                             StyleCase{0x40, BOX_BUTTONS_OK, BOX_ICON_INFORMATION, HOST_IDOK},
                             // The other icons, and none.
                             StyleCase{0x00, BOX_BUTTONS_OK, BOX_ICON_NONE, HOST_IDOK},
                             StyleCase{0x01, BOX_BUTTONS_OK_CANCEL, BOX_ICON_NONE, HOST_IDCANCEL},
                             StyleCase{0x20, BOX_BUTTONS_OK, BOX_ICON_QUESTION, HOST_IDOK},
                             StyleCase{0x31, BOX_BUTTONS_OK_CANCEL, BOX_ICON_WARNING,
                                       HOST_IDCANCEL},
                             StyleCase{0x50, BOX_BUTTONS_OK, BOX_ICON_NONE, HOST_IDOK},
                             // Button sets the game never asks for are shown as OK alone.
                             StyleCase{0x02, BOX_BUTTONS_OK, BOX_ICON_NONE, HOST_IDOK},
                             StyleCase{0x24, BOX_BUTTONS_OK, BOX_ICON_QUESTION, HOST_IDOK},
                             StyleCase{0x05, BOX_BUTTONS_OK, BOX_ICON_NONE, HOST_IDOK},
                             // The default button, modality and placement change nothing drawn.
                             StyleCase{0x111, BOX_BUTTONS_OK_CANCEL, BOX_ICON_ERROR, HOST_IDCANCEL},
                             StyleCase{0x41040, BOX_BUTTONS_OK, BOX_ICON_INFORMATION, HOST_IDOK}));
