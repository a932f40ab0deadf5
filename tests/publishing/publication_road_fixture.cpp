/*
 * Prepares one show, one episode, a suite sound and a per-track ini, then drives a publication by
 * UDP and reads back what it left in the history file, the database and the FTP server's log and
 * disk. SetUp fills the rows and global folders but starts no server, so a test calls startServer
 * before sending, which also writes the server's port into the show's row. sendTrackRequest goes
 * through sendAndWait to waitForRequests, so the results are read once the request has ended.
 */
#include "publication_road_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>

#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_site.h"
#include "database/lib_sons.h"
#include "event_loops.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "publishing/frm_setup_publishing.h"
#include "publishing/ftp_error_flags.h"
#include "recorder_rows.h"
#include "settings/frm_setup.h"
#include "sound/lib_public_son.h"
#include "udp_sender.h"

namespace roadtest {

namespace db = Lib_Data_BTRieve;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;

namespace {

const QString kShared = u"C:\\Shared\\"_s;
using testsupport::pumpUntil;

} // namespace

void PublicationRoadTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(PipelineTest::SetUp());
    // The real upload stage answers the pipeline.
    handOffGuard.reset();
    // These flags are globals that outlive a test, so each test starts with them lowered.
    Lib_Public::PbBErrorUploadFTP = false;
    Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
    QDir().mkpath(native(kShared));
    Lib_Site::PbTBase[0].DossierShared = kShared;
    Lib_Public::resetDossiersSonVerifies();
    Lib_Sons::resetSoundFolders();
    for (QString& folder : Lib_Sons::PbSDossierSon[0][0]) {
        folder = pipelinetest::kSounds;
    }
    ASSERT_NO_FATAL_FAILURE(testsupport::putRecorderRow(kSong, u"1"_s));
    ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kSuiteSound, 3));

    QDir().mkpath(native(u"C:\\Images\\"_s));
    QByteArray jpeg("\xff\xd8\xff\xe0", 4);
    // Four marker bytes plus 3000 of filler give 3004 bytes, enough for tests that compare the
    // image byte for byte.
    jpeg += QByteArray(3000, 'j');
    site.writeFile(kShowImage, jpeg);
    pipelinetest::ShowRow show;
    show.title = kShowTitle;
    show.ftpServer = u"127.0.0.1"_s;
    show.ftpFolder = kRemote;
    show.image = kShowImage;
    ASSERT_NO_FATAL_FAILURE(putShow(show));
    pipelinetest::EpisodeRow episode;
    episode.id = kEpisode;
    episode.song = kSong;
    episode.title = kEpisodeTitle;
    episode.mode = u"2"_s;
    ASSERT_NO_FATAL_FAILURE(putEpisode(episode));
    ASSERT_NO_FATAL_FAILURE(updateField(43, kShow, S::FTPUser, testsupport::FtpServer::user()));
    ASSERT_NO_FATAL_FAILURE(setPassword(testsupport::FtpServer::password()));

    QDir().mkpath(native(u"C:\\Sta\\"_s));
    // The datagram carries only this ini's path. Its Id matches the episode's song, which ties the
    // track to the row stored above.
    site.writeFile(kTrackIni,
                   testsupport::iniBytes({{u"CodeMorceau"_s, {{u"Id"_s, kSong}}},
                                          {u"FichierSon"_s, {{u"Serveur"_s, kSuiteSound}}}}));

    port = testsupport::freeUdpPort();
    setup->TexteUDPIPSource[0]->setText(u"127.0.0.1"_s);
    setup->TexteUDPPortSource[0]->setText(QString::number(port));
    setup->CheckUDPInActif[0]->setValue(1);
    setup->endOfStartup();
    // Last, so that lines logged during the preparation don't count in a test's checks.
    clearLog();
}

void PublicationRoadTest::TearDown() {
    // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the window may
    // not exist yet.
    if (setup != nullptr) {
        setup->CheckUDPInActif[0]->setValue(0);
    }
    Lib_Sons::resetSoundFolders();
    Lib_Public::resetDossiersSonVerifies();
    Lib_Site::PbTBase[0].DossierShared.clear();
    server.reset();
    PipelineTest::TearDown();
}

void PublicationRoadTest::startServer(const testsupport::FtpServerOptions& options) {
    testsupport::FtpServerOptions o = options;
    o.portBelow = 32768;
    // May be called again within a test: the new server is built before the assignment destroys
    // the previous one.
    server = std::make_unique<testsupport::FtpServer>(o);
    ASSERT_TRUE(server->started());
    // Dropping the leading slash makes "feeds/morning/" relative to the server's home; QDir would
    // take "/feeds/morning/" as an absolute path on the machine's own disk.
    ASSERT_TRUE(QDir(server->home()).mkpath(kRemote.mid(1)));
    ASSERT_NO_FATAL_FAILURE(updateField(43, kShow, S::FTPNoPort, QString::number(server->port())));
}

void PublicationRoadTest::setPassword(const QString& password) {
    ASSERT_NO_FATAL_FAILURE(updateField(43, kShow, S::FTPPW, password));
}

void PublicationRoadTest::sendTrackRequest() {
    sendAndWait((u"<POD:"_s + kTrackIni + u">"_s).toLatin1());
}

void PublicationRoadTest::sendAndWait(const QByteArray& datagram) {
    const QString shown = setup->TexteUDPDonneeRecues[0]->Text();
    // Emptied first because a test may send the same datagram twice: the text left from the first
    // would satisfy the wait before the second arrived.
    setup->TexteUDPDonneeRecues[0]->setText(QString());
    testsupport::sendDatagrams({.port = port}, {datagram});
    ASSERT_TRUE(pumpUntil(
        [&] { return setup->TexteUDPDonneeRecues[0]->Text() == QString::fromLatin1(datagram); },
        5000))
        << "the datagram never arrived; shown before: " << shown.toStdString();
    ASSERT_TRUE(waitForRequests()) << "the request never ended";
    // The predicate is never true, so events are processed for the whole time limit.
    pumpUntil([] { return false; }, 20);
}

bool PublicationRoadTest::waitForRequests() {
    const bool ended = pumpUntil(
        [&] {
            // Both conditions are needed: a request can still sit in the label while none is
            // running.
            return !setup->requestRunning() && setup->LabelDataArrivalUDP[0]->Caption().isEmpty();
        },
        60000);
    pumpUntil([] { return false; }, 20);
    // The result was taken before the extra event processing, so it tells whether the wait itself
    // succeeded.
    return ended;
}

QString PublicationRoadTest::historyPath() const {
    return kShared + u"TK7_PodCast_Sons_Uploades.ini"_s;
}

QByteArray PublicationRoadTest::history() const {
    // A missing history and an empty one both give an empty array.
    QFile file(native(historyPath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList PublicationRoadTest::arrivals() const {
    // Uploads go to a ".part" name and are then renamed, so RNTO arguments carry the final names,
    // while STOR arguments carry the temporary ones.
    return testsupport::FtpServer::commandArguments(server->log(), u"RNTO"_s);
}

QStringList PublicationRoadTest::stores() const {
    return testsupport::FtpServer::commandArguments(server->log(), u"STOR"_s);
}

QByteArray PublicationRoadTest::onServer(const QString& remote) const {
    // The remote path begins with a slash and is appended as it stands: home +
    // "/feeds/morning/POD00001.xml". An absent file reads as empty.
    QFile file(server->home() + remote);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString PublicationRoadTest::soundPublishedMark() {
    return field(44, kEpisode, A::SonPublie);
}

} // namespace roadtest
