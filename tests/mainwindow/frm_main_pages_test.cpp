/*
 * Checks the show and episode pages of the main window against tables of expected controls, texts,
 * states and list entries. The first fixture works on the window alone and loads the options
 * window only in the tests that need filled lists. The second runs the whole start-up and has a
 * probe copy values at one chosen step, which its test compares afterwards. That split matters
 * because the date pickers are empty in a window that has not been through the start-up, and
 * because later steps could change what the probe saw.
 */
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "look/slider.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"
#include "started_program.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::ComboBox;
using platform::controls::DTPicker;
using platform::controls::TextBox;

namespace {

// Gives the tests the main window and three helpers: two that find a control's visible text and
// its sub-tab by walking the widget tree, and one that loads the options window. The lists of the
// pages stay unfilled until that last helper has run, so a test that reads them must call it
// first.
class FrmMainPagesTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        main = Frm_Main::instance();
        main->show();
    }
    // The text a user reads for a control: its caption, or the label that names it.
    QString textOf(const QWidget* control) const {
        // Buttons and labels carry their own text, so they are answered before the buddy search.
        // For other controls the label is found backwards, from label to control, because Qt
        // stores the buddy link on the label. A control that no label names gives an empty string.
        if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            return button->text();
        }
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            return label->text();
        }
        for (const QLabel* label : main->findChildren<QLabel*>()) {
            if (label->buddy() == control) {
                return label->text();
            }
        }
        return QString();
    }
    // The text of the sub-tab of grid page `grid` that holds the control, empty when none does.
    QString subTabOf(const QWidget* control, size_t grid) const {
        const platform::controls::SftTabs* tabs = main->SftTabsSsMenu[grid];
        for (int k = 0; k < tabs->count(); ++k) {
            // isAncestorOf looks through all levels, so a control nested in a frame, such as
            // ImageImage, is found as well. It does not depend on visibility, which lets the test
            // check sub-tabs that are not current. A control that sits on the other grid gives an
            // empty string and so fails the comparison with the expected name.
            if (tabs->page(k)->isAncestorOf(control)) {
                return tabs->tabText(k);
            }
        }
        return QString();
    }
    // Loads the options window, whose load fills the value lists of both windows.
    FrmSetup* chargerOptions() {
        // Both folder globals are set before instance(), so that a load started by that call finds
        // them in a known state. To load a second time, a test has to unload the window first, as
        // the list test does.
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        Lib_Public::PbSDossierSettings.clear();
        return FrmSetup::instance();
    }
    Frm_Main* main = nullptr;
};

// Bits that are tested separately: kReadOnly is compared with Locked() and kCache with isHidden().
// kNormal therefore expects an unlocked control that is not hidden, and it is a real expectation,
// not a skipped check.
enum PageControlState : unsigned { kNormal = 0, kReadOnly = 1, kCache = 2 };

// One row of the page table. For text and tooltip, nullptr means that nothing is compared, while
// an empty string demands an empty text; the row of CommandEmission_8, for example, requires that
// the button has no tooltip. The grid is the index into SftTabsSsMenu, 0 for the show page and 1
// for the episode page.
struct ExpectedControl {
    const QWidget* control;
    const char16_t* name;
    size_t grid;
    const char16_t* subTab;
    const char16_t* text;
    const char16_t* tooltip;
    unsigned state;
};

// Only text boxes and combo boxes are asked for their lock here. Any other control counts as not
// read-only, so a row that gives kReadOnly to a button or a slider would fail.
bool readOnly(const QWidget* control) {
    if (const auto* box = qobject_cast<const TextBox*>(control)) {
        return box->Locked();
    }
    if (const auto* combo = qobject_cast<const ComboBox*>(control)) {
        return combo->Locked();
    }
    return false;
}

