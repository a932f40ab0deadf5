// The episode page: the episode's fields on the sub-tabs "Requis", "Optionnels", "Son", "Image"
// and "Flux" under the episode grid, with their labels, and the episode sound's panel.
#include <QLabel>
#include <QPushButton>

#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_pages.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;

namespace {

// Width of the code boxes, and also of the date picker and the sound's fact fields, which keeps
// them aligned.
constexpr int kCodeWidth = 1575;
constexpr int kCommandWidth = 1035;
// "Play" and "Stop" beside the waveform.
constexpr int kButtonImageWidth = 480;
// Higher than a field's 315 twips: on row 8, whose top is 3300, the two images reach down to 3705.
constexpr int kButtonImageHeight = 405;

} // namespace

// Creates the controls under the pages of SftTabsSsMenu[1], which must exist by then, and stores
// them in the window's members. connectPages() connects the elements of TexteArticle, so it has to
// run after this method.
void Frm_Main::buildArticleControls() {
    // Named one by one: a helper of another file of a unity unit is never taken for one of them.
    using pages::Column, pages::kGauche, pages::kRight, pages::kFieldWidth, pages::kHauteur,
        pages::kButtonWidth, pages::line, pages::indexedName, pages::place, pages::labelFor,
        pages::texte, pages::readOnly, pages::list, pages::checkBox, pages::richText,
        pages::datePicker, pages::textIn, pages::buttonIn, pages::Flux, pages::flux;
    // The values are passed as page indexes, so their order must be that of the sub-tabs. kImage
    // gets no control in this method, but it holds its position so that kFlux stays 4.
    enum SubTab { kRequis, kOptional, kSon, kImage, kFlux };
    const auto page = [this](int k) { return SftTabsSsMenu[1]->page(k); };
    // The index is both the slot in TexteArticle and the suffix of the object name. The box is
    // returned as well as stored, so a call can be wrapped directly in readOnly().
    const auto episodeText = [this](QWidget* p, int i, const QString& label, Column c, double rang,
                                    int width = 0) {
        return textIn(TexteArticle, u"TexteArticle"_s, p, i, label, c, rang, width);
    };
    const auto commande = [this](QWidget* p, int i, const QString& caption,
                                 const QString& infobulle, int left, double rang,
                                 int width = kButtonWidth) {
        return buttonIn(CommandArticle, u"CommandArticle"_s, p, i, caption, infobulle, left, rang,
                        width);
    };
    const auto coche = [this](QWidget* p, int i, const QString& caption, int left, double rang) {
        CheckArticle[static_cast<size_t>(i)] =
            checkBox(p, indexedName(u"CheckArticle"_s, i), caption, left, rang);
    };
    // Left edge of a small button that ends where a full-width field would: for kGauche 2160 +
    // 3480 - 375 = 5265, ending at 5640.
    const auto aCote = [](Column c) { return c.champ + kFieldWidth - kButtonWidth; };
    // Width of a field that has such a button beside it: 3480 - 375 - 45 = 3060. In the left
    // column it ends at 5220, 45 twips before the button.
    const int champCourt = kFieldWidth - kButtonWidth - 45;

    // "Requis".
    QWidget* required = page(kRequis);
    readOnly(episodeText(required, article::texte::Code, u"Code"_s, kGauche, 0, kCodeWidth));
    episodeText(required, article::texte::Ordre, u"Ordre"_s, kGauche, 1, 900);
    episodeText(required, article::texte::Titre, u"Libellé"_s, kGauche, 2);
    episodeText(required, article::texte::Sujet, u"Sujet"_s, kGauche, 3);
    readOnly(
        episodeText(required, article::texte::CodeEmission, u"Emission"_s, kGauche, 4, kCodeWidth));
    // A plain label in the field column, on the row below the show's code. The text given here
    // only stands until TexteArticle_Change() replaces it with the show's title or clears it.
    LabelArticleLibEmission = new QLabel(u"Libellé de l'émission"_s, required);
    LabelArticleLibEmission->setObjectName(u"LabelArticleLibEmission"_s);
    place(LabelArticleLibEmission, kGauche.champ, line(5), kFieldWidth, kHauteur);
    episodeText(required, article::texte::Lien, u"Lien"_s, kGauche, 6, champCourt);
    commande(required, article::commande::TesterLien, u"..."_s, u"Tester l'adresse..."_s,
             aCote(kGauche), 6);
    coche(required, article::coche::APublier, u"A publier"_s, kGauche.champ, 7);
    ComboArticle[article::combo::ModePublication] =
        list(required, indexedName(u"ComboArticle"_s, article::combo::ModePublication),
             u"Mode de publication"_s, kRight, 0);
    // Date and time share row 1: the date runs from 7800 to 9375, and the time starts at 7800 +
    // 1575 + 60 = 9435.
    DTPickerArticlePublicationDate[publication::Date] =
        datePicker(required, indexedName(u"DTPickerArticlePublicationDate"_s, publication::Date),
                   false, kRight.champ, 1, kCodeWidth);
    DTPickerArticlePublicationDate[publication::Heure] =
        datePicker(required, indexedName(u"DTPickerArticlePublicationDate"_s, publication::Heure),
                   true, kRight.champ + kCodeWidth + 60, 1, 1200);
    // One label serves both pickers. It is made after them because it takes its name from the date
    // picker, which is also its buddy.
    labelFor(required, u"Date de publication"_s, kRight, line(1),
             DTPickerArticlePublicationDate[publication::Date]);
    episodeText(required, article::texte::PublicationGMT, u"Publication (GMT)"_s, kRight, 2,
                champCourt);
    commande(required, article::commande::DateGMT, u"..."_s, u"Date GMT"_s, aCote(kRight), 2);
    episodeText(required, article::texte::DernierePublication, u"Dernière publication"_s, kRight,
                3);
    // Four rows from row 4 end at 1860 + 1365 = 3225, which leaves 75 twips above the button on
    // row 8.
    RTFArticle[article::riche::Description] =
        richText(required, indexedName(u"RTFArticle"_s, article::riche::Description),
                 u"Description"_s, kRight, 4, 4);
    commande(required, article::commande::Publier, u"Publier"_s, QString(), kRight.champ, 8,
             kCommandWidth);

    // "Optionnels".
    QWidget* optionals = page(kOptional);
    episodeText(optionals, article::texte::Auteur, u"Auteur"_s, kGauche, 0);
    episodeText(optionals, article::texte::Source, u"Source"_s, kGauche, 1);
    episodeText(optionals, article::texte::Url, u"URL"_s, kGauche, 2);
    episodeText(optionals, article::texte::Commentaires, u"Commentaires"_s, kGauche, 3, champCourt);
    commande(optionals, article::commande::TesterCommentaires, u"..."_s, u"Tester l'adresse..."_s,
             aCote(kGauche), 3);
    episodeText(optionals, article::texte::Categorie, u"Catégorie"_s, kGauche, 4);
    episodeText(optionals, article::texte::Domaine, u"Domaine"_s, kGauche, 5);
    episodeText(optionals, article::texte::Journaliste, u"Journaliste"_s, kGauche, 6);
    episodeText(optionals, article::texte::Guid, u"GUID"_s, kRight, 0, champCourt);
    commande(optionals, article::commande::CreerGuid, u"..."_s,
             u"Créer un GUID (Globally Unique IDentifier)"_s, aCote(kRight), 0);
    coche(optionals, article::coche::LienPermanent, u"Lien permanent"_s, kRight.champ, 1);

    // "Son": the linked track of the radio database and its conversion, the episode's sound
    // file and, on the right, the facts of that sound, its waveform and the preview buttons.
    QWidget* son = page(kSon);
    constexpr int kLinkedWidth = 1200;
    readOnly(episodeText(son, article::texte::CodeMorceau, u"Morceau Tarvik"_s, kGauche, 0,
                         kLinkedWidth));
    // The title stands on the same row as the track's code and has no label, so the `label` of
    // this Column is not used. It starts at 2160 + 1200 + 60 = 3420 and is 3060 - 1200 - 60 = 1800
    // wide, ending at 5220 like the other short fields.
    readOnly(episodeText(son, article::texte::TitreMorceau, QString(),
                         Column{0, kGauche.champ + kLinkedWidth + 60}, 0,
                         champCourt - kLinkedWidth - 60));
    commande(son, article::commande::ChargerMorceau, u"..."_s, u"Charger la fiche Tarvik"_s,
             aCote(kGauche), 0);
    commande(son, article::commande::Convertir, u"Convertir"_s, u"Convertir le son Tarvik..."_s,
             kGauche.champ, 1, kCommandWidth);
    readOnly(
        episodeText(son, article::texte::FichierSon, u"Fichier local"_s, kGauche, 2, champCourt));
    commande(son, article::commande::ChercherSon, u"..."_s, u"Chercher le fichier...."_s,
             aCote(kGauche), 2);
    commande(son, article::commande::SupprimerSon, u"Supprimer"_s, QString(), kGauche.champ, 3,
             kCommandWidth);
    episodeText(son, article::texte::NomUrl, u"Nom URL"_s, kGauche, 4);
    coche(son, article::coche::SonPublie, u"Son publié"_s, kGauche.champ, 5);
    // The position of a text is at once the slot in ComboArticle, the suffix of the object name
    // and the row. Reordering the texts therefore changes which combo box stands for which fact.
    const std::array<QString, 4> facts{u"Type"_s, u"Fréquence"_s, u"Format"_s, u"BitRate"_s};
    for (int i = 0; i < 4; ++i) {
        auto* combo = list(son, indexedName(u"ComboArticle"_s, i), facts[static_cast<size_t>(i)],
                           kRight, i, kCodeWidth);
        // readOnly() accepts text boxes only, so the combo boxes are locked directly.
        combo->setLocked(true);
        ComboArticle[static_cast<size_t>(i)] = combo;
    }
    // Size and duration are members of their own, outside TexteArticle: connectPages() does not
    // connect them, and the loop in TexteArticle_Change() that empties the array leaves them
    // alone.
    TexteArticleFichierTaille =
        texte(son, u"TexteArticleFichierTaille"_s, u"Taille"_s, kRight, 4, kCodeWidth);
    TexteArticleFichierDuree =
        texte(son, u"TexteArticleFichierDuree"_s, u"Durée"_s, kRight, 5, kCodeWidth);
    readOnly(TexteArticleFichierTaille);
    readOnly(TexteArticleFichierDuree);
    PictureBMPCartouche[0] = new platform::controls::PictureBox(son);
    PictureBMPCartouche[0]->setObjectName(indexedName(u"PictureBMPCartouche"_s, 0));
    PictureBMPCartouche[0]->setFrameShape(QFrame::Panel);
    PictureBMPCartouche[0]->setFrameShadow(QFrame::Sunken);
    PictureBMPCartouche[0]->setLineWidth(2);
    PictureBMPCartouche[0]->setBackColor(0x00404040);
    // The waveform covers rows 6 and 7 less 45 twips: 3300 - 2580 - 45 = 675, so it ends just
    // above the images on row 8. It starts in the label column to use the whole right side.
    place(PictureBMPCartouche[0], kRight.label, line(6), 5400, line(8) - line(6) - 45);
    const std::array<QString, 2> buttons{u"Play"_s, u"Stop"_s};
    // The two buttons are picture boxes that show a symbol as text. Their accessible names give
    // assistive tools the words "Play" and "Stop" in place of the bare symbols.
    for (int i = 0; i < 2; ++i) {
        auto* image = new platform::controls::PictureBox(son);
        image->setObjectName(indexedName(u"ImageBtnMenu"_s, i));
        image->setAlignment(Qt::AlignCenter);
        image->setText(i == 0 ? u"\u25B6"_s : u"\u25A0"_s);
        image->setAccessibleName(buttons[static_cast<size_t>(i)]);
        // The second image starts at 5880 + 480 + 60 = 6420 and ends at 6900, clear of the command
        // buttons that begin at 7800 on this row.
        place(image, kRight.label + i * (kButtonImageWidth + 60), line(8), kButtonImageWidth,
              kButtonImageHeight);
        ImageBtnMenu[static_cast<size_t>(i)] = image;
    }
    commande(son, article::commande::Spectre, u"Spectre"_s, u"Afficher le spectre"_s, kRight.champ,
             8, kCommandWidth);
    commande(son, article::commande::TagMp3, u"Tag mp3..."_s, u"Gérer les Tags le fichier"_s,
             kRight.champ + kCommandWidth + 60, 8, kCommandWidth);

    // "Flux".
    const Flux f = flux(page(kFlux), u"Article"_s, article::texte::Modele,
                        article::coche::FluxStandard, u"Chercher le fichier...."_s);
    // flux() knows nothing of the window's arrays, so its pointers are stored here. The template
    // box must not be forgotten, as connectPages() goes through every slot of TexteArticle.
    ListViewArticle[0] = f.placeholders;
    CheckArticle[article::coche::FluxStandard] = f.standard;
    TexteArticle[article::texte::Modele] = f.templateBox;
    // The slots come from article::commande, while flux() names the buttons with the fixed indexes
    // 9, 10 and 11. Renumbering the constants would not rename the buttons, so both have to be
    // changed together.
    CommandArticle[article::commande::ChoisirModele] = f.choose;
    CommandArticle[article::commande::EditerModele] = f.edit;
    CommandArticle[article::commande::ViderModele] = f.clearTemplate;
}
