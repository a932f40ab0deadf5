// The program itself as a process, publishing by datagram to a server that refuses to rename over
// a file: killed or ended while a published file (the feed, the image, the sound) is moved aside,
// it never costs that file for good.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <csignal>

#include <gtest/gtest.h>

#include "publication_site.h"

using namespace Qt::StringLiterals;
using publicationtest::kRemote;
using publicationtest::kSuiteSound;
using publicationtest::kUpload;
using testsupport::FtpServer;

namespace {

class PublicationReplacement : public publicationtest::PublicationSite {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PublicationSite::SetUp());
        testsupport::FtpServerOptions options;
        options.noRenameOver = true;
        ASSERT_NO_FATAL_FAILURE(prepareSite(options));
    }

    // Sends the request's datagram and waits until the request ended (its goodbye to the server).
    bool request() const {
        const qsizetype before = server->log().count(u"<- QUIT"_s);
        sendRequest();
        return testsupport::waitFor([&] { return server->log().count(u"<- QUIT"_s) > before; },
                                    90000);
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
        return {u"POD00001_ART00001_"_s + day() + u".mp3"_s, u"POD00001_"_s + day() + u".jpg"_s,
                u"POD00001.xml"_s};
    }
    QStringList remoteFiles() const {
        return QDir(server->home() + kRemote).entryList(QDir::Files, QDir::Name);
    }
    bool sameAsUploadFolder(const QString& name) const {
        QFile remote(server->home() + kRemote + name);
        return remote.open(QIODevice::ReadOnly) &&
               remote.readAll() == site.readFile(kUpload + name);
    }
};

} // namespace

// For the feed, the image and the sound in turn: a request whose replacement of that file is cut
// while the older file is moved aside (the server has moved it and its reply is awaited).
// SIGTERM: the program ends in order within 5 s of a plain end, a file under each published name
// and nothing left aside. SIGKILL: after the next start and the same datagram (the sound unchanged
// since), each published name holds a file, the one cut byte-equal to the upload folder's, and
// nothing temporary or aside is left.
TEST_F(PublicationReplacement, AKillOrASessionEndDuringTheAsideNeverCostsThePublishedFile) {
    ASSERT_NO_FATAL_FAILURE(measurePlainEnd());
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
        ASSERT_NO_FATAL_FAILURE(touchSuiteSound(++round));
        server->setFaults({{u"delay_reply"_s, QJsonArray{FtpServer::timedFault(
                                                  u"RNTO"_s, 60, cut + u".previous"_s)}}});
        const qsizetype heldBefore = server->log().count(u"reply held"_s);
        sendRequest();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return server->log().count(u"reply held"_s) > heldBefore; }, 90000))
            << server->log().toStdString();
        const End end = endWith(c.signalNumber);
        server->setFaults({});
        if (c.signalNumber == SIGTERM) {
            EXPECT_TRUE(end.normal);
            EXPECT_EQ(end.code, 0) << program->readAll().toStdString();
            EXPECT_LT(end.ms, plainEnd + testsupport::kSessionEndExtraMs)
                << "a plain end: " << plainEnd;
            for (const QString& name : liveNames()) {
                EXPECT_TRUE(QFile::exists(server->home() + kRemote + name)) << name.toStdString();
            }
            EXPECT_TRUE(remoteFiles().filter(u".previous"_s).isEmpty())
                << remoteFiles().join(u' ').toStdString();
        } else {
            EXPECT_TRUE(QFile::exists(server->home() + kRemote + cut + u".previous"_s));
            EXPECT_FALSE(QFile::exists(server->home() + kRemote + cut));
        }
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(request()) << server->log().toStdString();
        for (const QString& name : liveNames()) {
            EXPECT_TRUE(QFile::exists(server->home() + kRemote + name)) << name.toStdString();
        }
        EXPECT_TRUE(sameAsUploadFolder(cut)) << cut.toStdString();
        QStringList expected = liveNames();
        expected.sort();
        EXPECT_EQ(remoteFiles(), expected);
    }
    const End last = endWith(SIGTERM);
    EXPECT_EQ(last.code, 0);
}
