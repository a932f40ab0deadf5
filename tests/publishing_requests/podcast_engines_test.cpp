// The rules of the automatic podcast under its procedure: the per-track file's settings, the
// names of the converted sound and its working copy, the track's picture, "Podcast.xml" and the
// deferred deletion.
#include <QSet>

#include <gtest/gtest.h>

#include "common/date_vb.h"
#include "ini_file.h"
#include "publishing/deferred_deletion.h"
#include "publishing/outside_name.h"
#include "publishing/podcast_feed.h"
#include "publishing/podcast_names.h"
#include "publishing/track_settings.h"
#include "qt_print.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using testsupport::IniSection;

namespace {

// Pins the podcast rules by calling the publishing functions directly and comparing whole results,
// mostly from tables of cases. Names are built as Windows paths under one made-up sound folder, so
// the name tests touch no disk. What would vary from run to run is handed in by the tests: the
// picture's existence check, the feed's date text and the times given to the deletion list. Only
// the settings tests write a file, through the site fixture. Names from the track file are first
// cleaned, then turned into a target and a working copy, and the tests check both steps alone and
// chained.
const QString kSounds = u"C:\\Sons\\Local\\"_s;

TEST(PodcastSoundFiles, NamesTheTargetAndItsWorkingCopyInTheSoundFolder) {
    struct Case {
        QString name;
        QString format;
        QString target;
        QString copy;
        QString converterFormat;
    };
    // The target keeps the whole name and gains the lower-cased format, unless the name already
    // ends in it whatever the case. The copy instead replaces what follows the last point: "a.b"
    // gives "a.b.mp3" but "a.mp2". With format MP2 both would be "Jingle.mp2", so the copy becomes
    // "Jingle_source.mp2" and the two stay distinct. A blank format counts as mp3.
    const Case cases[] = {
        {u"Jingle"_s, u"MP3"_s, u"Jingle.mp3"_s, u"Jingle.mp2"_s, u"mp3"_s},
        {u"Jingle.MP3"_s, u"MP3"_s, u"Jingle.MP3"_s, u"Jingle.mp2"_s, u"mp3"_s},
        {u"a.b"_s, u"mp3"_s, u"a.b.mp3"_s, u"a.mp2"_s, u"mp3"_s},
        {u"Jingle"_s, u"ogg"_s, u"Jingle.ogg"_s, u"Jingle.mp2"_s, u"ogg"_s},
        {u"Jingle"_s, u"MP2"_s, u"Jingle.mp2"_s, u"Jingle_source.mp2"_s, u"mp2"_s},
        {u"Jingle"_s, u"  "_s, u"Jingle.mp3"_s, u"Jingle.mp2"_s, u"mp3"_s},
        // A format cannot carry the name out of the folder either.
        {u"Jingle"_s, u"..\\x"_s, u"Jingle._x"_s, u"Jingle.mp2"_s, u"_x"_s},
        {u""_s, u"MP3"_s, u".mp3"_s, u".mp2"_s, u"mp3"_s},
        {u"Jingle"_s, u".MP3"_s, u"Jingle.mp3"_s, u"Jingle.mp2"_s, u"mp3"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + u" / "_s + c.format).toStdString());
        const publishing::PodcastSoundFiles files =
            publishing::podcastSoundFiles(kSounds, c.name, c.format);
        EXPECT_EQ(files.target, kSounds + c.target);
        EXPECT_EQ(files.workingCopy, kSounds + c.copy);
        EXPECT_EQ(files.format, c.converterFormat);
    }
}

