// The program's command line, as the host's entry handed it to the layer.
#pragma once

#include <span>

// The arguments after the program's name; empty when the entry gave none.
std::span<const char* const> Kob_CommandLine();
