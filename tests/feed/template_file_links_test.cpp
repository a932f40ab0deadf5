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
#include "feed_fixture.h"
#include "qt_print.h"

namespace feedtest {
namespace {

using namespace std::string_literals;

// Reads the template page and the built-in page: of the first, each element with an id, its
// address attributes, style addresses and image candidates, each resolved against the page's
// address on the website; of the second, its links and image sources resolved the same way.
const QString kReadLinks = uR"py(import sys, json, re, html5lib, tinycss2, urllib.parse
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
    return [a, urllib.parse.urljoin(BASE, a)]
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

// The addresses as written in the page ([0]) or resolved on the website ([1]).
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
        // The built-in page links the show's address, and on the website shows the image.
        ASSERT_EQ(addresses(read[u"links"_s].toArray(), 0), QStringList{web});
        const QString image =
            upload ? u"/podcast/Logo%20radio.jpg"_s : u"C:\\Images\\Logo%20radio.jpg"_s;
        if (upload) {
            ASSERT_EQ(addresses(read[u"images"_s].toArray(), 0), QStringList{image});
        }
        const QJsonObject page = read[u"template"_s].toObject();
        ASSERT_EQ(page.size(), 5) << QJsonDocument(page).toJson().toStdString();
        for (auto it = page.begin(); it != page.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QStringList expected = it.key() == u"widths"_s
                                             ? QStringList{web, u"images/b.png"_s, image}
                                             : QStringList{web, image};
            EXPECT_EQ(addresses(it.value().toArray(), 0), expected);
        }
    }
}

// A sound's or the image's file name with "#", "%" or blanks, in every address a template puts
// it in: on the website each link reads as the built-in page's link to the same file, which
// the browser follows to that file; here the station's own path is written as stored.
TEST(TemplateFileLinks, APublishedFileIsLinkedAsTheBuiltInPageLinksIt) {
    EXPECT_EQ(kShowColumn[feed::kImageRow], u"@XmlImage@"_s);
    EXPECT_EQ(kEpisodeColumn[feed::kSoundFileRow], u"@XmlSoundFile@"_s);
    const QStringList sounds{u"C:\\Sons\\son#1.mp3"_s, u"C:\\Sons\\son 50%.mp3"_s,
                             u"C:\\Sons\\un.mp3"_s};
    const QStringList published{u"son%231.mp3"_s, u"son%2050%25.mp3"_s, u"un.mp3"_s};
    auto x = std::make_unique<TFlux>();
    x->Image.FichierLocal = u"C:\\Images\\logo #2 100%.jpg"_s;
    x->NbArticles = static_cast<int16_t>(sounds.size());
    for (qsizetype k = 0; k < sounds.size(); ++k) {
        TFluxArticle& a = x->Articles[static_cast<size_t>(k)];
        a.Titre = u"Épisode %1"_s.arg(k);
        a.FichierLocal = sounds[k];
        a.FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{
        .show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>"_s,
                 u"<img id=\"logo\" src=\"@XmlImage@\" alt=\"@XmlImage@\">"_s,
                 u"<p id=\"fond\" style=\"background:url(@XmlImage@) no-repeat\">x</p>"_s,
                 u"<ul>@XmlArticles@</ul></body>"_s},
        .items = {{u"item"_s,
                   {u"<li><a id=\"@XmlTitle@ a\" href=\"@XmlSoundFile@\">@XmlSoundFile@</a>"_s,
                    u"<audio id=\"@XmlTitle@ audio\" src='@XmlSoundFile@'></audio>"_s,
                    u"<a id=\"@XmlTitle@ unquoted\" href=@XmlSoundFile@>x</a></li>"_s}}}};
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "view");
        const feed::HtmlInputs in{
            .upload = upload, .remoteFolder = u"/podcast/"_s, .withImage = true};
        const QJsonObject read = linksRead(*x, in, t);
        const QJsonObject page = read[u"template"_s].toObject();
        ASSERT_EQ(page.size(), 2 + 3 * sounds.size()) << QJsonDocument(page).toJson().toStdString();
        const QStringList builtInSounds = addresses(read[u"links"_s].toArray(), 1);
        ASSERT_EQ(builtInSounds.size(), sounds.size());
        for (qsizetype k = 0; k < sounds.size(); ++k) {
            const QString expected =
                upload ? u"http://radio.example/podcast/"_s + published[k] : sounds[k];
            if (upload) {
                EXPECT_EQ(builtInSounds[k], expected);
            }
            for (const QString& where : {u"a"_s, u"audio"_s, u"unquoted"_s}) {
                const QString id = u"Épisode %1 "_s.arg(k) + where;
                SCOPED_TRACE(id.toStdString());
                EXPECT_EQ(addresses(page[id].toArray(), upload ? 1 : 0), QStringList{expected});
            }
        }
        const QString image = upload ? u"http://radio.example/podcast/logo%20%232%20100%25.jpg"_s
                                     : x->Image.FichierLocal;
        if (upload) {
            EXPECT_EQ(addresses(read[u"images"_s].toArray(), 1), QStringList{image});
        }
        for (const QString& id : {u"logo"_s, u"fond"_s}) {
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(addresses(page[id].toArray(), upload ? 1 : 0), QStringList{image});
        }
    }
}

} // namespace
} // namespace feedtest
