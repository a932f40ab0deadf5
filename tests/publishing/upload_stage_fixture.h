#pragma once

// The upload stage's fixture: the started program, the show's files and remote folder on the test
// FTP server, the history of the sounds sent, the published episode's mark and the stage's lines.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_site.h"
#include "distinct_bytes.h"
#include "feed/flux.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "log_capture.h"
#include "logged_lines.h"
#include "mainwindow/frm_main.h"
#include "outside_tool.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/win/paths.h"
#include "publishing/file_transfer.h"
#include "publishing/ftp_error_flags.h"
#include "publishing/upload_queue.h"
#include "publishing/upload_stage.h"
#include "started_program.h"

namespace uploadstagetest {

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

inline const QString kUpload = u"C:\\Tarvik\\Upload\\"_s;
inline const QString kSoundName = u"POD00001_ART00001_20261213.mp3"_s;
inline const QString kLocalSound = u"C:\\Tarvik\\Sons\\ART00001.mp3"_s;
inline const QString kImage = u"C:\\Tarvik\\Upload\\POD00001_20261213.jpg"_s;
inline const QString kFeed = u"C:\\Tarvik\\Upload\\POD00001.xml"_s;
inline const QString kRemote = u"/feeds/morning/"_s;
inline const QString kSong = u"00000001"_s;
inline const QString kEpisode = u"ART00001"_s;

inline const QByteArray kFeedText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
    "<title>Le Journal de l'\xc3\x89t\xc3\xa9</title><link>https://radio.example/</link>"
    "<description>Matin</description><item><title>Les vacances \xc3\xa0 la mer</title>"
    "<enclosure url=\"https://radio.example/feeds/morning/POD00001_ART00001_20261213.mp3\" "
    "length=\"1\" type=\"audio/mpeg\"/></item></channel></rss>\n";

inline bool isStageText(const QString& text) {
    static const QRegularExpression frame(u"^=+$"_s);
    return text.startsWith(u"UDP: "_s) || text.startsWith(u"PbBError"_s) || text.startsWith(u'-') ||
           frame.match(text).hasMatch();
}

inline QStringList framed(const QString& text) {
    return {QString(text.size(), u'='), text, QString(text.size(), u'=')};
}

inline QStringList stepStart() {
    return {u"PbBErrorUploadFTP: False"_s, u"PbBErrorSetCurrentDirectoryFTP: False"_s};
}

class UploadStageTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // An earlier program's unload asked the application to end: every event loop started
        // since then would return at once. One short run of the application's loop forgets it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        StartedProgram::SetUp();
        Lib_Public::PbBErrorUploadFTP = false;
        Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
        PbTFlux = TFlux{};
        testsupport::clearLog();
        historyFile = Lib_Site::PbTBase[0].DossierShared + u"TK7_PodCast_Sons_Uploades.ini"_s;
        suiteSound = main->DetermineDossierSonTK(kSong, 0) + kSong + u".s48"_s;
        ASSERT_TRUE(QFileInfo(native(suiteSound)).size() > 0) << suiteSound.toStdString();
        ASSERT_TRUE(QDir().mkpath(native(kUpload)));
        setSoundPublishedMark(kEpisode, u"N"_s);
    }
    void TearDown() override {
        Lib_Public::PbBModeDeveloppement = false;
        PbTFlux = TFlux{};
        if (Frm_Main::isLoaded() && main->PvBConnecteFTP) {
            main->LaunchUpLoad(3, {});
        }
        StartedProgram::TearDown();
    }

    QString native(const QString& windowsPath) const {
        return platform::win::toNativePath(windowsPath);
    }

    // A request as if none had run before: no sound in the history, the published episode not
    // marked, no line logged.
    void forgetEarlierRequests() {
        QFile::remove(native(historyFile));
        setSoundPublishedMark(kEpisode, u"N"_s);
        clearLists();
    }

    // A server whose disk holds the show's remote folder.
    static void makeFolder(const FtpServer& server) {
        ASSERT_TRUE(QDir(server.home()).mkpath(kRemote.mid(1)));
    }
    static void useServer(const FtpServer& server, const QString& password = {}) {
        PbTFlux.FTPServeur = u"127.0.0.1"_s;
        PbTFlux.FTPNoPort = static_cast<int16_t>(server.port());
        PbTFlux.FTPUser = FtpServer::user();
        PbTFlux.FTPPW = password.isNull() ? FtpServer::password() : password;
        PbTFlux.FTPDossier = kRemote;
    }
    // A started server with the show's remote folder, named by the feed's settings.
    static void serve(const FtpServer& server, const QString& password = {}) {
        ASSERT_TRUE(server.started());
        makeFolder(server);
        useServer(server, password);
    }

    // The published episode's sound as a real MP3 of `seconds`, the show image and the feed.
    void makeFiles(int seconds = 2) {
        QDir().mkpath(QFileInfo(native(kLocalSound)).path());
        testsupport::runTool(u"ffmpeg"_s,
                             {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                              u"sine=frequency=440:duration=%1"_s.arg(seconds), u"-ar"_s,
                              u"44100"_s, u"-ac"_s, u"2"_s, u"-b:a"_s, u"128k"_s, u"-f"_s, u"mp3"_s,
                              native(kLocalSound)});
        QByteArray jpeg("\xff\xd8\xff\xe0", 4);
        jpeg += QByteArray(3000, 'j');
        site.writeFile(kImage, jpeg);
        site.writeFile(kFeed, kFeedText);
    }
    // A local sound of `bytes` that is not audio: transfers that need a size, not a sound.
    void makeFiles(qsizetype bytes) {
        QByteArray sound(bytes, '\0');
        for (qsizetype i = 0; i < bytes; ++i) {
            sound[i] = static_cast<char>((i * 13 + 7) % 253);
        }
        site.writeFile(kLocalSound, sound);
        site.writeFile(kImage, QByteArray(3000, 'j'));
        site.writeFile(kFeed, kFeedText);
    }

    // The show's three episodes as a feed of every episode queues them: the published episode's
    // sound with its song, then two episodes' sounds of `bytes` each, without a song (so never
    // passed over as unchanged).
    publishing::UploadList threeEpisodesQueue(qsizetype bytes) {
        publishing::UploadList queue{{kSoundName, kLocalSound, kSong}};
        int seed = 60;
        for (const QString& episode : {u"ART00002"_s, u"ART00003"_s}) {
            const QString local = u"C:\\Tarvik\\Sons\\"_s + episode + u".mp3"_s;
            site.writeFile(local, testsupport::distinctBytes(bytes, ++seed));
            queue.push_back({episodeSoundName(episode), local, QString()});
        }
        return queue;
    }
    static QString episodeSoundName(const QString& episode) {
        return u"POD00001_"_s + episode + u"_20261213.mp3"_s;
    }

    // The published episode's own sound queued under its upload name.
    static publishing::UploadJob job(publishing::UploadList queue = {
                                         {kSoundName, kLocalSound, kSong}}) {
        publishing::UploadJob j;
        j.uploadFolder = kUpload;
        j.soundPath = kUpload + kSoundName;
        j.imagePath = kImage;
        j.dataPath = kFeed;
        j.soundReady = true;
        j.imageReady = true;
        j.dataReady = true;
        j.queue = std::move(queue);
        j.episodeCode = kEpisode;
        return j;
    }

    // Every line logged since the test began: the day files, then the lists still held.
    QStringList logged() const { return testsupport::loggedSoFar(); }
    // The stage's own lines, in order, from the first "Open Connection" or framed start on.
    QStringList stageTexts() const {
        QStringList texts;
        for (const QString& line : logged()) {
            const QString text = testsupport::logText(line);
            if (isStageText(text)) {
                texts << text;
            }
        }
        return texts;
    }
    bool loggedText(const QString& text) const { return stageTexts().contains(text); }
    static QStringList incidents() {
        QStringList texts;
        for (const QString& line : common::logControls().ListeIncidents.lines()) {
            texts << testsupport::logText(line).trimmed();
        }
        return texts;
    }
    static void clearLists() { testsupport::clearLog(); }

    QByteArray history() const {
        QFile file(native(historyFile));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::optional<QString> stored(const QString& code, const QString& key) const {
        return testsupport::iniValue(history(), code, key);
    }

    static QString soundPublishedMark(const QString& code) {
        EXPECT_EQ(db::getEqualKey0(0, 1, 44, code, u"test"_s), 0);
        return db::PbTBtrBuf044.text(db::TBtrBuf044::SonPublie);
    }
    static void setSoundPublishedMark(const QString& code, const QString& value) {
        ASSERT_EQ(db::getEqualKey0(0, 1, 44, code, u"test"_s), 0);
        db::PbTBtrBuf044.setText(db::TBtrBuf044::SonPublie, value);
        QString key = code;
        db::BTRieve(0, op::Update, key, 0, 44, 1, u"test"_s);
        ASSERT_EQ(db::PbIBtrStatus, 0);
    }
    // Every episode record as stored, by code.
    static std::map<QString, QByteArray> episodeRecords() {
        std::map<QString, QByteArray> records;
        QString key;
        db::BTRieve(0, op::GetFirst, key, 0, 44, 1, u"test"_s);
        while (db::PbIBtrStatus == 0) {
            records[db::PbTBtrBuf044.text(db::TBtrBuf044::Id)] =
                db::PbTBtrBuf044.image().left(4000);
            db::BTRieve(0, op::GetNext, key, 0, 44, 1, u"test"_s);
        }
        return records;
    }

    // The paths the server received with the command `verb`, in order.
    static QStringList received(const FtpServer& server, const QString& verb) {
        QStringList paths;
        const QRegularExpression command(u"<- "_s + verb + u" (.+)$"_s);
        for (const QString& line : server.log().split(u'\n')) {
            const QRegularExpressionMatch m = command.match(line.trimmed());
            if (m.hasMatch()) {
                paths << m.captured(1);
            }
        }
        return paths;
    }
    // The remote paths the server renamed onto, in order: each file arrived whole.
    static QStringList arrivals(const FtpServer& server) { return received(server, u"RNTO"_s); }
    // Every STOR went to a temporary name.
    static QStringList stores(const FtpServer& server) { return received(server, u"STOR"_s); }
    static QByteArray onServer(const FtpServer& server, const QString& remote) {
        QFile file(server.home() + remote);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray local(const QString& windowsPath) const { return site.readFile(windowsPath); }

    // The three files arrived whole, in order, each under its own name.
    void expectThreeArrived(const FtpServer& server) {
        const QStringList expected{kRemote + kSoundName, kRemote + u"POD00001_20261213.jpg"_s,
                                   kRemote + u"POD00001.xml"_s};
        EXPECT_EQ(arrivals(server), expected) << server.log().toStdString();
        for (const QString& stor : stores(server)) {
            EXPECT_TRUE(stor.endsWith(u".part"_s)) << stor.toStdString();
        }
        const QString sources[] = {kLocalSound, kImage, kFeed};
        for (int i = 0; i < 3; ++i) {
            const QByteArray stored = onServer(server, expected[i]);
            EXPECT_TRUE(stored == local(sources[i]))
                << expected[i].toStdString() << ": " << stored.size() << " bytes";
        }
    }

    QString historyFile;
    QString suiteSound;
};

} // namespace uploadstagetest
