// The page's current line read on as it is written, for a style's address: what a value written
// next makes of a reference or a CSS escape the line leaves open reads as it reads with the whole
// line decoded, however the line came in pieces and wherever it was changed since.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "feed/character_references.h"
#include "feed/page_addresses.h"

namespace feedtest {
namespace {

using namespace Qt::StringLiterals;

// What the whole line tells, decoded as the browser decodes it `levels` times.
bool joinsWhole(QString before, QString text, int levels) {
    for (int i = 0; i < levels; ++i) {
        const QString joined = feed::decodeAttribute(before + text);
        before = feed::decodeAttribute(before);
        text = feed::decodeAttribute(text);
        if (joined != before + text) {
            return true;
        }
    }
    return false;
}

bool pendingEscapeWhole(QString line, int levels) {
    for (int i = 0; i < levels; ++i) {
        line = feed::decodeAttribute(line);
    }
    qsizetype end = line.size();
    int digits = 0;
    while (end > 0 && digits < 6 &&
           QStringView(u"0123456789abcdefABCDEF").contains(line[end - 1])) {
        --end;
        ++digits;
    }
    if (digits == 6) {
        return false;
    }
    qsizetype slashes = 0;
    while (end > slashes && line[end - 1 - slashes] == u'\\') {
        ++slashes;
    }
    return slashes % 2 == 1;
}

const QStringList kLines{
    u"<p title=\"&amp\" style=\"background:url("_s,
    u"url(&#10"_s,
    u"url(javascript&co"_s,
    u"a&amp;#10"_s,
    u"&amp;amp;#5"_s,
    u"&amp;amp;amp;co"_s,
    u"url(\\"_s,
    u"url(\\\\"_s,
    u"url(\\00006"_s,
    u"url(&#92;"_s,
    u"&#92;&#92;&#92;00"_s,
    u"&amp;#92;&amp;#x5c;6"_s,
    u"&ampx&amp"_s,
    u"url(&#x00000000000000000000000000000000000000000000006"_s,
};
const QStringList kValues{u"6"_s,       u"6;avascript"_s, u"lon;alert(1)"_s, u"8;x"_s,
                          u"00006aa"_s, u"x"_s,           u"amp;"_s,         u";"_s,
                          u"#10"_s,     u"&#10"_s,        QString()};

void expectAsWhole(const feed::LineReading& reading, const QString& line, int levels) {
    EXPECT_EQ(reading.pendingCssEscape(line, levels), pendingEscapeWhole(line, levels));
    for (const QString& value : kValues) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_EQ(reading.joinsReference(value, levels), joinsWhole(line, value, levels));
    }
}

// The line read in two pieces, cut anywhere, at each number of decodings, tells what the whole
// line does.
TEST(LineReading, ALineReadInPiecesTellsWhatTheWholeLineDoes) {
    for (const QString& line : kLines) {
        for (int levels = 0; levels <= 3; ++levels) {
            for (qsizetype cut = 0; cut <= line.size(); ++cut) {
                SCOPED_TRACE((line + u" cut at "_s + QString::number(cut) + u", levels "_s +
                              QString::number(levels))
                                 .toStdString());
                feed::LineReading reading;
                reading.readTo(QStringView(line).left(cut), levels);
                expectAsWhole(reading, line.left(cut), levels);
                reading.readTo(line, levels);
                expectAsWhole(reading, line, levels);
            }
        }
    }
}

// A line changed after a remembered point (an address written empty) is read again from the
// latest point before the change, or from its start; more decodings asked start it again.
TEST(LineReading, AChangedLineIsReadAgainFromBeforeTheChange) {
    for (const QString& line : kLines) {
        for (int levels = 1; levels <= 3; ++levels) {
            for (qsizetype cut = 0; cut <= line.size(); ++cut) {
                SCOPED_TRACE((line + u" changed at "_s + QString::number(cut) + u", levels "_s +
                              QString::number(levels))
                                 .toStdString());
                feed::LineReading reading;
                const qsizetype point = cut / 2;
                reading.readTo(QStringView(line).left(point), levels);
                reading.remember();
                reading.readTo(line + u"&#1"_s, levels);
                reading.remember();
                // The line loses its end from `cut`, then takes another.
                const QString changed = line.left(cut) + u"&#x5C"_s;
                reading.changedFrom(cut);
                reading.readTo(changed, levels);
                expectAsWhole(reading, changed, levels);
                reading.readTo(changed, levels + 1);
                expectAsWhole(reading, changed, levels + 1);
            }
        }
    }
    feed::LineReading reading;
    reading.readTo(u"url(&#1"_s, 1);
    reading.clear();
    EXPECT_EQ(reading.levels(), 0);
    reading.readTo(u"0"_s, 1);
    EXPECT_FALSE(reading.joinsReference(u"6"_s, 1));
}

} // namespace
} // namespace feedtest
