// The show page: the show's fields on the sub-tabs "Requis", "Optionnels", "FTP", "Image" and
// "Flux" under the show grid, with their labels, and the image preview's size controls.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <tuple>

#include "common/twips.h"
#include "look/slider.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_pages.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/container_fit.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/property_bag.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;

namespace {

// The image sub-tab keeps its right part for the preview frame (from 9240 across).
constexpr pages::Column kImageMilieu{5880, 6840};
// The fields start further right than in kImageMilieu to make room for longer labels: 7560 - 5880
// - 60 = 1620 twips against 900.
constexpr pages::Column kFactsImage{5880, 7560};
// Two such boxes and a gap of 60 make 1200 twips, the width of the format and file size boxes
// below them.
constexpr int kDefaultWidth = 570;
constexpr int kSizeWidth = 700;
// The sliders' saved sizes, in pixels.
constexpr QSize kSliderHorizontal(145, 20);
// At 15 twips a pixel the height is 2865 twips, so from row 0 the slider runs from 420 down to
// 3285.
constexpr QSize kSliderVertical(20, 191);
// At 15 twips a pixel the slider is 300 wide and ends at 9120, before the preview frame at 9240.
constexpr int kLeftSliderVertical = 8820;

// A slider as the window's host loads it: its saved properties, then its saved size.
Slider* slider(QWidget* page, const QString& name, int32_t max, int32_t min, int32_t style,
               QSize taille) {
    // Both sliders are loaded disabled and with the value 88, which lies in either range: 88 to
    // 144 for the horizontal one, 31 to 400 for the vertical one.
    auto* control = new Slider(page);
    control->setObjectName(name);
    platform::controls::PropertyBag saved;
    // An invalid default keeps every value in the bag.
    saved.WriteProperty(u"Value"_s, 88, QVariant());
    saved.WriteProperty(u"Max"_s, max, QVariant());
    saved.WriteProperty(u"Min"_s, min, QVariant());
    saved.WriteProperty(u"Enabled"_s, false, QVariant());
    // A style of 0 is left out of the bag, so loadSaved() finds no such entry; only the vertical
    // slider passes another style.
    if (style != 0) {
        saved.WriteProperty(u"Style"_s, style, QVariant());
    }
    // The size must be in the bag before loadSaved() runs. buildEmissionControls() later reads the
    // control's width and height back to place it.
    saved.setExtent(taille);
    control->loadSaved(saved);
    return control;
}

} // namespace

