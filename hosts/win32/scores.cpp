// The score server's duties: none here. The Windows program talks to no score
// server; its recordings are submitted with `vorlax-scores submit`.
#include "platform/host.h"

void Host_GameBegins(HostWindow) {}

void Host_GameOver(HostWindow, const char*, size_t) {}