TEST_F(FrmMainPagesTest, EveryPageControlSitsOnItsSubTabWithItsTexts) {
    const auto& te = main->TexteEmission;
    const auto& ce = main->CommandEmission;
    const auto& ta = main->TexteArticle;
    const auto& ca = main->CommandArticle;
    // The array index and the object name are written separately in each row, so two controls
    // swapped in an array are noticed even if they look alike. Controls without a caption or a
    // naming label, such as the time pickers and the sliders, have nullptr as their text. To add a
    // control to one of the arrays checked below, add its row here too.
    const ExpectedControl expected[] = {
        // The show page.
        {te[0], u"TexteEmission_0", 0, u"Requis", u"Code", nullptr, kReadOnly},
        {te[1], u"TexteEmission_1", 0, u"Requis", u"Libellé", nullptr, kNormal},
        {te[2], u"TexteEmission_2", 0, u"Requis", u"Sujet", nullptr, kNormal},
        {te[3], u"TexteEmission_3", 0, u"Requis", u"Lien sur le web", nullptr, kNormal},
        {te[4], u"TexteEmission_4", 0, u"Requis", u"Publication (GMT)", nullptr, kNormal},
        {te[22], u"TexteEmission_22", 0, u"Requis", u"Nom des fichiers son", nullptr, kNormal},
        {main->DTPickerEmissionPublicationDate[publication::Date],
         u"DTPickerEmissionPublicationDate_0", 0, u"Requis", u"Date de publication", nullptr,
         kNormal},
        {main->DTPickerEmissionPublicationDate[publication::Heure],
         u"DTPickerEmissionPublicationDate_1", 0, u"Requis", nullptr, nullptr, kNormal},
        {main->CheckEmission[emission::coche::APublier], u"CheckEmission_0", 0, u"Requis",
         u"A publier", nullptr, kNormal},
        {main->CheckEmission[emission::coche::SonSeulement], u"CheckEmission_4", 0, u"Requis",
         u"Ne publier que le son", nullptr, kNormal},
        {main->RTFEmission[emission::riche::Description], u"RTFEmission_0", 0, u"Requis",
         u"Description", nullptr, kNormal},
        {ce[0], u"CommandEmission_0", 0, u"Requis", u"...", u"Tester l'adresse...", kNormal},
        {ce[1], u"CommandEmission_1", 0, u"Requis", u"...", u"Date GMT", kNormal},
        {ce[3], u"CommandEmission_3", 0, u"Requis", u"Articles...",
         u"Liste des articles de l'émission", kCache},
        {ce[8], u"CommandEmission_8", 0, u"Requis", u"Publier", u"", kNormal},
        {ce[12], u"CommandEmission_12", 0, u"Requis", u"...", u"Liste des formats disponibles",
         kNormal},
        {ce[13], u"CommandEmission_13", 0, u"Requis", u"Tester...", u"Affiche le nom du fichier",
         kNormal},
        {te[9], u"TexteEmission_9", 0, u"Optionnels", u"WebMaster", nullptr, kNormal},
        {te[10], u"TexteEmission_10", 0, u"Optionnels", u"Copyright", nullptr, kNormal},
        {te[11], u"TexteEmission_11", 0, u"Optionnels", u"Editeur", nullptr, kNormal},
        {te[12], u"TexteEmission_12", 0, u"Optionnels", u"Catégorie", nullptr, kNormal},
        {te[13], u"TexteEmission_13", 0, u"Optionnels", u"Domaine", nullptr, kNormal},
        {te[14], u"TexteEmission_14", 0, u"Optionnels", u"Journaliste", nullptr, kNormal},
        {main->ComboEmission[emission::combo::Langue], u"ComboEmission_1", 0, u"Optionnels",
         u"Langue", nullptr, kNormal},
        {main->ComboEmission[emission::combo::Encodage], u"ComboEmission_2", 0, u"Optionnels",
         u"Encodage", nullptr, kNormal},
        {te[5], u"TexteEmission_5", 0, u"FTP", u"Serveur", nullptr, kNormal},
        {te[23], u"TexteEmission_23", 0, u"FTP", u"Port", nullptr, kNormal},
        {te[6], u"TexteEmission_6", 0, u"FTP", u"Utilisateur", nullptr, kNormal},
        {te[7], u"TexteEmission_7", 0, u"FTP", u"Mot de passe", nullptr, kNormal},
        {te[8], u"TexteEmission_8", 0, u"FTP", u"Dossier", nullptr, kNormal},
        {main->ComboEmission[emission::combo::Connexion], u"ComboEmission_0", 0, u"FTP",
         u"Connexion", nullptr, kNormal},
        {ce[2], u"CommandEmission_2", 0, u"FTP", u"...", u"Tester la connexion...", kNormal},
        {ce[4], u"CommandEmission_4", 0, u"FTP", u"Serveur...", u"Sélectionner un serveur FTP",
         kNormal},
        {te[15], u"TexteEmission_15", 0, u"Image", u"Titre", nullptr, kNormal},
        {te[16], u"TexteEmission_16", 0, u"Image", u"Lien", nullptr, kNormal},
        {te[17], u"TexteEmission_17", 0, u"Image", u"Fichier local", nullptr, kReadOnly},
        {te[18], u"TexteEmission_18", 0, u"Image", u"URL", nullptr, kNormal},
        {te[19], u"TexteEmission_19", 0, u"Image", u"Largeur", nullptr, kReadOnly},
        {te[20], u"TexteEmission_20", 0, u"Image", u"Hauteur", nullptr, kReadOnly},
        {main->TexteEmissionImageLargeurDefault, u"TexteEmissionImageLargeurDefault", 0, u"Image",
         u"Valeurs par défaut ", nullptr, kReadOnly},
        {main->TexteEmissionImageHauteurDefault, u"TexteEmissionImageHauteurDefault", 0, u"Image",
         nullptr, nullptr, kReadOnly},
        {main->TexteEmissionImageTaille, u"TexteEmissionImageTaille", 0, u"Image",
         u"Taille du fichier", nullptr, kReadOnly},
        {main->TexteEmissionImageFormat, u"TexteEmissionImageFormat", 0, u"Image",
         u"Format de l'image", nullptr, kReadOnly},
        {main->CheckEmission[emission::coche::ProportionsImage], u"CheckEmission_1", 0, u"Image",
         u"Verrouiller les proportions", nullptr, kNormal},
        {main->CheckEmission[emission::coche::ImageAPublier], u"CheckEmission_2", 0, u"Image",
         u"A publier", nullptr, kNormal},
        {main->RTFEmission[emission::riche::DescriptionImage], u"RTFEmission_1", 0, u"Image",
         u"Description", nullptr, kNormal},
        {main->OptionEmissionImageTaille[emission::taille::Recommandee],
         u"OptionEmissionImageTaille_0", 0, u"Image",
         u"Mettre l'image à la taille recommandée par RSS (88 x 31)", nullptr, kNormal},
        {main->OptionEmissionImageTaille[emission::taille::Maximale],
         u"OptionEmissionImageTaille_1", 0, u"Image",
         u"Mettre l'image à la taille maximale autorisée par RSS (144 x 400)", nullptr, kNormal},
        {main->OptionEmissionImageTaille[emission::taille::Libre], u"OptionEmissionImageTaille_2",
         0, u"Image", u"Dimensions libres", nullptr, kNormal},
        {main->SliderEmissionImageHorizontal, u"SliderEmissionImageHorizontal", 0, u"Image",
         nullptr, nullptr, kNormal},
        {main->SliderEmissionImageVertical, u"SliderEmissionImageVertical", 0, u"Image", nullptr,
         nullptr, kNormal},
        {ce[5], u"CommandEmission_5", 0, u"Image", u"...", u"Chercher une image...", kNormal},
        {ce[6], u"CommandEmission_6", 0, u"Image", u"Supprimer", u"Supprimer l'image", kNormal},
        {ce[7], u"CommandEmission_7", 0, u"Image", u"...", u"Tester l'adresse...", kNormal},
        {main->FrameEmissionImage, u"FrameEmissionImage", 0, u"Image", nullptr, nullptr, kCache},
        {main->ImageImage, u"ImageImage", 0, u"Image", nullptr, nullptr, kNormal},
        {main->PictureDefault, u"PictureDefault", 0, u"Image", nullptr, nullptr, kCache},
        {te[21], u"TexteEmission_21", 0, u"Flux", u"Modèle spécifique", nullptr, kNormal},
        {main->CheckEmission[emission::coche::FluxStandard], u"CheckEmission_3", 0, u"Flux",
         u"Utiliser le modèle standard", nullptr, kNormal},
        {main->ListViewEmission[0], u"ListViewEmission_0", 0, u"Flux", u"Liste des balises",
         nullptr, kNormal},
        {ce[9], u"CommandEmission_9", 0, u"Flux", u"...", u"", kNormal},
        {ce[10], u"CommandEmission_10", 0, u"Flux", u"Editer...", u"", kNormal},
        {ce[11], u"CommandEmission_11", 0, u"Flux", u"RAZ", u"", kCache},
        // The episode page.
        {ta[0], u"TexteArticle_0", 1, u"Requis", u"Code", nullptr, kReadOnly},
        {ta[1], u"TexteArticle_1", 1, u"Requis", u"Libellé", nullptr, kNormal},
        {ta[2], u"TexteArticle_2", 1, u"Requis", u"Sujet", nullptr, kNormal},
        {ta[3], u"TexteArticle_3", 1, u"Requis", u"Emission", nullptr, kReadOnly},
        {ta[4], u"TexteArticle_4", 1, u"Requis", u"Ordre", nullptr, kNormal},
        {ta[6], u"TexteArticle_6", 1, u"Requis", u"Lien", nullptr, kNormal},
        {ta[7], u"TexteArticle_7", 1, u"Requis", u"Publication (GMT)", nullptr, kNormal},
        {ta[20], u"TexteArticle_20", 1, u"Requis", u"Dernière publication", nullptr, kNormal},
        {main->LabelArticleLibEmission, u"LabelArticleLibEmission", 1, u"Requis",
         u"Libellé de l'émission", nullptr, kNormal},
        {main->ComboArticle[article::combo::ModePublication], u"ComboArticle_4", 1, u"Requis",
         u"Mode de publication", nullptr, kNormal},
        {main->DTPickerArticlePublicationDate[publication::Date],
         u"DTPickerArticlePublicationDate_0", 1, u"Requis", u"Date de publication", nullptr,
         kNormal},
        {main->DTPickerArticlePublicationDate[publication::Heure],
         u"DTPickerArticlePublicationDate_1", 1, u"Requis", nullptr, nullptr, kNormal},
        {main->CheckArticle[article::coche::APublier], u"CheckArticle_1", 1, u"Requis",
         u"A publier", nullptr, kNormal},
        {main->RTFArticle[article::riche::Description], u"RTFArticle_0", 1, u"Requis",
         u"Description", nullptr, kNormal},
        {ca[1], u"CommandArticle_1", 1, u"Requis", u"...", u"Tester l'adresse...", kNormal},
        {ca[2], u"CommandArticle_2", 1, u"Requis", u"...", u"Date GMT", kNormal},
        {ca[8], u"CommandArticle_8", 1, u"Requis", u"Publier", u"", kNormal},
        {ta[8], u"TexteArticle_8", 1, u"Optionnels", u"Auteur", nullptr, kNormal},
        {ta[9], u"TexteArticle_9", 1, u"Optionnels", u"Commentaires", nullptr, kNormal},
        {ta[10], u"TexteArticle_10", 1, u"Optionnels", u"Source", nullptr, kNormal},
        {ta[11], u"TexteArticle_11", 1, u"Optionnels", u"URL", nullptr, kNormal},
        {ta[12], u"TexteArticle_12", 1, u"Optionnels", u"Catégorie", nullptr, kNormal},
        {ta[13], u"TexteArticle_13", 1, u"Optionnels", u"Domaine", nullptr, kNormal},
        {ta[14], u"TexteArticle_14", 1, u"Optionnels", u"GUID", nullptr, kNormal},
        {ta[15], u"TexteArticle_15", 1, u"Optionnels", u"Journaliste", nullptr, kNormal},
        {main->CheckArticle[article::coche::LienPermanent], u"CheckArticle_0", 1, u"Optionnels",
         u"Lien permanent", nullptr, kNormal},
        {ca[3], u"CommandArticle_3", 1, u"Optionnels", u"...", u"Tester l'adresse...", kNormal},
        {ca[4], u"CommandArticle_4", 1, u"Optionnels", u"...",
         u"Créer un GUID (Globally Unique IDentifier)", kNormal},
        {ta[5], u"TexteArticle_5", 1, u"Son", u"Morceau Tarvik", nullptr, kReadOnly},
        {ta[18], u"TexteArticle_18", 1, u"Son", nullptr, nullptr, kReadOnly},
        {ta[16], u"TexteArticle_16", 1, u"Son", u"Fichier local", nullptr, kReadOnly},
        {ta[17], u"TexteArticle_17", 1, u"Son", u"Nom URL", nullptr, kNormal},
        {main->CheckArticle[article::coche::SonPublie], u"CheckArticle_3", 1, u"Son", u"Son publié",
         nullptr, kNormal},
        {main->ComboArticle[article::combo::Type], u"ComboArticle_0", 1, u"Son", u"Type", nullptr,
         kReadOnly},
        {main->ComboArticle[article::combo::Frequence], u"ComboArticle_1", 1, u"Son", u"Fréquence",
         nullptr, kReadOnly},
        {main->ComboArticle[article::combo::Format], u"ComboArticle_2", 1, u"Son", u"Format",
         nullptr, kReadOnly},
        {main->ComboArticle[article::combo::BitRate], u"ComboArticle_3", 1, u"Son", u"BitRate",
         nullptr, kReadOnly},
        {main->TexteArticleFichierTaille, u"TexteArticleFichierTaille", 1, u"Son", u"Taille",
         nullptr, kReadOnly},
        {main->TexteArticleFichierDuree, u"TexteArticleFichierDuree", 1, u"Son", u"Durée", nullptr,
         kReadOnly},
        {main->PictureBMPCartouche[0], u"PictureBMPCartouche_0", 1, u"Son", nullptr, nullptr,
         kNormal},
        {main->ImageBtnMenu[0], u"ImageBtnMenu_0", 1, u"Son", nullptr, nullptr, kNormal},
        {main->ImageBtnMenu[1], u"ImageBtnMenu_1", 1, u"Son", nullptr, nullptr, kNormal},
        {ca[0], u"CommandArticle_0", 1, u"Son", u"...", u"Charger la fiche Tarvik", kNormal},
        {ca[5], u"CommandArticle_5", 1, u"Son", u"...", u"Chercher le fichier....", kNormal},
        {ca[6], u"CommandArticle_6", 1, u"Son", u"Supprimer", u"", kNormal},
        {ca[7], u"CommandArticle_7", 1, u"Son", u"Convertir", u"Convertir le son Tarvik...",
         kNormal},
        {ca[12], u"CommandArticle_12", 1, u"Son", u"Spectre", u"Afficher le spectre", kNormal},
        {ca[13], u"CommandArticle_13", 1, u"Son", u"Tag mp3...", u"Gérer les Tags le fichier",
         kNormal},
        {ta[19], u"TexteArticle_19", 1, u"Flux", u"Modèle spécifique", nullptr, kNormal},
        {main->CheckArticle[article::coche::FluxStandard], u"CheckArticle_2", 1, u"Flux",
         u"Utiliser le modèle standard", nullptr, kNormal},
        {main->ListViewArticle[0], u"ListViewArticle_0", 1, u"Flux", u"Liste des balises", nullptr,
         kNormal},
        {ca[9], u"CommandArticle_9", 1, u"Flux", u"...", u"Chercher le fichier....", kNormal},
        {ca[10], u"CommandArticle_10", 1, u"Flux", u"Editer...", u"", kNormal},
        {ca[11], u"CommandArticle_11", 1, u"Flux", u"RAZ", u"", kCache},
    };
    // Collects the controls the table names, so that the loop can be checked in the other
    // direction afterwards: from the window's arrays back to the table.
    QSet<const QWidget*> seen;
    for (const ExpectedControl& a : expected) {
        const QString name = QString::fromUtf16(a.name);
        SCOPED_TRACE(name.toStdString());
        // Stops the test at once, since the lines below dereference the pointer.
        ASSERT_NE(a.control, nullptr);
        seen.insert(a.control);
        EXPECT_EQ(a.control->objectName(), name);
        EXPECT_EQ(subTabOf(a.control, a.grid), QString::fromUtf16(a.subTab));
        if (a.text != nullptr) {
            EXPECT_EQ(textOf(a.control), QString::fromUtf16(a.text));
        }
        if (a.tooltip != nullptr) {
            EXPECT_EQ(a.control->toolTip(), QString::fromUtf16(a.tooltip));
        }
        EXPECT_EQ(readOnly(a.control), (a.state & kReadOnly) != 0);
        // isHidden() is true for a control hidden itself, not for one that is invisible because
        // its sub-tab is not current. With isVisible() the controls of all other sub-tabs would
        // look hidden.
        EXPECT_EQ(a.control->isHidden(), (a.state & kCache) != 0);
    }
    // Every element of every array of the pages is in the table.
    const auto everyArray = [&](const auto& tableau) {
        for (const auto* control : tableau) {
            EXPECT_TRUE(seen.contains(control)) << control->objectName().toStdString();
        }
    };
    everyArray(main->TexteEmission);
    everyArray(main->ComboEmission);
    everyArray(main->CheckEmission);
    everyArray(main->RTFEmission);
    everyArray(main->DTPickerEmissionPublicationDate);
    everyArray(main->OptionEmissionImageTaille);
    everyArray(main->CommandEmission);
    everyArray(main->TexteArticle);
    everyArray(main->ComboArticle);
    everyArray(main->CheckArticle);
    everyArray(main->RTFArticle);
    everyArray(main->DTPickerArticlePublicationDate);
    everyArray(main->CommandArticle);
    everyArray(main->ImageBtnMenu);
}

