/*
 * Turns one feed record into the lines of an RSS 2.0 document: the channel's own elements, an
 * optional image block, then one item per episode. Lines are added in document order, and the
 * opening and closing tags of a block are separate calls that must stay paired. Record values take
 * one of two paths: feedText for prose, or trimming and escapeXml for codes and identifiers, with
 * uriText between the two for addresses.
 */
#include "feed/rss_file.h"

#include <optional>

#include "common/numbers.h"
#include "common/vb_text.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

using common::blank;

// Shared by the channel and the items, which both check first that value is not blank. A domain
// made of blanks alone counts as none, so the element then goes without the attribute.
QString categoryElement(const QString& value, const QString& domain) {
    if (blank(domain)) {
        return u"<category>"_s + feedText(value) + u"</category>"_s;
    }
    // The domain names a taxonomy, often by an address: escaped alone.
    return u"<category domain=\""_s + escapeXml(common::trimBlanks(domain)) + u"\">"_s +
           feedText(value) + u"</category>"_s;
}

} // namespace

// Escaping comes last: uriText then works on the address itself and not on XML entities, and an
// ampersand between two query parameters still ends up escaped in the file.
QString xmlUri(const QString& address, UriKind kind) {
    return escapeXml(uriText(common::trimBlanks(address), kind));
}

FeedFile rssFile(const TFlux& x, const RssInputs& in) {
    FeedFile f;
    // The file is UTF-8, and its declaration says so, whatever the show's encoding.
    f.addLine(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"_s);
    f.addLine(u"<rss version=\"2.0\">"_s);
    f.addLine(u"<channel>"_s);
    f.addLine(u"<generator>"_s + escapeXml(in.generator) + u"</generator>"_s);
    // RSS 2.0 requires a title, a description and a link in a channel, so these three are written
    // even when empty.
    f.addLine(u"<title>"_s + feedText(x.Titre) + u"</title>"_s);
    f.addLine(u"<description>"_s + feedText(x.Description) + u"</description>"_s);
    f.addLine(u"<link>"_s + xmlUri(x.Lien, UriKind::Page) + u"</link>"_s);
    if (!blank(x.PubDate)) {
        f.addLine(u"<pubDate>"_s + feedText(x.PubDate) + u"</pubDate>"_s);
    }
    if (!blank(x.Copyright)) {
        f.addLine(u"<copyright>"_s + feedText(x.Copyright) + u"</copyright>"_s);
    }
    if (!blank(x.Editeur)) {
        f.addLine(u"<managingEditor>"_s + feedText(x.Editeur) + u"</managingEditor>"_s);
    }
    if (!blank(x.Categorie)) {
        f.addLine(categoryElement(x.Categorie, x.Domaine));
    }
    if (!blank(x.Langue)) {
        f.addLine(u"<language>"_s + escapeXml(common::trimBlanks(x.Langue)) + u"</language>"_s);
    }
    if (!blank(x.WebMaster)) {
        f.addLine(u"<webMaster>"_s + feedText(x.WebMaster) + u"</webMaster>"_s);
    }
    if (in.withImage) {
        const TFluxImage& i = x.Image;
        f.addLine(u"<image>"_s);
        // An image's link is a page; its url names a file.
        const auto addIfFilled = [&](const QString& tag, const QString& value,
                                     std::optional<UriKind> address) {
            if (!blank(value)) {
                // Both texts go into one arg call, which replaces in a single pass: a %1 inside
                // value stays as it is.
                f.addLine(
                    u"<%1>%2</%1>"_s.arg(tag, address ? xmlUri(value, *address) : feedText(value)));
            }
        };
        addIfFilled(u"title"_s, i.Titre, std::nullopt);
        addIfFilled(u"description"_s, i.Description, std::nullopt);
        addIfFilled(u"link"_s, i.Lien, UriKind::Page);
        addIfFilled(u"url"_s, i.URL, UriKind::File);
        // The leading number only decides whether the element is written: 0 leaves it out, while
        // 144 writes the stored text, not the parsed number.
        if (common::leadingNumber(i.Largeur) != 0) {
            f.addLine(u"<width>"_s + feedText(i.Largeur) + u"</width>"_s);
        }
        if (common::leadingNumber(i.Hauteur) != 0) {
            f.addLine(u"<height>"_s + feedText(i.Hauteur) + u"</height>"_s);
        }
        f.addLine(u"</image>"_s);
    }
    // NbArticles rules, not the size of Articles: entries past it are not written, and it must not
    // exceed that size. With 0 the channel closes without an item.
    for (int k = 0; k < x.NbArticles; ++k) {
        const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
        f.addLine(u"<item>"_s);
        f.addLine(u"<title>"_s + feedText(a.Titre) + u"</title>"_s);
        f.addLine(u"<description>"_s + feedText(a.Description) + u"</description>"_s);
        if (!blank(a.PubDate)) {
            f.addLine(u"<pubDate>"_s + feedText(a.PubDate) + u"</pubDate>"_s);
        }
        f.addLine(u"<link>"_s + xmlUri(a.Lien, UriKind::Page) + u"</link>"_s);
        // Without an address a reader would take the feed's own as the episode's sound (and
        // merge such episodes): the item goes without enclosure.
        if (!blank(a.URL)) {
            // A type index that names no item gives an empty type.
            bool ok = false;
            // IdxType is text, so ok has to be true before the index counts. With two types, 1
            // gives the second name, while 2, -1 or an empty text leave the type attribute empty
            // and the enclosure is still written.
            const int index = a.IdxType.toInt(&ok);
            const QString type =
                ok && index >= 0 && index < in.types.size() ? in.types[index] : QString();
            f.addLine(u"<enclosure url=\""_s + xmlUri(a.URL, UriKind::File) + u"\" length=\""_s +
                      feedText(a.TailleFichierSon) + u"\" type=\""_s + feedText(type) + u"\"/>"_s);
        }
        if (!blank(a.Auteur)) {
            f.addLine(u"<author>"_s + feedText(a.Auteur) + u"</author>"_s);
        }
        if (!blank(a.Categorie)) {
            f.addLine(categoryElement(a.Categorie, a.Domaine));
        }
        if (!blank(a.Commentaires)) {
            f.addLine(u"<comments>"_s + xmlUri(a.Commentaires, UriKind::Page) + u"</comments>"_s);
        }
        if (!blank(a.GUID)) {
            // A permanent link is an address; another guid is an identifier kept as stored.
            const bool permanent = common::trimBlanks(a.LienPermanent) == u"True"_s;
            // RSS 2.0 takes a guid without this attribute as a permanent link, so false is written
            // out too. The comparison above is exact: a stored "true" in small letters counts as
            // not permanent.
            f.addLine(u"<guid isPermaLink=\""_s + (permanent ? u"true"_s : u"false"_s) + u"\">"_s +
                      (permanent ? xmlUri(a.GUID, UriKind::Page)
                                 : escapeXml(common::trimBlanks(a.GUID))) +
                      u"</guid>"_s);
        }
        if (!blank(a.Source)) {
            if (blank(a.SourceURL)) {
                f.addLine(u"<source>"_s + feedText(a.Source) + u"</source>"_s);
            } else {
                f.addLine(u"<source url=\""_s + xmlUri(a.SourceURL, UriKind::File) + u"\">"_s +
                          feedText(a.Source) + u"</source>"_s);
            }
        }
        f.addLine(u"</item>"_s);
    }
    f.addLine(u"</channel>"_s);
    f.addLine(u"</rss>"_s);
    return f;
}

} // namespace feed
