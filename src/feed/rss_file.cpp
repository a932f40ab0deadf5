#include "feed/rss_file.h"

#include "common/numbers.h"
#include "common/vb_text.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// A text value: the feed letters, escaped.
QString C(const QString& valeur) {
    return escapeXml(feedLetters(valeur));
}

bool vide(const QString& valeur) {
    return common::trimBlanks(valeur).isEmpty();
}

QString categorie(const QString& valeur, const QString& domaine) {
    if (vide(domaine)) {
        return u"<category>"_s + C(valeur) + u"</category>"_s;
    }
    // The domain names a taxonomy, often by an address: escaped alone.
    return u"<category domain=\""_s + escapeXml(common::trimBlanks(domaine)) + u"\">"_s +
           C(valeur) + u"</category>"_s;
}

} // namespace

QString xmlUri(const QString& address) {
    return escapeXml(uriText(common::trimBlanks(address)));
}

FeedFile rssFile(const TFlux& x, const RssInputs& in) {
    FeedFile f;
    // The file is UTF-8, and its declaration says so, whatever the show's encoding.
    f.addLine(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"_s);
    f.addLine(u"<rss version=\"2.0\">"_s);
    f.addLine(u"<channel>"_s);
    f.addLine(u"<generator>"_s + escapeXml(in.generator) + u"</generator>"_s);
    f.addLine(u"<title>"_s + C(x.Titre) + u"</title>"_s);
    f.addLine(u"<description>"_s + C(x.Description) + u"</description>"_s);
    f.addLine(u"<link>"_s + xmlUri(x.Lien) + u"</link>"_s);
    if (!vide(x.PubDate)) {
        f.addLine(u"<pubDate>"_s + C(x.PubDate) + u"</pubDate>"_s);
    }
    if (!vide(x.Copyright)) {
        f.addLine(u"<copyright>"_s + C(x.Copyright) + u"</copyright>"_s);
    }
    if (!vide(x.Editeur)) {
        f.addLine(u"<managingEditor>"_s + C(x.Editeur) + u"</managingEditor>"_s);
    }
    if (!vide(x.Categorie)) {
        f.addLine(categorie(x.Categorie, x.Domaine));
    }
    if (!vide(x.Langue)) {
        f.addLine(u"<language>"_s + escapeXml(common::trimBlanks(x.Langue)) + u"</language>"_s);
    }
    if (!vide(x.WebMaster)) {
        f.addLine(u"<webMaster>"_s + C(x.WebMaster) + u"</webMaster>"_s);
    }
    if (in.withImage) {
        const TFluxImage& i = x.Image;
        f.addLine(u"<image>"_s);
        const auto siRempli = [&](const QString& tag, const QString& valeur, bool adresse) {
            if (!vide(valeur)) {
                f.addLine(u"<%1>%2</%1>"_s.arg(tag, adresse ? xmlUri(valeur) : C(valeur)));
            }
        };
        siRempli(u"title"_s, i.Titre, false);
        siRempli(u"description"_s, i.Description, false);
        siRempli(u"link"_s, i.Lien, true);
        siRempli(u"url"_s, i.URL, true);
        if (common::leadingNumber(i.Largeur) != 0) {
            f.addLine(u"<width>"_s + C(i.Largeur) + u"</width>"_s);
        }
        if (common::leadingNumber(i.Hauteur) != 0) {
            f.addLine(u"<height>"_s + C(i.Hauteur) + u"</height>"_s);
        }
        f.addLine(u"</image>"_s);
    }
    for (int k = 0; k < x.NbArticles; ++k) {
        const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
        f.addLine(u"<item>"_s);
        f.addLine(u"<title>"_s + C(a.Titre) + u"</title>"_s);
        f.addLine(u"<description>"_s + C(a.Description) + u"</description>"_s);
        if (!vide(a.PubDate)) {
            f.addLine(u"<pubDate>"_s + C(a.PubDate) + u"</pubDate>"_s);
        }
        f.addLine(u"<link>"_s + xmlUri(a.Lien) + u"</link>"_s);
        // Without an address a reader would take the feed's own as the episode's sound (and
        // merge such episodes): the item goes without enclosure.
        if (!vide(a.URL)) {
            // A type index that names no item gives an empty type.
            bool ok = false;
            const int index = a.IdxType.toInt(&ok);
            const QString type =
                ok && index >= 0 && index < in.types.size() ? in.types[index] : QString();
            f.addLine(u"<enclosure url=\""_s + xmlUri(a.URL) + u"\" length=\""_s +
                      C(a.TailleFichierSon) + u"\" type=\""_s + C(type) + u"\"/>"_s);
        }
        if (!vide(a.Auteur)) {
            f.addLine(u"<author>"_s + C(a.Auteur) + u"</author>"_s);
        }
        if (!vide(a.Categorie)) {
            f.addLine(categorie(a.Categorie, a.Domaine));
        }
        if (!vide(a.Commentaires)) {
            f.addLine(u"<comments>"_s + xmlUri(a.Commentaires) + u"</comments>"_s);
        }
        if (!vide(a.GUID)) {
            // A permanent link is an address; another guid is an identifier kept as stored.
            const bool permanent = common::trimBlanks(a.LienPermanent) == u"True"_s;
            f.addLine(u"<guid isPermaLink=\""_s + (permanent ? u"true"_s : u"false"_s) + u"\">"_s +
                      (permanent ? xmlUri(a.GUID) : escapeXml(common::trimBlanks(a.GUID))) +
                      u"</guid>"_s);
        }
        if (!vide(a.Source)) {
            if (vide(a.SourceURL)) {
                f.addLine(u"<source>"_s + C(a.Source) + u"</source>"_s);
            } else {
                f.addLine(u"<source url=\""_s + xmlUri(a.SourceURL) + u"\">"_s + C(a.Source) +
                          u"</source>"_s);
            }
        }
        f.addLine(u"</item>"_s);
    }
    f.addLine(u"</channel>"_s);
    f.addLine(u"</rss>"_s);
    return f;
}

} // namespace feed
