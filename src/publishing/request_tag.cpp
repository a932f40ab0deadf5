/*
 * Cuts one tag's value out of a request text with two searches and a bounds check.
 */
#include "publishing/request_tag.h"

#include "common/vb_text.h"

namespace publishing {

QString extractTag(const QString& text, const QString& tag) {
    if (common::trimBlanks(text).isEmpty() || tag.isEmpty()) {
        return QString();
    }
    const qsizetype at = text.indexOf(tag, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return QString();
    }
    const qsizetype close = text.indexOf(u'>', at + 1);
    const qsizetype valueStart = at + tag.size();
    // A missing ">" gives -1, and one inside the tag itself lies before valueStart: both end here.
    if (close < valueStart) {
        return QString();
    }
    return text.mid(valueStart, close - valueStart);
}

} // namespace publishing
