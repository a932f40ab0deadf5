/*
 * Checks how FTP listing text becomes FtpEntry records, first on single lines given to
 * parseListingLine, then through an FtpSession that lists a folder of a local test server. For the
 * session tests, fillShows writes the folder into the server's home, and the session must connect
 * and change into that folder before it lists. One test sets each entry beside the line the curl
 * tool prints for the same folder, so dates and owners need no fixed values. The other has the
 * server break the listing and expects the lines read so far along with the failure.
 */
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "outside_tool.h"
#include "platform/ftp/ftp_listing.h"
#include "platform/ftp/ftp_session.h"
#include "qt_print.h"

using platform::ftp::FtpEntry;
using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using platform::ftp::parseListingLine;
using testsupport::FtpServer;

namespace {

// The permission text of "ls -l" from an entry's bits, as a reader of the listing shows it.
QString permissionText(const FtpEntry& e) {
    // The link bit is looked at first: a link's entry has isFolder false, so without this it would
    // show as a plain file.
    QString text = (e.attributes & platform::ftp::kAttributeLink) != 0 ? QStringLiteral("l")
                   : e.isFolder                                        ? QStringLiteral("d")
                                                                       : QStringLiteral("-");
    // Each hex digit holds one rwx group, in the order the text shows them: 0x644 has 0x400,
    // 0x200, 0x40 and 4 set, which gives "rw-r--r--".
    static const int kBits[9] = {0x400, 0x200, 0x100, 0x40, 0x20, 0x10, 4, 2, 1};
    for (int i = 0; i < 9; ++i) {
        // The remainder picks the letter within a group: i = 4 tests 0x20 and gives 'w', the
        // group's write right.
        text += (e.attributes & kBits[i]) != 0 ? QLatin1Char("rwx"[i % 3]) : QLatin1Char('-');
    }
    return text;
}

TEST(FtpListing, ReadsUnixAndDosLines) {
    struct Case {
        const char* line;
        const char* name;
        qint64 size;
        // The date is expected as the listing's own text, inner blanks included, not as a parsed
        // date.
        const char* date;
        const char* owner;
        int attributes;
        bool isFolder;
    };
    // The Unix rows also show that a closing carriage return is dropped and that a link keeps its
    // own name without " -> sub". The DOS rows have no permission or owner columns, so 0 and an
    // empty owner are expected. 3000000000 is above 2147483647 and needs a 64-bit size.
    const Case cases[] = {
        {"-rw-r--r--   1 owner    group         123 Dec 14 23:53 a b.mp3", "a b.mp3", 123,
         "Dec 14 23:53", "owner", 0x644, false},
        {"drwxr-xr--   2 o g 4096 Jan  1  2020 shows\r", "shows", 4096, "Jan  1  2020", "o", 0x754,
         true},
        {"lrwxrwxrwx 1 o g 3 Dec 14 23:53 lien -> sub", "lien", 3, "Dec 14 23:53", "o",
         0x1000 | 0x777, false},
        {"-rw-------   1 o g 3000000000 Dec 14 23:53 big", "big", 3000000000LL, "Dec 14 23:53", "o",
         0x600, false},
        {"12-14-26  11:53PM       <DIR>          Mes dossiers", "Mes dossiers", 0,
         "12-14-26  11:53PM", "", 0, true},
        {"12-14-26  09:05AM                  123 son.mp3", "son.mp3", 123, "12-14-26  09:05AM", "",
         0, false},
        // A name's own blanks, at either end, are part of it.
        {"drwxr-xr-x 2 o g 4096 Dec 14 23:53   lead and trail  ", "  lead and trail  ", 4096,
         "Dec 14 23:53", "o", 0x755, true},
        {"12-14-26  09:05AM                  123  lead.mp3", " lead.mp3", 123, "12-14-26  09:05AM",
         "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = parseListingLine(QByteArray(c.line));
        // Stops the test here, because the lines below read through the optional.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name));
        EXPECT_EQ(entry->size, c.size);
        EXPECT_EQ(entry->date, QString::fromUtf8(c.date));
        EXPECT_EQ(entry->owner, QString::fromUtf8(c.owner));
        EXPECT_EQ(entry->attributes, c.attributes);
        EXPECT_EQ(entry->isFolder, c.isFolder);
    }
    // Lines that must give no entry: the total header, an empty line, a size that is not a number,
    // the parent folder and plain noise.
    for (const char* line : {"total 12", "", "-rw-r--r-- 1 o g x Dec 14 23:53 bad-size",
                             "drwxr-xr-x 2 o g 4096 Dec 14 23:53 ..", "garbage"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(parseListingLine(QByteArray(line)).has_value());
    }
}

TEST(FtpListing, NamesThatAreNotUtf8AreReadAsWindows1252) {
    const auto utf8 =
        parseListingLine(QByteArray("-rw-r--r-- 1 o g 1 Dec 14 23:53 \xc3\x89t\xc3\xa9"));
    // A 0xC9 byte followed by 't' is not valid UTF-8, so the name is read as Windows-1252. The
    // 0x80 byte tells that code page from Latin-1, where it is a control character and not the
    // euro sign.
    const auto ansi =
        parseListingLine(QByteArray("-rw-r--r-- 1 o g 1 Dec 14 23:53 \xc9t\xe9 \x80"));
    ASSERT_TRUE(utf8 && ansi);
    EXPECT_EQ(utf8->name, QStringLiteral("Été"));
    EXPECT_EQ(ansi->name, QStringLiteral("Été €"));
}

class FtpListingOnServer : public testing::Test {
protected:
    void fillShows(const QString& home) {
        ASSERT_TRUE(QDir(home).mkpath(shows + QStringLiteral("/sub")));
        const QString folder = home + u'/' + shows;
        QFile small(folder + QStringLiteral("/small.mp3"));
        ASSERT_TRUE(small.open(QIODevice::WriteOnly));
        ASSERT_EQ(small.write(QByteArray(123, 'x')), 123);
        small.close();
        QFile big(folder + QStringLiteral("/big.wav"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Sets the length without writing the bytes, so a size beyond 32-bit signed range costs
        // little time.
        ASSERT_TRUE(big.resize(3000000000LL));
        big.close();
        QFile accent(folder + QStringLiteral("/Été.mp3"));
        ASSERT_TRUE(accent.open(QIODevice::WriteOnly));
        accent.close();
        // The target is relative to the link's own folder, so "lien" leads to the "sub" made
        // above.
        ASSERT_TRUE(QFile::link(QStringLiteral("sub"), folder + QStringLiteral("/lien")));
    }

    // The blank, the accent and the '#' make the name a test of encoding; in a URL a bare '#'
    // would start the fragment.
    const QString shows = QStringLiteral("Mes émissions #2");
};

TEST_F(FtpListingOnServer, ListsTheCurrentFolderAsTheCurlToolSeesIt) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    fillShows(server.home());
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    ASSERT_EQ(session.changeFolder(shows), FtpStatus::Ok) << session.lastError().toStdString();
    QList<FtpEntry> entries;
    ASSERT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok)
        << session.lastError().toStdString();

    // The closing slash asks curl for a folder listing. The encoded name goes in with the last arg
    // call, because its own "%20" would be taken for a place marker by a later one.
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/%2/")
                            .arg(server.port())
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(shows)));
    const QString curl = testsupport::runTool(QStringLiteral("curl"),
                                              {QStringLiteral("-s"), QStringLiteral("--user"),
                                               server.user() + u':' + server.password(), url});
    const QStringList lines = curl.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), lines.size()) << curl.toStdString();
    // Entries and lines are paired by position, so the session must keep the server's order.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList fields = lines[i].trimmed().split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 9);
        // The name starts at the ninth column and may hold blanks, so the rest is joined again;
        // this suits names with single blanks. The part before " -> " is kept: "lien -> sub" gives
        // "lien".
        const QString name = fields.mid(8).join(u' ').section(QStringLiteral(" -> "), 0, 0);
        EXPECT_EQ(entries[i].name, name);
        EXPECT_EQ(permissionText(entries[i]), fields[0]);
        EXPECT_EQ(entries[i].size, fields[4].toLongLong());
        // Splitting curl's line lost the runs of blanks, so the entry's date has its own reduced
        // to one before the two are compared.
        EXPECT_EQ(entries[i].date.simplified(), fields.mid(5, 3).join(u' '));
        EXPECT_EQ(entries[i].owner, fields[2]);
        EXPECT_EQ(entries[i].group, fields[3]);
    }
    QStringList names;
    for (const FtpEntry& e : entries) {
        names << e.name;
    }
    // Sorted so that the server's order does not matter here; "Été.mp3" comes last because É has a
    // higher code than the ASCII letters.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("big.wav"), QStringLiteral("lien"),
                                  QStringLiteral("small.mp3"), QStringLiteral("sub"),
                                  QStringLiteral("Été.mp3")}));
    for (const FtpEntry& e : entries) {
        if (e.name == u"big.wav") {
            EXPECT_EQ(e.size, 3000000000LL);
        }
        if (e.name == u"sub") {
            EXPECT_TRUE(e.isFolder);
        }
        if (e.name == u"lien") {
            EXPECT_NE(e.attributes & platform::ftp::kAttributeLink, 0);
        }
    }
}

TEST_F(FtpListingOnServer, ListingCutPartWayGivesTheLinesReadThenFails) {
    testsupport::FtpServerOptions options;
    // Must be set before the server is built, since the constructor takes the options. Two is
    // fewer than the five names fillShows makes, so the cut falls inside the listing.
    options.breakListingAfterLines = 2;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    fillShows(server.home());
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    ASSERT_EQ(session.changeFolder(shows), FtpStatus::Ok);
    QList<FtpEntry> entries;
    EXPECT_EQ(session.listCurrentFolder(entries), FtpStatus::TransferFailed);
    // The entries read before the cut stay in the caller's list although the call fails.
    EXPECT_EQ(entries.size(), 2);
    EXPECT_TRUE(session.lastError().startsWith(QStringLiteral("426 ")))
        << session.lastError().toStdString();
}

} // namespace
