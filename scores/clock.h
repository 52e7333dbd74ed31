// The server's own clock: wall-clock ms since 1970-01-01 UTC. Sessions and
// submissions are stamped with it and kept in the database, so the time a
// live game took on the server's side holds across restarts.
#pragma once

#include <string>

long long ScoresNowMs();
// "2027-01-01T12:00:00Z"
std::string ScoresIsoDate(long long ms);
// "2027-01-01 12:00 UTC", for people
std::string ScoresShownDate(long long ms);
