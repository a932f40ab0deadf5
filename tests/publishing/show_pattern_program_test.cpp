// A show created on its page and saved with the pattern box untouched keeps no pattern of its
// own; its page then shows the default pattern, and a publication names the sound after it.
#include <QTimer>

#include "common/date_vb.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/check_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "publishing/publication_request.h"
#include "publishing/upload_hand_off.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;

namespace {

class ShowPatternProgram : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // An earlier program's unload asked the application to end: one short run of the
        // application's loop forgets it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        ASSERT_NO_FATAL_FAILURE(StartedProgram::SetUp());
    }
    static int16_t station() { return static_cast<int16_t>(Lib_Public::PbLNoStation[0]); }
};

TEST_F(ShowPatternProgram, ANewShowSavedWithThePatternBoxUntouchedPublishesUnderTheShownName) {
    answer = platform::win::mb::vbYes;
    main->SftTabsMain->setCurrentPage(0);
    main->Mnu05Creer_Click();
    ASSERT_TRUE(main->TexteEmission[emission::texte::FormatSon]->Text().isEmpty());
    main->TexteEmission[emission::texte::Titre]->setText(u"Journal"_s);
    QString code;
    ASSERT_TRUE(FrmDetailDonnees::instance()->MenuSave(0, 0, code));
    ASSERT_EQ(db::getEqualKey0(0, station(), 43, code, u"test"_s), 0);
    ASSERT_TRUE(db::PbTBtrBuf043.text(S::FormatFichierSon).trimmed().isEmpty())
        << "the record keeps no pattern of its own";

    // Shown again from its grid row, the page shows the default pattern.
    int32_t row = 0;
    for (int32_t r = 1; r <= shows->rowCount() && row == 0; ++r) {
        row = shows->cellText(1, r) == code ? r : 0;
    }
    ASSERT_GT(row, 0);
    main->AfficherDetailDonnees(0, row, u"test"_s);
    const QString shown = main->TexteEmission[emission::texte::FormatSon]->Text();
    EXPECT_EQ(shown, u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);

    // An episode of the new show, published alone in its feed.
    const QString episode = u"ART09999"_s;
    QString key = episode;
    db::PbTBtrBuf044.image().fill(' ');
    db::PbTBtrBuf044.setText(A::Id, episode);
    db::PbTBtrBuf044.setText(A::IdEmission, code);
    db::PbTBtrBuf044.setText(A::Ordre, u"00001"_s);
    db::PbTBtrBuf044.setText(A::Libelle, u"Le premier"_s);
    db::PbTBtrBuf044.setText(A::Publier, u"O"_s);
    db::PbTBtrBuf044.setText(A::Publication, u"2"_s);
    db::BTRieve(0, platform::btrieve::op::Insert, key, 0, 44, station(), u"test"_s);
    ASSERT_EQ(db::PbIBtrStatus, 0);
    FrmSetup::instance()->CheckRadioEnvoi[1]->setValue(1);
    std::vector<publishing::UploadJob> jobs;
    QStringList queued;
    const publishing::UploadHandOffObserver::Guard handOff([&](publishing::UploadHandOff& h) {
        jobs.push_back(h.job);
        queued = FrmSetup::instance()->ListeSonsAUploader[0]->lines();
    });
    const common::DateVb now = common::DateVb::now();
    publishing::publishEpisode({.form = publishing::PublicationRequest::Form::ShowEpisode,
                                .NoZone = 0,
                                .time = now,
                                .songCode = {},
                                .trackSound = {},
                                .showCode = code,
                                .episodeCode = episode});

    ASSERT_EQ(jobs.size(), 1u);
    const QString name = main->DetermineNomFichierSon(shown, now, {}, {}, code, u"Journal"_s,
                                                      episode, u"Le premier"_s, u"00001"_s);
    EXPECT_EQ(name, code + u"_"_s + episode + u"_"_s + now.toQDateTime().toString(u"yyyyMMdd"_s) +
                        u".mp3"_s);
    EXPECT_TRUE(jobs[0].soundPath.endsWith(u"\\"_s + name)) << jobs[0].soundPath.toStdString();
    EXPECT_EQ(queued, QStringList{name});
}

} // namespace
