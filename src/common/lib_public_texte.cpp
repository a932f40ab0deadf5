/*
 * Writes numbers, dates and durations as fixed-width text, reads dates back and cleans text of
 * unprintable characters. N2S does the number layout, and D2S and Tps2MinSec assemble their
 * results from its pieces. The small helpers raise an error on a negative length, and the step
 * around the call turns that into a fallback value. Apart from the two functions that write to
 * their caller's variable, results depend on the arguments, and on today's date when D2S fails.
 */
#include "common/lib_public_texte.h"

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "platform/win/ansi.h"
#include "platform/win/regional.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {
namespace {

using common::trimBlanks;

// Text pieces that refuse a negative length, as the steps below expect.
QString repeated(QChar c, qsizetype count) {
    if (count < 0) {
        common::raise(common::err::InvalidProcedureCall);
    }
    return QString(count, c);
}

// QString::right would return the whole text for a negative count, hence the explicit check.
QString rightPart(const QString& text, qsizetype count) {
    if (count < 0) {
        common::raise(common::err::InvalidProcedureCall);
    }
    return text.right(count);
}

// Same reason as above: QString::mid takes a negative count as "up to the end".
QString midPart(const QString& text, qsizetype start, qsizetype count) {
    if (count < 0) {
        common::raise(common::err::InvalidProcedureCall);
    }
    return text.mid(start, count);
}

// The value as the regional settings write it, for the error text.
QString regionalNumber(double value) {
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', platform::win::regional::kDecimalSeparator);
    return text;
}

// In code page 1252 only û (251) lies above the limit of 250 that ClearChaine applies; the list
// keeps it from being blanked.
bool keptLetter(QChar c) {
    static constexpr char16_t kKept[] = {u'é', u'è', u'à', u'ç', u'û', u'ô', u'â', u'ë', u'ù'};
    for (const char16_t k : kKept) {
        if (c == k) {
            return true;
        }
    }
    return false;
}

} // namespace

// Works on the magnitude as a scaled whole number, then places the point and the sign by editing
// the text. For 3.137, width 6, two decimals and blank fill: 314.2 becomes 314, padded to "
// 314", then "  3.14"; for -3.137 the blank next to the 3 takes the sign, giving " -3.14".
QString N2S(double value, int16_t width, int16_t decimals, const QString& filler) {
    common::ErrorScope scope(
        [value] { return u"Lib_Public:N2S |Value: "_s + regionalNumber(value); });
    const bool negative = !(value >= 0);
    const double magnitude = std::fabs(value);
    const QChar fill = filler.isEmpty() ? QChar(u' ') : filler[0];

    int32_t scale = 0;
    scope.step([&] { scale = common::toInt32(std::pow(10.0, decimals)); });
    double scaled = (magnitude + 0.005) * scale;
    // Capped so that the conversion below stays in range; with two decimals the largest number
    // written is 21474836.47.
    if (scaled > std::numeric_limits<int32_t>::max()) {
        scaled = std::numeric_limits<int32_t>::max();
    }
    int32_t rounded = 0;
    scope.step([&] { rounded = common::toInt32(scaled); });

    QString text;
    // Padding by the full width and keeping the right end covers both cases: short numbers get
    // fill, long ones lose leading digits (12345 in width 3 gives "345").
    scope.step([&] { text = rightPart(repeated(fill, width) + QString::number(rounded), width); });
    if (decimals != 0) {
        scope.step([&] {
            // The first character is dropped to make room for the point, so the total width stays
            // the same.
            text = midPart(text, 1, static_cast<qsizetype>(width) - decimals - 1) + u'.' +
                   rightPart(text, decimals);
        });
    }
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        // Small values leave blank fill behind the point: 0.047 in width 6 gives "   . 5" here,
        // which becomes "   .05" and, with the zero set below, "  0.05".
        for (qsizetype i = point + 1; i < text.size(); ++i) {
            if (text[i] == u' ') {
                text[i] = u'0';
            }
        }
        scope.step([&] {
            if (common::leadingNumber(text) < 1 && point > 0) {
                text[point - 1] = u'0';
            }
        });
    }
    if (negative) {
        // The last blank is the one next to the digits, so the sign touches the number.
        const qsizetype blank = text.lastIndexOf(u' ');
        if (blank >= 0) {
            text[blank] = u'-';
        } else if (!text.isEmpty()) {
            // Without a blank, a leading zero or other fill character gives way to the sign:
            // "003.14" becomes "-03.14".
            if (text[0] == u'0' || !(text[0] >= u'0' && text[0] <= u'9')) {
                text[0] = u'-';
            } else {
                // The first place holds a significant digit, so the sign goes in front and the
                // text grows by one: -314 in width 3 gives "-314".
                text = u'-' + trimBlanks(text);
            }
        }
    }
    return text;
}

