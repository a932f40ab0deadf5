#include "feed/html_page.h"

#include <optional>

#include "common/lib_public_chemins.h"
#include "common/maker.h"
#include "common/vb_text.h"
#include "feed/page_escapes.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

using common::blank;

// A link of the page: the address as stored, written as a valid URI and escaped; no letter
// changes, or the server would be asked for another file. Only web and relative addresses are
// links (page_escapes.h): none for "javascript:" and other schemes, whose text is then shown
// without a link.
std::optional<QString> link(const QString& address, UriKind kind) {
    const QString trimmed = common::trimBlanks(address);
    if (!webAddress(trimmed)) {
        return std::nullopt;
    }
    return escapeHtml(uriText(trimmed, kind));
}

// A published file by its name or remote path, names all through ("100%Deep.mp3" links to
// itself): relative, even when its name holds a ":"; a remote folder given as a web address
// ("http://...") keeps its scheme and host.
std::optional<QString> fileLink(const QString& path) {
    const QString p = common::trimBlanks(path);
    return link(p.contains(u"://"_s) && webAddress(p) ? p : relativeFileLink(p), UriKind::Name);
}

QString webName(const QString& path) {
    Lib_Public::EclateRepFicExt(path);
    return Lib_Public::PbTRepFicExt.Fic + Lib_Public::PbTRepFicExt.Ext;
}

const QString kS1 =
    u"border-width:1; border-top-color:rgb(238,238,238); border-right-color:rgb(187,187,187); "
    "border-bottom-color:black; border-left-color:rgb(238,238,238); border-top-style:solid; "
    "border-right-style:solid; border-bottom-style:none; border-left-style:solid;"_s;
const QString kS2 = u"border-width:1; border-top-color:black; border-right-color:rgb(187,187,187); "
                    "border-bottom-color:rgb(187,187,187); border-left-color:rgb(238,238,238); "
                    "border-top-style:none; border-right-style:solid; border-bottom-style:solid; "
                    "border-left-style:solid;"_s;
const QString kS3 =
    u"border-width:1; border-top-color:black; border-right-color:rgb(187,187,187); "
    "border-bottom-color:black; border-left-color:rgb(238,238,238); border-top-style:none; "
    "border-right-style:solid; border-bottom-style:none; border-left-style:solid;"_s;

} // namespace

