// A player's name as the board shows it: 1 to 20 characters of UTF-8, each
// one printable. Names are shown escaped wherever they go; this check keeps
// out what escaping cannot make harmless: control characters that break a
// line or a terminal, and the formatting marks that reorder or hide text.
#pragma once

#include <string>

// True for a good name; otherwise false with the reason, a sentence.
bool ScoresCheckName(const std::string& name, std::string* reason);
