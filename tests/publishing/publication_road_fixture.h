#pragma once

// The publication road whole, in the test's process: a datagram sent by another process reaches
// listener 0 of the options window, the request runs the pipeline, and the pipeline hands its
// files to the real upload stage, which sends them to the test FTP server.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "ftp_server.h"
#include "pipeline_fixture.h"

namespace roadtest {

using namespace Qt::StringLiterals;

inline const QString kSong = u"00001234"_s;
inline const QString kSuiteSound = u"D:\\Sons\\00001234.s48"_s;
inline const QString kTrackIni = u"C:\\Sta\\00001234_PodCast.ini"_s;
inline const QString kShowImage = u"C:\\Images\\Matin.jpg"_s;
inline const QString kRemote = u"/feeds/morning/"_s;
inline const QString kEpisode = u"ART00001"_s;
inline const QString kShow = u"POD00001"_s;
inline const QString kShowTitle = u"Le Journal de l'Été"_s;
inline const QString kEpisodeTitle = u"Les vacances à la mer"_s;
inline const QString kSoundName = u"POD00001_ART00001_20261213.mp3"_s;
inline const QString kImageName = u"POD00001_20261213.jpg"_s;
inline const QString kFeedName = u"POD00001.xml"_s;

class PublicationRoadTest : public pipelinetest::PipelineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A server on loopback with the show's remote folder on its disk; the show's FTP fields
    // point at it.
    void startServer(const testsupport::FtpServerOptions& options = {});
    // The show's FTP password field.
    void setPassword(const QString& password);

    // Sends the track request's datagram from another process and waits for the request's end.
    void sendTrackRequest();
    // Sends a datagram and waits for the request it starts to end.
    void sendAndWait(const QByteArray& datagram);
    // Processes events until no request runs or waits; false when they never end.
    bool waitForRequests();

    // The history file's bytes; empty when there is none.
    QByteArray history() const;
    [[nodiscard]] QString historyPath() const;
    // The remote paths the server renamed onto, and those it received with STOR, in order.
    QStringList arrivals() const;
    QStringList stores() const;
    QByteArray onServer(const QString& remote) const;
    // The published episode's "SonPublie".
    QString soundPublishedMark();

    std::unique_ptr<testsupport::FtpServer> server;
    quint16 port = 0;
};

} // namespace roadtest
