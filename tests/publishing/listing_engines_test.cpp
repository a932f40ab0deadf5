#include <QDateTime>

#include <gtest/gtest.h>

#include "publishing/folder_walk.h"
#include "publishing/lib_podcast.h"
#include "publishing/listing_row.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;

namespace {

TEST(LibFilePerms, ReadsTheBitsAndTheFolderFlag) {
    struct Case {
        int32_t bits;
        bool folder;
        const char* text;
    };
    const Case cases[] = {
        {0x754, true, "drwxr-xr--"},   {0x1000 + 0x777, true, "lrwxrwxrwx"},
        {0x1000, false, "l---------"}, {0, false, "----------"},
        {0, true, "d---------"},       {0x777, false, "-rwxrwxrwx"},
        {0x644, false, "-rw-r--r--"},  {0x421, false, "-r---w---x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t bits = c.bits;
        const bool folder = c.folder;
        EXPECT_EQ(Lib_Podcast::LibFilePerms(bits, folder), QString::fromLatin1(c.text));
        EXPECT_EQ(bits, c.bits);
    }
}

TEST(LeftPad, AddsSpacesUpToTheWidth) {
    struct Case {
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {123, "      123"},           {0, "        0"},
        {123456789, "123456789"},     {1234567890, "1234567890"},
        {3000000000LL, "3000000000"}, {-5, "       -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int64_t value = c.value;
        const int16_t width = 9;
        EXPECT_EQ(Lib_Podcast::LeftPad(value, width), QString::fromLatin1(c.text));
    }
    const int64_t value = 7;
    const int16_t none = 0;
    EXPECT_EQ(Lib_Podcast::LeftPad(value, none), u"7"_s);
}

TEST(WalkSegments, TakesTheNamesBetweenSlashes) {
    struct Case {
        QString folder;
        QStringList segments;
    };
    const Case cases[] = {
        {u"/feeds/morning/"_s, {u"feeds"_s, u"morning"_s}},
        {u"feeds/morning"_s, {u"morning"_s}},
        {u"/feeds//morning"_s, {u"feeds"_s, u"morning"_s}},
        {u"/missing/morning"_s, {u"missing"_s, u"morning"_s}},
        {u"a/b"_s, {u"b"_s}},
        {u"feeds"_s, {}},
        {u""_s, {}},
        {u"/"_s, {}},
        {u"///"_s, {}},
        {u"/Mes émissions #2/"_s, {u"Mes émissions #2"_s}},
        {u" /x "_s, {u"x "_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(publishing::walkSegments(c.folder), c.segments);
    }
}

TEST(ListingDate, RewritesTheServersDateForms) {
    const QDateTime december(QDate(2026, 12, 20), QTime(9, 0));
    const QDateTime january(QDate(2027, 1, 2), QTime(9, 0));
    struct Case {
        QString text;
        QDateTime now;
        QString shown;
    };
    const Case cases[] = {
        {u"Dec 14 05:10"_s, december, u"2026-12-14 05:10:00"_s},
        {u"Dec 14 05:10"_s, january, u"2026-12-14 05:10:00"_s},
        {u"Jan 02  2024"_s, december, u"2024-01-02 00:00:00"_s},
        {u"Jan  2  2024"_s, december, u"2024-01-02 00:00:00"_s},
        {u"12-14-26  05:10AM"_s, december, u"2026-12-14 05:10:00"_s},
        {u"12-14-26  05:10PM"_s, december, u"2026-12-14 17:10:00"_s},
        {u"12-14-26  12:05AM"_s, december, u"2026-12-14 00:05:00"_s},
        {u"12-14-26  12:05PM"_s, december, u"2026-12-14 12:05:00"_s},
        {u"01-02-99  01:00AM"_s, december, u"1999-01-02 01:00:00"_s},
        // Up to a day ahead stays in this year; beyond, the year before.
        {u"Dec 21 08:00"_s, december, u"2026-12-21 08:00:00"_s},
        {u"Dec 21 10:00"_s, december, u"2025-12-21 10:00:00"_s},
        {u"Feb 29 10:00"_s, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), u"2024-02-29 10:00:00"_s},
        {u"dec 14 05:10"_s, december, u"2026-12-14 05:10:00"_s},
        {u"hier"_s, december, u"hier"_s},
        {u""_s, december, u""_s},
        {u"Foo 14 05:10"_s, december, u"Foo 14 05:10"_s},
        {u"Feb 30  2024"_s, december, u"Feb 30  2024"_s},
        {u"13-14-26  05:10AM"_s, december, u"13-14-26  05:10AM"_s},
        {u"12-14-26  13:10PM"_s, december, u"12-14-26  13:10PM"_s},
        {u"Dec 14 25:10"_s, december, u"Dec 14 25:10"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + c.now.toString().toStdString());
        EXPECT_EQ(publishing::rewriteListingDate(c.text, c.now), c.shown);
    }
}

TEST(ListingRow, GivesNameSizeDateAndPermissions) {
    platform::ftp::FtpEntry entry;
    entry.name = u"Été.mp3"_s;
    entry.size = 123;
    entry.date = u"Dec 14 05:10"_s;
    entry.owner = u"owner"_s;
    entry.group = u"group"_s;
    entry.attributes = 0x644;
    const QDateTime now(QDate(2026, 12, 20), QTime(9, 0));
    EXPECT_EQ(
        publishing::listingRow(entry, now),
        QStringList({u"Été.mp3"_s, u"      123"_s, u"2026-12-14 05:10:00"_s, u"-rw-r--r--"_s}));
    entry.name = u"shows"_s;
    entry.size = 3000000000LL;
    entry.date = u"hier"_s;
    entry.attributes = 0x755;
    entry.isFolder = true;
    EXPECT_EQ(publishing::listingRow(entry, now),
              QStringList({u"shows"_s, u"3000000000"_s, u"hier"_s, u"drwxr-xr-x"_s}));
}

} // namespace
