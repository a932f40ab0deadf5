/*
 * Compares literal inputs with literal results for the feed's text conversions and its file
 * writer. The accent conversion is run in direction 0 for a feed being written, in -1 for a feed
 * being read, and in others that change nothing; the table of letters behind the reading is also
 * checked alone. The two extractors pick a language code and an encoding name out of list texts.
 * These are plain calls without shared state, while the writer's tests need a site to give Windows
 * paths a real folder.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "feed/feed_file.h"
#include "feed/frm_main_feed.h"
#include "feed/letters_read_back.h"
#include "platform/win/ansi.h"
#include "qt_print.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

// Comparing UTF-8 bytes makes a letter encoded twice visible: é would give four bytes instead of
// C3 A9.
QByteArray feedBytes(const QString& value) {
    return Frm_MainFeed::RemplaceLettreAccentuee(value, 0).toUtf8();
}

TEST(FeedText, FeedDirectionGivesRealUtf8AndEscapesOnce) {
    // An apostrophe becomes the acute accent U+00B4, and Ä loses its diaeresis while É, À and Ç
    // stay. Text already escaped is escaped again, and U+0001 is dropped where tab, CR and LF are
    // kept.
    const struct {
        QString in;
        QByteArray out;
    } kCases[] = {
        {u"été"_s, "\xC3\xA9t\xC3\xA9"},
        {u"O'Neil & fils"_s, "O\xC2\xB4Neil &amp; fils"},
        {u"Ärger"_s, "Arger"},
        {u"É À Ç œ € “"_s, "\xC3\x89 \xC3\x80 \xC3\x87 \xC5\x93 \xE2\x82\xAC \xE2\x80\x9C"},
        {u"°î"_s, "\xC2\xB0\xC3\xAE"},
        {u"a<b>\"c\""_s, "a&lt;b&gt;&quot;c&quot;"},
        {u"&amp;"_s, "&amp;amp;"},
        {u"a\u0001b\tc\r\nd"_s, "ab\tc\r\nd"},
        {QString(), QByteArray()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(feedBytes(c.in), c.out);
    }
}

TEST(FeedText, ReadingDirectionAndOtherDirections) {
    const int16_t lire = -1;
    EXPECT_EQ(Frm_MainFeed::RemplaceLettreAccentuee(u"Ã©tÃ©"_s, lire), u"été"_s);
    // This text was escaped twice, so &amp; has to be undone before &apos; is looked for.
    EXPECT_EQ(Frm_MainFeed::RemplaceLettreAccentuee(u"&amp;apos;"_s, lire), u"'"_s);
    EXPECT_EQ(Frm_MainFeed::RemplaceLettreAccentuee(u"Â´ â€™ ÃŽ Â°"_s, lire), u"' ' î °"_s);
    EXPECT_EQ(Frm_MainFeed::RemplaceLettreAccentuee(QString(), lire), QString());
    for (const int16_t direction : {int16_t{1}, int16_t{-2}, int16_t{7}}) {
        EXPECT_EQ(Frm_MainFeed::RemplaceLettreAccentuee(u"O'Neil & été"_s, direction),
                  u"O'Neil & été"_s);
    }
}

// Each letter met as its UTF-8 bytes read one byte a character comes back as the letter; the
// acute accent, the right single quotation mark and the capital I circumflex come back as the
// apostrophe and the small i circumflex.
TEST(FeedText, LettersReadBackFromTheirBytesReadOneByOne) {
    const QString same = u"°àâäçèéêëîïôöùúûü"_s;
    const struct {
        QChar letter;
        QChar back;
    } kOthers[] = {{u'´', u'\''}, {u'’', u'\''}, {u'Î', u'î'}};
    for (const QChar c : same) {
        SCOPED_TRACE(QString(c).toStdString());
        // é becomes the bytes C3 A9, which read as ANSI characters are Ã©.
        EXPECT_EQ(feed::lettersReadBack(platform::win::fromAnsi(QString(c).toUtf8())), QString(c));
    }
    for (const auto& o : kOthers) {
        SCOPED_TRACE(QString(o.letter).toStdString());
        EXPECT_EQ(
            feed::lettersReadBack(u"x"_s + platform::win::fromAnsi(QString(o.letter).toUtf8())),
            u"x"_s + o.back);
    }
    EXPECT_EQ(feed::lettersReadBack(u"a &amp; b &apos;c&apos; é"_s), u"a & b 'c' é"_s);
}

TEST(FeedText, LanguageAndEncodingOfListTexts) {
    // The result is what follows the first colon, trimmed; without a colon the whole text comes
    // back.
    const struct {
        QString in;
        QString out;
    } kLanguages[] = {{u"French (France): fr-fr"_s, u"fr-fr"_s},
                      {u"x:"_s, QString()},
                      {u"fr"_s, u"fr"_s},
                      {u"Spanish (Venezuela)es-ve"_s, u"Spanish (Venezuela)es-ve"_s},
                      {u" a : b : c "_s, u"b : c"_s},
                      {QString(), QString()}};
    for (const auto& c : kLanguages) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(Frm_MainFeed::ExtraireLanguage(c.in), c.out);
    }
    // The first closed pair of parentheses gives the name, untrimmed and possibly empty. Without
    // such a pair the result is UTF-8.
    const struct {
        QString in;
        QString out;
    } kEncodings[] = {{u"Unicode (UTF-8)"_s, u"UTF-8"_s},
                      {u"Arabic (Windows)"_s, u"Windows"_s},
                      {u"US-ASCII"_s, u"UTF-8"_s},
                      {u"()"_s, QString()},
                      {u"a (b"_s, u"UTF-8"_s},
                      {u"a (b) (c)"_s, u"b"_s},
                      {u"( b )"_s, u" b "_s},
                      {QString(), u"UTF-8"_s}};
    for (const auto& c : kEncodings) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(Frm_MainFeed::ExtraireEncodage(c.in), c.out);
    }
}

class FeedFileTest : public testsupport::TestSiteFixture {};

TEST_F(FeedFileTest, WritesUtf8LinesEndedByCrLfAndReplacesAWholeFile) {
    const QString path = u"C:\\Temp\\flux.xml"_s;
    // The old file is far longer than the 16 new bytes, so a tail left over would show.
    site.writeFile(path, QByteArray(5000, 'x'));
    feed::FeedFile f;
    f.addLine(u"<a>été</a>"_s);
    f.addLine(QString());
    ASSERT_TRUE(f.commit(path).ok());
    EXPECT_EQ(site.readFile(path), QByteArray("<a>\xC3\xA9t\xC3\xA9</a>\r\n\r\n"));
}

TEST_F(FeedFileTest, MissingFolderIsAnErrorAndWritesNothing) {
    feed::FeedFile f;
    f.addLine(u"<a/>"_s);
    const platform::Result<void> written = f.commit(u"C:\\Absent\\flux.xml"_s);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().number(), common::err::PathNotFound);
    EXPECT_FALSE(QDir(site.native(u"C:\\Absent"_s)).exists());
}

} // namespace
