// The virtual-time host's platform probe and name; its message loop is the
// scheduler's window fiber (windows.cpp).
#include "platform/host.h"

// The simulator takes the beep path, so tones are recorded as they are given.
bool Host_IsNtFamily()
{
    return true;
}

const char* Host_Name()
{
    return "virtual";
}
