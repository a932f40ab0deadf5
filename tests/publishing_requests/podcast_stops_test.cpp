// The automatic podcast's stops and skips: a sound it cannot make, blank settings, a missing
// picture, a feed it cannot replace, a request without a per-track file, a refused connection
// mode, a server that refuses, and a target it did not make.
#include "podcast_run.h"

using namespace podcasttest;

namespace {

// Runs the automatic podcast in conditions where it must stop early, or skip one piece and go on,
// and checks what each run leaves behind. A test prepares files or settings, calls run() with
// overrides of the main case, then compares the log texts, the files the FTP server received and
// the deletion list with its timer. A server log without USER shows that the run ended before any
// login. Loops share one fixture, so they clear the log, or note how many files were already
// received, before each run.
const QString kLeftover = u"C:\\Tarvik\\Local\\Serveur_Sons\\Feedmill\\00\\13122026_Jingle.mp3"_s;

TEST_F(PodcastRun, ASoundItCannotMakeStopsTheRunEvenOverAnEarlierTarget) {
    // Ties the literal path to the fixture's sound folder and date. If either changed, the files
    // prepared below would no longer be the run's target, so the test stops here.
    ASSERT_EQ(sounds() + u"13122026_Jingle.mp3"_s, kLeftover);
    const QString copy = sounds() + u"13122026_Jingle.mp2"_s;
    struct Case {
        const char* what;
        // nullopt leaves no file at all, while QByteArray() is a value and writes a file of zero
        // bytes. Both must end in the same "Unable to find" line. Only the third source has bytes,
        // so it alone gets as far as the conversion.
        std::optional<QByteArray> source;
        QString failure;
    };
    const QString source = u"C:\\OnAir\\son.s48"_s;
    const Case cases[] = {
        {"no sound file", std::nullopt, u"Err: UDP: Upload Auto: Unable to find: "_s + source},
        {"an empty one", QByteArray(), u"Err: UDP: Upload Auto: Unable to find: "_s + source},
        {"text", QByteArray("Ceci n'est pas un son.\r\n"),
         u"Err: UDP: Upload Auto: Unable to convert "_s + copy + u" to "_s + kLeftover},
    };
    // Six runs: the three bad sources, first with no target on disk, then with one left by an
    // earlier run. A failed run must not delete or empty the old sound in the second round.
    for (const bool earlier : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? " over an earlier target" : ""));
            QFile::remove(native(source));
            QFile::remove(native(kLeftover));
            if (c.source) {
                site.writeFile(source, *c.source);
            }
            const QByteArray before("an earlier run's sound, another track's");
            page().PvDeletions.clear();
            if (earlier) {
                // Made by an earlier run of this program, still waiting for its deletion.
                site.writeFile(kLeftover, before);
                // The entry makes the existing file one of the program's own. A file at the target
                // path without such an entry is refused with "Not overwritten", as the last test
                // here shows, and the run would not reach the failures listed above.
                page().PvDeletions.arm(kLeftover, common::DateVb::now().addSeconds(300));
            }
            testsupport::clearLog();
            run(mainCase({{u"FichierSon"_s, u"Serveur"_s, source}}));
            QStringList expected{u"======================="_s, u"UDP: Upload Auto: Start"_s,
                                 u"======================="_s,
                                 u"UDP: Upload Auto: Server: 127.0.0.1 |User: podcaster "
                                 u"|Folder: /auto/ |SoundFile: 13122026_Jingle.mp3"_s};
            // The launch line belongs just before the failure, and only when a conversion was
            // tried. With a missing or empty source the run ends before that step.
            if (c.failure.contains(u"convert"_s)) {
                expected << u"Launch Convert: Frm_Main:GestionPodCastVantorel"_s;
            }
            expected << c.failure;
            EXPECT_EQ(runTexts(), expected);
            // The old bytes must come through unchanged. Without an earlier target, "<absent>"
            // stands for no file, so a half-written sound left by the failed conversion would show
            // up here.
            EXPECT_EQ(bytesOf(native(kLeftover)), earlier ? before : QByteArray("<absent>"));
            EXPECT_FALSE(server.log().contains(u"USER"_s)) << "nothing is sent";
            // With an earlier target the entry armed above must still be there, and without one
            // the failed run must add none. The timer stays off in both rounds, because the test
            // filled the list directly and the run armed nothing.
            EXPECT_EQ(page().PvDeletions.pending(kLeftover), earlier) << "no deletion armed";
            EXPECT_FALSE(main->TimerDelete->isActive());
        }
    }
}

