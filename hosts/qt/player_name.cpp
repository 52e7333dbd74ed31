#include "hosts/qt/player_name.h"

#include <QChar>
#include <QList>

namespace {

constexpr qsizetype NAME_MOST = 20;

// What cannot be shown or reorders what follows it: controls, formatting
// marks (zero-width, bidirectional), line and paragraph separators, and the
// blocks the server keeps out as a whole (specials, tags, non-characters).
bool Printable(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    if (code >= 0x2060 && code <= 0x206F)
        return false;
    if (code >= 0xFFF0 && code <= 0xFFFF)
        return false; // the replacement character too: what broken text turns into
    if ((code & 0xFFFE) == 0xFFFE || (code >= 0xFDD0 && code <= 0xFDEF))
        return false;
    return !(code >= 0xE0000 && code <= 0xE007F);
}

} // namespace

bool QtCheckPlayerName(const QString& name, QString* reason)
{
    // Characters as the server counts them: code points, not UTF-16 units.
    const QList<uint> codes = name.toUcs4();
    if (codes.isEmpty() || codes.size() > NAME_MOST) {
        *reason = QStringLiteral("A name has 1 to 20 characters.");
        return false;
    }
    for (const uint code : codes) {
        if (!Printable(char32_t(code))) {
            *reason = QStringLiteral("The name holds a character that cannot be shown.");
            return false;
        }
    }
    if (codes.front() == ' ' || codes.back() == ' ') {
        *reason = QStringLiteral("A name does not begin or end with a space.");
        return false;
    }
    reason->clear();
    return true;
}
