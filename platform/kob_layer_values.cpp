// Layer-wide values recorded by the entry function and Kob_SetDrawWindow.
#include "platform/kob_window.h"

HostInstance kobInstance = nullptr;
HostWindow kobDrawWindow = nullptr;

// Written once by the entry before any other thread exists, so read freely.
HostInstance Kob_ProgramInstance()
{
    return kobInstance;
}