// Fixes the state of the show page before any picture is loaded. The slider limits 88 to 144 and
// 31 to 400 are the same numbers as in the captions of the two fixed size options, so a change to
// one of them concerns the other as well.
TEST_F(FrmMainPagesTest, TheShowPageStartsAsDesigned) {
    // The image: free size with the lock ticked, both sliders disabled at their saved values
    // and sizes.
    EXPECT_FALSE(main->OptionEmissionImageTaille[emission::taille::Recommandee]->isChecked());
    EXPECT_FALSE(main->OptionEmissionImageTaille[emission::taille::Maximale]->isChecked());
    EXPECT_TRUE(main->OptionEmissionImageTaille[emission::taille::Libre]->isChecked());
    EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->Value(), 1);
    struct SliderCase {
        const Slider* slider;
        int32_t value, max, min, style;
        QSize size;
    };
    // Style is 0 for the horizontal slider and 1 for the vertical one. The vertical slider starts
    // at 88, not at its minimum of 31, so its start value must not be derived from its range.
    for (const SliderCase& g :
         {SliderCase{main->SliderEmissionImageHorizontal, 88, 144, 88, 0, QSize(145, 20)},
          SliderCase{main->SliderEmissionImageVertical, 88, 400, 31, 1, QSize(20, 191)}}) {
        SCOPED_TRACE(g.slider->objectName().toStdString());
        EXPECT_EQ(g.slider->Value(), g.value);
        EXPECT_EQ(g.slider->Max(), g.max);
        EXPECT_EQ(g.slider->Min(), g.min);
        EXPECT_EQ(g.slider->Style(), g.style);
        EXPECT_FALSE(g.slider->Enabled());
        EXPECT_EQ(g.slider->size(), g.size);
    }
    // The FTP password shows "*" for every character; the connection modes are listed.
    TextBox* password = main->TexteEmission[emission::texte::MotDePasse];
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The echo mode only says that the characters are masked; which character stands for them is
    // decided by the style. The password box is passed along because a style may answer
    // differently for each widget.
    EXPECT_EQ(
        password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
        u'*');
    // The count is asserted first, so the entries at 0 and 1 exist when they are read.
    ASSERT_EQ(main->ComboEmission[emission::combo::Connexion]->ListCount(), 2);
    EXPECT_EQ(main->ComboEmission[emission::combo::Connexion]->List(0), u"Active"_s);
    EXPECT_EQ(main->ComboEmission[emission::combo::Connexion]->List(1), u"Passive"_s);
    // A date and a time of day, no value until the start-up gives them one.
    for (const auto& pickers :
         {main->DTPickerEmissionPublicationDate, main->DTPickerArticlePublicationDate}) {
        EXPECT_EQ(pickers[0]->format(), DTPicker::Format::Date);
        EXPECT_EQ(pickers[1]->format(), DTPicker::Format::Time);
        EXPECT_FALSE(pickers[0]->Value().has_value());
    }
    // The preview frame lies on the image sub-tab where the layout expects it.
    EXPECT_EQ(platform::controls::SftTabs::left(main->FrameEmissionImage) > 0,
              main->SftTabsSsMenu[0]->currentPage() == 3);
}

