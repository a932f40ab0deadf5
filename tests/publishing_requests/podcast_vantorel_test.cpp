// The automatic podcast's main case, its category label and the names of its files.
#include "podcast_run.h"

using namespace podcasttest;

namespace {

// Follows complete podcast runs from the per-track settings to the files on the FTP server, and
// checks how the sound's name is built on the way. A run makes an mp2 working copy, converts it to
// the target format, then sends the sound, the picture and the feed in that order. The tests read
// the files back from the server and compare the log with sendingLines(), which several of them
// share. The naming tests change the pattern in FrmSetup before the run, because the pattern
// decides whether NomExport is used alone or inside a built name.
TEST_F(PodcastRun, MainCaseSendsTheTaggedSoundThePictureAndTheFeed) {
    run(mainCase());
    const QString target = sounds() + u"13122026_Jingle.mp3"_s;
    const QString feedPath = Lib_Public::PbSDossierLocal[0] + u"Podcast.xml"_s;
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}))
        << server.log().toStdString();

    // The sound and the picture as the server has them.
    const QString sound = downloadTo(u"/auto/13122026_Jingle.mp3"_s, u"son.mp3"_s);
    EXPECT_EQ(bytesOf(downloadTo(u"/auto/00000001.jpg"_s, u"image.jpg"_s)),
              site.readFile(kPicture));
    // Reads the sound back with a separate tag library. The printed line must say MPEG version 1,
    // layer 3, 48000 Hz and 128000 bit/s, followed by the title, the artist and exactly one
    // embedded picture equal to the source file.
    EXPECT_EQ(python(uR"(
import sys
from mutagen.mp3 import MP3
f = MP3(sys.argv[1])
apic = f.tags.getall("APIC")
print(f.info.version, f.info.layer, f.info.sample_rate, f.info.bitrate)
print(f.tags["TIT2"].text[0], "|", f.tags["TPE1"].text[0])
print(len(apic), apic[0].data == open(sys.argv[2], "rb").read())
)"_s,
                     {sound, native(kPicture)}),
              u"1 3 48000 128000\nLa vie en rose | ÉDITH PIAF\n1 True"_s);

    // The feed, byte for byte, and as feed readers read it.
    const QString feedFile = downloadTo(u"/auto/Podcast.xml"_s, u"Podcast.xml"_s);
    const QByteArray feedBytes = bytesOf(feedFile);
    // The local feed and the one received must be identical, so the transfer changed no line ends.
    // The checks that follow then hold for both.
    EXPECT_EQ(site.readFile(feedPath), feedBytes);
    const QList<QByteArray> lines = feedBytes.split('\n');
    // Fifteen lines ending in CR LF give sixteen pieces when split at LF, the last one empty. Each
    // of the others keeps its CR, which is why the expected texts end in \r.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines.last().isEmpty());
    const QList<QByteArray> expected{
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r",
        "<rss version=\"2.0\">\r",
        "<channel>\r",
        "<generator>\r",
        "<title>\xC3\x89mission du matin &amp; co</title>\r",
        "<link>http://radio.example/?a=1&amp;b=2</link>\r",
        "<pubDate>13 Dec 2026 04:56:00 GMT</pubDate>\r",
        "<item>\r",
        "<title>\xC3\x89mission du matin &amp; co</title>\r",
        "<link>http://radio.example/?a=1&amp;b=2</link>\r",
        "<description>L\xC2\xB4invit\xC3\xA9</description>\r",
        "<pubDate>13 Dec 2026 04:56:00 GMT</pubDate>\r",
        "</item>\r",
        "</channel>\r",
        "</rss>\r",
    };
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i + 1);
        if (i == 3) {
            EXPECT_TRUE(lines[i].startsWith("<generator>Tarvik "));
            // The station name "Radio <Test> & Co" must be escaped in the bytes. The feed reader
            // further down gives it back unescaped, which shows that it was escaped once and not
            // twice.
            EXPECT_TRUE(lines[i].endsWith(
                " http://www.tarvik.example/ Pour: Radio &lt;Test&gt; &amp; Co</generator>\r"));
        } else {
            EXPECT_EQ(lines[i], expected[i]);
        }
    }
    testsupport::runTool(u"xmllint"_s, {u"--noout"_s, feedFile});
    // Two feed parsers must agree with the raw bytes. A bozo value of False means that feedparser
    // met no malformed XML, and the date is parsed to prove that "13 Dec 2026 04:56:00 GMT" is
    // readable as a mail-style date.
    EXPECT_EQ(python(uR"(
import sys, email.utils, feedparser, podcastparser
d = feedparser.parse(open(sys.argv[1], "rb").read())
print(d.bozo, d.feed.title, d.feed.generator.endswith("Pour: Radio <Test> & Co"))
p = podcastparser.parse("file://" + sys.argv[1], open(sys.argv[1], "rb"))
print(p["title"], len(p["episodes"]))
print(email.utils.parsedate_to_datetime(d.entries[0].published))
)"_s,
                     {feedFile}),
              u"False Émission du matin & co True\nÉmission du matin & co 1\n"
              u"2026-12-13 04:56:00+00:00"_s);

    // The page as the run left it.
    Frm_Main& m = *main;
    EXPECT_EQ(m.TxtServer->Text(), u"127.0.0.1"_s);
    EXPECT_EQ(m.TextPort->Text(), QString::number(server.port()));
    EXPECT_EQ(m.TxtUser->Text(), FtpServer::user());
    EXPECT_EQ(m.TxtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(m.ComboPublicationConnexion->Text(), u"Passive"_s);
    EXPECT_EQ(m.TextDossierFTP->Text(), u"/auto/"_s);
    EXPECT_EQ(m.TexteUploadDossierCible[2]->Text(), u"/auto/"_s);
    // The upload list holds the sound alone, although the picture and the feed were sent too.
    ASSERT_EQ(m.ListeUploadFichier->count(), 1);
    EXPECT_EQ(m.ListeUploadFichier->item(0)->text(), target);
    EXPECT_TRUE(m.ListeUploadFichier->item(0)->isSelected());
    EXPECT_EQ(m.SftTabsMain->currentPage(), 2);

    // The log: every line in order and in the day file, the base in the first column, none an
    // incident, and never the password.
    EXPECT_EQ(runTexts(), sendingLines(u"13122026_Jingle.mp3"_s, target, kPicture, feedPath));
    // The request's end steps write the lines to the day file.
    QString today;
    // run() stops short of those steps, so the test writes the log out itself. Without this call
    // the day file read next would lack the run's lines.
    Lib_Public::TraceLogForce(common::logControls().ListeLog, today, false);
    const QString day = dayFile();
    for (const QString& text : runTexts()) {
        EXPECT_TRUE(day.contains(u":0: : :"_s + text)) << text.toStdString();
    }
    EXPECT_FALSE(day.contains(FtpServer::password()));
    // The day file and the log in memory are searched separately, since a password could reach one
    // without the other.
    EXPECT_FALSE(logged().join(u'\n').contains(FtpServer::password()));
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty())
        << common::logControls().ListeIncidents.lines().join(u'\n').toStdString();
    EXPECT_TRUE(exists(target));
    // Once converted, the working copy is gone. The target stays on disk after the upload, and the
    // deletion list and its timer take care of it later.
    EXPECT_FALSE(exists(sounds() + u"13122026_Jingle.mp2"_s));
    EXPECT_FALSE(page().PvDeletions.empty());
    EXPECT_TRUE(m.TimerDelete->isActive());
}

