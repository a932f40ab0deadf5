#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "../records/started_program.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;

namespace {

class TagDemoTest : public recordstest::StartedProgram {
protected:
    void TearDown() override {
        FrmTagMP3::unload();
        StartedProgram::TearDown();
    }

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
    const QString image = main->TexteEmission[17]->text();
    ASSERT_TRUE(image.endsWith(u"POD00001.jpg"_s)) << image.toStdString();

    // The episode page's "Tag mp3..." button.
    main->CommandArticle_Click(13);
    ASSERT_TRUE(FrmTagMP3::isLoaded());
    FrmTagMP3* w = FrmTagMP3::instance();
    ASSERT_TRUE(w->CommandImporter->isEnabled());
    w->CommandImporter->click();

    EXPECT_EQ(w->TexteTitre->text(), u"Les vacances à la mer"_s);
    EXPECT_EQ(w->TexteSousTitre->text(), main->TexteArticle[2]->text().trimmed());
    EXPECT_EQ(w->ComboGenre->currentText(), main->TexteEmission[12]->text());
    EXPECT_EQ(w->TexteUniqueFileIdentifier->text(), main->TexteArticle[14]->text());
    EXPECT_EQ(w->TexteSoftware->text(), u"Tarvik"_s);
    EXPECT_EQ(w->TexteAnnee->text(), u"2026"_s);
    platform::tags::TagComponent* tag = w->tagComponent();
    ASSERT_EQ(tag->Comments().Count(), 1);
    EXPECT_EQ(tag->Comments().Item(1).Text(), u"Plages, marées et crèmes solaires."_s);
    ASSERT_EQ(tag->Pictures().Count(), 1);
    EXPECT_EQ(tag->Pictures().Item(1).MimeType(), u"image/jpeg"_s);
    EXPECT_EQ(tag->Pictures().Item(1).Image().size(), QSize(144, 100));
    EXPECT_EQ(w->lstImages->topLevelItemCount(), 1);
    EXPECT_TRUE(recordstest::errorEntries().isEmpty())
        << recordstest::errorEntries().join(u'\n').toStdString();
}

} // namespace
