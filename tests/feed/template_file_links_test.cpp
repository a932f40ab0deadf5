// Links of a template page that the values' own characters could break: a blank inside an image
// list's candidate, which would end it, and a published file's "#", "%" and blanks, which the
// browser would read as a fragment or an escape. The pages are read by html5lib (tinycss2 for a
// style's address, and the HTML standard's steps for an image list's candidates, descriptors
// checked), beside the built-in page that links the same files.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "feed/html_page.h"
#include "feed/html_template.h"
#include "feed/placeholders.h"
#include "feed/rss_file.h"
#include "feed_fixture.h"
#include "platform/win/paths.h"
#include "qt_print.h"

namespace feedtest {
namespace {

using namespace std::string_literals;

// Reads the template page and the built-in page: of the first, each element with an id, its
// address attributes, style addresses and image candidates, each resolved against the page's
// address on the website; of the second, its links and image sources resolved the same way.
const QString kReadLinks =
    uR"py(import sys, json, re, html5lib, tinycss2, urllib.parse, urllib.request
BASE = 'http://radio.example/podcast/page.html'
WS = ' \t\n\f\r'
def number(d, real):
    pattern = r'-?(\d+(\.\d+)?|\.\d+)([eE][+-]?\d+)?' if real else r'\d+'
    return re.fullmatch(pattern, d) is not None
def valid(descriptors):
    w = x = h = None
    for d in descriptors:
        kind, value = d[-1:], d[:-1]
        if kind == 'w' and w is None and x is None and number(value, False) and int(value) > 0:
            w = value
        elif kind == 'x' and w is None and x is None and h is None and number(value, True) \
                and float(value) >= 0:
            x = value
        elif kind == 'h' and h is None and x is None and number(value, False) and int(value) > 0:
            h = value
        else:
            return False
    return h is None or w is not None
def candidates(s):
    # The HTML standard's steps to parse a srcset attribute: a candidate whose descriptors are
    # not valid is dropped.
    out, i, n = [], 0, len(s)
    while True:
        while i < n and (s[i] in WS or s[i] == ','):
            i += 1
        if i >= n:
            return out
        j = i
        while j < n and s[j] not in WS:
            j += 1
        url, i = s[i:j], j
        descriptors = []
        if url.endswith(','):
            url = url.rstrip(',')
        else:
            while i < n and s[i] in WS:
                i += 1
            state, current = 'in', ''
            while True:
                c = s[i] if i < n else None
                i += 1
                if state == 'in':
                    if c is None or c == ',' or c in WS:
                        if current:
                            descriptors.append(current)
                        current = ''
                        if c is None or c == ',':
                            break
                        state = 'after'
                    elif c == '(':
                        current, state = current + c, 'parens'
                    else:
                        current += c
                elif state == 'parens':
                    if c is None:
                        descriptors.append(current)
                        break
                    current += c
                    state = 'in' if c == ')' else state
                elif c is None:
                    break
                elif c not in WS:
                    state, i = 'in', i - 1
        if valid(descriptors):
            out.append(url)
def css_urls(tokens):
    out = []
    for t in tokens:
        if t.type == 'url':
            out.append(t.value)
        elif t.type == 'function':
            args = [a for a in t.arguments if a.type not in ('whitespace', 'comment')]
            if t.lower_name == 'url' and args and args[0].type == 'string':
                out.append(args[0].value)
    return out
def tree(path):
    return html5lib.parse(open(path, 'rb'), namespaceHTMLElements=False)
def read(a):
    # As written; resolved on the website; the file it leads to: the path on the website, or
    # for a file: address the path on this machine, each decoded.
    joined = urllib.parse.urljoin(BASE, a)
    parts = urllib.parse.urlparse(joined)
    target = urllib.request.url2pathname(parts.path) if parts.scheme == 'file' \
        else urllib.parse.unquote(parts.path)
    return [a, joined, target]
page = {}
for e in tree(sys.argv[1]).iter():
    if not isinstance(e.tag, str) or e.get('id') is None:
        continue
    links = [read(e.get(k)) for k in ('href', 'src') if e.get(k) is not None]
    for k in ('srcset', 'imagesrcset'):
        if e.get(k) is not None:
            links += [read(a) for a in candidates(e.get(k))]
    if e.get('style') is not None:
        links += [read(u) for u in css_urls(tinycss2.parse_component_value_list(e.get('style')))]
    if e.tag == 'meta' and (e.get('http-equiv') or '').lower() == 'refresh':
        # The HTML standard's steps to read a refresh: a time, a separator, "url=", a quote.
        m = re.match(r'[ \t\n\f\r]*[\d.]+[ \t\n\f\r]*[;,]?[ \t\n\f\r]*'
                     r'(?:[uU][rR][lL][ \t\n\f\r]*=[ \t\n\f\r]*)?(.*)', e.get('content'), re.S)
        u = m.group(1)
        if u[:1] in ('"', "'"):
            u = u[1:].split(u[0], 1)[0]
        links.append(read(u))
    page[e.get('id')] = links
built_in = tree(sys.argv[2])
print(json.dumps({'template': page,
                  'links': [read(a.get('href')) for a in built_in.iter('a') if a.get('href')],
                  'images': [read(i.get('src')) for i in built_in.iter('img')]}))
)py"_s;

// What html5lib reads of the template page and of the built-in page of the same show.
QJsonObject linksRead(const TFlux& x, const feed::HtmlInputs& in,
                      const feed::HtmlTemplates& templates) {
    QTemporaryDir dir;
    const feed::FeedFile page = feed::templatePage(x, in, templates, kShowColumn, kEpisodeColumn);
    const PythonResult r =
        runPython(kReadLinks, {written(dir, u"template.html"_s, page.bytes()),
                               written(dir, u"built-in.html"_s, feed::builtInPage(x, in).bytes())});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

// The addresses as written in the page ([0]), resolved on the website ([1]), or the files they
// lead to ([2]): the path on the website, or on this machine for a file: address, decoded.
QStringList addresses(const QJsonArray& links, qsizetype i) {
    QStringList out;
    for (const QJsonValue link : links) {
        out << link[i].toString();
    }
    return out;
}

// Every candidate of a list of images stays whole when a value in it holds a blank, a web
// address's or an image file's, in view and upload pages: its blanks are written "%20", and
// the candidate reads as the built-in page writes the same address.
TEST(TemplateFileLinks, AnImageListsCandidateKeepsAValueWithABlank) {
    auto x = std::make_unique<TFlux>();
    x->Lien = u"http://radio.example/images/logo radio.png"_s;
    x->Image.URL = x->Lien;
    x->Image.FichierLocal = u"C:\\Images\\Logo radio.jpg"_s;
    const feed::HtmlTemplates t{
        .show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>"_s,
                 u"<img id=\"x\" srcset=\"@XmlImageURL@ 1x, @XmlImage@ 2x\">"_s,
                 u"<img id=\"no descriptors\" srcset='@XmlImageURL@, @XmlImage@ 2x'>"_s,
                 u"<img id=\"widths\" sizes=\"(max-width: 600px) 480px, 800px\" "
                 "srcset=\"@XmlImageURL@ 480w, images/b.png 800w, @XmlImage@ 1200w\">"_s,
                 u"<link id=\"imagesrcset\" rel=preload as=image "
                 "imagesrcset=\"@XmlImageURL@ 1x, @XmlImage@ 2x\">"_s,
                 u"<img id=\"two lines\" srcset=\"@XmlImageURL@ 1x,"_s, u"   @XmlImage@ 2x\">"_s,
                 u"</body>"_s}};
    const QString web = u"http://radio.example/images/logo%20radio.png"_s;
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "view");
        const feed::HtmlInputs in{
            .upload = upload, .remoteFolder = u"/podcast/"_s, .withImage = true};
        const QJsonObject read = linksRead(*x, in, t);
        // The built-in page links the show's address, and shows the image.
        ASSERT_EQ(addresses(read[u"links"_s].toArray(), 0), QStringList{web});
        // On the website the published image, here the station's file.
        const QString image = upload ? u"/podcast/Logo radio.jpg"_s
                                     : platform::win::toNativePath(x->Image.FichierLocal);
        ASSERT_EQ(addresses(read[u"images"_s].toArray(), 2), QStringList{image});
        const QJsonObject page = read[u"template"_s].toObject();
        ASSERT_EQ(page.size(), 5) << QJsonDocument(page).toJson().toStdString();
        for (auto it = page.begin(); it != page.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const bool widths = it.key() == u"widths"_s;
            const QStringList written = addresses(it.value().toArray(), 0);
            ASSERT_EQ(written.size(), widths ? 3 : 2);
            EXPECT_EQ(written.first(), web);
            if (widths) {
                EXPECT_EQ(written[1], u"images/b.png"_s);
            }
            EXPECT_EQ(addresses(it.value().toArray(), 2).last(), image);
        }
    }
}

