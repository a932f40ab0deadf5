// A publication on the started program while the user saves the episode page: each record keeps
// its own fields.
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/lib_main_ini.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_champs.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "publishing/publication_request.h"
#include "publishing/upload_hand_off.h"
#include "records/frm_detail_donnees.h"
#include "started_program.h"
#include "suite_sound.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
using A = db::TBtrBuf044;

namespace {

// Publishes a track episode on a started program whose converter is made to sleep, saves the page
// of another episode from a timer during that wait, then reads both records back. Page and
// publication work on the same file, 44, with one global record buffer, PbTBtrBuf044, so a field
// of one record could end up in the other. The inserted record, the slowed converter, the options
// and the hand-off observer must all be in place before publishEpisode is called.
const QString kAppPaths = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"_s;

class PipelineSaveTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartedProgram::SetUp());
        // The converter's wait runs on the real clock.
        seams.set(&platform::win::clock::setTickSource, std::function<uint32_t()>());
    }

    // Fetches the record by key 0 into the global buffer and takes the field from there, so each
    // call overwrites what the buffer held. A failed read gives "<missing>", which cannot be
    // confused with an empty field.
    QString read(const QString& code, const db::Field& f) {
        QString key = code;
        db::BTRieve(0, platform::btrieve::op::GetEqual, key, 0, 44, 1, u"Test:Read"_s);
        return db::PbIBtrStatus == 0 ? db::PbTBtrBuf044.textToLength(f).trimmed() : u"<missing>"_s;
    }
};

TEST_F(PipelineSaveTest, TheEpisodePageSavedDuringTheConversionKeepsItsFieldsAndSoDoesTheEpisode) {
    // The track episode of the page's show, its suite sound and a converter that takes its time.
    const QString track = u"D:\\Sons\\TK000001.s48"_s;
    const QString wav = site.root() + u"/tone.wav"_s;
    const testsupport::ToolRun tone = testsupport::runToolApart(
        u"ffmpeg"_s,
        {u"-nostdin"_s, u"-y"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
         u"sine=frequency=440:sample_rate=48000:duration=2"_s, u"-ac"_s, u"2"_s, wav});
    ASSERT_EQ(tone.code, 0) << tone.err.toStdString();
    QDir().mkpath(site.native(u"D:\\Sons\\"_s));
    ASSERT_NO_FATAL_FAILURE(testsupport::makeS48(wav, site.native(track)));
    const QString pageEpisode = main->TexteArticle[article::texte::Code]->Text().trimmed();
    const QString show = main->TexteArticle[article::texte::CodeEmission]->Text();
    ASSERT_FALSE(pageEpisode.isEmpty());
    db::TBtrBuf044& b = db::PbTBtrBuf044;
    // The buffer may still hold a record read earlier; without the clear, its fields not set below
    // would be inserted with ART00090.
    b.clear();
    b.setText(A::Id, u"ART00090"_s);
    b.setText(A::IdEmission, show);
    b.setText(A::Ordre, u"00090"_s);
    b.setText(A::IdMorceau, u"TK000001"_s);
    b.setText(A::Libelle, u"Publié"_s);
    b.setText(A::Publier, u"O"_s);
    b.setText(A::Publication, u"1"_s);
    b.setText(A::DateAPublier, QString());
    QString key;
    db::BTRieve(0, platform::btrieve::op::Insert, key, 0, 44, 1, u"Test:Insert"_s);
    ASSERT_EQ(db::PbIBtrStatus, 0);

    const QString script = site.root() + u"/slowed/CoreConverter.exe"_s;
    QDir().mkpath(QFileInfo(script).path());
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The sleep of 1.5 seconds leaves room for the save at 0.5 seconds. With exec the converter
    // takes the shell's place, so its exit code is the one the caller gets, and "$@" hands over
    // the arguments unchanged.
    f.write("#!/bin/sh\nsleep 1.5\nexec '" + QByteArray(FEEDMILL_CORE_CONVERTER) + "' \"$@\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(Lib_Main::SetRegValue(Lib_Main::HKEY_LOCAL_MACHINE,
                                    kAppPaths + u"CoreConverter.exe"_s, u"Path"_s,
                                    platform::win::fromNativePath(QFileInfo(script).path()), 1),
              0);
    FrmSetup* setup = FrmSetup::instance();
    setup->TexteDossier[0]->setText(u"E:\\Upload\\"_s);
    QDir().mkpath(site.native(u"E:\\Upload\\"_s));
    setup->CheckRadioEnvoi[1]->setValue(1);
    setup->CheckRadioEnvoi[2]->setValue(0);
    setup->ComboPodcastSonFormat->setCurrentIndex(setup->ComboPodcastSonFormat->findText(u"mp3"_s));
    QString handedSound;
    // Runs inside publishEpisode. The sound path is kept for the comparisons below, and feedSent
    // is the answer given back in place of a real upload.
    const publishing::UploadHandOffObserver::Guard upload([&](publishing::UploadHandOff& h) {
        handedSound = h.job.soundPath;
        h.feedSent = true;
    });

    // While the converter runs, the user changes the page's episode title and saves it.
    bool saved = false;
    // The callback needs a running event loop, so it can only fire while publishEpisode waits and
    // lets events through.
    QTimer::singleShot(500, [&] {
        main->TexteArticle[article::texte::Titre]->setText(u"Titre changé"_s);
        QString code = main->TexteArticle[article::texte::Code]->Text();
        saved = FrmDetailDonnees::instance()->MenuSave(0, 1, code);
    });
    publishing::PublicationRequest r;
    r.form = publishing::PublicationRequest::Form::Track;
    r.time = common::DateVb::now();
    r.songCode = u"TK000001"_s;
    r.trackSound = track;
    publishing::publishEpisode(r);

    // If the save had not happened during the publication, the comparisons below would prove
    // nothing.
    ASSERT_TRUE(saved);
    ASSERT_FALSE(handedSound.isEmpty());
    EXPECT_EQ(read(pageEpisode, A::Libelle), u"Titre changé"_s);
    // The title read just before shows that this record exists, so a difference here means that
    // the published path did not reach the page's episode.
    EXPECT_NE(read(pageEpisode, A::FichierLocal), handedSound);
    EXPECT_EQ(read(u"ART00090"_s, A::Libelle), u"Publié"_s);
    EXPECT_EQ(read(u"ART00090"_s, A::FichierLocal), handedSound);
    EXPECT_EQ(read(u"ART00090"_s, A::FormatSon), u"mp3"_s);
}

} // namespace
