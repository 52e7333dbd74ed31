// The program's command line, as the host's entry handed it to the layer.
#pragma once

#include <span>

// The arguments after the program's name; empty when the entry gave none.
std::span<const char* const> Kob_CommandLine();
// The program's name as the entry was given it, its folders left out
// ("vorlax", "vorlax-sim"); "vorlax" when the entry gave none.
const char* Kob_ProgramName();