// A built name loses the extension that the name builder gave it from the episodes' format.
TEST(PodcastSoundFiles, ABuiltNameLosesTheBuildersExtensionOnly) {
    struct Case {
        QString name;
        QString builtFormat;
        QString kept;
    };
    // The extension goes only when a point precedes it, it matches the built format in any case,
    // and something remains before it. So "Jinglemp3" and ".mp3" stay whole, "a.b.ogg" loses just
    // its last part, and an empty format removes nothing.
    const Case cases[] = {
        {u"13122026_Jingle.mp3"_s, u"mp3"_s, u"13122026_Jingle"_s},
        {u"13122026_Jingle.MP3"_s, u"mp3"_s, u"13122026_Jingle"_s},
        {u"a.b.ogg"_s, u"ogg"_s, u"a.b"_s},
        {u"Jingle.wav"_s, u"mp3"_s, u"Jingle.wav"_s},
        {u"Jinglemp3"_s, u"mp3"_s, u"Jinglemp3"_s},
        {u".mp3"_s, u"mp3"_s, u".mp3"_s},
        {u"Jingle.mp3"_s, u""_s, u"Jingle.mp3"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(publishing::withoutBuiltExtension(c.name, c.builtFormat), c.kept);
    }
}

// Names from the per-track file stay in their folder and are never hidden by a leading point.
TEST(PodcastSoundFiles, NamesFromTheTrackFileStayInTheirFolder) {
    // The results fit three rules: each forbidden character becomes "_", a run of points becomes
    // one, and a leading point is dropped. For "..\..\x" that reads ".._.._x", then "._._x", then
    // "_._x". A name made only of points ends up empty.
    const std::pair<QString, QString> cases[] = {
        {u"Jingle"_s, u"Jingle"_s},
        {u"sub/x"_s, u"sub_x"_s},
        {u"..\\..\\x"_s, u"_._x"_s},
        {u"a/../../b"_s, u"a_._._b"_s},
        {u"C:\\Windows\\x"_s, u"C__Windows_x"_s},
        {u"D:x"_s, u"D_x"_s},
        {u"a\tb?*\"<>|"_s, u"a_b______"_s},
        {u".cache"_s, u"cache"_s},
        {u"..."_s, QString()},
        {u"a..b"_s, u"a.b"_s},
    };
    for (const auto& [value, name] : cases) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(publishing::fileNameFromOutside(value), name);
        // Chains the cleaned name into the name builder, since adding the extension must not bring
        // back a double point or a separator. The emptied "..." case is included and gives just
        // ".mp3".
        const QString target =
            publishing::podcastSoundFiles(kSounds, publishing::fileNameFromOutside(value), u"mp3"_s)
                .target;
        // The folder's own length is skipped because its path legitimately contains backslashes.
        EXPECT_FALSE(target.mid(kSounds.size()).contains(u'\\'));
        EXPECT_FALSE(target.mid(kSounds.size()).contains(u".."_s));
    }
}

TEST(PodcastSoundFiles, OnlyMpegFormatsTakeTheTags) {
    EXPECT_TRUE(publishing::takesMp3Tags(u"mp3"_s));
    EXPECT_TRUE(publishing::takesMp3Tags(u"mp2"_s));
    EXPECT_FALSE(publishing::takesMp3Tags(u"ogg"_s));
    EXPECT_FALSE(publishing::takesMp3Tags(u"wav"_s));
}

