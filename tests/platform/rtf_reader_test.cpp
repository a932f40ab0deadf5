/*
 * Feeds small RTF byte strings to readRichText and checks the QTextDocument it fills. Well-formed
 * input is compared through markedRuns, which flattens blocks and formatted fragments into one
 * string, so a lost paragraph or a wrong format shows up as a text difference. Damaged input is
 * held to less: the call returns and no backslash reaches the text.
 */
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "platform/controls/rtf_reader.h"

using namespace Qt::StringLiterals;
using platform::controls::readRichText;

namespace {

// The text of the document with each run written "[b]", "[i]", "[u]" for its formats.
QString markedRuns(const QTextDocument& doc) {
    QString s;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The bar goes between blocks, so a closing \par shows as a trailing one: "Un|Deux|" is
        // three blocks, the last empty.
        if (b != doc.begin()) {
            s += u'|';
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat fmt = f.charFormat();
            QString tag;
            tag += fmt.fontWeight() == QFont::Bold ? u"b"_s : QString();
            tag += fmt.fontItalic() ? u"i"_s : QString();
            tag += fmt.fontUnderline() ? u"u"_s : QString();
            s += tag.isEmpty() ? f.text() : u"["_s + tag + u"]"_s + f.text() + u"[/]"_s;
        }
    }
    return s;
}

TEST(RtfReaderTest, ReadsTextParagraphsAccentsAndFormats) {
    const struct {
        const char* name;
        QByteArray rtf;
        QString expected;
    } kCases[] = {
        {"tables skipped, paragraphs",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
         "{\\*\\generator Writer;}\\f0 Un\\par Deux\\par}",
         u"Un|Deux|"_s},
        {"accents in Windows-1252", "{\\rtf1 \\'e9t\\'e9 \\'80 \\'9c}", u"été € œ"_s},
        {"unicode with its fallback skipped", "{\\rtf1 a\\u8364?b\\uc2\\u233 xyc}", u"a€béc"_s},
        {"bold, italic, underline",
         "{\\rtf1 n {\\b gras} {\\i ital\\ulnone}{\\ul sous\\ul0 }\\b0 fin}",
         u"n [b]gras[/] [i]ital[/][u]sous[/]fin"_s},
        {"escaped characters", "{\\rtf1 \\{x\\} \\\\ y}", u"{x} \\ y"_s},
        {"plain text", "pas \xe9t\xe9\r\nen rtf", u"pas été|en rtf"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        readRichText(c.rtf, doc);
        EXPECT_EQ(markedRuns(doc), c.expected);
    }
}

TEST(RtfReaderTest, DamagedDataLoadsWhatItCan) {
    // The explicit length 15 keeps the bytes after the embedded NUL, where a plain literal would
    // end.
    const QByteArray kCases[] = {
        "{\\rtf1 {\\b coupé \\'e",
        "{\\rtf1 \\u",
        "{\\rtf1 }}}}} reste",
        "{\\rtf1 \\'zz\\'",
        "{\\rtf1 \\u99999999999999999999 x",
        QByteArray("{\\rtf1 \0\xff\x01 {{{{", 15),
        "{\\rtf",
    };
    for (const QByteArray& data : kCases) {
        SCOPED_TRACE(data.toStdString());
        QTextDocument doc;
        readRichText(data, doc);
        EXPECT_FALSE(doc.toPlainText().contains(u"\\"_s));
    }
    QTextDocument doc;
    // The bold group is never closed, yet its text is kept up to the last byte.
    readRichText("{\\rtf1 {\\b coup\\'e9 ", doc);
    EXPECT_EQ(doc.toPlainText(), u"coupé "_s);
}

} // namespace
