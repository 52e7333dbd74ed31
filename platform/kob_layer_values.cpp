// Layer-wide values recorded by the entry function and Kob_SetDrawWindow.
#include "platform/kob_window.h"

void* kobInstance = nullptr;
HostWindow kobDrawWindow = nullptr;
