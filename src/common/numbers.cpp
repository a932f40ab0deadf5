/*
 * Turns doubles into fixed-width integers and texts into doubles, raising an error where a result
 * does not fit. The integer conversions share one template that rounds first and checks the range
 * afterwards. leadingNumber copies the characters it accepts into a plain string and leaves the
 * arithmetic to strtod_l, except for hexadecimal and octal entries, which it adds up itself.
 */
#include "common/numbers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <locale.h>

#include "common/errors.h"

namespace common {
namespace {

template <typename T> T toInteger(double value) {
    const double rounded = roundHalfEven(value);
    // The check runs on the rounded value: for a byte 254.5 gives 254 and passes, while 255.5
    // gives 256 and overflows. It is written as a negation so that NaN, which fails both
    // comparisons, raises too.
    if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<T>::max()))) {
        raise(err::Overflow);
    }
    return static_cast<T>(rounded);
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isLeadingBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

double roundHalfEven(double value) {
    double result = std::floor(value);
    const double fraction = value - result;
    // For a negative odd floor fmod gives -1, hence the test against zero: -2.5 has floor -3 and
    // fraction 0.5, so it goes up to -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(result, 2.0) != 0.0)) {
        result += 1.0;
    }
    return result;
}

int16_t toInt16(double value) {
    return toInteger<int16_t>(value);
}

int32_t toInt32(double value) {
    return toInteger<int32_t>(value);
}

uint8_t toByte(double value) {
    return toInteger<uint8_t>(value);
}

QString twoDigits(int64_t value) {
    // The sign counts as a character, so -5 stays "-5".
    return QString::number(value).rightJustified(2, u'0');
}

double numberOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        raise(err::TypeMismatch);
    }
    return value;
}

double leadingNumber(QStringView text, NumberReading reading) {
    if (reading == NumberReading::TypedEntry) {
        // Blanks go before anything is parsed, so "1 2 3" reads as 123 and "& H F" as 15.
        QString packed;
        for (const QChar c : text) {
            if (!isLeadingBlank(c)) {
                packed += c;
            }
        }
        if (packed.size() >= 2 && packed[0] == u'&') {
            const char16_t radix = packed[1].toUpper().unicode();
            if (radix == u'H' || radix == u'O') {
                const int base = radix == u'H' ? 16 : 8;
                double value = 0;
                for (qsizetype j = 2; j < packed.size(); ++j) {
                    const int digit = QStringView(packed).mid(j, 1).toInt(nullptr, base);
                    // toInt gives 0 both for "0" and for a character that is no digit in this
                    // base, so a literal zero is recognised by itself. "&H1G" stops at G and gives
                    // 1.
                    const bool isDigit = packed[j] == u'0' || digit > 0;
                    if (!isDigit) {
                        break;
                    }
                    value = value * base + digit;
                }
                return value;
            }
        }
        return leadingNumber(packed, NumberReading::LeadingBlanks);
    }
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isLeadingBlank(text[i])) {
        ++i;
    }
    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        number += static_cast<char>(text[i].unicode());
        ++i;
    }
    bool hasDigits = false;
    while (i < n && isAsciiDigit(text[i])) {
        number += static_cast<char>(text[i].unicode());
        hasDigits = true;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            number += static_cast<char>(text[i].unicode());
            hasDigits = true;
            ++i;
        }
    }
    // A lone sign or point has no digits and counts as no number, while "5." and ".5" both pass.
    if (!hasDigits) {
        return 0.0;
    }
    // An exponent counts only when digits follow it ("1e" reads as 1); "d" is the old notation.
    if (i < n) {
        const char16_t e = text[i].toLower().unicode();
        if (e == u'e' || e == u'd') {
            qsizetype j = i + 1;
            // The exponent is gathered apart, with its own index, and always starts with "e",
            // which strtod_l understands: "1d3" becomes "1e3" and gives 1000.
            std::string exponent = "e";
            if (j < n && (text[j] == u'+' || text[j] == u'-')) {
                exponent += static_cast<char>(text[j].unicode());
                ++j;
            }
            bool expDigits = false;
            while (j < n && isAsciiDigit(text[j])) {
                exponent += static_cast<char>(text[j].unicode());
                expDigits = true;
                ++j;
            }
            if (expDigits) {
                number += exponent;
            }
        }
    }
    // The C locale: the application's locale may use a decimal comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const double value = strtod_l(number.c_str(), nullptr, cLocale);
    if (std::isinf(value)) {
        raise(err::Overflow);
    }
    return value;
}

} // namespace common
