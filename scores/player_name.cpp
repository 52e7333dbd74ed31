#include "scores/player_name.h"

#include <cstdint>
#include <vector>

namespace {

constexpr size_t NAME_MAX_CHARACTERS = 20;

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* out)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t code = 0;
        uint32_t least = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (extra > 0 && i + extra >= text.size())
            return false; // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        out->push_back(code);
        i += 1 + extra;
    }
    return true;
}

bool Printable(uint32_t code)
{
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
        return false; // C0 and C1 controls, DEL
    if (code == 0x00AD || code == 0x061C || code == 0x180E)
        return false; // soft hyphen, Arabic letter mark, Mongolian vowel separator
    if ((code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
        (code >= 0x2060 && code <= 0x206F))
        return false; // zero-width marks, line and paragraph separators, bidirectional controls
    if (code == 0xFEFF || (code >= 0xFFF0 && code <= 0xFFFF))
        return false; // byte-order mark, specials, non-characters
    if ((code & 0xFFFE) == 0xFFFE || (code >= 0xFDD0 && code <= 0xFDEF))
        return false;
    if (code >= 0xE0000 && code <= 0xE007F)
        return false; // tags
    return true;
}

} // namespace

bool ScoresCheckName(const std::string& name, std::string* reason)
{
    std::vector<uint32_t> codes;
    if (!DecodeUtf8(name, &codes)) {
        *reason = "the name is not UTF-8";
        return false;
    }
    if (codes.empty() || codes.size() > NAME_MAX_CHARACTERS) {
        *reason = "the name must be 1 to 20 characters";
        return false;
    }
    for (const uint32_t code : codes) {
        if (!Printable(code)) {
            *reason = "the name holds a character that cannot be shown";
            return false;
        }
    }
    if (codes.front() == ' ' || codes.back() == ' ') {
        *reason = "the name must not begin or end with a space";
        return false;
    }
    return true;
}