QString D2S(const common::DateVb& date) {
    common::ErrorScope scope(u"Lib_Public:D2S"_s);
    const auto dayText = [](const common::DateVb& d) {
        // Zero fill keeps each part at a fixed place, which S2D relies on when it cuts the text at
        // 0, 4 and 6.
        return N2S(d.year(), 4, 0, u"0"_s) + N2S(d.month(), 2, 0, u"0"_s) +
               N2S(d.day(), 2, 0, u"0"_s);
    };
    QString text = scope.step([&] { return dayText(date); }, QString());
    if (scope.failed()) {
        text = scope.step([&] { return dayText(common::DateVb::now()); }, QString());
    }
    return text;
}

common::DateVb S2D(const QString& text) {
    common::ErrorScope scope(u"Lib_Public:S2D"_s);
    return scope.step(
        [&] {
            const int16_t year = common::toInt16(common::leadingNumber(text.mid(0, 4)));
            const int16_t month = common::toInt16(common::leadingNumber(text.mid(4, 2)));
            const int16_t day = common::toInt16(common::leadingNumber(text.mid(6, 2)));
            return common::DateVb::serial(year, month, day);
        },
        common::DateVb());
}

QString Date2StringEx(const common::DateVb& date, const QString& picture) {
    common::ErrorScope scope(u"Lib_Public:Date2StringEx"_s);
    return scope.step(
        [&] {
            return trimBlanks(picture).isEmpty() ? common::formatPicture(date, u"HH:MM:SS")
                                                 : common::formatPicture(date, picture);
        },
        QString());
}

QString Calibre(const QString& text, QString& filler, int32_t width) {
    if (filler.isEmpty()) {
        filler = u" "_s;
    }
    // as_const selects the other overload; without it this one would call itself endlessly.
    return Calibre(text, std::as_const(filler), width);
}

QString Calibre(const QString& text, const QString& filler, int32_t width) {
    common::ErrorScope scope(u"Lib_Public:Calibre"_s);
    const QChar fill = filler.isEmpty() ? QChar(u' ') : filler[0];
    // A full width of fill is added before the cut, so any text is long enough. A negative width
    // fails in repeated, before left is reached.
    return scope.step([&] { return (text + repeated(fill, width)).left(width); }, QString());
}

QString Tps2MinSec(int32_t seconds, int16_t minuteWidth, const QString& filler,
                   const QString& caller) {
    // The caller's name only serves the debug trace, which this program never switches on.
    Q_UNUSED(caller);
    common::ErrorScope scope(u"Lib_Public:Tps2MinSec"_s);
    // A negative duration comes back as the plain number of seconds, without a colon.
    if (seconds < 0) {
        return QString::number(seconds);
    }
    const int32_t minutes = seconds / 60;
    const int32_t rest = seconds % 60;
    int16_t width = (minuteWidth == 3 || minuteWidth == 4) ? minuteWidth : 2;
    // From 100 minutes on, the count itself sets the width, even when 4 was asked for. 7500 s is
    // 125 minutes, so width 3 and "125:00"; at width 2 N2S would cut it to "25".
    if (minutes >= 100000) {
        width = 6;
    } else if (minutes >= 10000) {
        width = 5;
    } else if (minutes >= 1000) {
        width = 4;
    } else if (minutes >= 100) {
        width = 3;
    }
    return scope.step(
        [&] { return N2S(minutes, width, 0, filler) + u':' + N2S(rest, 2, 0, u"0"_s); }, QString());
}

QString ClearChaine(QString& text) {
    for (QChar& c : text) {
        if (keptLetter(c)) {
            continue;
        }
        // A character without an ANSI code reads as "?" there, and so stays.
        const auto code = static_cast<unsigned char>(platform::win::toAnsiChar(c));
        // The code must be unsigned here: as a signed char, anything above 127 would be negative
        // and count as a control character.
        if (code < 32 || code > 250) {
            c = u' ';
        }
    }
    return text;
}

QString ClearChaine(const QString& text) {
    QString copy = text;
    return ClearChaine(copy);
}

void CheckValiditeValeurMin(int32_t& value, const int32_t& minimum) {
    if (value < minimum) {
        value = minimum;
    }
}

} // namespace Lib_Public
