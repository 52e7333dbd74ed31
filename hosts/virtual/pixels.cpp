// The simulator shows nothing: its buffers (platform/heap/) are only read
// back, by traces and screenshots.
#include "platform/host.h"

void Host_ShowPixels(HostWindow, const HostPixels*, int, int, int, int) {}
