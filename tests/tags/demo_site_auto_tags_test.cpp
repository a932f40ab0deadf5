// The demo site's converted episode sound (episode ART00001, linked to track 00000001) carries
// the tags the automatic tagging gives it, and the editor shows its comment and picture.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "platform/controls/list_view.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "started_program.h"
#include "tag_files.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;
using tagtest::python;

namespace {

// Paths are kept in the program's Windows form; toNativePath turns them into real ones before Qt
// or Python opens the file.
const QString kSon =
    u"C:\\Tarvik\\Local\\Serveur_Sons\\Feedmill\\00\\POD00001_ART00001_20260601.mp3"_s;
const QString kImage = u"C:\\Tarvik\\Shared\\Image\\Morceau\\00000001.jpg"_s;

class DemoSiteAutoTagsTest : public testsupport::StartedProgram {
protected:
    void TearDown() override {
        FrmTagMP3::unload();
        // A null receiver means every object: pending deferred deletions are carried out now,
        // while the started program still exists, and not after the base class has torn it down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::StartedProgram::TearDown();
    }
    QStringList reading(const QString& windowsPath) const {
        QStringList lines =
            python(tagtest::kTagsAndV1Reader, {platform::win::toNativePath(windowsPath)})
                .split(u'\n');
        // The order of frames in the file does not matter here, so both sides are sorted before
        // they are compared.
        lines.sort();
        return lines;
    }
};

TEST_F(DemoSiteAutoTagsTest, ConvertedSoundCarriesTheAutomaticTagsOfItsTrack) {
    const QString year = QString::number(QDate::currentDate().year());
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(site.readFile(kImage), QCryptographicHash::Md5).toHex());
    // One line per tag, as the reader prints them. The comment holds a literal backslash and n for
    // each line break, since reading() splits the output at real ones. The picture is compared
    // through its MD5, and the year and date are those of the day the test runs.
    QStringList expected{
        u"TPE1=ÉDITH PIAF"_s,
        u"TIT2=La vie en rose"_s,
        u"TCON=Speech"_s,
        u"TLAN=French (France): fr-fr"_s,
        u"TYER="_s + year,
        u"TDAT="_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s),
        u"TPUB=Radio Tarvik Démo"_s,
        u"TSSE=Tarvik"_s,
        u"COMM=Description du commentaire|La vie en rose\\nChanson d'été à la française.\\n"_s,
        u"APIC=Description de l'image|image/jpeg|"_s + md5,
        u"version=2.3"_s,
        u"v1=La vie en rose|ÉDITH PIAF||"_s + year + u'|',
    };
    expected.sort();
    ASSERT_FALSE(md5.isEmpty());
    EXPECT_EQ(reading(kSon), expected);

    // The program's own automatic tagging of the same sound without its tags gives the same.
    const QString copy = u"C:\\Tarvik\\Local\\copie.mp3"_s;
    // Tagging a copy leaves the site's own sound as it was. QFile::copy refuses an existing
    // target, so the name must be free.
    ASSERT_TRUE(QFile::copy(platform::win::toNativePath(kSon), platform::win::toNativePath(copy)));
    python(uR"(
import sys
from mutagen.id3 import ID3
ID3(sys.argv[1]).delete(sys.argv[1], delete_v1=True, delete_v2=True)
)"_s,
           {platform::win::toNativePath(copy)});
    // Proves the copy bare first, so that the tags read afterwards can only come from TaggageAuto.
    ASSERT_EQ(reading(copy), (QStringList{u"none"_s, u"v1="_s}));
    FrmTagMP3* w = FrmTagMP3::instance();
    w->TxtMp3File.setText(copy);
    w->TaggageAuto(0, u"00000001"_s);
    FrmTagMP3::unload();
    EXPECT_EQ(reading(copy), expected);
}

TEST_F(DemoSiteAutoTagsTest, TagButtonShowsTheNoteAndThePictureOfTheConvertedSound) {
    // The order is the user's: the show is chosen first, then the episode looked up in its list,
    // then the button pressed.
    main->fpSpreadEmission_Click(1, shows->searchColumn(1, 0, -1, u"POD00001"_s));
    const int32_t episode = episodes->searchColumn(1, 0, -1, u"ART00001"_s);
    ASSERT_GT(episode, 0);
    main->fpSpreadArticle_Click(1, episode);
    ASSERT_EQ(main->TexteArticle[article::texte::FichierSon]->Text(), kSon);
    main->CommandArticle_Click(article::commande::TagMp3);
    QCoreApplication::processEvents();
    FrmTagMP3* w = FrmTagMP3::instance();
    ASSERT_TRUE(w->isVisible());
    // Has to stop the test when the list is empty: topLevelItem(0) would be null on the next line.
    ASSERT_EQ(w->lstComments->topLevelItemCount(), 1);
    EXPECT_EQ(w->lstComments->topLevelItem(0)->text(0), u"Description du commentaire"_s);
    // Real line breaks here, where the reader above prints them escaped.
    EXPECT_EQ(w->TxtComment->Text(), u"La vie en rose\nChanson d'été à la française.\n"_s);
    ASSERT_EQ(w->lstImages->topLevelItemCount(), 1);
    EXPECT_EQ(w->lstImages->topLevelItem(0)->text(0), u"Description de l'image"_s);
    EXPECT_EQ(w->lstImages->topLevelItem(0)->text(2), u"image/jpeg"_s);
    EXPECT_FALSE(w->imgV2->pixmap().isNull());
}

} // namespace
