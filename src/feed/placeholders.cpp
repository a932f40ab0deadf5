/*
 * Ties each placeholder an HTML template may hold to the record field that gives its value, in one
 * table for the show and one for its episodes. Users of the tables go by row number:
 * placeholderValues calls the value functions in row order, and the header's row constants point
 * at single rows. Record fields come out as stored, without trimming or escaping, except that
 * local files pass through published, whose result depends on the context.
 */
#include "feed/placeholders.h"

#include "common/lib_public_chemins.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

using Context = PlaceholderContext;

// A local file as the page names it: on the website its name in the remote folder.
QString published(const QString& localFile, const Context& c) {
    // For viewing here the path is returned as it is and remoteFolder is not read, so it may stay
    // empty.
    if (!c.upload) {
        return localFile;
    }
    // The split leaves its parts in the shared PbTRepFicExt, so they are read straight after the
    // call, before another split replaces them. Nothing is put between the three parts joined
    // below: remoteFolder has to bring its ending slash, and the dot has to come with Fic or Ext.
    Lib_Public::EclateRepFicExt(localFile);
    return c.remoteFolder + Lib_Public::PbTRepFicExt.Fic + Lib_Public::PbTRepFicExt.Ext;
}

} // namespace

// Row order is part of the interface: kImageRow is 14, kImageUrlRow 18 and kItemsMarkerRow 21, so
// a row put in at 5 shifts all three and they must move with it. The last row has no function, and
// placeholderValues leaves its text empty. The lambdas capture nothing because they become plain
// function pointers: whatever a value needs besides the record has to come through Context.
const std::array<Placeholder<TFlux>, 22> kShowPlaceholders{{
    {u"Titre Explorateur", u"@XmlExplorerTitle@",
     [](const TFlux&, const Context&) { return u"Tarvik: Visualisation du flux"_s; }},
    {u"Emission", u"@XmlEmission@", [](const TFlux& x, const Context&) { return x.Titre; }},
    {u"Sujet", u"@XmlSubject@", [](const TFlux& x, const Context&) { return x.Sujet; }},
    {u"Description", u"@XmlDescription@",
     [](const TFlux& x, const Context&) { return x.Description; }},
    {u"Lien", u"@XmlLink@", [](const TFlux& x, const Context&) { return x.Lien; }},
    {u"Date de publication", u"@XmlPubDate@",
     [](const TFlux& x, const Context&) { return x.PubDate; }},
    {u"Webmaster", u"@XmlWebMaster@", [](const TFlux& x, const Context&) { return x.WebMaster; }},
    {u"Copyright", u"@XmlCopyright@", [](const TFlux& x, const Context&) { return x.Copyright; }},
    {u"Editeur", u"@XmlEditor@", [](const TFlux& x, const Context&) { return x.Editeur; }},
    {u"Categorie", u"@XmlCategory@", [](const TFlux& x, const Context&) { return x.Categorie; }},
    {u"Domaine de la catégorie", u"@XmlCategoryDomain@",
     [](const TFlux& x, const Context&) { return x.Domaine; }},
    {u"Langage", u"@XmlLanguage@", [](const TFlux& x, const Context&) { return x.Langue; }},
    // The file is UTF-8, whatever encoding the show names.
    {u"Encodage", u"@XmlEncodage@", [](const TFlux&, const Context&) { return u"UTF-8"_s; }},
    {u"Journaliste", u"@XmlJournalist@",
     [](const TFlux& x, const Context&) { return x.Journaliste; }},
    {u"Image", u"@XmlImage@",
     [](const TFlux& x, const Context& c) { return published(x.Image.FichierLocal, c); }},
    {u"Image: Titre", u"@XmlImageTitle@",
     [](const TFlux& x, const Context&) { return x.Image.Titre; }},
    {u"Image: Description", u"@XmlImageDescription@",
     [](const TFlux& x, const Context&) { return x.Image.Description; }},
    {u"Image: Lien", u"@XmlImageLink@",
     [](const TFlux& x, const Context&) { return x.Image.Lien; }},
    {u"Image: URL", u"@XmlImageURL@", [](const TFlux& x, const Context&) { return x.Image.URL; }},
    {u"Image: Largeur", u"@XmlImageWidth@",
     [](const TFlux& x, const Context&) { return x.Image.Largeur; }},
    {u"Image: Hauteur", u"@XmlImageHeight@",
     [](const TFlux& x, const Context&) { return x.Image.Hauteur; }},
    {u"Articles: Liste", u"@XmlArticles@", nullptr},
}};

// kUrlRow 7 and kSoundFileRow 8 point into this table and must follow when a row is added or
// removed before them. Some texts, such as those of the subject and the link, are spelled the same
// in kShowPlaceholders, so the table used decides whether the show's or the episode's field is
// taken.
const std::array<Placeholder<TFluxArticle>, 20> kEpisodePlaceholders{{
    {u"Titre", u"@XmlTitle@", [](const TFluxArticle& a, const Context&) { return a.Titre; }},
    {u"Sujet", u"@XmlSubject@", [](const TFluxArticle& a, const Context&) { return a.Sujet; }},
    {u"Description", u"@XmlDescription@",
     [](const TFluxArticle& a, const Context&) { return a.Description; }},
    {u"Lien", u"@XmlLink@", [](const TFluxArticle& a, const Context&) { return a.Lien; }},
    {u"Date de publication", u"@XmlPubDate@",
     [](const TFluxArticle& a, const Context&) { return a.PubDate; }},
    {u"Nom URL", u"@XmlURLName@", [](const TFluxArticle& a, const Context&) { return a.NomURL; }},
    {u"Auteur", u"@XmlAuthor@", [](const TFluxArticle& a, const Context&) { return a.Auteur; }},
    {u"URL", u"@XmlURL@", [](const TFluxArticle& a, const Context&) { return a.URL; }},
    {u"Son: Fichier", u"@XmlSoundFile@",
     [](const TFluxArticle& a, const Context& c) { return published(a.FichierLocal, c); }},
    {u"Son: Type", u"@XmlSoundType@",
     [](const TFluxArticle& a, const Context&) { return a.IdxType; }},
    {u"Son: Format", u"@XmlSoundFormat@",
     [](const TFluxArticle& a, const Context&) { return a.FormatSon; }},
    {u"Son: Fréquence", u"@XmlSoundFrequency@",
     [](const TFluxArticle& a, const Context&) { return a.FrequenceSon; }},
    {u"Son: BitRate", u"@XmlBitRate@",
     [](const TFluxArticle& a, const Context&) { return a.BitRate; }},
    {u"Commentaires URL", u"@XmlComment@",
     [](const TFluxArticle& a, const Context&) { return a.Commentaires; }},
    {u"Source", u"@XmlSource@", [](const TFluxArticle& a, const Context&) { return a.Source; }},
    {u"Categorie", u"@XmlCategory@",
     [](const TFluxArticle& a, const Context&) { return a.Categorie; }},
    {u"Domaine de la catégorie", u"@XmlCategoryDomain@",
     [](const TFluxArticle& a, const Context&) { return a.Domaine; }},
    {u"Lien permanent", u"@XmlPermanentLink@",
     [](const TFluxArticle& a, const Context&) { return a.LienPermanent; }},
    {u"GUID", u"@XmlGUID@", [](const TFluxArticle& a, const Context&) { return a.GUID; }},
    {u"Journaliste", u"@XmlJournalist@",
     [](const TFluxArticle& a, const Context&) { return a.Journaliste; }},
}};

} // namespace feed
