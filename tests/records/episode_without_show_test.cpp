// A site without any show: an episode made on the episode page names no show, and its save is
// refused with words on every road that saves the page, so that no record is left that no grid
// lists.
#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/text_box.h"
#include "podcast_rows.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;
namespace op = platform::btrieve::op;

namespace {

const QString kNoShow = u"Vous devez sélectionner une émission"_s;
const QString kNewEpisode = u"Voulez-vous créer un nouvel article ?"_s;
const QString kSaveEpisode = u"Voulez-vous enregistrer les changements sur l'article ?"_s;

// The demo site with its shows, episodes and images deleted, then the program started again on
// it, as a station would start on a site that has no show yet.
class EpisodeWithoutShowTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartedProgram::SetUp());
        for (const int16_t f : {43, 44, 45}) {
            ASSERT_NO_FATAL_FAILURE(recordstest::emptyFile(f));
        }
        answer = mb::vbYes;
        main->Unload(1);
        ASSERT_NO_FATAL_FAILURE(StartedProgram::SetUp());
        ASSERT_TRUE(main->TexteArticle[article::texte::CodeEmission]->Text().trimmed().isEmpty())
            << "the episode page of a site without shows names no show";
        questions.clear();
        answer = mb::vbYes;
    }

    static int episodesStored() {
        int count = 0;
        for (int16_t s = recordstest::call(op::GetFirst, 44); s == 0;
             s = recordstest::call(op::GetNext, 44)) {
            ++count;
        }
        return count;
    }
};

} // namespace

// "Créer" on the episode page, a title, then each road that saves the page: the menu's
// "Enregistrer", and Yes to the question of the "Ajouter" image about the unsaved page. Each is
// refused with words, writes nothing, and the page keeps its title and its flag.
TEST_F(EpisodeWithoutShowTest, AnEpisodeUnderNoShowIsRefusedWithWords) {
    struct Road {
        const char* name;
        std::function<void(Frm_Main&)> save;
        QStringList asked;
    };
    const Road roads[] = {
        {"the menu's Enregistrer", [](Frm_Main& m) { m.Mnu05Enregistrer_Click(); }, {kNoShow}},
        {"Yes to the Ajouter image's question",
         [](Frm_Main& m) { m.ImageAdd_Click(1); },
         {kSaveEpisode, kNoShow}},
    };
    main->SftTabsMain->setCurrentIndex(1);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        questions.clear();
        main->Mnu05Creer_Click();
        ASSERT_EQ(questions, QStringList{kNewEpisode});
        main->TexteArticle[article::texte::Titre]->setText(u"Épisode sans émission"_s);
        ASSERT_TRUE(Frm_Main::PbBArticleModifie);
        const int32_t rows = episodes->rowCount();
        questions.clear();
        road.save(*main);
        EXPECT_EQ(questions, road.asked);
        EXPECT_EQ(episodesStored(), 0) << "nothing is written in the episodes' file";
        EXPECT_EQ(episodes->rowCount(), rows) << "no row is left for a record not written";
        EXPECT_TRUE(main->TexteArticle[article::texte::Code]->Text().trimmed().isEmpty());
        EXPECT_EQ(main->TexteArticle[article::texte::Titre]->Text(), u"Épisode sans émission"_s);
        EXPECT_TRUE(Frm_Main::PbBArticleModifie) << "the page keeps what it holds";
    }
}
