#include "publishing/log_safe_text.h"

namespace publishing {

QString logSafeText(const QString& text) {
    constexpr char16_t kTab = u'\t';
    constexpr char16_t kFirstPrintable = 32;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < kFirstPrintable && c.unicode() != kTab) {
            out += QStringLiteral("\\x") +
                   QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace publishing
