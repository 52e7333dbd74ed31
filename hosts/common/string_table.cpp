// String resources from the shared table: the string duty of the hosts that
// carry no resource section of their own (the Windows program has one).
#include <cstdio>

#include "platform/host.h"
#include "resources/ui_resources.h"

// Cut to fit and always terminated; an absent string leaves the buffer empty.
int Host_LoadString(int id, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const char* text = FindString(id);
    const int length = std::snprintf(buffer, static_cast<size_t>(size), "%s", text ? text : "");
    return length < size ? length : size - 1;
}