// A blank name would send the sound as ".mp3", a file the servers hide: the run stops there.
TEST_F(PodcastRun, BlankSettingsAreLoggedAndABlankNameStopsTheRun) {
    // With an empty pattern the sound's name comes from NomExport alone. The dated pattern would
    // turn a missing name into "13122026_.mp3", which is not blank, and the run would go on.
    FrmSetup::instance()->TextUploadFormatSon->setText(QString());
    run(mainCase({{u"FTP"_s, u"Server"_s, u" "_s},
                  {u"FTP"_s, u"User"_s, std::nullopt},
                  {u"Son"_s, u"DossierExport"_s, u""_s},
                  {u"Son"_s, u"NomExport"_s, std::nullopt}}));
    const QStringList texts = runTexts();
    ASSERT_GE(texts.size(), 8);
    // Skips the three banner lines. The server setting was a single space, yet the summary has
    // just two spaces before the bar, one from the label and one from the separator, so the value
    // is trimmed before it is logged.
    EXPECT_EQ(texts.mid(3, 5),
              (QStringList{u"UDP: Err: Server Name empty"_s, u"UDP: Err: User Name empty"_s,
                           u"UDP: Err: Folder Name empty"_s, u"UDP: Err: File Name empty"_s,
                           u"UDP: Upload Auto: Server:  |User:  |Folder:  |SoundFile: "_s}));
    // Everything after the summary must be this one line, so the run ends there without trying to
    // find or convert a sound.
    EXPECT_EQ(texts.mid(8),
              QStringList{u"Err: UDP: Upload Auto: Sound file name empty: nothing converted"_s});
    EXPECT_TRUE(incidentTexts().contains(
        u"Err: UDP: Upload Auto: Sound file name empty: nothing converted"_s));
    EXPECT_FALSE(exists(sounds() + u".mp3"_s));
    EXPECT_FALSE(exists(sounds() + u".mp2"_s));
    EXPECT_FALSE(server.log().contains(u"USER"_s));
    // A name of points alone, or a pattern that builds none, is as blank.
    for (const auto& [pattern, name] :
         {std::pair{QString(), u"..."_s}, {u"<Lib_TK>"_s, QString()}, {u"<Lib_TK>"_s, u"   "_s}}) {
        SCOPED_TRACE((pattern + u" / "_s + name).toStdString());
        FrmSetup::instance()->TextUploadFormatSon->setText(pattern);
        run(mainCase({{u"Son"_s, u"NomExport"_s, name}}));
        EXPECT_EQ(runTexts().constLast(),
                  u"Err: UDP: Upload Auto: Sound file name empty: nothing converted"_s);
        EXPECT_FALSE(server.log().contains(u"USER"_s));
    }
}

