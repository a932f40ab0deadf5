/*
 * Runs the import on the demo data through the running program: it opens a show, then one of its
 * episodes, opens the tag window from the episode page and clicks the import button. Several
 * expected texts are read from the main window's own fields, so those checks follow the demo data
 * instead of repeating it. The comments and pictures are counted on the tag component before the
 * click and compared afterwards.
 */
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "started_program.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;

namespace {

class TagDemoTest : public testsupport::StartedProgram {
protected:
    void TearDown() override {
        // The tag window is reached through static calls and is not owned by the fixture, so it is
        // dropped here, before the base class takes the program down.
        FrmTagMP3::unload();
        StartedProgram::TearDown();
    }

    // Compares column 1, trimmed, and returns the first match. Rows count from 1, which leaves 0
    // free to mean that the code is not in the grid.
    static int32_t rowOf(const platform::controls::FpSpread& grid, const QString& code) {
        for (int32_t r = 1; r <= grid.rowCount(); ++r) {
            if (grid.cellText(1, r).trimmed() == code) {
                return r;
            }
        }
        return 0;
    }
};

// "Importer" on the demo's first episode, whose show has an image.
TEST_F(TagDemoTest, ImportFillsTheFieldsAndAddsTheShowImage) {
    main->AfficherDetailDonnees(0, rowOf(*shows, u"POD00001"_s), u"Essai:Clic"_s);
    main->AfficherDetailDonnees(1, rowOf(*episodes, u"ART00001"_s), u"Essai:Clic"_s);
    const QString image = main->TexteEmission[emission::texte::FichierImage]->text();
    // Stops here if the show's page was not filled, since the picture checks below depend on this
    // image.
    ASSERT_TRUE(image.endsWith(u"POD00001.jpg"_s)) << image.toStdString();

    // The episode page's "Tag mp3..." button.
    main->CommandArticle_Click(article::commande::TagMp3);
    ASSERT_TRUE(FrmTagMP3::isLoaded());
    FrmTagMP3* w = FrmTagMP3::instance();
    ASSERT_TRUE(w->CommandImporter->isEnabled());
    // The demo's sounds carry tags already: the import adds one more comment and picture.
    platform::tags::TagComponent* tag = w->tagComponent();
    const int comments = tag->Comments().Count();
    const int pictures = tag->Pictures().Count();
    w->CommandImporter->click();

    EXPECT_EQ(w->TexteTitre->text(), u"Les vacances à la mer"_s);
    EXPECT_EQ(w->TexteSousTitre->text(),
              main->TexteArticle[article::texte::Sujet]->text().trimmed());
    EXPECT_EQ(w->ComboGenre->currentText(),
              main->TexteEmission[emission::texte::Categorie]->text());
    EXPECT_EQ(w->TexteUniqueFileIdentifier->text(),
              main->TexteArticle[article::texte::Guid]->text());
    EXPECT_EQ(w->TexteSoftware->text(), u"Tarvik"_s);
    EXPECT_EQ(w->TexteAnnee->text(), u"2026"_s);
    // Items count from 1, so the added comment sits at the old count plus one: with 1 before, it
    // is Item(2). The size is asserted first because the next line reads that item.
    ASSERT_EQ(tag->Comments().Count(), comments + 1);
    EXPECT_EQ(tag->Comments().Item(comments + 1).Text(), u"Plages, marées et crèmes solaires."_s);
    ASSERT_EQ(tag->Pictures().Count(), pictures + 1);
    const platform::tags::TagPicture& added = tag->Pictures().Item(pictures + 1);
    EXPECT_EQ(added.Description(), u"Description de l'image"_s);
    EXPECT_EQ(added.MimeType(), u"image/jpeg"_s);
    EXPECT_EQ(added.Image().size(), QSize(144, 100));
    EXPECT_EQ(w->lstImages->topLevelItemCount(), pictures + 1);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

} // namespace