// Creates the controls under the pages of SftTabsSsMenu[0], which must exist by then, and stores
// them in the window's members. Each control belongs to its Qt parent, which deletes it.
void Frm_Main::buildEmissionControls() {
    // Named one by one: a helper of another file of a unity unit is never taken for one of them.
    using pages::Column, pages::kGauche, pages::kRight, pages::kFieldWidth, pages::kHauteur,
        pages::kButtonWidth, pages::line, pages::indexedName, pages::place, pages::labelFor,
        pages::readOnly, pages::list, pages::checkBox, pages::richText, pages::datePicker,
        pages::textIn, pages::buttonIn, pages::Flux, pages::flux;
    // The values are page indexes, so their order must be that of the sub-tabs. Position 2 is FTP
    // here but the sound on the episode page, hence an enum local to each method.
    enum SubTab { kRequis, kOptional, kFtp, kImage, kFlux };
    const auto page = [this](int k) { return SftTabsSsMenu[0]->page(k); };
    // Stores the box in TexteEmission and also returns it, so that a call can be wrapped in
    // readOnly() or followed directly by a setting of the box.
    const auto showText = [this](QWidget* p, int i, const QString& label, Column c, double rang,
                                 int width = 0) {
        return textIn(TexteEmission, u"TexteEmission"_s, p, i, label, c, rang, width);
    };
    const auto commande = [this](QWidget* p, int i, const QString& caption,
                                 const QString& infobulle, int left, double rang,
                                 int width = kButtonWidth) {
        return buttonIn(CommandEmission, u"CommandEmission"_s, p, i, caption, infobulle, left, rang,
                        width);
    };
    // A number is enough here, since the buttons placed with it are all in the left column: 2160 +
    // 3480 - 375 = 5265, ending at 5640 like a full-width field.
    const int aCote = kGauche.champ + kFieldWidth - kButtonWidth;
    // A field of 3480 - 375 - 45 = 3060 twips ends at 5220, 45 before the button beside it.
    const int champCourt = kFieldWidth - kButtonWidth - 45;

    // "Requis".
    QWidget* required = page(kRequis);
    readOnly(showText(required, emission::texte::Code, u"Code"_s, kGauche, 0, 1575));
    showText(required, emission::texte::Titre, u"Libellé"_s, kGauche, 1);
    showText(required, emission::texte::Sujet, u"Sujet"_s, kGauche, 2);
    showText(required, emission::texte::Lien, u"Lien sur le web"_s, kGauche, 3, champCourt);
    commande(required, emission::commande::TesterLien, u"..."_s, u"Tester l'adresse..."_s, aCote,
             3);
    DTPickerEmissionPublicationDate[publication::Date] =
        datePicker(required, indexedName(u"DTPickerEmissionPublicationDate"_s, publication::Date),
                   false, kGauche.champ, 4, 1575);
    // 1635 is the date picker's 1575 plus a gap of 60, so the time picker runs from 3795 to 4995.
    DTPickerEmissionPublicationDate[publication::Heure] =
        datePicker(required, indexedName(u"DTPickerEmissionPublicationDate"_s, publication::Heure),
                   true, kGauche.champ + 1635, 4, 1200);
    // The label comes after the pickers because it takes its name and its buddy from the date
    // picker; the time picker shares it.
    labelFor(required, u"Date de publication"_s, kGauche, line(4),
             DTPickerEmissionPublicationDate[publication::Date]);
    showText(required, emission::texte::PublicationGMT, u"Publication (GMT)"_s, kGauche, 5,
             champCourt);
    commande(required, emission::commande::DateGMT, u"..."_s, u"Date GMT"_s, aCote, 5);
    // Three controls share row 6: the box ends at 4860, the list button runs from 4920 to 5295 and
    // the test button from 5340 to 6015. The last one passes the column's edge at 5640, which
    // works because the right column's label is on row 0.
    showText(required, emission::texte::FormatSon, u"Nom des fichiers son"_s, kGauche, 6, 2700);
    commande(required, emission::commande::ListeFormats, u"..."_s,
             u"Liste des formats disponibles"_s, kGauche.champ + 2760, 6);
    commande(required, emission::commande::TesterFormat, u"Tester..."_s,
             u"Affiche le nom du fichier"_s, kGauche.champ + 3180, 6, 675);
    CheckEmission[emission::coche::APublier] =
        checkBox(required, indexedName(u"CheckEmission"_s, emission::coche::APublier),
                 u"A publier"_s, kGauche.champ, 7, 1500);
    CheckEmission[emission::coche::SonSeulement] =
        checkBox(required, indexedName(u"CheckEmission"_s, emission::coche::SonSeulement),
                 u"Ne publier que le son"_s, kGauche.champ, 8);
    // Seven rows from row 0 end at 420 + 2520 - 75 = 2865, which leaves 75 twips above the buttons
    // on row 7.
    RTFEmission[emission::riche::Description] =
        richText(required, indexedName(u"RTFEmission"_s, emission::riche::Description),
                 u"Description"_s, kRight, 0, 7);
    commande(required, emission::commande::Publier, u"Publier"_s, QString(), kRight.champ, 7, 1035);
    // The episodes of the show, kept hidden.
    commande(required, emission::commande::Articles, u"Articles..."_s,
             u"Liste des articles de l'émission"_s, kRight.champ + 1095, 7, 1035)
        ->hide();

    // "Optionnels".
    QWidget* optionals = page(kOptional);
    const std::array<QString, 6> optionalLabels{u"WebMaster"_s, u"Copyright"_s, u"Editeur"_s,
                                                u"Catégorie"_s, u"Domaine"_s,   u"Journaliste"_s};
    // The slots are counted from WebMaster, so the six constants of emission::texte must follow
    // each other in the order of the labels. A value inserted among them would put labels on the
    // wrong boxes.
    for (int k = 0; k < 6; ++k) {
        showText(optionals, emission::texte::WebMaster + k, optionalLabels[static_cast<size_t>(k)],
                 kGauche, k);
    }
    ComboEmission[emission::combo::Langue] =
        list(optionals, indexedName(u"ComboEmission"_s, emission::combo::Langue), u"Langue"_s,
             kRight, 0);
    ComboEmission[emission::combo::Encodage] =
        list(optionals, indexedName(u"ComboEmission"_s, emission::combo::Encodage), u"Encodage"_s,
             kRight, 1);

    // "FTP".
    QWidget* ftp = page(kFtp);
    showText(ftp, emission::texte::Serveur, u"Serveur"_s, kGauche, 0, champCourt);
    commande(ftp, emission::commande::TesterConnexion, u"..."_s, u"Tester la connexion..."_s, aCote,
             0);
    showText(ftp, emission::texte::Port, u"Port"_s, kGauche, 1, 900);
    showText(ftp, emission::texte::Utilisateur, u"Utilisateur"_s, kGauche, 2);
    // The mask is set on the box as soon as it is created, before any password is put in it.
    showText(ftp, emission::texte::MotDePasse, u"Mot de passe"_s, kGauche, 3)
        ->setPasswordMask(true);
    showText(ftp, emission::texte::Dossier, u"Dossier"_s, kGauche, 4);
    ComboEmission[emission::combo::Connexion] =
        list(ftp, indexedName(u"ComboEmission"_s, emission::combo::Connexion), u"Connexion"_s,
             kGauche, 5, 1575);
    // The order of these two calls sets the list positions, Active first and Passive second, so
    // code that works with the position depends on it.
    ComboEmission[emission::combo::Connexion]->AddItem(u"Active"_s);
    ComboEmission[emission::combo::Connexion]->AddItem(u"Passive"_s);
    commande(ftp, emission::commande::ChoisirServeur, u"Serveur..."_s,
             u"Sélectionner un serveur FTP"_s, kGauche.champ, 6, 1035);

    // "Image": the image record's fields on the left, the size controls in the middle, the
    // preview on the right.
    QWidget* image = page(kImage);
    constexpr int kDeleteWidth = 1035;
    showText(image, emission::texte::TitreImage, u"Titre"_s, kGauche, 0);
    showText(image, emission::texte::LienImage, u"Lien"_s, kGauche, 1, champCourt);
    commande(image, emission::commande::TesterLienImage, u"..."_s, u"Tester l'adresse..."_s, aCote,
             1);
    // Three controls share row 2. The box is 3060 - 1035 - 60 = 1965 wide and ends at 4125, the
    // search button runs from 4170 to 4545, and the delete button from 5265 - 1035 + 375 = 4605 to
    // 5640, the edge of the column. A change of kDeleteWidth moves all three together.
    readOnly(showText(image, emission::texte::FichierImage, u"Fichier local"_s, kGauche, 2,
                      champCourt - kDeleteWidth - 60));
    commande(image, emission::commande::ChercherImage, u"..."_s, u"Chercher une image..."_s,
             aCote - kDeleteWidth - 60, 2);
    commande(image, emission::commande::SupprimerImage, u"Supprimer"_s, u"Supprimer l'image"_s,
             aCote - kDeleteWidth + 375, 2, kDeleteWidth);
    showText(image, emission::texte::UrlImage, u"URL"_s, kGauche, 3);
    CheckEmission[emission::coche::ImageAPublier] =
        checkBox(image, indexedName(u"CheckEmission"_s, emission::coche::ImageAPublier),
                 u"A publier"_s, kGauche.champ, 4, 1500);
    // Two rows from row 5 end at 2220 + 645 = 2865, just above the first size option on row 7.
    RTFEmission[emission::riche::DescriptionImage] =
        richText(image, indexedName(u"RTFEmission"_s, emission::riche::DescriptionImage),
                 u"Description"_s, kGauche, 5, 2);
    // The position of a text is the slot of its radio button, so the order must agree with
    // emission::taille, whose Libre is used below to tick the free size.
    const std::array<QString, 3> sizes{
        u"Mettre l'image à la taille recommandée par RSS (88 x 31)"_s,
        u"Mettre l'image à la taille maximale autorisée par RSS (144 x 400)"_s,
        u"Dimensions libres"_s};
    for (size_t k = 0; k < sizes.size(); ++k) {
        auto* option = new QRadioButton(sizes[k], image);
        option->setObjectName(indexedName(u"OptionEmissionImageTaille"_s, static_cast<int>(k)));
        // The options take rows 7 to 9, with tops at 2940, 3300 and 3660. They start in the label
        // column and end at 180 + 8520 = 8700, before the vertical slider at 8820.
        place(option, kGauche.label, line(7 + static_cast<double>(k)), 8520, kHauteur);
        OptionEmissionImageTaille[k] = option;
    }
    // Radio buttons under one parent exclude each other, so ticking another option later unticks
    // this one.
    OptionEmissionImageTaille[emission::taille::Libre]->setChecked(true);

    readOnly(
        showText(image, emission::texte::LargeurImage, u"Largeur"_s, kImageMilieu, 0, kSizeWidth));
    readOnly(
        showText(image, emission::texte::HauteurImage, u"Hauteur"_s, kImageMilieu, 1, kSizeWidth));
    CheckEmission[emission::coche::ProportionsImage] =
        checkBox(image, indexedName(u"CheckEmission"_s, emission::coche::ProportionsImage),
                 u"Verrouiller les proportions"_s, kImageMilieu.label, 2, 2880);
    CheckEmission[emission::coche::ProportionsImage]->setValue(1);
    // The maximum is passed before the minimum. The ranges run between the two RSS sizes named in
    // the options: 88 to 144 in width, 31 to 400 in height.
    SliderEmissionImageHorizontal =
        slider(image, u"SliderEmissionImageHorizontal"_s, 144, 88, 0, kSliderHorizontal);
    SliderEmissionImageVertical =
        slider(image, u"SliderEmissionImageVertical"_s, 400, 31, 1, kSliderVertical);
    // The sliders keep their saved sizes; only their places are set here.
    for (const auto& [control, left, top] :
         {std::tuple{SliderEmissionImageHorizontal, kImageMilieu.label, line(3)},
          std::tuple{SliderEmissionImageVertical, kLeftSliderVertical, line(0)}}) {
        // place() sets a size along with the position and expects twips, so the slider's present
        // size in pixels is converted and handed back: at 15 twips a pixel, 145 by 20 becomes 2175
        // by 300.
        place(control, left, top, common::twips::fromPixels(control->width()),
              common::twips::fromPixels(control->height()));
    }
    // The picture's own width and height side by side under their label.
    auto* byDefault = labelFor(image, u"Valeurs par défaut "_s, kFactsImage, line(4), nullptr);
    // Makes a locked grey box outside the TexteEmission array and without a label, so the caller
    // keeps the pointer and adds the label where one is wanted.
    const auto greyed = [&](const QString& name, int left, double rang, int width) {
        auto* box = new platform::controls::TextBox(image);
        box->setObjectName(name);
        readOnly(box);
        place(box, left, line(rang), width, kHauteur);
        return box;
    };
    TexteEmissionImageLargeurDefault =
        greyed(u"TexteEmissionImageLargeurDefault"_s, kFactsImage.champ, 4, kDefaultWidth);
    // The height starts at 7560 + 570 + 60 = 8190 and ends at 8760, which leaves 60 twips before
    // the vertical slider.
    TexteEmissionImageHauteurDefault =
        greyed(u"TexteEmissionImageHauteurDefault"_s, kFactsImage.champ + kDefaultWidth + 60, 4,
               kDefaultWidth);
    // The label was made before its box, with no buddy, so the link is set now. For the same
    // reason labelFor() gave this label no object name.
    byDefault->setBuddy(TexteEmissionImageLargeurDefault);
    TexteEmissionImageFormat = greyed(u"TexteEmissionImageFormat"_s, kFactsImage.champ, 5, 1200);
    labelFor(image, u"Format de l'image"_s, kFactsImage, line(5), TexteEmissionImageFormat);
    TexteEmissionImageTaille = greyed(u"TexteEmissionImageTaille"_s, kFactsImage.champ, 6, 1200);
    labelFor(image, u"Taille du fichier"_s, kFactsImage, line(6), TexteEmissionImageTaille);

    // The preview: a black frame without border, hidden while there is no picture, holding the
    // stretched picture; a hidden holder measures the picture.
    FrameEmissionImage = new QFrame(image);
    // It takes the size of the picture it shows, which its page may cut.
    platform::controls::keepOwnGeometry(FrameEmissionImage);
    FrameEmissionImage->setObjectName(u"FrameEmissionImage"_s);
    FrameEmissionImage->setFrameShape(QFrame::NoFrame);
    // The selector names the frame, so the black background is not passed on to the picture box
    // inside. It has to match the object name set above, or the frame loses its colour.
    FrameEmissionImage->setStyleSheet(u"QFrame#FrameEmissionImage { background: black; }"_s);
    // The top of 1200 is the value of pages::kImageFrameTop, to which the frame goes back, so the
    // two must stay equal.
    place(FrameEmissionImage, 9240, 1200, 2055, 2055);
    FrameEmissionImage->hide();
    // As a child of the frame, the picture is shown and hidden with it and is cut at its edges.
    ImageImage = new platform::controls::PictureBox(FrameEmissionImage);
    ImageImage->setObjectName(u"ImageImage"_s);
    ImageImage->setScaledContents(true);
    ImageImage->setFrameShape(QFrame::Box);
    // rect() is read at this moment, so the frame must have been placed first. No layout links the
    // two: code that resizes the frame has to resize the picture as well.
    ImageImage->setGeometry(FrameEmissionImage->rect());
    PictureDefault = new platform::controls::PictureBox(image);
    PictureDefault->setObjectName(u"PictureDefault"_s);
    PictureDefault->hide();

    // "Flux".
    const Flux f = flux(page(kFlux), u"Emission"_s, emission::texte::Modele,
                        emission::coche::FluxStandard, QString());
    // flux() only returns its controls, so each is stored here in the show's arrays, where the
    // rest of the window looks for them.
    ListViewEmission[0] = f.placeholders;
    CheckEmission[emission::coche::FluxStandard] = f.standard;
    TexteEmission[emission::texte::Modele] = f.templateBox;
    // flux() has named these buttons with the indexes 9, 10 and 11, whatever the constants are, so
    // slots and names agree only while emission::commande keeps those values.
    CommandEmission[emission::commande::ChoisirModele] = f.choose;
    CommandEmission[emission::commande::EditerModele] = f.edit;
    CommandEmission[emission::commande::ViderModele] = f.clearTemplate;
}
