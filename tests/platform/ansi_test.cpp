/*
 * Checks the conversion between Qt strings and Windows-1252 bytes in both directions. Fixed tables
 * pin down single characters and trimmed fields, while generated byte runs compare the conversion
 * of whole arrays with that of one byte at a time. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "platform/win/ansi.h"
#include "qt_print.h"

using platform::win::fromAnsi;
using platform::win::toAnsi;

TEST(Ansi, EveryByteSurvivesARoundTrip) {
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) {
        // Byte 0 is included: a QByteArray carries its length, so a NUL does not end it. Equality
        // after the round trip shows that no two bytes merge, not that each maps to the right
        // character; the table in the next test pins that down for some.
        all[i] = static_cast<char>(i);
    }
    EXPECT_EQ(toAnsi(fromAnsi(all)), all);
}

TEST(Ansi, MapsTheWindowsCharacters) {
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    // A hex escape swallows each hex digit after it: "\xc9mission" works because m is not one,
    // whereas a letter from a to f there would have to start a new literal.
    const Case cases[] = {
        {"euro", QStringLiteral("€"), QByteArray("\x80")},
        {"oe ligature", QStringLiteral("œ"), QByteArray("\x9c")},
        {"accented", QStringLiteral("Émission été"), QByteArray("\xc9mission \xe9t\xe9")},
        {"undefined 0x81 keeps its code point", QString(QChar(0x81)), QByteArray("\x81")},
        {"undefined 0x9D keeps its code point", QString(QChar(0x9D)), QByteArray("\x9d")},
        {"right quote", QStringLiteral("l’été"), QByteArray("l\x92\xe9t\xe9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toAnsi(c.text), c.bytes);
        EXPECT_EQ(fromAnsi(c.bytes), c.text);
    }
}

TEST(Ansi, CharactersOutsideWindows1252BecomeQuestionMarks) {
    EXPECT_EQ(toAnsi(QStringLiteral("a\u0141b")), QByteArray("a?b"));
    // A character outside the basic plane is one question mark, not two.
    EXPECT_EQ(toAnsi(QStringLiteral("x\U0001F600y")), QByteArray("x?y"));
}

TEST(Ansi, EveryByteDecodesToItsCharacterInAnyRun) {
    // Runs of each length around the wide copy's blocks, every byte at every place.
    for (const int length : {1, 7, 16, 31, 64, 257}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (int start = 0; start < 256; start += 37) {
            for (int i = 0; i < length; ++i) {
                // 11 shares no factor with 256, so the run of 257 passes through all 256 values
                // and index 256 repeats the first. Shorter runs see only part of them, shifted by
                // each of the seven starts, 0 to 222.
                bytes[i] = static_cast<char>((start + i * 11) % 256);
            }
            const QString text = fromAnsi(bytes);
            // Stops the test on a wrong size, since the loop below indexes text up to length.
            ASSERT_EQ(text.size(), length);
            for (int i = 0; i < length; ++i) {
                ASSERT_EQ(text[i], platform::win::fromAnsiChar(static_cast<uchar>(bytes[i])))
                    << "length " << length << " byte " << i;
            }
        }
    }
}

TEST(Ansi, ToLengthDropsTrailingBlanksAndNulsOnly) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Arrays with embedded NULs pass their size, because the constructor would otherwise stop at
    // the first one. In the seven bytes of "a b \0 \0" the mixed tail goes and the inner blank
    // stays, leaving three characters.
    const Case cases[] = {
        {QByteArray("abc   "), QStringLiteral("abc")},
        {QByteArray("abc\0\0\0", 6), QStringLiteral("abc")},
        {QByteArray("a b \0 \0", 7), QStringLiteral("a b")},
        {QByteArray("  a"), QStringLiteral("  a")},
        {QByteArray("\t\x80 "), QStringLiteral("\t€")},
        {QByteArray("a\xa0"), QStringLiteral("a\u00a0")},
        {QByteArray("\0\0", 2), QString()},
        {QByteArray("    "), QString()},
        {QByteArray(), QString()},
        // Long paddings, and bytes that differ from a blank or a NUL by one bit, on either side
        // of an eight-byte boundary.
        {QByteArray("x") + QByteArray(1000, ' ') + QByteArray(1047, '\0'), QStringLiteral("x")},
        {QByteArray("ab`") + QByteArray(16, ' '), QStringLiteral("ab`")},
        {QByteArray("\xa0") + QByteArray(15, ' '), QStringLiteral("\u00a0")},
        {QByteArray("a\x01") + QByteArray(14, '\0'), QStringLiteral("a\u0001")},
        {QByteArray("a!") + QByteArray(7, ' '), QStringLiteral("a!")},
        {QByteArray(16, ' ') + QByteArray("\x80"), QString(16, u' ') + QStringLiteral("€")},
    };
    for (const auto& c : cases) {
        // The cases have no names, and hex keeps NULs and blanks visible in the trace.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        // QString compares null and empty as equal, so the all-padding cases accept either.
        EXPECT_EQ(platform::win::fromAnsiToLength(c.bytes.constData(), c.bytes.size()), c.text);
    }
}
