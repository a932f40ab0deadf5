// The main window's table of feed-template placeholders.
#include <array>

#include "common/errors.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"

using namespace Qt::StringLiterals;

namespace {

struct Balise {
    const char16_t* libelle;
    const char16_t* balise;
};

// Show level: the row number is what the HTML writer maps to a field of the feed record.
constexpr std::array<Balise, 22> kBalisesEmission{{
    {u"Titre Explorateur", u"@XmlExplorerTitle@"},
    {u"Emission", u"@XmlEmission@"},
    {u"Sujet", u"@XmlSubject@"},
    {u"Description", u"@XmlDescription@"},
    {u"Lien", u"@XmlLink@"},
    {u"Date de publication", u"@XmlPubDate@"},
    {u"Webmaster", u"@XmlWebMaster@"},
    {u"Copyright", u"@XmlCopyright@"},
    {u"Editeur", u"@XmlEditor@"},
    {u"Categorie", u"@XmlCategory@"},
    {u"Domaine de la catégorie", u"@XmlCategoryDomain@"},
    {u"Langage", u"@XmlLanguage@"},
    {u"Encodage", u"@XmlEncodage@"},
    {u"Journaliste", u"@XmlJournalist@"},
    {u"Image", u"@XmlImage@"},
    {u"Image: Titre", u"@XmlImageTitle@"},
    {u"Image: Description", u"@XmlImageDescription@"},
    {u"Image: Lien", u"@XmlImageLink@"},
    {u"Image: URL", u"@XmlImageURL@"},
    {u"Image: Largeur", u"@XmlImageWidth@"},
    {u"Image: Hauteur", u"@XmlImageHeight@"},
    {u"Articles: Liste", u"@XmlArticles@"},
}};

// Episode level.
constexpr std::array<Balise, 20> kBalisesArticle{{
    {u"Titre", u"@XmlTitle@"},
    {u"Sujet", u"@XmlSubject@"},
    {u"Description", u"@XmlDescription@"},
    {u"Lien", u"@XmlLink@"},
    {u"Date de publication", u"@XmlPubDate@"},
    {u"Nom URL", u"@XmlURLName@"},
    {u"Auteur", u"@XmlAuthor@"},
    {u"URL", u"@XmlURL@"},
    {u"Son: Fichier", u"@XmlSoundFile@"},
    {u"Son: Type", u"@XmlSoundType@"},
    {u"Son: Format", u"@XmlSoundFormat@"},
    {u"Son: Fréquence", u"@XmlSoundFrequency@"},
    {u"Son: BitRate", u"@XmlBitRate@"},
    {u"Commentaires URL", u"@XmlComment@"},
    {u"Source", u"@XmlSource@"},
    {u"Categorie", u"@XmlCategory@"},
    {u"Domaine de la catégorie", u"@XmlCategoryDomain@"},
    {u"Lien permanent", u"@XmlPermanentLink@"},
    {u"GUID", u"@XmlGUID@"},
    {u"Journaliste", u"@XmlJournalist@"},
}};

} // namespace

void Frm_Main::InitGeneralBalises() {
    program::entryReached(u"Frm_Main:InitGeneralBalises");
    common::ErrorScope scope(u"Frm_Main:InitGeneralBalises"_s);
    for (auto& colonne : PvSLibelleBalise) {
        colonne.fill(QString());
    }
    for (auto& colonne : PvSBalise) {
        colonne.fill(QString());
    }
    int16_t ligne = -1;
    for (const Balise& b : kBalisesEmission) {
        ++ligne;
        scope.step([&] {
            InitGeneralBalisesAddListe(0, ligne, QString::fromUtf16(b.libelle),
                                       QString::fromUtf16(b.balise));
        });
    }
    ligne = -1;
    for (const Balise& b : kBalisesArticle) {
        ++ligne;
        scope.step([&] {
            InitGeneralBalisesAddListe(1, ligne, QString::fromUtf16(b.libelle),
                                       QString::fromUtf16(b.balise));
        });
    }
}

void Frm_Main::InitGeneralBalisesAddListe(int16_t Colonne, int16_t Ligne, const QString& Libelle,
                                          const QString& Balise) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralBalisesAddListe"_s);
    const bool dedans = Colonne >= 0 && Colonne < 2 && Ligne >= 0 && Ligne < kNbBalises;
    // Both stores are reported on their own, as the two statements of the routine would be.
    scope.step([&] {
        if (!dedans) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        PvSLibelleBalise[static_cast<size_t>(Colonne)][static_cast<size_t>(Ligne)] = Libelle;
    });
    scope.step([&] {
        if (!dedans) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        PvSBalise[static_cast<size_t>(Colonne)][static_cast<size_t>(Ligne)] = Balise;
    });
}
