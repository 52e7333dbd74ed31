// What the program was started with: the command line the host's entry
// handed to the layer, and the host it runs on.
#pragma once

#include <span>

// The arguments after the program's name; empty when the entry gave none.
std::span<const char* const> Kob_CommandLine();
// The program's name as the entry was given it, its folders left out
// ("vorlax", "vorlax-sim"); "vorlax" when the entry gave none.
const char* Kob_ProgramName();
// The host's short name, as a recording's header gives it ("win32", "qt",
// "virtual", "web"): the shell asks the layer, never the host.
const char* Kob_HostName();