// The four lists describe the sound file, so neither the keyboard nor the popup may change them,
// while setListIndex still must. A list with fewer than two entries would prove nothing: the Down
// key would have nowhere to go, and index 1 would not exist. That is why the count is asserted
// before the index is set.
TEST_F(FrmMainPagesTest, TheSoundFactsListsTakeOnlyWhatCodeChooses) {
    chargerOptions();
    for (int i = 0; i < 4; ++i) {
        ComboBox* facts = main->ComboArticle[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        ASSERT_GE(facts->ListCount(), 2);
        facts->setListIndex(0);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // sendEvent delivers the key directly and returns after it was handled, so the list needs
        // no focus and the event can live on the stack.
        QCoreApplication::sendEvent(facts, &down);
        facts->showPopup();
        EXPECT_EQ(facts->ListIndex(), 0);
        facts->setListIndex(1);
        EXPECT_EQ(facts->ListIndex(), 1);
    }
    // The publication mode is the user's choice.
    ComboBox* mode = main->ComboArticle[article::combo::ModePublication];
    // The counter-check: the same key event moves this list from 0 to 1. Without it, the unchanged
    // index above could also mean that the event has no effect on a combo box at all.
    mode->setListIndex(0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(mode, &down);
    EXPECT_EQ(mode->ListIndex(), 1);
}

TEST_F(FrmMainPagesTest, PlayAndStopGetTheirTooltipAndTheHand) {
    // Tooltips and cursor are expected after this call, so the test makes it directly instead of
    // running the whole start-up.
    main->CreationDesObjets();
    const std::array<QString, 2> infobulles{u"Play"_s, u"Stop"_s};
    for (size_t i = 0; i < main->ImageBtnMenu.size(); ++i) {
        const platform::controls::PictureBox* image = main->ImageBtnMenu[i];
        EXPECT_EQ(image->toolTip(), infobulles[i]);
        // cursor() falls back to the parent's cursor when a widget has none of its own. The
        // attribute shows that the hand was set on the picture itself.
        EXPECT_TRUE(image->testAttribute(Qt::WA_SetCursor));
        EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
    }
}

// Each page list must match its counterpart in the options window entry by entry, and its default
// is checked both as an index and as text. The literal counts are needed as well: two lists that
// lost the same entry would still be equal to each other. An entry inserted before a default, such
// as index 108 of the 116 encodings, shifts the expected index even though the text stays the
// same.
TEST_F(FrmMainPagesTest, ThePageListsTakeTheOptionsEntriesAndTheirDefaults) {
    const FrmSetup* setup = chargerOptions();
    struct ComboList {
        const ComboBox* page;
        const ComboBox* options;
        int count;
        int byDefault;
        const char16_t* text;
    };
    const ComboList lists[] = {
        {main->ComboEmission[emission::combo::Langue], setup->ComboEmissionLangue, 96, 33,
         u"French (France): fr-fr"},
        {main->ComboEmission[emission::combo::Encodage], setup->ComboEmissionEncodage, 116, 108,
         u"Unicode (UTF-8)"},
        {main->ComboArticle[article::combo::Type], setup->ComboArticleType, 9, 2, u"audio/mpeg"},
        {main->ComboArticle[article::combo::Frequence], setup->ComboPodCastSonFrequence, 2, 0,
         u"44100"},
        {main->ComboArticle[article::combo::Format], setup->ComboPodcastSonFormat, 4, 0, u"mp3"},
        {main->ComboArticle[article::combo::BitRate], setup->ComboPodCastSonBitRate, 6, 2, u"128"},
    };
    for (const ComboList& l : lists) {
        SCOPED_TRACE(l.page->objectName().toStdString());
        // Both counts are asserted so that the loop below reads no index outside either list.
        ASSERT_EQ(l.page->ListCount(), l.count);
        ASSERT_EQ(l.options->ListCount(), l.count);
        for (int i = 0; i < l.count; ++i) {
            EXPECT_EQ(l.page->List(i), l.options->List(i)) << i;
        }
        EXPECT_EQ(l.page->ListIndex(), l.byDefault);
        EXPECT_EQ(l.page->Text(), QString::fromUtf16(l.text));
    }
    const ComboBox* modes = main->ComboArticle[article::combo::ModePublication];
    ASSERT_EQ(modes->ListCount(), 3);
    EXPECT_EQ(modes->List(0), u"A une date précise"_s);
    EXPECT_EQ(modes->List(1), u"A la première diffusion"_s);
    EXPECT_EQ(modes->List(2), u"A chaque diffusion"_s);
    EXPECT_EQ(modes->ListIndex(), 2);
    // A second load fills them again from empty: nothing is listed twice.
    FrmSetup::unload();
    // No event loop runs between these lines, so a deletion requested with deleteLater would stay
    // pending. Sending the deferred deletes by hand, for all receivers, completes it before the
    // window is loaded again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    chargerOptions();
    EXPECT_EQ(main->ComboEmission[emission::combo::Langue]->ListCount(), 96);
    EXPECT_EQ(modes->ListCount(), 3);
}

TEST_F(FrmMainPagesTest, OptionsShowsTheOptionsWindowOwnedByTheMainWindow) {
    FrmSetup* setup = chargerOptions();
    // The menu item and its shortcut Ctrl+O, in turn.
    main->activateWindow();
    // A window shortcut fires only while its window is active, so the main window is made active
    // before the first key click.
    QApplication::setActiveWindow(main);
    // The passes alternate between showing by the menu item and hiding by Ctrl+O, so each route
    // starts from the state the other one left. The loop ends with the window hidden, which is why
    // the item is triggered once more before the ownership checks.
    for (bool visible : {true, false, true, false}) {
        if (visible) {
            main->Mnu01Options->trigger();
        } else {
            QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
        }
        EXPECT_EQ(setup->isVisible(), visible);
    }
    main->Mnu01Options->trigger();
    // A window of its own, above the main window and going with it.
    EXPECT_TRUE(setup->isWindow());
    // The native handle exists once the window has been shown, and it is dereferenced on the next
    // line.
    ASSERT_NE(setup->windowHandle(), nullptr);
    // The transient parent is a link between native windows: it places the options window above
    // the main one without making it a QObject child. The null parent checked next is the other
    // half of that arrangement.
    EXPECT_EQ(setup->windowHandle()->transientParent(), main->windowHandle());
    EXPECT_EQ(setup->parent(), nullptr) << "the main window's unload does not destroy it";
}

} // namespace

namespace {

// The whole start-up on the demo site, watched from the placeholder step, the one that follows
// the pickers' and the preview frame's.
class FrmMainPagesStartTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // The probe must be in place before StartedProgram::SetUp(), which runs the start-up it
        // listens to. It is told the names of the steps reached and reacts to one of them, the
        // first time only. Values are copied here, not read in the test, so later steps cannot
        // alter the evidence.
        m_probe.emplace([this](const QString& procedure) {
            if (procedure != u"Frm_Main:InitGeneralBalises"_s || m_vu) {
                return;
            }
            m_vu = true;
            Frm_Main* m = Frm_Main::instance();
            // The clock is read when the pickers are, not when the test body runs, so the time the
            // rest of the start-up takes does not count in the comparison.
            m_now = QDateTime::currentDateTime();
            for (size_t i = 0; i < 2; ++i) {
                m_emission[i] = m->DTPickerEmissionPublicationDate[i]->Value();
                m_article[i] = m->DTPickerArticlePublicationDate[i]->Value();
            }
            const QWidget* image = m->FrameEmissionImage->parentWidget();
            // Qt keeps child widgets in stacking order, the first being the lowest. The first
            // direct child is therefore the one behind all its siblings. value(0) gives nullptr
            // for an empty list, which the test would then report as a mismatch.
            m_premier = image->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).value(0);
        });
        StartedProgram::SetUp();
        // Ends the watching once the start-up is over; the test body works with the copied values
        // alone.
        m_probe.reset();
    }
    // An optional, so that the guard can begin inside SetUp() and end before the test body, not
    // with the fixture's own lifetime.
    std::optional<program::EntryProbeGuard> m_probe;
    bool m_vu = false;
    QDateTime m_now;
    // An empty element means either that the picker had no value or that the probe never ran. m_vu
    // tells the two apart, so the test checks it first.
    std::array<std::optional<QDateTime>, 2> m_emission;
    std::array<std::optional<QDateTime>, 2> m_article;
    const QWidget* m_premier = nullptr;
};

