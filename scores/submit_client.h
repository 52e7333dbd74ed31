// vorlax-scores submit: one recording to a server, then its verdict.
#pragma once

#include <string>

// Exit status: 0 verified, 1 diverged or refused, 2 could not submit.
int ScoresSubmit(const std::string& file, const std::string& name, const std::string& serverUrl);