// A sound's or the image's file name with "#", "%" (an escape or not), "?" or blanks, in every
// address a template puts it in, and in the built-in page: on the website each link leads to
// the published file of that very name ("100%Deep.mp3", never "100\xDEep.mp3"); here it is the
// file:/// address of the station's own file, as the built-in view page writes it, never a
// drive letter a browser reads as a scheme.
TEST(TemplateFileLinks, APublishedFileIsLinkedAsTheBuiltInPageLinksIt) {
    EXPECT_EQ(kShowColumn[feed::kImageRow], u"@XmlImage@"_s);
    EXPECT_EQ(kEpisodeColumn[feed::kSoundFileRow], u"@XmlSoundFile@"_s);
    const QStringList names{u"son#1.mp3"_s,   u"son 50%.mp3"_s, u"100%Deep.mp3"_s,
                            u"son%20x.mp3"_s, u"quoi?.mp3"_s,   u"un.mp3"_s};
    const QStringList images{u"logo #2 100%.jpg"_s, u"100%Cafe.jpg"_s};
    for (const QString& imageName : images) {
        auto x = std::make_unique<TFlux>();
        x->Image.FichierLocal = u"C:\\Images\\"_s + imageName;
        x->NbArticles = static_cast<int16_t>(names.size());
        for (qsizetype k = 0; k < names.size(); ++k) {
            TFluxArticle& a = x->Articles[static_cast<size_t>(k)];
            a.Titre = u"Épisode %1"_s.arg(k);
            a.FichierLocal = u"C:\\Sons\\"_s + names[k];
            a.FluxSpecifique = u"item"_s;
        }
        const feed::HtmlTemplates t{
            .show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>"_s,
                     u"<img id=\"logo\" src=\"@XmlImage@\" alt=\"@XmlImage@\">"_s,
                     u"<p id=\"fond\" style=\"background:url(@XmlImage@) no-repeat\">x</p>"_s,
                     u"<img id=\"jeu\" srcset=\"@XmlImage@ 2x\">"_s,
                     u"<ul>@XmlArticles@</ul></body>"_s},
            .items = {{u"item"_s,
                       {u"<li><a id=\"@XmlTitle@ a\" href=\"@XmlSoundFile@\">@XmlSoundFile@</a>"_s,
                        u"<audio id=\"@XmlTitle@ audio\" src='@XmlSoundFile@'></audio>"_s,
                        u"<a id=\"@XmlTitle@ unquoted\" href=@XmlSoundFile@>x</a></li>"_s}}}};
        for (const bool upload : {false, true}) {
            SCOPED_TRACE(imageName.toStdString() + (upload ? ", upload" : ", view"));
            const feed::HtmlInputs in{
                .upload = upload, .remoteFolder = u"/podcast/"_s, .withImage = true};
            const QJsonObject read = linksRead(*x, in, t);
            const QJsonObject page = read[u"template"_s].toObject();
            ASSERT_EQ(page.size(), 3 + 3 * names.size())
                << QJsonDocument(page).toJson().toStdString();
            // The file each link leads to: the published one, or the station's own.
            const auto file = [&](const QString& windowsPath) {
                return upload ? u"/podcast/"_s + windowsPath.section(u'\\', -1)
                              : platform::win::toNativePath(windowsPath);
            };
            const QStringList builtInSounds = addresses(read[u"links"_s].toArray(), 2);
            ASSERT_EQ(builtInSounds.size(), names.size());
            for (qsizetype k = 0; k < names.size(); ++k) {
                const QString expected = file(x->Articles[static_cast<size_t>(k)].FichierLocal);
                SCOPED_TRACE(names[k].toStdString());
                EXPECT_EQ(builtInSounds[k], expected);
                for (const QString& where : {u"a"_s, u"audio"_s, u"unquoted"_s}) {
                    const QString id = u"Épisode %1 "_s.arg(k) + where;
                    SCOPED_TRACE(id.toStdString());
                    EXPECT_EQ(addresses(page[id].toArray(), 2), QStringList{expected});
                    // Here the link is the station's file address, as the built-in page's.
                    if (!upload) {
                        EXPECT_TRUE(addresses(page[id].toArray(), 0)[0].startsWith(u"file:///"_s));
                    }
                }
            }
            const QString image = file(x->Image.FichierLocal);
            EXPECT_EQ(addresses(read[u"images"_s].toArray(), 2), QStringList{image});
            for (const QString& id : {u"logo"_s, u"fond"_s, u"jeu"_s}) {
                SCOPED_TRACE(id.toStdString());
                EXPECT_EQ(addresses(page[id].toArray(), 2), QStringList{image});
            }
        }
    }
}