TEST_F(FrmMainPagesStartTest, ThePickersTakeTodayAndNowAndThePreviewGoesBehind) {
    // Without this check, a step that was renamed or never reached would show up as empty pickers
    // and a null widget, which points to the wrong cause.
    ASSERT_TRUE(m_vu) << "the placeholder step tells the entry probe it was reached";
    EXPECT_EQ(m_premier, main->FrameEmissionImage);
    for (const auto& pickers : {m_emission, m_article}) {
        // Both values are asserted because the lines below dereference the optionals, which is
        // undefined when they are empty.
        ASSERT_TRUE(pickers[0].has_value());
        ASSERT_TRUE(pickers[1].has_value());
        // The date picker holds the day at midnight, without a time of day. The time picker may be
        // up to 60 seconds older than m_now but not later: set at 10:00:05 and read at 10:00:20,
        // it gives 15, which passes.
        EXPECT_EQ(*pickers[0], QDateTime(m_now.date(), QTime(0, 0)));
        EXPECT_LE(pickers[1]->secsTo(m_now), 60);
        EXPECT_GE(pickers[1]->secsTo(m_now), 0);
    }
    // chargerOptions() is not called in this test, so the filled lists show that the start-up
    // loads them on its own.
    EXPECT_EQ(main->ComboEmission[emission::combo::Langue]->ListCount(), 96);
    EXPECT_EQ(main->ComboArticle[article::combo::ModePublication]->ListCount(), 3);
}

} // namespace
