// The browser host's platform probe and name; its entry is main.cpp, its
// message loop the window fiber's (windows.cpp).
#include "platform/host.h"

// Not the NT family: the browser has no beep service, so tones go down the
// speaker path.
bool Host_IsNtFamily()
{
    return false;
}

const char* Host_Name()
{
    return "web";
}
