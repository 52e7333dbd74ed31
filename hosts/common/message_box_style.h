// What a message box's style bits (the platform's own, as the layer passes
// them to Host_MessageBox) ask of a host that draws its boxes itself (the Qt
// program, the browser page): the buttons, the icon, and the answer of the
// box's escape, which is also the answer when nobody can be asked. The
// Windows program hands the bits to the system as they are.
#pragma once

#include "platform/host.h"

enum BoxButtons { BOX_BUTTONS_OK, BOX_BUTTONS_OK_CANCEL };
enum BoxIcon {
    BOX_ICON_NONE,
    BOX_ICON_ERROR,       // the stop sign
    BOX_ICON_QUESTION,    // the question mark
    BOX_ICON_WARNING,     // the exclamation mark
    BOX_ICON_INFORMATION, // the lower-case i
};

struct BoxStyle {
    BoxButtons buttons = BOX_BUTTONS_OK;
    BoxIcon icon = BOX_ICON_NONE;
    int escapeAnswer = HOST_IDOK; // HOST_IDOK or HOST_IDCANCEL
};

// Button sets other than OK and OK with Cancel are shown as OK alone (the
// game asks for no other); so are the bits no box draws (default button,
// modality, placement).
BoxStyle DecodeBoxStyle(unsigned style);