TEST(TrackPicture, JpegBeforeBitmapAndNoneForACodeThatLeavesTheFolder) {
    const QString folder = u"C:\\Partage\\Image\\Morceau\\"_s;
    struct Case {
        QString code;
        QSet<QString> present;
        QString expected;
    };
    // The last three rows list the outside path as present, so an empty answer there can only come
    // from refusing the code, not from a missing file.
    const Case cases[] = {
        {u"00000001"_s,
         {folder + u"00000001.jpg"_s, folder + u"00000001.bmp"_s},
         folder + u"00000001.jpg"_s},
        {u"00000001"_s, {folder + u"00000001.bmp"_s}, folder + u"00000001.bmp"_s},
        {u"00000001"_s, {}, QString()},
        {u"..\\x"_s, {folder + u"..\\x.jpg"_s}, QString()},
        {u"a/b"_s, {folder + u"a/b.jpg"_s}, QString()},
        {u"C:x"_s, {folder + u"C:x.jpg"_s}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        QStringList asked;
        // The lookup is a callback, which lets the test record each path asked for as well as
        // decide which ones exist.
        const QString picture =
            publishing::trackPicture(u"C:\\Partage\\"_s, c.code, [&](const QString& path) {
                asked << path;
                return c.present.contains(path);
            });
        EXPECT_EQ(picture, c.expected);
        if (c.code.contains(u'\\') || c.code.contains(u'/') || c.code.contains(u':')) {
            EXPECT_TRUE(asked.isEmpty()) << "a code that leaves the folder is not looked up";
        }
    }
}

TEST(PodcastFeed, WritesTheFifteenLinesEscapedAndInUtf8) {
    // Counts the calls to the date callback and also feeds its text: the first call gives 04:56:00
    // and the second 04:57:00, so a date computed once and reused would show up in the bytes.
    int dates = 0;
    const feed::FeedFile f = publishing::podcastFeed({
        .generator = u"Tarvik 7.0 http://www.tarvik.example/ Pour: Radio <Test> & Co"_s,
        .title = u"  Émission du matin & co "_s,
        .description = u"L'invité <b>"_s,
        .webSite = u" http://radio.example/?a=1&b=2 x"_s,
        .dateText = [&dates] { return u"13 Dec 2026 04:5%1:00 GMT"_s.arg(6 + dates++); },
    });
    // The outer spaces of the title and the address are trimmed, while the space inside the
    // address becomes %20. The straight apostrophe of the description comes out as an acute
    // accent, the bytes C2 B4. When editing, remember that a \x escape swallows every hex digit
    // after it, so text starting with a letter from a to f needs a split literal.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<rss version=\"2.0\">\r\n"
        "<channel>\r\n"
        "<generator>Tarvik 7.0 http://www.tarvik.example/ Pour: Radio &lt;Test&gt; &amp; "
        "Co</generator>\r\n"
        "<title>\xC3\x89mission du matin &amp; co</title>\r\n"
        "<link>http://radio.example/?a=1&amp;b=2%20x</link>\r\n"
        "<pubDate>13 Dec 2026 04:56:00 GMT</pubDate>\r\n"
        "<item>\r\n"
        "<title>\xC3\x89mission du matin &amp; co</title>\r\n"
        "<link>http://radio.example/?a=1&amp;b=2%20x</link>\r\n"
        "<description>L\xC2\xB4invit\xC3\xA9 &lt;b&gt;</description>\r\n"
        "<pubDate>13 Dec 2026 04:57:00 GMT</pubDate>\r\n"
        "</item>\r\n"
        "</channel>\r\n"
        "</rss>\r\n";
    EXPECT_EQ(f.bytes(), expected);
    EXPECT_EQ(dates, 2) << "each date is asked when its line is written";
}

TEST(DeferredDeletion, EachPathKeepsItsOwnDueTimeAndNothingGoesDuringARun) {
    const common::DateVb t0 = *common::DateVb::fromParts(2026, 12, 13, 5, 56, 24);
    publishing::DeferredDeletion d;
    EXPECT_TRUE(d.takeDue(t0).isEmpty());
    d.arm(u"C:\\a.mp3"_s, t0.addSeconds(300));
    d.arm(u"C:\\b.mp3"_s, t0.addSeconds(400));
    // One second before the earliest due time nothing is handed over.
    EXPECT_TRUE(d.takeDue(t0.addSeconds(299)).isEmpty());
    // Arming the same path again moves its time, whatever the case of its letters.
    d.arm(u"C:\\A.mp3"_s, t0.addSeconds(500));
    EXPECT_TRUE(d.pending(u"C:\\a.MP3"_s));
    EXPECT_FALSE(d.pending(u"C:\\c.mp3"_s));
    // The first path was due at 300 but has moved to 500, and the second waits for 400, so nothing
    // is due now. A list that kept both times for one path would fail here.
    EXPECT_TRUE(d.takeDue(t0.addSeconds(300)).isEmpty());
    {
        // The hold lasts until the closing brace. At 1000 both paths are overdue, yet none is
        // returned, and they must still be there afterwards.
        const publishing::DeferredDeletion::RunHold hold(d);
        EXPECT_TRUE(d.runInProgress());
        EXPECT_TRUE(d.takeDue(t0.addSeconds(1000)).isEmpty());
    }
    EXPECT_FALSE(d.runInProgress());
    // The due time itself counts as due, and taking a path removes it while the other stays armed.
    EXPECT_EQ(d.takeDue(t0.addSeconds(400)), QStringList{u"C:\\b.mp3"_s});
    EXPECT_FALSE(d.empty());
    // The path comes back in the spelling of its first arming, although the second arming used a
    // capital letter.
    EXPECT_EQ(d.takeDue(t0.addSeconds(500)), QStringList{u"C:\\a.mp3"_s});
    EXPECT_FALSE(d.pending(u"C:\\a.mp3"_s));
    EXPECT_TRUE(d.empty());
    // Due at once, so the empty result below can only come from the clearing.
    d.arm(u"C:\\c.mp3"_s, t0);
    d.clear();
    EXPECT_TRUE(d.takeDue(t0.addSeconds(1000)).isEmpty());
}

class TrackSettingsFile : public testsupport::TestSiteFixture {};

TEST_F(TrackSettingsFile, ReadsEveryKeyOfTheWindowsFileWithItsDefaults) {
    const QString ini = u"C:\\OnAir\\piste.ini"_s;
    // Several values are deliberately awkward: a port followed by text, a connection mode that is
    // no number, and a bit rate too large for 32 bits. The format and the picture switch are left
    // out to show their defaults.
    site.writeFile(ini, testsupport::iniBytes({
                            {u"CodeMorceau"_s, {{u"Id"_s, u"00000001"_s}}},
                            {u"FichierSon"_s, {{u"Serveur"_s, u"C:\\TK_Sons\\a.s48"_s}}},
                            {u"FTP"_s,
                             {{u"Server"_s, u"ftp.example"_s},
                              {u"User"_s, u"u"_s},
                              {u"Pw"_s, u"p é"_s},
                              {u"NoPort"_s, u"2121 port"_s},
                              {u"Cnx"_s, u"x"_s}}},
                            {u"Son"_s,
                             {{u"NomExport"_s, u"Jingle"_s},
                              {u"DossierExport"_s, u"/auto/"_s},
                              {u"Fréquence"_s, u"48000"_s},
                              {u"BitRate"_s, u"99999999999"_s}}},
                            {u"XML"_s, {{u"Emission"_s, u"Émission"_s}}},
                        }));
    const publishing::TrackSettings s = publishing::readTrackSettings(ini);
    EXPECT_EQ(s.trackCode, u"00000001"_s);
    EXPECT_EQ(s.sourceSound, u"C:\\TK_Sons\\a.s48"_s);
    EXPECT_EQ(s.server, u"ftp.example"_s);
    EXPECT_EQ(s.password, u"p é"_s);
    // The leading digits are read and the rest ignored, so "2121 port" gives 2121, while "x" has
    // no digits and gives 0.
    EXPECT_EQ(s.port, 2121);
    EXPECT_EQ(s.connectionMode, 0);
    EXPECT_EQ(s.soundName, u"Jingle"_s);
    EXPECT_EQ(s.remoteFolder, u"/auto/"_s);
    EXPECT_EQ(s.format, u"MP3"_s);
    EXPECT_EQ(s.frequency, 48000);
    // An overflowing number becomes 0, not the default of 128, and its key is listed so that a
    // caller can tell it from a written 0.
    EXPECT_EQ(s.bitRate, 0);
    EXPECT_EQ(s.overflowingKeys, QStringList{u"BitRate"_s});
    EXPECT_EQ(s.pictureSwitch, QString());
    EXPECT_EQ(s.feedTitle, u"Émission"_s);

    // An absent file is not an error: each setting takes the default of a missing key, and no key
    // is reported as overflowing.
    const publishing::TrackSettings none =
        publishing::readTrackSettings(u"C:\\OnAir\\absent.ini"_s);
    EXPECT_EQ(none.trackCode, QString());
    EXPECT_EQ(none.port, 21);
    EXPECT_EQ(none.format, u"MP3"_s);
    EXPECT_EQ(none.frequency, 44100);
    EXPECT_EQ(none.bitRate, 128);
    EXPECT_TRUE(none.overflowingKeys.isEmpty());
}

} // namespace
