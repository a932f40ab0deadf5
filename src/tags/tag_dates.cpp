/*
 * Converts between a publication date and its TDAT text, in both directions. What tdatOfDate
 * writes, dateOfTdat reads back to the second.
 */
#include "tags/tag_dates.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tagdates {

std::optional<QDateTime> dateOfTdat(const QString& tdat, const QString& tyer) {
    const QString text = tdat.trimmed();
    // "3101" with the year "2024" gives 31 January 2024 at midnight. Four digits with an
    // unreadable year or an impossible day give nothing and do not reach the formats below.
    if (text.size() == 4 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        bool yearRead = false;
        const int year = tyer.trimmed().toInt(&yearRead);
        const QDate date(year, text.mid(2, 2).toInt(), text.left(2).toInt());
        if (yearRead && date.isValid()) {
            return QDateTime(date, QTime(0, 0));
        }
        return std::nullopt;
    }
    // A format must match the whole text, so "1/2/2024" fails the first three and is read by the
    // last.
    for (const QString& format :
         {u"dd/MM/yyyy HH:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s, u"dd/MM/yyyy"_s, u"d/M/yyyy"_s}) {
        const QDateTime lu = QDateTime::fromString(text, format);
        if (lu.isValid()) {
            return lu;
        }
    }
    return std::nullopt;
}

QString tdatOfDate(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) {
        return {};
    }
    const QString day = date->date().toString(u"dd/MM/yyyy"_s);
    const QTime time = date->time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) {
        return day;
    }
    return day + u' ' + time.toString(u"HH:mm:ss"_s);
}

} // namespace tagdates
