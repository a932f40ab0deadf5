#pragma once

// The program itself as a process on a fresh copy of the demo site, publishing by datagram to the
// test FTP server: the site's records edited in the test's own process, the server, the settings
// and the track's INI file, the program started and ended by a signal.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <functional>
#include <memory>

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

namespace publicationtest {

using namespace Qt::StringLiterals;

inline const QString kRemote = u"/podcast/journal/"_s;
inline const QString kTrackIni =
    u"C:\\Tarvik\\Local\\Serveur_Ini\\Feedmill\\00\\00000001_PodCast.ini"_s;
inline const QString kSuiteSound = u"C:\\TK_Sons\\Musique\\00000001.s48"_s;
inline const QString kUpload = u"C:\\Tarvik\\Upload\\"_s;
inline const QString kSettingsFile = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill.Ini"_s;
inline const QString kShow = u"POD00001"_s;
inline const QString kEpisode = u"ART00001"_s;

// The show and episode files of the site, opened through the record layer in the test's own
// process while the program does not run.
class SiteRecords {
public:
    SiteRecords() {
        Lib_Data_BTRieve::InitGeneralData();
        open(43, u"C:\\TK_Data\\VediA43.bt6"_s);
        open(44, u"C:\\TK_Data\\VediA44.bt6"_s);
    }
    ~SiteRecords() {
        namespace db = Lib_Data_BTRieve;
        for (int16_t file : {int16_t{43}, int16_t{44}}) {
            QByteArray key;
            int32_t length = 0;
            (void)BTRCALL(platform::btrieve::op::Close, db::PbSBtrBlocPosition[0][file][1],
                          db::recordImage(file), length, key, 255, 0);
            db::PbBBtrFichierOuvert[0][file][1] = false;
        }
    }
    SiteRecords(const SiteRecords&) = delete;
    SiteRecords& operator=(const SiteRecords&) = delete;

    Lib_Data_BTRieve::RecordBuffer& read(int16_t file, const QString& code) {
        EXPECT_EQ(Lib_Data_BTRieve::getEqualKey0(0, 1, file, code, u"Test:Read"_s),
                  platform::btrieve::status::Success)
            << code.toStdString();
        return buffer(file);
    }
    void write(int16_t file, const QString& code,
               const std::function<void(Lib_Data_BTRieve::RecordBuffer&)>& edit) {
        namespace db = Lib_Data_BTRieve;
        ASSERT_EQ(db::getEqualKey0(0, 1, file, code, u"Test:Read"_s),
                  platform::btrieve::status::Success)
            << code.toStdString();
        edit(buffer(file));
        QString key = code;
        db::BTRieve(0, platform::btrieve::op::Update, key, 0, file, 1, u"Test:Update"_s);
        ASSERT_EQ(db::PbIBtrStatus, platform::btrieve::status::Success);
    }

private:
    static Lib_Data_BTRieve::RecordBuffer& buffer(int16_t file) {
        namespace db = Lib_Data_BTRieve;
        return file == 43 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043) : db::PbTBtrBuf044;
    }
    static void open(int16_t file, const QString& path) {
        namespace db = Lib_Data_BTRieve;
        platform::btrieve::PositionBlock& block = db::PbSBtrBlocPosition[0][file][1];
        block = {};
        QByteArray key = platform::win::toAnsi(path);
        int32_t length = 0;
        ASSERT_EQ(
            BTRCALL(platform::btrieve::op::Open, block, db::recordImage(file), length, key, 255, 0),
            platform::btrieve::status::Success)
            << path.toStdString();
        db::PbIBtrFichierDemande[0][file][1] = -1;
        db::PbBBtrFichierOuvert[0][file][1] = true;
        db::PbIBtrLngEnregistrement[file] = static_cast<int16_t>(db::recordImage(file).size());
    }
};

