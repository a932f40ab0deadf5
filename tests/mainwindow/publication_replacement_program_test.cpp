// The program itself as a process, publishing by datagram to a server that refuses to rename over
// a file: killed or ended while a published file (the feed, the image, the sound) is moved aside,
// it never costs that file for good.
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "demo_site_copy.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"
#include "program_process.h"
#include "test_site.h"
#include "udp_sender.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;

namespace {

// Appended to the server's home as it stands, but mkpath needs it without the leading slash, hence
// the mid(1) in SetUp: an absolute path would be created outside that home.
const QString kRemote = u"/podcast/journal/"_s;
const QString kTrackIni = u"C:\\Tarvik\\Local\\Serveur_Ini\\Feedmill\\00\\00000001_PodCast.ini"_s;
const QString kSuiteSound = u"C:\\TK_Sons\\Musique\\00000001.s48"_s;
// Serves twice: as the Upload setting given to the program, and as the folder whose files the test
// compares with those on the server.
const QString kUpload = u"C:\\Tarvik\\Upload\\"_s;
const QString kSettingsFile = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill.Ini"_s;

// Writes fields of one record of the site through the record layer, while the program is not
// running.
void editRecord(int16_t file, const QString& path, const QString& code,
                const std::function<void(db::RecordBuffer&)>& edit) {
    db::InitGeneralData();
    platform::btrieve::PositionBlock& block = db::PbSBtrBlocPosition[0][file][1];
    // Every call opens the file anew, so nothing of an earlier open may remain in the block.
    block = {};
    QByteArray name = platform::win::toAnsi(path);
    int32_t length = 0;
    // Btrieve's Open takes the file name in the key buffer. A failed ASSERT only leaves this
    // function, which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(BTRCALL(op::Open, block, db::recordImage(file), length, name, 255, 0), st::Success);
    // BTRCALL opens the file underneath the record layer, so the layer's own notes about it
    // (requested, open, record length) are filled in by hand before its functions are used.
    db::PbIBtrFichierDemande[0][file][1] = -1;
    db::PbBBtrFichierOuvert[0][file][1] = true;
    db::PbIBtrLngEnregistrement[file] = static_cast<int16_t>(db::recordImage(file).size());
    // The read does two things: it makes this record the current one, which Update needs, and it
    // fills the buffer, so the fields that edit leaves alone are written back unchanged.
    ASSERT_EQ(db::getEqualKey0(0, 1, file, code, u"Test:Read"_s), st::Success);
    // The cast gives both branches the common base type, without which the expression would not
    // compile. Every number other than 43 selects the buffer of file 44.
    edit(file == 43 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043) : db::PbTBtrBuf044);
    QString key = code;
    db::BTRieve(0, op::Update, key, 0, file, 1, u"Test:Update"_s);
    EXPECT_EQ(db::PbIBtrStatus, st::Success);
    QByteArray none;
    (void)BTRCALL(op::Close, block, db::recordImage(file), length, none, 255, 0);
    db::PbBBtrFichierOuvert[0][file][1] = false;
}

