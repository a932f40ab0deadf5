// The demo site's episode sounds carry the tags an import from their pages gives (the converted
// one, the automatic tagging's: demo_site_auto_tags_test.cpp): the episode page's "Tag mp3..."
// button on the started program shows every page of the window filled.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "started_program.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;

namespace {

class DemoSiteTagsTest : public testsupport::StartedProgram {
protected:
    void TearDown() override {
        FrmTagMP3::unload();
        testsupport::StartedProgram::TearDown();
    }
};

TEST_F(DemoSiteTagsTest, TagButtonShowsEveryPageFilledForADemoEpisode) {
    // The user picks the summer show, then its second episode.
    const int32_t show = shows->searchColumn(1, 0, -1, u"POD00001"_s);
    ASSERT_GT(show, 0);
    main->fpSpreadEmission_Click(1, show);
    const int32_t episode = episodes->searchColumn(1, 0, -1, u"ART00002"_s);
    ASSERT_GT(episode, 0);
    main->fpSpreadArticle_Click(1, episode);
    const QString sound = main->TexteArticle[article::texte::FichierSon]->Text();
    ASSERT_TRUE(sound.endsWith(u"ART00002.mp3"_s)) << sound.toStdString();

    main->CommandArticle_Click(article::commande::TagMp3);
    QCoreApplication::processEvents();
    FrmTagMP3* w = FrmTagMP3::instance();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->TxtMp3File.text(), sound);

    // "Tags".
    const std::pair<platform::controls::TextBox*, QString> fields[] = {
        {w->TexteArtiste, u"Hélène Durand"_s},
        {w->TexteTitre, u"L'orage d'août"_s},
        {w->TexteSousTitre, u"Podcast"_s},
        {w->TexteLangue, u"French (France): fr-fr"_s},
        {w->TexteAnnee, u"2026"_s},
        {w->TexteEditeur, u"Radio Tarvik Démo"_s},
        {w->TexteComposer, u"Hélène Durand"_s},
        {w->TexteCopyright, u"© Radio Tarvik Démo"_s},
        {w->TexteOwner, u"Hélène Durand"_s},
        {w->TexteUniqueFileIdentifier, u"http://radio.example/guid/ART00002"_s},
        {w->TexteSoftware, u"Tarvik"_s},
    };
    for (const auto& [box, text] : fields) {
        EXPECT_EQ(box->Text(), text) << box->objectName().toStdString();
    }
    EXPECT_EQ(w->ComboGenre->Text(), u"Actualités"_s);
    EXPECT_EQ(w->DTPickerArticlePublicationDate->Value()->date(), QDate(2026, 6, 2));

    // "Commentaires": the first line of the episode's description.
    ASSERT_EQ(w->lstComments->topLevelItemCount(), 1);
    EXPECT_EQ(w->lstComments->topLevelItem(0)->text(0), u"Description du commentaire"_s);
    EXPECT_EQ(w->TxtComment->Text(), u"Quand le ciel gronde sur la côte."_s);

    // "Images": the show's image.
    ASSERT_EQ(w->lstImages->topLevelItemCount(), 1);
    EXPECT_EQ(w->lstImages->topLevelItem(0)->text(0), u"Description de l'image"_s);
    EXPECT_EQ(w->lstImages->topLevelItem(0)->text(2), u"image/jpeg"_s);
    EXPECT_FALSE(w->imgV2->pixmap().isNull());

    // "Fichier": the sound's facts.
    for (const QLabel* label : w->LabelFileInfo) {
        EXPECT_FALSE(label->text().isEmpty()) << label->objectName().toStdString();
    }
    EXPECT_EQ(w->LabelFileInfo[2]->text(), u"Version: MPEG 1 Layer 3"_s);
    EXPECT_EQ(w->LabelFileInfo[3]->text(), u"Encoding: 128 KBit "_s);
}

} // namespace