// A copy of the pristine demo site as this test's own drive map, so the record layer here sees the
// program's files; the program started on it listens for datagrams on a port of its own.
class PublicationSite : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        QString error;
        const QString pristine = testsupport::pristineDemoSite(&error);
        ASSERT_FALSE(pristine.isEmpty()) << error.toStdString();
        ASSERT_EQ(testsupport::copyFolder(pristine, site.root()), QString());
        ASSERT_TRUE(QDir().mkpath(site.root() + u"/home"_s));
        ASSERT_TRUE(QDir().mkpath(site.native(kUpload)));
        port = testsupport::freeUdpPort();
    }
    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            // A failed wait on a program that still runs: where it stands, for the reader.
            if (HasFailure()) {
                ADD_FAILURE() << testsupport::describeProgram(*program, site.root());
            }
            program->kill();
            program->waitForFinished();
        }
    }

    // A server on loopback with the show's remote folder; the show's FTP fields point at it and
    // the episode goes out as the program publishes it.
    void prepareSite(const testsupport::FtpServerOptions& options = {}) {
        using testsupport::FtpServer;
        using S = Lib_Data_BTRieve::TBtrBuf043;
        using A = Lib_Data_BTRieve::TBtrBuf044;
        testsupport::FtpServerOptions o = options;
        o.portBelow = 32768;
        server = std::make_unique<FtpServer>(o);
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(QDir(server->home()).mkpath(kRemote.mid(1)));
        {
            SiteRecords records;
            ASSERT_NO_FATAL_FAILURE(
                records.write(43, kShow, [&](Lib_Data_BTRieve::RecordBuffer& b) {
                    b.setText(S::FTPServeur, u"127.0.0.1"_s);
                    b.setText(S::FTPNoPort, QString::number(server->port()));
                    b.setText(S::FTPUser, FtpServer::user());
                    b.setText(S::FTPPW, FtpServer::password());
                    b.setText(S::FTPDossier, kRemote);
                }));
            ASSERT_NO_FATAL_FAILURE(
                records.write(44, kEpisode, [](Lib_Data_BTRieve::RecordBuffer& b) {
                    b.setText(A::Publication, u"2"_s);
                }));
        }
        site.writeFile(kSettingsFile,
                       testsupport::iniBytes(
                           {{u"Dossiers"_s, {{u"Upload"_s, kUpload}}},
                            {u"UDP_IN"_s,
                             {{u"Actif_0"_s, u"1"_s},
                              {u"IP_0"_s, u"127.0.0.1"_s},
                              {u"Port_0"_s, QString::number(port)}}},
                            {u"Radio"_s, {{u"UploaderUniquementArticle"_s, uploadOnlyEpisode}}}}));
        site.writeFile(kTrackIni,
                       testsupport::iniBytes({{u"CodeMorceau"_s, {{u"Id"_s, u"00000001"_s}}},
                                              {u"FichierSon"_s, {{u"Serveur"_s, kSuiteSound}}}}));
    }

    // Starts the program as scripts/smoke.sh does, and waits until its listener holds the port.
    void start() {
        program = testsupport::startOnDemoSite(QStringLiteral(FEEDMILL_PROGRAM), site.root());
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(testsupport::waitUntilListening(*program, port))
            << "the program never listened: "
            << testsupport::describeProgram(*program, site.root());
    }
    // The datagram that asks the program to publish the track's episode.
    void sendRequest() const {
        testsupport::sendDatagrams({.port = port}, {(u"<POD:"_s + kTrackIni + u">"_s).toLatin1()});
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
        EXPECT_TRUE(program->waitForFinished(20000));
        return {program->exitCode(), program->exitStatus() == QProcess::NormalExit, t.elapsed()};
    }
    // The program started and ended at once by SIGTERM: what a plain session end costs here now.
    void measurePlainEnd() {
        ASSERT_NO_FATAL_FAILURE(start());
        plainEnd = testsupport::msToEnd(*program, SIGTERM);
        ASSERT_GE(plainEnd, 0) << "a plain start ends on SIGTERM";
        ASSERT_EQ(program->exitCode(), 0) << program->readAll().toStdString();
    }

    // The path of the site's file of that name, wherever the site keeps it; empty when there is
    // none.
    QString siteFileNamed(const QString& name) const {
        QDirIterator it(site.root() + u"/drives"_s, {name}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    // Every day file of the site's log, as text.
    QString dayFiles() const {
        QString text;
        QDirIterator it(site.root() + u"/drives"_s, {u"*.Log"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                text += platform::win::fromAnsi(f.readAll());
            }
        }
        return text;
    }

    // "1": the feed holds the published episode alone; "0": every dated episode of the show.
    QString uploadOnlyEpisode = u"1"_s;
    quint16 port = 0;
    qint64 plainEnd = -1;
    std::unique_ptr<testsupport::FtpServer> server;
    std::unique_ptr<QProcess> program;
};

} // namespace publicationtest