TEST_F(PodcastRun, PictureIsTheTracksJpegElseItsBitmapElseNone) {
    const QString folder = u"C:\\Tarvik\\Shared\\Image\\Morceau\\"_s;
    // Track 1 now has a bitmap beside the fixture's JPEG, and track 2 has a bitmap only. That
    // separates "the JPEG wins" from "the bitmap is the fallback".
    site.writeFile(folder + u"00000001.bmp"_s, QByteArray("BM bitmap of track 1"));
    site.writeFile(folder + u"00000002.bmp"_s, QByteArray("BM bitmap of track 2"));
    site.writeFile(u"C:\\Tarvik\\Shared\\Image\\x.jpg"_s, QByteArray("outside the folder"));
    struct Case {
        QString track;
        QString pictureSwitch;
        QString sent;
    };
    const Case cases[] = {
        {u"00000001"_s, u"x"_s, u"00000001.jpg"_s},
        {u"00000002"_s, u"oui"_s, u"00000002.bmp"_s},
        {u"00000003"_s, u"x"_s, QString()},
        {u"00000001"_s, u"  "_s, QString()},
        {u"..\\x"_s, u"x"_s, QString()},
    };
    int run_ = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track.toStdString() + " " + c.sent.toStdString());
        testsupport::clearLog();
        // The server's list grows over the whole loop, so each case compares only what was added
        // after this position.
        const qsizetype before = received().size();
        const QString name = u"Spot%1"_s.arg(++run_);
        run(mainCase({{u"CodeMorceau"_s, u"Id"_s, c.track},
                      {u"Image"_s, u"NomExport"_s, c.pictureSwitch},
                      {u"Son"_s, u"NomExport"_s, name}}));
        const QString target = u"13122026_"_s + name + u".mp3"_s;
        QStringList sent{u"/auto/"_s + target};
        // A case without a picture still sends two files, the sound and the feed, and logs the
        // skip. The picture's place is between them.
        if (!c.sent.isEmpty()) {
            sent << u"/auto/"_s + c.sent;
            EXPECT_EQ(bytesOf(downloadTo(u"/auto/"_s + c.sent, c.sent)),
                      site.readFile(folder + c.sent));
        } else {
            EXPECT_TRUE(runTexts().contains(u"UDP: Upload Auto: No Image file to upload"_s));
        }
        sent << u"/auto/Podcast.xml"_s;
        EXPECT_EQ(received().mid(before), sent);
    }
}

TEST_F(PodcastRun, AFeedThatCannotBeReplacedIsNotSent) {
    // A folder in the feed's place: the root this runs as deletes any file, not that.
    const QString feedPath = Lib_Public::PbSDossierLocal[0] + u"Podcast.xml"_s;
    // The folder is made non-empty on purpose, so that neither deleting a file nor removing an
    // empty folder can clear the feed's place.
    site.writeFile(feedPath + u"\\dedans.txt"_s, QByteArray("x"));
    run(mainCase());
    EXPECT_TRUE(runTexts().contains(u"UDP: Unable to delete: "_s + feedPath));
    EXPECT_TRUE(runTexts().contains(u"UDP: Upload Auto: No Data file to upload"_s));
    EXPECT_EQ(received(), (QStringList{u"/auto/13122026_Jingle.mp3"_s, u"/auto/00000001.jpg"_s}));
    // The failed deletion is told in the run's own log lines and is not raised as a program error.
    EXPECT_TRUE(testsupport::errorEntries(u"Frm_Main:GestionPodCastVantorel"_s).isEmpty());
}

TEST_F(PodcastRun, AShowRequestUnderDirectSendingEndsWithTheDefaults) {
    // The routine is called directly here and not through run(), so the test itself marks where
    // its log lines begin.
    m_logStart = logged().size();
    mainwindow::mainWindow<Frm_MainPublishing>().GestionPodCastVantorel(0, QString());
    // The empty path stands for a request that names no per-track file. The settings are blank,
    // but the pattern still builds "13122026_.mp3", so there is no "File Name empty" line, and the
    // run stops only when it looks for a sound with an empty path.
    EXPECT_EQ(runTexts(),
              (QStringList{u"======================="_s, u"UDP: Upload Auto: Start"_s,
                           u"======================="_s, u"UDP: Err: Server Name empty"_s,
                           u"UDP: Err: User Name empty"_s, u"UDP: Err: Folder Name empty"_s,
                           u"UDP: Upload Auto: Server:  |User:  |Folder:  |SoundFile: "
                           u"13122026_.mp3"_s,
                           u"Err: UDP: Upload Auto: Unable to find: "_s}));
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
}

TEST_F(PodcastRun, AnUnknownConnectionModeIsOneErrorAndTheRunGoesOn) {
    // Puts the list on a known entry first, so that the check below can tell "left as it was" from
    // a mode chosen by the run.
    main->ComboPublicationConnexion->setListIndex(0);
    run(mainCase({{u"FTP"_s, u"Cnx"_s, u"5"_s}}));
    EXPECT_EQ(testsupport::errorEntries(u"Frm_Main:GestionPodCastVantorel"_s).size(), 1);
    // Together with the line above, this shows that the single error comes from the podcast
    // routine and that nothing else failed.
    EXPECT_EQ(testsupport::errorEntries().size(), 1);
    EXPECT_EQ(main->ComboPublicationConnexion->ListIndex(), 0);
    EXPECT_EQ(received().size(), 3);
}