TEST_F(PodcastRun, CategoryLabelOfThePatternComesFromTheTrackAndItsCategory) {
    // A fatal assertion inside a helper only leaves the helper. This macro ends the test as well,
    // so the cases never run on a track that was not stored.
    ASSERT_NO_FATAL_FAILURE(putTrack(u"00000099"_s, u"ZZZZZ"_s));
    FrmSetup::instance()->TextUploadFormatSon->setText(u"<Lib_Categorie>"_s);
    struct Case {
        QString track;
        QString longLabel;
        QString name;
    };
    // The order matters. Track 1 is first read with its stored label, then the fourth case writes
    // a long label that wins, trimmed of its leading spaces, and the fifth replaces it with
    // blanks, which brings back "Chanson française".
    const Case cases[] = {
        {u"99999999"_s, {}, u"Lib Catégorie.mp3"_s},
        {u"00000099"_s, {}, u"Catégorie_ ZZZZZ.mp3"_s},
        {u"00000001"_s, {}, u"Chanson française.mp3"_s},
        {u"00000001"_s, u"  Variété des années 50"_s, u"Variété des années 50.mp3"_s},
        {u"00000001"_s, u"    "_s, u"Chanson française.mp3"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Tests for null and not for empty: {} means that the case writes no record, while a label
        // of four spaces must be written, because a blank long label is what that case is about.
        if (!c.longLabel.isNull()) {
            ASSERT_NO_FATAL_FAILURE(putCodeRecord(u"CAT_2"_s, u"00001"_s, u"x"_s, c.longLabel));
        }
        testsupport::clearLog();
        // No sound: the run ends once the name is known.
        run(mainCase({{u"CodeMorceau"_s, u"Id"_s, c.track},
                      {u"FichierSon"_s, u"Serveur"_s, u"C:\\absent.s48"_s}}));
        EXPECT_TRUE(runTexts().contains(u"UDP: Upload Auto: Server: 127.0.0.1 |User: podcaster "
                                        u"|Folder: /auto/ |SoundFile: "_s +
                                        c.name))
            << runTexts().join(u'\n').toStdString();
        // A track or a category that cannot be found gives a substitute label, and must not be
        // reported as an error.
        EXPECT_TRUE(testsupport::errorEntries().isEmpty());
    }
    EXPECT_FALSE(stored());
}

TEST_F(PodcastRun, NamesFromTheTrackFileGiveTheTargetAndItsWorkingCopy) {
    // A blank pattern switches the building of names off, so each case sees what the run makes of
    // NomExport itself.
    FrmSetup::instance()->TextUploadFormatSon->setText(u" "_s);
    // Files beside the track's sound and above the sound folder, named as a name that left
    // its folder would name them.
    const QByteArray sentinel("not the podcast's");
    const QStringList sentinels{u"C:\\TK_Sons\\Musique\\00000001.mp2"_s,
                                u"C:\\TK_Sons\\Musique\\00000001.mp3"_s,
                                u"C:\\Tarvik\\Local\\x.mp3"_s, u"C:\\Tarvik\\Local\\x.mp2"_s};
    for (const QString& path : sentinels) {
        site.writeFile(path, sentinel);
    }
    struct Case {
        QString name;
        QString format;
        // The name as the run logs it, before its extension.
        QString shown;
        QString target;
        QString copy;
    };
    // Slashes, backslashes and colons become underscores, leading points go, and a later pair of
    // points shrinks to one: "..\..\x" becomes "_._x". The target adds its extension unless the
    // name already has it in either case, so "Spot.MP3" stays. The working copy replaces what
    // follows the last point, so "a.b" gives "a.mp2".
    const Case cases[] = {
        {u"Jingle"_s, {}, u"Jingle"_s, u"Jingle.mp3"_s, u"Jingle.mp2"_s},
        {u"Spot.MP3"_s, {}, u"Spot.MP3"_s, u"Spot.MP3"_s, u"Spot.mp2"_s},
        {u"a.b"_s, {}, u"a.b"_s, u"a.b.mp3"_s, u"a.mp2"_s},
        {u"..\\..\\x"_s, {}, u"_._x"_s, u"_._x.mp3"_s, u"_.mp2"_s},
        {u"sub/x"_s, {}, u"sub_x"_s, u"sub_x.mp3"_s, u"sub_x.mp2"_s},
        // A drive, and a name that a leading point would hide from the server's listings.
        {u"C:\\TK_Sons\\Musique\\00000001"_s,
         {},
         u"C__TK_Sons_Musique_00000001"_s,
         u"C__TK_Sons_Musique_00000001.mp3"_s,
         u"C__TK_Sons_Musique_00000001.mp2"_s},
        {u".Spot"_s, {}, u"Spot"_s, u"Spot.mp3"_s, u"Spot.mp2"_s},
        {u"../../../../TK_Sons/Musique/00000001"_s,
         {},
         u"_._._._TK_Sons_Musique_00000001"_s,
         u"_._._._TK_Sons_Musique_00000001.mp3"_s,
         u"_._._.mp2"_s},
        {u"Jingle2"_s, u"MP2"_s, u"Jingle2"_s, u"Jingle2.mp2"_s, u"Jingle2_source.mp2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        testsupport::clearLog();
        const qsizetype before = received().size();
        run(mainCase({{u"Son"_s, u"NomExport"_s, c.name},
                      {u"Son"_s, u"Format"_s,
                       c.format.isEmpty() ? std::nullopt : std::optional(c.format)}}));
        const QString target = sounds() + c.target;
        EXPECT_TRUE(QFileInfo(native(target)).isFile());
        // The file must lie directly in the sound folder. Finding it by its expected path would
        // not be enough if the name still held a folder part.
        EXPECT_EQ(QFileInfo(native(target)).dir(), QDir(native(sounds())));
        EXPECT_FALSE(exists(sounds() + c.copy)) << "the working copy goes once converted";
        // The copy is already gone at this point, so the converter's log line is the remaining
        // proof of the name it had.
        EXPECT_TRUE(logged().contains(u"0: : :Convert: Source file: "_s + sounds() + c.copy))
            << logged().join(u'\n').toStdString();
        EXPECT_EQ(
            received().mid(before),
            (QStringList{u"/auto/"_s + c.target, u"/auto/00000001.jpg"_s, u"/auto/Podcast.xml"_s}));
        // With no pattern the summary line shows the name before its extension is added, "Jingle"
        // where the main case shows "13122026_Jingle.mp3".
        EXPECT_EQ(runTexts(), sendingLines(c.shown, target, kPicture,
                                           Lib_Public::PbSDossierLocal[0] + u"Podcast.xml"_s));
        EXPECT_TRUE(testsupport::errorEntries().isEmpty());
        for (const QString& path : sentinels) {
            EXPECT_EQ(site.readFile(path), sentinel) << path.toStdString();
        }
    }
}

// The remote folder of the per-track file with or without its final "/": the same place.
TEST_F(PodcastRun, AFolderWithoutItsFinalSlashIsStillThatFolder) {
    run(mainCase({{u"Son"_s, u"DossierExport"_s, u"/auto"_s}}));
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}));
    // Joined without a slash, folder and name would give "/auto13122026_Jingle.mp3" in the
    // server's root. The root must therefore hold nothing but the folder, hidden entries included.
    EXPECT_EQ(QDir(server.home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"auto"_s});
    EXPECT_TRUE(runTexts().contains(u"UDP: Upload Auto: Upload: FTP Folder: /auto"_s));
}

