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
using namespace pages;

namespace {

enum SousOnglet { kRequis, kOptionnels, kSon, kImage, kFlux };

constexpr int kLargeurCode = 1575;
constexpr int kLargeurCommande = 1035;
// "Play" and "Stop" beside the waveform.
constexpr int kLargeurImageBouton = 480;
constexpr int kHauteurImageBouton = 405;

} // namespace

void Frm_Main::buildArticleControls() {
    const auto page = [this](int k) { return SftTabsSsMenu[1]->page(k); };
    const auto texteArticle = [this](QWidget* p, int i, const QString& label, Colonne c,
                                     double rang, int largeur = 0) {
        return texteDans(TexteArticle, u"TexteArticle"_s, p, i, label, c, rang, largeur);
    };
    const auto commande = [this](QWidget* p, int i, const QString& caption,
                                 const QString& infobulle, int left, double rang,
                                 int largeur = kLargeurBouton) {
        return boutonDans(CommandArticle, u"CommandArticle"_s, p, i, caption, infobulle, left, rang,
                          largeur);
    };
    const auto coche = [this](QWidget* p, int i, const QString& caption, int left, double rang) {
        CheckArticle[static_cast<size_t>(i)] =
            caseACocher(p, nom(u"CheckArticle"_s, i), caption, left, rang);
    };
    const auto aCote = [](Colonne c) { return c.champ + kLargeurChamp - kLargeurBouton; };
    const int champCourt = kLargeurChamp - kLargeurBouton - 45;

    // "Requis".
    QWidget* requis = page(kRequis);
    lectureSeule(texteArticle(requis, article::texte::Code, u"Code"_s, kGauche, 0, kLargeurCode));
    texteArticle(requis, article::texte::Ordre, u"Ordre"_s, kGauche, 1, 900);
    texteArticle(requis, article::texte::Titre, u"Libellé"_s, kGauche, 2);
    texteArticle(requis, article::texte::Sujet, u"Sujet"_s, kGauche, 3);
    lectureSeule(texteArticle(requis, article::texte::CodeEmission, u"Emission"_s, kGauche, 4,
                              kLargeurCode));
    LabelArticleLibEmission = new QLabel(u"Libellé de l'émission"_s, requis);
    LabelArticleLibEmission->setObjectName(u"LabelArticleLibEmission"_s);
    place(LabelArticleLibEmission, kGauche.champ, ligne(5), kLargeurChamp, kHauteur);
    texteArticle(requis, article::texte::Lien, u"Lien"_s, kGauche, 6, champCourt);
    commande(requis, article::commande::TesterLien, u"..."_s, u"Tester l'adresse..."_s,
             aCote(kGauche), 6);
    coche(requis, article::coche::APublier, u"A publier"_s, kGauche.champ, 7);
    ComboArticle[article::combo::ModePublication] =
        liste(requis, nom(u"ComboArticle"_s, article::combo::ModePublication),
              u"Mode de publication"_s, kDroite, 0);
    DTPickerArticlePublicationDate[publication::Date] =
        datePicker(requis, nom(u"DTPickerArticlePublicationDate"_s, publication::Date), false,
                   kDroite.champ, 1, kLargeurCode);
    DTPickerArticlePublicationDate[publication::Heure] =
        datePicker(requis, nom(u"DTPickerArticlePublicationDate"_s, publication::Heure), true,
                   kDroite.champ + kLargeurCode + 60, 1, 1200);
    libelle(requis, u"Date de publication"_s, kDroite, ligne(1),
            DTPickerArticlePublicationDate[publication::Date]);
    texteArticle(requis, article::texte::PublicationGMT, u"Publication (GMT)"_s, kDroite, 2,
                 champCourt);
    commande(requis, article::commande::DateGMT, u"..."_s, u"Date GMT"_s, aCote(kDroite), 2);
    texteArticle(requis, article::texte::DernierePublication, u"Dernière publication"_s, kDroite,
                 3);
    RTFArticle[article::riche::Description] = texteRiche(
        requis, nom(u"RTFArticle"_s, article::riche::Description), u"Description"_s, kDroite, 4, 4);
    commande(requis, article::commande::Publier, u"Publier"_s, QString(), kDroite.champ, 8,
             kLargeurCommande);

    // "Optionnels".
    QWidget* optionnels = page(kOptionnels);
    texteArticle(optionnels, article::texte::Auteur, u"Auteur"_s, kGauche, 0);
    texteArticle(optionnels, article::texte::Source, u"Source"_s, kGauche, 1);
    texteArticle(optionnels, article::texte::Url, u"URL"_s, kGauche, 2);
    texteArticle(optionnels, article::texte::Commentaires, u"Commentaires"_s, kGauche, 3,
                 champCourt);
    commande(optionnels, article::commande::TesterCommentaires, u"..."_s, u"Tester l'adresse..."_s,
             aCote(kGauche), 3);
    texteArticle(optionnels, article::texte::Categorie, u"Catégorie"_s, kGauche, 4);
    texteArticle(optionnels, article::texte::Domaine, u"Domaine"_s, kGauche, 5);
    texteArticle(optionnels, article::texte::Journaliste, u"Journaliste"_s, kGauche, 6);
    texteArticle(optionnels, article::texte::Guid, u"GUID"_s, kDroite, 0, champCourt);
    commande(optionnels, article::commande::CreerGuid, u"..."_s,
             u"Créer un GUID (Globally Unique IDentifier)"_s, aCote(kDroite), 0);
    coche(optionnels, article::coche::LienPermanent, u"Lien permanent"_s, kDroite.champ, 1);

    // "Son": the linked track of the radio database and its conversion, the episode's sound
    // file and, on the right, the facts of that sound, its waveform and the preview buttons.
    QWidget* son = page(kSon);
    constexpr int kLargeurLie = 1200;
    lectureSeule(texteArticle(son, article::texte::CodeMorceau, u"Morceau Tarvik"_s, kGauche, 0,
                              kLargeurLie));
    lectureSeule(texteArticle(son, article::texte::TitreMorceau, QString(),
                              Colonne{0, kGauche.champ + kLargeurLie + 60}, 0,
                              champCourt - kLargeurLie - 60));
    commande(son, article::commande::ChargerMorceau, u"..."_s, u"Charger la fiche Tarvik"_s,
             aCote(kGauche), 0);
    commande(son, article::commande::Convertir, u"Convertir"_s, u"Convertir le son Tarvik..."_s,
             kGauche.champ, 1, kLargeurCommande);
    lectureSeule(
        texteArticle(son, article::texte::FichierSon, u"Fichier local"_s, kGauche, 2, champCourt));
    commande(son, article::commande::ChercherSon, u"..."_s, u"Chercher le fichier...."_s,
             aCote(kGauche), 2);
    commande(son, article::commande::SupprimerSon, u"Supprimer"_s, QString(), kGauche.champ, 3,
             kLargeurCommande);
    texteArticle(son, article::texte::NomUrl, u"Nom URL"_s, kGauche, 4);
    coche(son, article::coche::SonPublie, u"Son publié"_s, kGauche.champ, 5);
    const std::array<QString, 4> faits{u"Type"_s, u"Fréquence"_s, u"Format"_s, u"BitRate"_s};
    for (int i = 0; i < 4; ++i) {
        auto* combo = liste(son, nom(u"ComboArticle"_s, i), faits[static_cast<size_t>(i)], kDroite,
                            i, kLargeurCode);
        combo->setLocked(true);
        ComboArticle[static_cast<size_t>(i)] = combo;
    }
    TexteArticleFichierTaille =
        texte(son, u"TexteArticleFichierTaille"_s, u"Taille"_s, kDroite, 4, kLargeurCode);
    TexteArticleFichierDuree =
        texte(son, u"TexteArticleFichierDuree"_s, u"Durée"_s, kDroite, 5, kLargeurCode);
    lectureSeule(TexteArticleFichierTaille);
    lectureSeule(TexteArticleFichierDuree);
    PictureBMPCartouche[0] = new platform::controls::PictureBox(son);
    PictureBMPCartouche[0]->setObjectName(nom(u"PictureBMPCartouche"_s, 0));
    PictureBMPCartouche[0]->setFrameShape(QFrame::Panel);
    PictureBMPCartouche[0]->setFrameShadow(QFrame::Sunken);
    PictureBMPCartouche[0]->setLineWidth(2);
    PictureBMPCartouche[0]->setBackColor(0x00404040);
    place(PictureBMPCartouche[0], kDroite.libelle, ligne(6), 5400, ligne(8) - ligne(6) - 45);
    const std::array<QString, 2> boutons{u"Play"_s, u"Stop"_s};
    for (int i = 0; i < 2; ++i) {
        auto* image = new platform::controls::PictureBox(son);
        image->setObjectName(nom(u"ImageBtnMenu"_s, i));
        image->setAlignment(Qt::AlignCenter);
        image->setText(i == 0 ? u"\u25B6"_s : u"\u25A0"_s);
        image->setAccessibleName(boutons[static_cast<size_t>(i)]);
        place(image, kDroite.libelle + i * (kLargeurImageBouton + 60), ligne(8),
              kLargeurImageBouton, kHauteurImageBouton);
        ImageBtnMenu[static_cast<size_t>(i)] = image;
    }
    commande(son, article::commande::Spectre, u"Spectre"_s, u"Afficher le spectre"_s, kDroite.champ,
             8, kLargeurCommande);
    commande(son, article::commande::TagMp3, u"Tag mp3..."_s, u"Gérer les Tags le fichier"_s,
             kDroite.champ + kLargeurCommande + 60, 8, kLargeurCommande);

    // "Flux".
    const Flux f = flux(page(kFlux), u"Article"_s, article::texte::Modele,
                        article::coche::FluxStandard, u"Chercher le fichier...."_s);
    ListViewArticle[0] = f.balises;
    CheckArticle[article::coche::FluxStandard] = f.standard;
    TexteArticle[article::texte::Modele] = f.modele;
    CommandArticle[article::commande::ChoisirModele] = f.choisir;
    CommandArticle[article::commande::EditerModele] = f.editer;
    CommandArticle[article::commande::ViderModele] = f.raz;
}
