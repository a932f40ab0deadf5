// The rules under the request handler, with plain inputs.
#include <QDir>

#include <gtest/gtest.h>

#include "publishing/allowed_senders.h"
#include "publishing/log_safe_text.h"
#include "publishing/request_tag.h"
#include "publishing/request_text.h"
#include "publishing/sender_refusals.h"
#include "publishing/track_ini_path.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using publishing::PublicationRequest;

// Runs tables of inputs through the steps a received datagram's text and sender go through:
// finding a tag's value, choosing a request form, checking the INI path and the sender's address,
// and preparing what is logged. The parser takes the tag reader and the path check as arguments,
// so its rows touch no disk; only the path test builds a site with files. Table rows are
// independent of each other, except in the refusal test, whose steps feed one throttle in order.
TEST(RequestTag, ValueBetweenTagAndClosingMark) {
    // The tag is passed with its bracket and colon, so a plain <POD> is no match for "<POD:". The
    // value runs to the first > after it and is not trimmed: " P1 " keeps its spaces.
    const struct {
        const char* name;
        QString text;
        QString tag;
        QString value;
    } cases[] = {
        {"blank text", u"   "_s, u"<POD:"_s, {}},
        {"tag missing", u"<POD><EmissionId:X>"_s, u"<ArticleId:"_s, {}},
        {"no > after the tag", u"<POD:C:\\a.ini"_s, u"<POD:"_s, {}},
        {"first > after the tag", u"<POD:a>b>"_s, u"<POD:"_s, u"a"_s},
        {"nothing between", u"<POD:>"_s, u"<POD:"_s, {}},
        {"any case", u"x <pod:C:\\A.INI> y"_s, u"<POD:"_s, u"C:\\A.INI"_s},
        {"spaces kept", u"<POD><EmissionId: P1 >"_s, u"<EmissionId:"_s, u" P1 "_s},
        {"first occurrence", u"<A:1><A:2>"_s, u"<A:"_s, u"1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null and an empty QString compare equal, so an absent tag and an empty value both
        // match {} here.
        EXPECT_EQ(publishing::extractTag(c.text, c.tag), c.value);
    }
}

TEST(RequestText, FormsAndWhatDropsThem) {
    const QString usable = u"C:\\Sta\\1_PodCast.ini"_s;
    // Accepts exactly one spelling of one path, so a row with any other INI stands for a file that
    // cannot be used.
    const auto iniUsable = [&](const QString& p) { return p == usable; };
    using Form = PublicationRequest::Form;
    // A path that isn't blank decides alone: usable gives Track with the show left empty even when
    // EmissionId is present, unusable gives no request at all. Only a blank path lets the show
    // form be tried, and that form needs <POD> at the very start and a show code that isn't blank.
    const struct {
        const char* name;
        QString text;
        std::optional<Form> form;
        QString ini, show, episode;
    } cases[] = {
        {"track", u"<POD:C:\\Sta\\1_PodCast.ini>"_s, Form::Track, usable, {}, {}},
        {"track after <POD>",
         u"<POD><POD:C:\\Sta\\1_PodCast.ini><EmissionId:P>"_s,
         Form::Track,
         usable,
         {},
         {}},
        {"unusable INI drops even <POD>",
         u"<POD><POD:C:\\x.ini><EmissionId:P>"_s,
         std::nullopt,
         {},
         {},
         {}},
        {"blank path falls to the show form",
         u"<POD><POD: ><EmissionId:P>"_s,
         Form::ShowEpisode,
         {},
         u"P"_s,
         {}},
        {"show and episode",
         u"<pod><EmissionId:P1><ArticleId:A7>"_s,
         Form::ShowEpisode,
         {},
         u"P1"_s,
         u"A7"_s},
        {"blank show", u"<POD><EmissionId:  ><ArticleId:A7>"_s, std::nullopt, {}, {}, {}},
        {"<POD> not first", u" <POD><EmissionId:P1>"_s, std::nullopt, {}, {}, {}},
        {"nothing known", u"hello"_s, std::nullopt, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<publishing::ParsedRequest> r =
            publishing::parseRequest(c.text, &publishing::extractTag, iniUsable);
        // Has to stop the test on a mismatch, because *c.form below may be read only when the row
        // expects a form. Rows without one never compare their other columns.
        ASSERT_EQ(r.has_value(), c.form.has_value());
        if (r) {
            EXPECT_EQ(r->form, *c.form);
            EXPECT_EQ(r->iniPath, c.ini);
            EXPECT_EQ(r->showCode, c.show);
            EXPECT_EQ(r->episodeCode, c.episode);
        }
    }
}

TEST(LogSafeText, ControlCharactersAreWrittenAsEscapes) {
    // Characters below 0x20 become \x and two uppercase hex digits, so a received line break
    // cannot start a new log line. Tab is the exception and stays.
    const struct {
        QString in, out;
    } cases[] = {
        {u"plain é€"_s, u"plain é€"_s},
        {u"a\r\nb"_s, u"a\\x0D\\x0Ab"_s},
        {QString(QChar(0)) + u"z"_s, u"\\x00z"_s},
        {u"tab\tkept"_s, u"tab\tkept"_s},
        {QString(QChar(0x1F)) + u" "_s, u"\\x1F "_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(publishing::logSafeText(c.in), c.out) << c.in.toStdString();
    }
}

TEST(LogSafeText, AReceivedTextIsLoggedCutWithItsLength) {
    // The expected texts below spell out 257 and 256, so they hold only while this constant is
    // 256; changing it means changing those rows.
    const qsizetype bound = publishing::kLoggedTextChars;
    const QString full(bound, u'a');
    // Exactly 256 characters as received, but 254 + 4 + 4 = 262 once escaped. The first escape
    // would end at 258, past the bound, so the cut falls before it, at 254.
    const QString escapes = QString(bound - 2, u'a') + u"\r\n"_s;
    const struct {
        const char* name;
        QString in, out;
    } cases[] = {
        {"short", u"<POD><EmissionId:POD00001>"_s, u"<POD><EmissionId:POD00001>"_s},
        {"as long as the bound", full, full},
        {"one more", full + u"b"_s, full + u"... (257 characters)"_s},
        {"largest datagram", QString(65507, u'A'),
         QString(bound, u'A') + u"... (65507 characters)"_s},
        // An escape is never cut in two; the length is the text's as received.
        {"escapes at the bound", escapes, QString(bound - 2, u'a') + u"... (256 characters)"_s},
        {"short with escapes", u"x\r\ny"_s, u"x\\x0D\\x0Ay"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(publishing::loggedText(c.in), c.out);
    }
}

TEST(AllowedSenders, RangesAndTheMachineDefault) {
    using platform::win::InterfaceAddress;
    const QList<InterfaceAddress> interfaces{
        {.address = u"127.0.0.1"_s, .ipv4 = true, .up = true, .loopback = true, .prefixLength = 8},
        {.address = u"192.168.10.7"_s, .ipv4 = true, .up = true, .prefixLength = 24},
        {.address = u"10.1.0.5"_s, .ipv4 = true, .up = false, .prefixLength = 16},
        {.address = u"fe80::1"_s, .ipv4 = false, .up = true, .prefixLength = 64},
    };
    // Dereferences the result unchecked, so every sender in the table must be a valid dotted
    // address.
    const auto ip = [](const char* text) {
        return *publishing::ipv4Number(QString::fromLatin1(text));
    };
    const struct {
        const char* list;
        const char* sender;
        bool allowed;
    } cases[] = {
        {"", "127.0.0.1", true},
        {"", "127.200.1.1", true},
        {"", "192.168.10.200", true},
        {"", "192.168.11.1", false},
        {"", "10.1.0.5", true},
        {"", "10.1.0.6", false},
        {"   ", "8.8.8.8", false},
        {"192.168.1.5", "192.168.1.5", true},
        {"192.168.1.5", "192.168.1.6", false},
        {"192.168.1.5/32", "192.168.1.5", true},
        {"192.168.1.5/32", "192.168.1.4", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"10.0.0.0/8", "10.255.255.255", true},
        {"10.0.0.0/8", "11.0.0.0", false},
        {"10.0.0.0/8", "9.255.255.255", false},
        {"10.9.9.9/8", "10.0.0.1", true},
        {"*", "203.0.113.9", true},
        {"192.168.1.5; 172.16.0.0/12", "172.31.255.255", true},
        {"127.0.0.1/32", "127.0.0.2", false},
        {"bad;10.0.0.0/8", "10.1.1.1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.sender);
        const publishing::AllowedSenders s =
            publishing::AllowedSenders::fromText(QString::fromLatin1(c.list));
        EXPECT_EQ(s.allows(ip(c.sender), interfaces), c.allowed);
    }
    // Skipped entries come back trimmed and in list order, while the empty one between ;; is not
    // reported.
    const publishing::AllowedSenders mixed = publishing::AllowedSenders::fromText(
        u"10.0.0.1; 300.1.1.1;10.0.0.0/33; x ;1.2.3;10.0.0.0/-1;;10.0.0.0/8"_s);
    EXPECT_EQ(mixed.skippedEntries(), (QStringList{u"300.1.1.1"_s, u"10.0.0.0/33"_s, u"x"_s,
                                                   u"1.2.3"_s, u"10.0.0.0/-1"_s}));
}

TEST(SenderRefusals, OneLineEveryTenSecondsAndTheCountOfTheRest) {
    publishing::RefusalThrottle t;
    // Times are in milliseconds. The last two fields are compared only for steps that expect a
    // line.
    struct Step {
        int64_t at;
        bool logged;
        int64_t notLogged;
        bool incident;
    };
    // The line at 1000 opens a window that ends at 11000 inclusive: 1001, 5000 and 10999 stay
    // silent and are reported as 3. The one at 11500 is reported at 40000, which counts as a new
    // incident after the long quiet, whereas 11000 continued the first.
    const Step steps[] = {
        {1000, true, 0, true},    {1001, false, 0, false},  {5000, false, 0, false},
        {10999, false, 0, false}, {11000, true, 3, false},  {11500, false, 0, false},
        {40000, true, 1, true},   {40001, false, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        const std::optional<publishing::RefusalNote> note = t.refused(s.at);
        ASSERT_EQ(note.has_value(), s.logged);
        if (note) {
            EXPECT_EQ(note->notLogged, s.notLogged);
            EXPECT_EQ(note->incident, s.incident);
        }
    }
}

TEST(TrackIniPath, OnlyExistingIniFilesOnDrivesOrConfiguredShares) {
    testsupport::TestSite site;
    site.writeFile(u"C:\\Sta\\1_PodCast.ini"_s, "[CodeMorceau]\r\nId=1\r\n");
    site.writeFile(u"C:\\Sta\\empty.INI"_s, QByteArray());
    site.writeFile(u"C:\\Sta\\x.txt"_s, "x");
    site.writeFile(u"D:\\Partage\\2_PodCast.ini"_s, "x");
    // Maps \\HOST\share to D:\Partage, so \\host\SHARE\2_PodCast.ini reaches the file written
    // above whatever its case. A share without an entry, such as \\other\share, is refused.
    site.writeFile(u"C:\\Windows\\Registry\\Shares.ini"_s,
                   "[Shares]\r\nHOST\\share=D:\\Partage\r\n");
    // A folder with an INI name: existing under the right extension is not enough, it must be a
    // file.
    QDir().mkpath(site.native(u"C:\\Sta\\y.ini"_s));
    // The site's native path names a file that exists, yet is refused because it has neither a
    // drive letter nor a share.
    const struct {
        QString path;
        bool usable;
    } cases[] = {
        {u"C:\\Sta\\1_PodCast.ini"_s, true},
        {u"c:\\sta\\1_podcast.INI"_s, true},
        {u"C:\\Sta\\empty.INI"_s, true},
        {u"C:\\Sta\\missing.ini"_s, false},
        {u"C:\\Sta\\x.txt"_s, false},
        {u"C:\\Sta\\y.ini"_s, false},
        {u"\\\\host\\SHARE\\2_PodCast.ini"_s, true},
        {u"\\\\other\\share\\2_PodCast.ini"_s, false},
        {site.native(u"C:\\Sta\\1_PodCast.ini"_s), false},
        {u"Sta\\1_PodCast.ini"_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(publishing::trackIniUsable(c.path), c.usable) << c.path.toStdString();
    }
}
