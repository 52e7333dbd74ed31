// The run's identity and the sessions' ids.
#pragma once

#include <string>

// SHA-256 of the bytes, 64 lower-case hex digits (OpenSSL): the same
// recording twice is one run, and no one can make another file take its place.
std::string ScoresSha256(const std::string& bytes);
// 128 random bits from the kernel, 22 characters of [A-Za-z0-9_-].
std::string ScoresNewSessionId();
