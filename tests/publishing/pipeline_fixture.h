#pragma once

// A world for the publication pipeline: the main and options windows loaded, record files made
// from the catalogue and open for base 0, an upload folder, the converter stand-in, the clock
// at 13 December 2026, 05:56:24, boxes answered "Ignore", and the upload stage's hand-off
// recorded and answered by the test.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "common/date_vb.h"
#include "database/lib_data_btrieve_buffers.h"
#include "local_clock.h"
#include "platform/win/msgbox.h"
#include "publishing/publication_request.h"
#include "publishing/upload_hand_off.h"
#include "seam_guard.h"
#include "test_site.h"

class Frm_Main;
class FrmSetup;

namespace pipelinetest {

using namespace Qt::StringLiterals;

inline const QString kUpload = u"C:\\Upload\\"_s;
inline const QString kSettings = u"C:\\Settings\\"_s;
inline const QString kSounds = u"D:\\Sons\\"_s;
// The track that most tests publish, and its suite sound.
inline const QString kSong = u"TK000001"_s;
inline const QString kTrack = u"D:\\Sons\\TK000001.s48"_s;

struct EpisodeRow {
    QString id;
    QString show = u"POD00001"_s;
    QString order = u"00001"_s;
    QString song;
    QString title = u"Épisode"_s;
    QString publish = u"O"_s;
    QString mode = u"1"_s;
    QString date;
    QString time;
    QString localSound;
    // The episode's own HTML template ("FluxSpecifique").
    QString itemTemplate;
};

struct ShowRow {
    QString id = u"POD00001"_s;
    QString title = u"Émission"_s;
    QString publish = u"O"_s;
    QString pattern = u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s;
    QString ftpServer = u"ftp.example"_s;
    QString ftpFolder = u"/podcast"_s;
    QString date;
    QString time;
    QString image; // the show image's local file, "" for none
};

// What the upload stage received, and what the feed record held at that moment.
struct HandOffSeen {
    publishing::UploadHandOff handOff;
    QString feedShow;
    QString ftpServer;
    QString ftpFolder;
    QStringList queueNames;
};

// The parent test's site when this binary runs as its child, else empty.
QString childOfSite();

class PipelineTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Records, inserted through the record layer.
    void putShow(const ShowRow& row);
    void putEpisode(const EpisodeRow& row);
    void putSong(const QString& code, const QString& title, const QString& category);
    void putCategory(const QString& code, const QString& label);
    // Show POD00001, its last publication stamped 2025-01-01 at 10:15:00.
    void putStampedShow();
    // The stored image of a record, read by key 0; empty when it is missing.
    QByteArray image(int16_t file, const QString& code);
    // Writes one text field of a stored record through the record layer, as another station's
    // save would.
    void updateField(int16_t file, const QString& code, const Lib_Data_BTRieve::Field& f,
                     const QString& value);
    // One text field of a stored record, as stored.
    QString field(int16_t file, const QString& code, const Lib_Data_BTRieve::Field& f);

    static publishing::PublicationRequest trackRequest(const QString& song, const QString& sound);
    static publishing::PublicationRequest showRequest(const QString& show,
                                                      const QString& episode = {});
    void publish(const publishing::PublicationRequest& request);

    // Options of the options window.
    void setOption(int index, bool ticked);
    void setFormat(const QString& format);
    // The converter found by the program: the stand-in, or another program under its name.
    void useConverter(const QString& program);
    // A shell script that sleeps, then runs the stand-in.
    QString slowedStandIn(int milliseconds);

    // A 2-second suite sound at a Windows path.
    void makeSuiteSound(const QString& windowsPath, double seconds = 2);

    // Log lines "c1:c2:c3:text" since the set-up (or the last clearLog), files and lists.
    QStringList logLines() const;
    QStringList logTexts() const;
    void clearLog() const;

    QString native(const QString& windowsPath) const { return site.native(windowsPath); }
    bool fileThere(const QString& windowsPath) const;

    testsupport::SeamGuards seams;
    testsupport::LocalClock clock;
    Frm_Main* main = nullptr;
    FrmSetup* setup = nullptr;
    QList<platform::win::MsgBoxRequest> boxes;
    std::vector<HandOffSeen> handOffs;
    bool answerSent = true;
    std::optional<publishing::UploadHandOffObserver::Guard> handOffGuard;
};

// A record image with the bytes of the given fields taken out: what a write of those fields
// alone leaves as it was.
QByteArray withoutFields(QByteArray image, std::initializer_list<Lib_Data_BTRieve::Field> fields);

} // namespace pipelinetest