class PublicationReplacement : public testsupport::TestSiteFixture {
protected:
    // Order matters: the site is copied before its records are edited, and the server runs before
    // the show's record is written, because that record holds the server's port. The program is
    // not started here, so the record files are free for editing.
    void SetUp() override {
        QString error;
        const QString pristine = testsupport::pristineDemoSite(&error);
        ASSERT_FALSE(pristine.isEmpty()) << error.toStdString();
        ASSERT_EQ(testsupport::copyFolder(pristine, site.root()), QString());
        ASSERT_TRUE(QDir().mkpath(site.root() + u"/home"_s));
        ASSERT_TRUE(QDir().mkpath(site.native(kUpload)));
        port = testsupport::freeUdpPort();
        testsupport::FtpServerOptions options;
        options.portBelow = 32768;
        // This refusal forces the program to move the older file aside before the new one can take
        // its name, and that is the moment the test cuts into.
        options.noRenameOver = true;
        server = std::make_unique<FtpServer>(options);
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(QDir(server->home()).mkpath(kRemote.mid(1)));
        ASSERT_NO_FATAL_FAILURE(
            editRecord(43, u"C:\\TK_Data\\VediA43.bt6"_s, u"POD00001"_s, [&](db::RecordBuffer& b) {
                b.setText(S::FTPServeur, u"127.0.0.1"_s);
                b.setText(S::FTPNoPort, QString::number(server->port()));
                b.setText(S::FTPUser, FtpServer::user());
                b.setText(S::FTPPW, FtpServer::password());
                b.setText(S::FTPDossier, kRemote);
            }));
        ASSERT_NO_FATAL_FAILURE(
            editRecord(44, u"C:\\TK_Data\\VediA44.bt6"_s, u"ART00001"_s,
                       [](db::RecordBuffer& b) { b.setText(A::Publication, u"2"_s); }));
        // The UDP port written here must be the one that start() waits for and the datagrams go
        // to.
        site.writeFile(
            kSettingsFile,
            testsupport::iniBytes({{u"Dossiers"_s, {{u"Upload"_s, kUpload}}},
                                   {u"UDP_IN"_s,
                                    {{u"Actif_0"_s, u"1"_s},
                                     {u"IP_0"_s, u"127.0.0.1"_s},
                                     {u"Port_0"_s, QString::number(port)}}},
                                   {u"Radio"_s, {{u"UploaderUniquementArticle"_s, u"1"_s}}}}));
        // A datagram carries only the path of this file; the track's code and its sound are found
        // through it.
        site.writeFile(kTrackIni,
                       testsupport::iniBytes({{u"CodeMorceau"_s, {{u"Id"_s, u"00000001"_s}}},
                                              {u"FichierSon"_s, {{u"Serveur"_s, kSuiteSound}}}}));
    }
    // A failed ASSERT can leave the program running; it is killed and waited for so that no
    // process outlives its site.
    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished();
        }
    }

    // A datagram sent before the program listens would be lost without any error, so the port is
    // awaited first. Storing the new process destroys the previous one, which must have ended by
    // then.
    void start() {
        program = testsupport::startOnDemoSite(QStringLiteral(FEEDMILL_PROGRAM), site.root());
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(testsupport::waitUntilListening(*program, port))
            << "the program never listened: " << program->readAll().toStdString();
    }
    // Sends the request's datagram and waits until the request ended (its goodbye to the server).
    bool request() const {
        // The log keeps the goodbyes of earlier requests, so only a count above this one shows
        // that the new request is over.
        const qsizetype before = server->log().count(u"<- QUIT"_s);
        testsupport::sendDatagrams({.port = port}, {(u"<POD:"_s + kTrackIni + u">"_s).toLatin1()});
        return testsupport::waitFor([&] { return server->log().count(u"<- QUIT"_s) > before; },
                                    90000);
    }
    struct End {
        int code = -1;
        bool normal = false;
        qint64 ms = 0;
    };
    End endWith(int signalNumber) {
        QElapsedTimer t;
        t.start();
        ::kill(static_cast<pid_t>(program->processId()), signalNumber);
        // The wait is longer than the 5 s the test allows, so a slow end is still measured and
        // reported with its time.
        EXPECT_TRUE(program->waitForFinished(20000));
        // A process killed by a signal does not count as a normal exit, so SIGKILL gives normal =
        // false.
        return {program->exitCode(), program->exitStatus() == QProcess::NormalExit, t.elapsed()};
    }
    // The suite sound seems changed: the next request sends the sound, the image and the feed.
    void touchSuiteSound(int minutes) {
        QFile sound(site.native(kSuiteSound));
        ASSERT_TRUE(sound.open(QIODevice::ReadWrite));
        ASSERT_TRUE(sound.setFileTime(QDateTime::currentDateTime().addSecs(-60L * minutes),
                                      QFileDevice::FileModificationTime));
    }

    static QString day() { return QDate::currentDate().toString(u"yyyyMMdd"_s); }
    // The three published names.
    static QStringList liveNames() {
        // Case::file is an index into this list: 0 is the sound, 1 the image, 2 the feed. The list
        // is not in name order, so it is sorted before it is compared with remoteFiles().
        return {u"POD00001_ART00001_"_s + day() + u".mp3"_s, u"POD00001_"_s + day() + u".jpg"_s,
                u"POD00001.xml"_s};
    }
    QStringList remoteFiles() const {
        return QDir(server->home() + kRemote).entryList(QDir::Files, QDir::Name);
    }
    // False also when the server has no such file, so a missing file cannot pass for an equal one.
    bool sameAsUploadFolder(const QString& name) const {
        QFile remote(server->home() + kRemote + name);
        return remote.open(QIODevice::ReadOnly) &&
               remote.readAll() == site.readFile(kUpload + name);
    }

    quint16 port = 0;
    std::unique_ptr<FtpServer> server;
    std::unique_ptr<QProcess> program;
};

} // namespace