// With the pattern, the built name's extension (the episodes' podcast format) gives way to the
// track's own format: "13122026_Jingle.ogg", never "13122026_Jingle.mp3.ogg".
TEST_F(PodcastRun, ABuiltNameTakesTheTracksFormat) {
    // The test means something only if the built name first ends in mp3 and the track then asks
    // for another format.
    ASSERT_EQ(FrmSetup::instance()->ComboPodcastSonFormat->Text().toLower(), u"mp3"_s);
    run(mainCase({{u"Son"_s, u"Format"_s, u"ogg"_s}}));
    const QStringList sent = received();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.constFirst().endsWith(u"_Jingle.ogg"_s)) << sent.join(u' ').toStdString();
    EXPECT_FALSE(sent.constFirst().contains(u".mp3"_s));
}

TEST_F(PodcastRun, AnotherFormatIsConvertedAndSentWithoutTags) {
    FrmSetup::instance()->TextUploadFormatSon->setText(QString());
    run(mainCase({{u"Son"_s, u"Format"_s, u"ogg"_s}}));
    const QString target = sounds() + u"Jingle.ogg"_s;
    EXPECT_EQ(received(), (QStringList{u"/auto/Jingle.ogg"_s, u"/auto/00000001.jpg"_s,
                                       u"/auto/Podcast.xml"_s}));
    const QString sent = downloadTo(u"/auto/Jingle.ogg"_s, u"Jingle.ogg"_s);
    // The extension proves nothing about the content, so ffprobe reads the codec from the file
    // received. These options make it print the bare codec name, and the line end is trimmed off.
    EXPECT_EQ(
        testsupport::runTool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                                            u"stream=codec_name"_s, u"-of"_s, u"csv=p=0"_s, sent})
            .trimmed(),
        u"vorbis"_s);
    QStringList expected = sendingLines(u"Jingle"_s, target, kPicture,
                                        Lib_Public::PbSDossierLocal[0] + u"Podcast.xml"_s);
    // Starts from the lines of an mp3 run and swaps the tagging part. The range is half-open, so
    // positions 5, 6 and 7 go, and the single "No tags" line takes their place.
    expected.erase(expected.begin() + 5, expected.begin() + 8);
    expected.insert(5, u"UDP: Upload Auto: FrmTagMp3: No tags for format: ogg"_s);
    EXPECT_EQ(runTexts(), expected);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

} // namespace
