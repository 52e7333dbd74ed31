// String resources from the program's own resource section (the hosts without
// one take the shared table, hosts/common/string_table.cpp).
#include <windows.h>

#include "hosts/win32/handles.h"
#include "platform/host.h"

int Host_LoadString(int id, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    return LoadStringA(Win32Instance(), static_cast<UINT>(id), buffer, size);
}
