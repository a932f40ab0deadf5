/*
 * Builds the four cells of a row in the publication page's list and brings the listing's dates to
 * one form, "yyyy-MM-dd HH:mm:ss". rewriteListingDate tries three date shapes in turn, with
 * monthOf reading the month name and recentDate finding a missing year. The helpers answer an
 * unusable value with 0 or an empty text instead of failing. The date then stays as the server
 * sent it, so a cell never loses its content.
 */
#include "publishing/listing_row.h"

#include <QRegularExpression>
#include <array>

#include "publishing/lib_podcast.h"

using namespace Qt::StringLiterals;

namespace publishing {
namespace {

// Returns 1 to 12, or 0 for a name that is not one of the English short forms; callers must test
// for 0 before making a date.
int monthOf(const QString& name) {
    static const std::array<QString, 12> kMonths{u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s,
                                                 u"may"_s, u"jun"_s, u"jul"_s, u"aug"_s,
                                                 u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (name.compare(kMonths[i], Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

QString formatted(const QDate& date, int hour, int minute) {
    const QTime time(hour, minute);
    // Values that fit the pattern can still be impossible, such as February 30 or 25:00; they give
    // an empty text.
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// "Mmm dd HH:MM" carries no year: the latest year that does not put it more than a day ahead.
QString recentDate(int month, int day, int hour, int minute, const QDateTime& now) {
    const QTime time(hour, minute);
    if (!time.isValid()) {
        return {};
    }
    const QDateTime limit = now.addDays(1);
    // Tries this year, then the last. With now at 2 January 2025 12:00, "Dec 31 10:00" would be
    // far ahead in 2025 and becomes 2024, while "Jan 3 09:00" lies within the day allowed and
    // stays in 2025.
    for (int year = now.date().year(); year >= now.date().year() - 1; --year) {
        const QDate date(year, month, day);
        // February 29 is skipped in a year that lacks it; if neither year has it, the result is
        // empty.
        if (date.isValid() && QDateTime(date, time) <= limit) {
            return formatted(date, hour, minute);
        }
    }
    return {};
}

} // namespace

QString rewriteListingDate(const QString& text, const QDateTime& now) {
    static const QRegularExpression kRecent(
        uR"(^([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}):(\d{2})$)"_s);
    static const QRegularExpression kOlder(uR"(^([A-Za-z]{3})\s+(\d{1,2})\s+(\d{4})$)"_s);
    static const QRegularExpression kDos(
        uR"(^(\d{2})-(\d{2})-(\d{2})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])$)"_s);
    const QString trimmed = text.trimmed();
    QString result;
    // The order of the three tests does not matter to the result: only the first shape has a month
    // name and a colon, only the second a four-digit year, only the third dashes.
    if (const auto m = kRecent.match(trimmed); m.hasMatch()) {
        const int month = monthOf(m.captured(1));
        if (month > 0) {
            result = recentDate(month, m.captured(2).toInt(), m.captured(3).toInt(),
                                m.captured(4).toInt(), now);
        }
    } else if (const auto o = kOlder.match(trimmed); o.hasMatch()) {
        const int month = monthOf(o.captured(1));
        if (month > 0) {
            // This shape has a year but no time, so midnight is written: "Mar 5 2023" becomes
            // "2023-03-05 00:00:00".
            result = formatted(QDate(o.captured(3).toInt(), month, o.captured(2).toInt()), 0, 0);
        }
    } else if (const auto d = kDos.match(trimmed); d.hasMatch()) {
        // Two-digit years: 70 to 99 are the 1900s, the others the 2000s.
        const int shortYear = d.captured(3).toInt();
        const int year = shortYear >= 70 ? 1900 + shortYear : 2000 + shortYear;
        const int hour12 = d.captured(4).toInt();
        const bool afternoon = d.captured(6).compare(u"PM"_s, Qt::CaseInsensitive) == 0;
        if (hour12 >= 1 && hour12 <= 12) {
            // The remainder turns 12 into 0 before the afternoon is added: 12:30AM is 00:30,
            // 12:30PM is 12:30 and 01:05PM is 13:05.
            const int hour = (hour12 % 12) + (afternoon ? 12 : 0);
            // The month comes first in this shape, then the day: "03-05-24 01:05PM" becomes
            // "2024-03-05 13:05:00".
            result = formatted(QDate(year, d.captured(1).toInt(), d.captured(2).toInt()), hour,
                               d.captured(5).toInt());
        }
    }
    // The fallback is the text as received, with its outer spaces, not the trimmed copy.
    return result.isEmpty() ? text : result;
}

QStringList listingRow(const platform::ftp::FtpEntry& entry, const QDateTime& now) {
    const int64_t size = entry.size;
    const int16_t width = kListingSizeWidth;
    const int32_t attributes = entry.attributes;
    const bool isFolder = entry.isFolder;
    // The row is sized first because the cells are set by index; the four column constants must
    // stay within 0 to 3, and ListDir takes the first cell as the row's text.
    QStringList row(4);
    row[kColumnName] = entry.name;
    row[kColumnSize] = Lib_Podcast::LeftPad(size, width);
    row[kColumnDate] = rewriteListingDate(entry.date, now);
    row[kColumnPermissions] = Lib_Podcast::LibFilePerms(attributes, isFolder);
    return row;
}

} // namespace publishing