// For the feed, the image and the sound in turn: a request whose replacement of that file is cut
// while the older file is moved aside (the server has moved it and its reply is awaited).
// SIGTERM: the program ends in order within 5 s, a file under each published name and nothing
// left aside. SIGKILL: after the next start and the same datagram (the sound unchanged since),
// each published name holds a file, the one cut byte-equal to the upload folder's, and nothing
// temporary or aside is left.
TEST_F(PublicationReplacement, AKillOrASessionEndDuringTheAsideNeverCostsThePublishedFile) {
    // The first request meets an empty folder and only puts the three files in place. The rounds
    // below need them, since without an older file there is nothing to move aside.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(request()) << server->log().toStdString();
    ASSERT_EQ(remoteFiles(), [] {
        QStringList names = liveNames();
        names.sort();
        return names;
    }());
    struct Case {
        const char* name;
        int signalNumber;
        int file;
    };
    const Case cases[] = {
        {"SIGTERM, the feed", SIGTERM, 2},  {"SIGTERM, the image", SIGTERM, 1},
        {"SIGTERM, the sound", SIGTERM, 0}, {"SIGKILL, the feed", SIGKILL, 2},
        {"SIGKILL, the image", SIGKILL, 1}, {"SIGKILL, the sound", SIGKILL, 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cut = liveNames()[c.file];
        // Has to precede the datagram: with an unchanged sound the request would not replace all
        // three files. The round number moves the file time, 60 s back in the first round and 360
        // s in the sixth.
        ASSERT_NO_FATAL_FAILURE(touchSuiteSound(++round));
        // Only the rename to the aside name is delayed, for the feed POD00001.xml.previous. The
        // other files of the request go through as usual.
        server->setFaults({{u"delay_reply"_s, QJsonArray{FtpServer::timedFault(
                                                  u"RNTO"_s, 60, cut + u".previous"_s)}}});
        const qsizetype heldBefore = server->log().count(u"reply held"_s);
        testsupport::sendDatagrams({.port = port}, {(u"<POD:"_s + kTrackIni + u">"_s).toLatin1()});
        // Once the log shows the held reply, the signal is sure to fall between the move aside and
        // the arrival of the new file.
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return server->log().count(u"reply held"_s) > heldBefore; }, 90000))
            << server->log().toStdString();
        const End end = endWith(c.signalNumber);
        // Lifted only after the program has ended, so an orderly end has to cope with the held
        // reply, while the next request meets a server that answers at once.
        server->setFaults({});
        if (c.signalNumber == SIGTERM) {
            EXPECT_TRUE(end.normal);
            EXPECT_EQ(end.code, 0) << program->readAll().toStdString();
            EXPECT_LT(end.ms, 5000);
            for (const QString& name : liveNames()) {
                EXPECT_TRUE(QFile::exists(server->home() + kRemote + name)) << name.toStdString();
            }
            EXPECT_TRUE(remoteFiles().filter(u".previous"_s).isEmpty())
                << remoteFiles().join(u' ').toStdString();
        } else {
            // SIGKILL leaves the program no chance to tidy up, so the server must still show the
            // cut: the older file under its aside name and nothing under the published one. This
            // also proves that the signal hit the intended moment.
            EXPECT_TRUE(QFile::exists(server->home() + kRemote + cut + u".previous"_s));
            EXPECT_FALSE(QFile::exists(server->home() + kRemote + cut));
        }
        // Both kinds of end come through here. The sound is not touched again, so the program has
        // to repair the publication without a changed file to prompt it. The program then keeps
        // running for the next round.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(request()) << server->log().toStdString();
        for (const QString& name : liveNames()) {
            EXPECT_TRUE(QFile::exists(server->home() + kRemote + name)) << name.toStdString();
        }
        // The mere presence of the name would not tell the older file from the new one, so the
        // bytes are compared.
        EXPECT_TRUE(sameAsUploadFolder(cut)) << cut.toStdString();
        QStringList expected = liveNames();
        expected.sort();
        // Comparing the whole folder also catches leftovers under names the test does not know.
        EXPECT_EQ(remoteFiles(), expected);
    }
    // The last round left the program running; ending it here also checks that it still exits with
    // 0 after all the repairs.
    const End last = endWith(SIGTERM);
    EXPECT_EQ(last.code, 0);
}
