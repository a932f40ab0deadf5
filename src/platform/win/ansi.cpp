#include "platform/win/ansi.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform::win {
namespace {

// 0x80 to 0x9F; the five bytes Windows leaves undefined map to the same code points, as the
// system's own conversion does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar fromAnsiChar(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return QChar(kHigh[byte - 0x80]);
    }
    return QChar(static_cast<char16_t>(byte));
}

char toAnsiChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return static_cast<char>(u);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

QString fromAnsi(const char* data, qsizetype size) {
    // Every byte but 0x80 to 0x9F is its own code point: the wide copy runs at memory speed and
    // only those 32 bytes are looked up again.
    QString text = QString::fromLatin1(data, size);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte >= 0x80 && byte <= 0x9F) {
            out[i] = QChar(kHigh[byte - 0x80]);
        }
    }
    return text;
}

QString fromAnsiToLength(const char* data, qsizetype size) {
    // Fields are mostly padding (a description of a few hundred characters in its 2,048): the
    // padding is stepped over eight bytes at a time. A byte is a blank or a NUL exactly when no
    // bit but 0x20 is set.
    constexpr uint64_t kNotPadding = ~UINT64_C(0x2020202020202020);
    while (size >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + size - 8, sizeof word);
        if ((word & kNotPadding) != 0) {
            break;
        }
        size -= 8;
    }
    while (size > 0 && (data[size - 1] == ' ' || data[size - 1] == '\0')) {
        --size;
    }
    return fromAnsi(data, size);
}

QString fromAnsi(const QByteArray& bytes) {
    return fromAnsi(bytes.constData(), bytes.size());
}

QByteArray toAnsi(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one "?", not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        }
        out[n++] = toAnsiChar(c);
    }
    bytes.truncate(n);
    return bytes;
}

} // namespace platform::win
