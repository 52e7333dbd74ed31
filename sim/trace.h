// The vorlax-sim trace: JSON Lines, one object after each tick and after each
// event, each with the whole game record and the hashes of two surfaces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host.h"

// XXH3-64 (seed 0) over the colours, 4 bytes little-endian each, device rows
// from the top.
uint64_t SimTrace_HashPixels(const HostPixels& pixels);
// A surface's hash as 16 lower-case hex digits; empty when it is not in use
// or not playfield-sized.
std::string SimTrace_SurfaceHash(int16_t surface);

// Starts writing to `path`; false, and `reason` set, when it cannot be
// created or is not a file one can write (sim: app/safe_file.h).
bool SimTrace_Open(const char* path, std::string* reason);
bool SimTrace_IsOpen();
// Each takes the game lock to read the record.
void SimTrace_Tick(long long ms, long long tick);
// `source` names who made the event when it is not the script (or null).
void SimTrace_Event(long long ms, const std::string& text, const char* source);
// Flushes and closes; false, and `reason` set (the first failure's), when
// something could not be written.
bool SimTrace_Close(std::string* reason);