TEST_F(PodcastRun, AServerThatRefusesGivesTheTransferIncidentsAndTheDeletionIsArmed) {
    struct Case {
        const char* what;
        testsupport::FtpServerOptions options;
        QString password;
        QString incident;
    };
    testsupport::FtpServerOptions readOnly;
    readOnly.readOnly = true;
    const Case cases[] = {
        {"read-only user", readOnly, FtpServer::password(), u"Err:  UL: FTP: UploadFile error: "_s},
        {"refused login", {}, u"pas le bon"_s, u"Err:  UL: FTP: Connect error: "_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpServer other(c.options);
        ASSERT_TRUE(other.started());
        // The remote folder exists beforehand, so the only obstacle is the one the case is about:
        // no right to write, or a wrong password.
        QDir().mkpath(other.home() + u"/auto"_s);
        testsupport::clearLog();
        const QString name = u"Refus%1"_s.arg(++n);
        run(mainCase({{u"FTP"_s, u"NoPort"_s, QString::number(other.port())},
                      {u"FTP"_s, u"Pw"_s, c.password},
                      {u"Son"_s, u"NomExport"_s, name}}));
        const QStringList incidents = common::logControls().ListeIncidents.lines();
        EXPECT_TRUE(std::ranges::any_of(incidents, [&](const QString& line) {
            return testsupport::logText(line).startsWith(c.incident);
        })) << incidents.join(u'\n').toStdString();
        // Neither the right password nor the wrong one may be copied into an incident.
        EXPECT_FALSE(incidents.join(u'\n').contains(c.password));
        EXPECT_TRUE(runTexts().contains(u"UDP: Upload Auto: End"_s));
        // The conversion worked before the transfer failed, so the local sound exists and must
        // still be queued for deletion. Each case has its own name, Refus1 then Refus2, so the
        // first case's entry cannot answer for the second.
        EXPECT_TRUE(page().PvDeletions.pending(sounds() + u"13122026_"_s + name + u".mp3"_s));
        EXPECT_TRUE(main->TimerDelete->isActive());
    }
}

// An episode's own sound, named as the run names its converted sound or its working copy: the
// run writes over neither, sends nothing, and says why in an incident.
TEST_F(PodcastRun, AFileItDidNotMakeKeepsItsBytesAndNothingIsSent) {
    FrmSetup::instance()->TextUploadFormatSon->setText(u"<Lib_TK>"_s);
    const QString own = sounds() + u"ART00002.mp3"_s;
    const QString copy = sounds() + u"ART00002.mp2"_s;
    const QByteArray episode("ID3 an episode's own sound");
    // The target and the working copy are taken in turn. In the second pass the target's place is
    // free, yet the run must still stop, because converting would first write over the episode's
    // file.
    for (const QString& taken : {own, copy}) {
        SCOPED_TRACE(taken.toStdString());
        QFile::remove(native(own));
        QFile::remove(native(copy));
        site.writeFile(taken, episode);
        testsupport::clearLog();
        run(mainCase({{u"Son"_s, u"NomExport"_s, u"ART00002"_s}}));
        const QString line =
            u"Err: UDP: Upload Auto: Not overwritten, not made by this program: "_s + taken;
        EXPECT_EQ(runTexts().constLast(), line);
        EXPECT_TRUE(incidentTexts().contains(line));
        EXPECT_EQ(bytesOf(native(taken)), episode);
        EXPECT_FALSE(exists(taken == own ? copy : own)) << "nothing converted";
        EXPECT_FALSE(server.log().contains(u"USER"_s));
        EXPECT_TRUE(page().PvDeletions.empty());
        EXPECT_FALSE(main->TimerDelete->isActive());
    }
}

} // namespace