// A meta refresh leads to the published sound of that very name, as an href does, its time
// and "url=" written or not, in quotes or not.
TEST(TemplateFileLinks, ARefreshLeadsToThePublishedFile) {
    const QStringList names{u"100%Deep.mp3"_s, u"son #1.mp3"_s, u"son%20x.mp3"_s, u"quoi?.mp3"_s};
    auto x = std::make_unique<TFlux>();
    x->NbArticles = static_cast<int16_t>(names.size());
    for (qsizetype k = 0; k < names.size(); ++k) {
        TFluxArticle& a = x->Articles[static_cast<size_t>(k)];
        a.Titre = u"E%1"_s.arg(k);
        a.FichierLocal = u"C:\\Sons\\"_s + names[k];
        a.FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{
        .show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>@XmlArticles@</body>"_s},
        .items = {
            {u"item"_s,
             {u"<meta id=\"@XmlTitle@ a\" http-equiv=\"refresh\" "
              "content=\"3600; url=@XmlSoundFile@\">"_s,
              u"<meta id=\"@XmlTitle@ b\" http-equiv=\"refresh\" "
              "content=\"0;URL='@XmlSoundFile@'\">"_s,
              u"<meta id=\"@XmlTitle@ c\" http-equiv=\"refresh\" content=\"5 @XmlSoundFile@\">"_s,
              u"<meta id=\"@XmlTitle@ d\" http-equiv=\"refresh\" "
              "content=\"5; url=@XmlSoundFile@?v=@XmlSoundFile@\">"_s}}}};
    const feed::HtmlInputs in{.upload = true, .remoteFolder = u"/podcast/"_s};
    const QJsonObject page = linksRead(*x, in, t)[u"template"_s].toObject();
    ASSERT_EQ(page.size(), 4 * names.size()) << QJsonDocument(page).toJson().toStdString();
    for (qsizetype k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k].toStdString());
        for (const QString& form : {u"a"_s, u"b"_s, u"c"_s, u"d"_s}) {
            const QString id = u"E%1 "_s.arg(k) + form;
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(addresses(page[id].toArray(), 2), QStringList{u"/podcast/"_s + names[k]})
                << QJsonDocument(page[id].toArray()).toJson().toStdString();
        }
    }
}

