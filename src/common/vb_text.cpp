/*
 * Trims by moving two indexes inward and copying once; the blank test rests on that same trim.
 */
#include "common/vb_text.h"

namespace common {

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') {
        ++first;
    }
    // Stopping at first leaves a zero length for a text of blanks only.
    while (last > first && text[last - 1] == u' ') {
        --last;
    }
    return text.mid(first, last - first);
}

bool blank(const QString& text) {
    return trimBlanks(text).isEmpty();
}

QString trueFalse(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace common
