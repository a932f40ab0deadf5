/*
 * Makes received text fit for one log line: both public functions pass each character through the
 * same escaping, and loggedText also limits the length. A line feed, code 10, becomes "\x0A".
 */
#include "publishing/log_safe_text.h"

#include <algorithm>

namespace publishing {

namespace {

bool control(QChar c) {
    constexpr char16_t kTab = u'\t';
    constexpr char16_t kFirstPrintable = 32;
    return c.unicode() < kFirstPrintable && c.unicode() != kTab;
}

// Appends `c` as a log line may hold it: a control character as "\x" and two hex digits.
void appendSafe(QString& out, QChar c) {
    if (control(c)) {
        out += QStringLiteral("\\x") +
               QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
    } else {
        out += c;
    }
}

} // namespace

QString logSafeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        appendSafe(out, c);
    }
    return out;
}

QString loggedText(const QString& text) {
    QString out;
    out.reserve(std::min(text.size(), kLoggedTextChars) + 32);
    constexpr qsizetype kEscapedChars = 4;
    for (const QChar c : text) {
        // Tested before appending, with the escape counted as four, so an escape is never split:
        // 256 plain characters pass whole, while a control character after 253 cuts there.
        if (out.size() + (control(c) ? kEscapedChars : 1) > kLoggedTextChars) {
            return out + QStringLiteral("... (") + QString::number(text.size()) +
                   QStringLiteral(" characters)");
        }
        appendSafe(out, c);
    }
    return out;
}

} // namespace publishing