// An episode's URL and the image's URL are one address wherever they are written: a template's
// link reads as the RSS file's enclosure and image url (a "#" part of the file's name, an escape
// already made kept), whatever the template's quotes.
TEST(TemplateFileLinks, AFilesAddressReadsAsTheRssFileWritesIt) {
    const QStringList urls{
        u"http://radio.example/sons/son#1.mp3"_s, u"http://radio.example/sons/deja%20code.mp3"_s,
        u"http://radio.example/sons/son 50%.mp3"_s, u"http://radio.example/sons/un.mp3?v=2#t=10"_s};
    auto x = std::make_unique<TFlux>();
    x->Image.URL = u"http://radio.example/images/logo #2.jpg"_s;
    x->NbArticles = static_cast<int16_t>(urls.size());
    for (qsizetype k = 0; k < urls.size(); ++k) {
        TFluxArticle& a = x->Articles[static_cast<size_t>(k)];
        a.Titre = u"E%1"_s.arg(k);
        a.URL = urls[k];
        a.TailleFichierSon = u"1000"_s;
        a.IdxType = u"0"_s;
        a.FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{
        .show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>"_s,
                 u"<img id=\"logo\" src=\"@XmlImageURL@\">"_s, u"<ul>@XmlArticles@</ul></body>"_s},
        .items = {{u"item"_s,
                   {u"<li><a id=\"@XmlTitle@ a\" href=\"@XmlURL@\">x</a>"_s,
                    u"<audio id=\"@XmlTitle@ audio\" src='@XmlURL@'></audio>"_s,
                    u"<a id=\"@XmlTitle@ unquoted\" href=@XmlURL@>x</a></li>"_s}}}};
    QTemporaryDir dir;
    feed::RssInputs rss;
    rss.types = QStringList{u"audio/mpeg"_s};
    rss.withImage = true;
    const PythonResult r = runPython(
        u"import sys, json, feedparser\n"
        "d = feedparser.parse(sys.argv[1])\n"
        "print(json.dumps({'image': d.feed.image.href,\n"
        "                  'enclosures': [e.enclosures[0].href for e in d.entries]}))\n"_s,
        {written(dir, u"Flux.xml"_s, feed::rssFile(*x, rss).bytes())});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject feedRead = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonArray enclosures = feedRead[u"enclosures"_s].toArray();
    ASSERT_EQ(enclosures.size(), urls.size()) << r.out.toStdString();
    EXPECT_EQ(enclosures[0].toString(), u"http://radio.example/sons/son%231.mp3"_s);
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "view");
        const QJsonObject page =
            linksRead(*x, {.upload = upload, .remoteFolder = u"/podcast/"_s}, t)[u"template"_s]
                .toObject();
        EXPECT_EQ(addresses(page[u"logo"_s].toArray(), 1),
                  QStringList{feedRead[u"image"_s].toString()});
        for (qsizetype k = 0; k < urls.size(); ++k) {
            for (const QString& where : {u"a"_s, u"audio"_s, u"unquoted"_s}) {
                const QString id = u"E%1 "_s.arg(k) + where;
                SCOPED_TRACE(id.toStdString());
                EXPECT_EQ(addresses(page[id].toArray(), 1), QStringList{enclosures[k].toString()});
            }
        }
    }
}

} // namespace
} // namespace feedtest