FeedFile builtInPage(const TFlux& x, const HtmlInputs& in) {
    // Each episode's sound is looked for in its folder; the page is built in memory, so a folder
    // listed once stands for the whole page even when it changed lately.
    const platform::win::FolderListingScope listingsForThePage;
    FeedFile f;
    f.addLine(u"<!-- Podcast Tarvik ["_s + common::kMakerWebAddress.toString() + u"] -->"_s);
    f.addLine(u"<html>"_s);
    f.addLine(QString());
    f.addLine(u"<head>"_s);
    f.addLine(u"<title>Tarvik: Visualisation du flux</title>"_s);
    // The page is written in UTF-8, whatever encoding the show names.
    f.addLine(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"_s);
    f.addLine(u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css\" />"_s);
    f.addLine(u"</head>"_s);
    f.addLine(QString());
    f.addLine(u"<body bgcolor=\"white\" Text= \"black\">"_s);
    f.addLine(u"<table width=\"100%\" cellspacing=\"0\" style=\"border-collapse:collapse;\" "
              "bgcolor=\"#F9F9F9\">"_s);
    f.addLine(u"<tr>"_s);
    f.addLine(u"<td width=\"100%\" height=\"29\" style=\""_s + kS1 + u"\">"_s);
    f.addLine(u"<div style=\"float: left\">"_s);
    f.addLine(u"<p>"_s);
    f.addLine(u"<b><font size=\"4\" face=\"Tahoma\">"_s);
    const QString title =
        u"<font color=\"#000000\">"_s + feedText(x.Titre) + u"</font></a></font></b></p>"_s;
    if (const std::optional<QString> href = link(x.Lien, UriKind::Page); blank(x.Lien) || !href) {
        f.addLine(u"<STYLE=\"text-decoration: none;\">"_s + title);
    } else {
        f.addLine(u"<a href=\""_s + *href + u"\" STYLE=\"text-decoration: none;\">"_s + title);
    }
    f.addLine(u"</div>"_s);
    f.addLine(QString());
    const QString image = common::trimBlanks(x.Image.FichierLocal);
    const auto imageSource = [&]() -> std::optional<QString> {
        if (!in.upload) {
            // A browser here cannot follow a drive-letter path: local links are file URLs.
            return escapeHtml(localFileUrl(image));
        }
        return fileLink(in.imageName.isEmpty() ? in.remoteFolder + webName(image) : in.imageName);
    };
    // An image the page cannot link to is left out.
    if (const std::optional<QString> source = in.withImage ? imageSource() : std::nullopt) {
        f.addLine(u"<div style=\"Float: Right\">"_s);
        f.addLine(u"<p style=\"margin-left: 5; margin-right: 5; margin-top: 10\"><img src=\""_s +
                  *source + u"\" WIDTH=144 HEIGHT=96></img></p>"_s);
        f.addLine(u"</div>"_s);
    }
    f.addLine(QString());
    f.addLine(QString());
    f.addLine(u"</td>"_s);
    f.addLine(u"</tr>"_s);
    f.addLine(u"<tr>"_s);
    f.addLine(u"<td width=\"100%\" style=\""_s + kS2 + u"\">"_s);
    f.addLine(u"<p><font size=\"2\" face=\"Tahoma\">"_s + feedText(x.Description) +
              u"</font></p>"_s);
    f.addLine(u"</td>"_s);
    f.addLine(u"</tr>"_s);
    f.addLine(u"</table>"_s);
    for (int k = 0; k < x.NbArticles; ++k) {
        const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
        f.addLine(
            u"<br><table width=\"100%\" cellspacing=\"0\" style=\"border-collapse:collapse;\" "
            "bgcolor=\"#F9F9F9\" >"_s);
        f.addLine(u"<tr>"_s);
        f.addLine(u"<td width=\"100%\" height=\"29\" style=\""_s + kS1 + u"\">"_s);
        const QString episodeTitle = u"<b><font size=\"2\" face=\"Tahoma\" color=\"black\">"_s +
                                     feedText(a.Titre) + u"</font></b></a></p>"_s;
        if (const std::optional<QString> href = link(a.Lien, UriKind::Page);
            blank(a.Lien) || !href) {
            f.addLine(u"<p><STYLE=\"text-decoration: none;\">"_s + episodeTitle);
        } else {
            f.addLine(u"<p><a href=\""_s + *href + u"\" STYLE=\"text-decoration: none;\">"_s +
                      episodeTitle);
        }
        f.addLine(u"</td>"_s);
        f.addLine(u"</tr>"_s);
        f.addLine(u"<tr>"_s);
        f.addLine(u"<td width=\"100%\" style=\""_s + kS3 + u"\">"_s);
        f.addLine(u"<p><font size=\"2\" face=\"Tahoma\">"_s + feedText(a.Description) +
                  u"</font></p>"_s);
        f.addLine(u"</td>"_s);
        f.addLine(u"</tr>"_s);
        f.addLine(u"<tr>"_s);
        f.addLine(u"<td width=\"100%\" style=\""_s + kS2 + u"\">"_s);
        f.addLine(u"<div style=\"float: left\">"_s);
        f.addLine(u"<p><font size=\"1\" face=\"Tahoma\">"_s + feedText(a.PubDate) +
                  u"</font></p>"_s);
        if (!blank(a.FichierLocal)) {
            const QString target = in.upload ? webName(a.FichierLocal) : a.FichierLocal;
            // A sound's web name is always relative ("./" in front of a name holding ":").
            const QString href =
                in.upload ? fileLink(target).value_or(QString()) : escapeHtml(localFileUrl(target));
            f.addLine(u"<p><a href=\""_s + href +
                      u"\" STYLE=\"text-decoration: none;\"><b><font size=\"2\" face=\"Tahoma\" "
                      "color=\"black\">"_s +
                      feedText(target) + u"</font></b></a></p>"_s);
        }
        f.addLine(u"</div>"_s);
        f.addLine(QString());
        f.addLine(u"</td>"_s);
        f.addLine(u"</tr>"_s);
        f.addLine(u"</table></br>"_s);
    }
    f.addLine(QString());
    f.addLine(u"</body>"_s);
    f.addLine(QString());
    f.addLine(u"</html>"_s);
    return f;
}

} // namespace feed
