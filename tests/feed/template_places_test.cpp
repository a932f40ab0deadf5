// Values put into a page by the template form, each escaped for the place the template gives
// it, and the program's own page, which links only to the web: the escapes one by one, the
// places the template's text leaves, and what outside readers make of the pages (html5lib for
// the HTML, tinycss2 for the styles, node for the scripts).
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "feed/html_page.h"
#include "feed/html_places.h"
#include "feed/html_template.h"
#include "feed/page_escapes.h"
#include "feed/placeholders.h"
#include "feed_fixture.h"
#include "outside_tool.h"
#include "qt_print.h"

namespace feedtest {
namespace {

using namespace std::string_literals;

// The values a station's data may hold that would leave a careless place, and a plain French
// title.
const QStringList kHostile{
    u"');alert(1);//"_s,      u"\"><img src=x onerror=alert(7)>"_s,    u"red;position:fixed"_s,
    u"javascript:alert(1)"_s, u"</script><script>alert(2)</script>"_s, u"L'invité du matin"_s,
};

TEST(PageEscapes, JavaScriptString) {
    const struct {
        QString in;
        QString out;
    } kCases[] = {
        {u"L'invité du matin"_s, u"L\\u0027invité du matin"_s},
        {u"</script>"_s, u"\\u003C\\u002Fscript\\u003E"_s},
        {u"a\"b\\c`${x}"_s, u"a\\u0022b\\u005Cc\\u0060\\u0024\\u007Bx\\u007D"_s},
        {u"ligne\nsuite\u2028fin"_s, u"ligne\\u000Asuite\\u2028fin"_s},
        {u"a\u0001b"_s, u"ab"_s},
        {u"😀 €"_s, u"😀 €"_s},
        {QString(), QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(feed::escapeJsString(c.in), c.out);
        EXPECT_EQ(feed::jsStringLiteral(c.in), u'"' + c.out + u'"');
    }
}

TEST(PageEscapes, CssStringAndToken) {
    const struct {
        QString in;
        QString string;
        QString token;
    } kCases[] = {
        {u"red"_s, u"red"_s, u"red"_s},
        {u"red;position:fixed"_s, u"red\\3B position\\3A fixed"_s, u"red\\3B position\\3A fixed"_s},
        {u"#ff0000"_s, u"\\23 ff0000"_s, u"#ff0000"_s},
        {u"12.5%"_s, u"12\\2E 5\\25 "_s, u"12.5%"_s},
        {u"a#b.c"_s, u"a\\23 b\\2E c"_s, u"a\\23 b\\2E c"_s},
        {u"sans-serif_x"_s, u"sans\\2D serif\\5F x"_s, u"sans-serif_x"_s},
        {u"L'été }"_s, u"L\\27 été\\20 \\7D "_s, u"L\\27 été\\20 \\7D "_s},
        {u"\"\n"_s, u"\\22 \\A "_s, u"\\22 \\A "_s},
        {QString(), QString(), QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(feed::escapeCssString(c.in), c.string);
        EXPECT_EQ(feed::escapeCssToken(c.in), c.token);
    }
}

TEST(PageEscapes, WebAddressesAndRelativeNames) {
    const struct {
        QString address;
        bool web;
    } kCases[] = {
        {u"http://radio.example/"_s, true},
        {u"HTTPS://radio.example/a?b#c"_s, true},
        {u"ftp://radio.example/f.mp3"_s, true},
        {u"mailto:studio@radio.example"_s, true},
        {u"emission/1.html"_s, true},
        {u"/podcast/un.mp3"_s, true},
        {u"?page=2"_s, true},
        {u"#haut"_s, true},
        {u"C:\\Sons\\un.mp3"_s, true},
        {u"red;position:fixed"_s, true},
        {u"a b:c"_s, true},
        {QString(), true},
        {u"javascript:alert(1)"_s, false},
        {u" JavaScript:alert(1)"_s, false},
        {u"java\tscript:alert(1)"_s, false},
        {u"java\u0001script:alert(1)"_s, false},
        {u"\u0001javascript:alert(1)"_s, false},
        {u"\u00A0\u2003javascript:alert(1)"_s, false},
        {u"\u00A0page.html"_s, true},
        {u"data:text/html,<script>alert(1)</script>"_s, false},
        {u"vbscript:msgbox"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"a:b%20%231.mp3"_s, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(feed::webAddress(c.address), c.web);
    }
    const struct {
        QString name;
        QString link;
    } kNames[] = {
        {u"a:b%20%231.mp3"_s, u"./a:b%20%231.mp3"_s},
        {u"un.mp3"_s, u"un.mp3"_s},
        {u"/podcast/a:b.mp3"_s, u"/podcast/a:b.mp3"_s},
        {u"javascript:alert(1)"_s, u"./javascript:alert(1)"_s},
    };
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(feed::relativeFileLink(c.name), c.link);
        EXPECT_TRUE(feed::webAddress(feed::relativeFileLink(c.name)));
    }
    EXPECT_EQ(feed::escapeUrlComponent(u"a b&c=d/é~"_s), u"a%20b%26c%3Dd%2F%C3%A9~"_s);
}

// Where the template's own text leaves the page, and how a value is written there.
TEST(PagePlaces, TheTemplatesTextGivesEachPlaceholderItsPlace) {
    using K = feed::PlaceKind;
    const struct {
        QString before;
        K kind;
        int wraps;
    } kCases[] = {
        {QString(), K::Html, 0},
        {u"<p title=\"x "_s, K::Html, 0},
        {u"<p title='"_s, K::Html, 0},
        {u"<p title="_s, K::Html, 0},
        {u"<title>"_s, K::Html, 0},
        {u"<textarea>"_s, K::Html, 0},
        {u"<!-->"_s, K::Html, 0},
        {u"<script>var s = '</script>"_s, K::Html, 0},
        {u"<a href=\""_s, K::Url, 0},
        {u"<a HREF="_s, K::Url, 0},
        {u"<form action='"_s, K::Url, 0},
        {u"<p onclick=\"f('"_s, K::JsString, 1},
        {u"<p onclick=\"f(&quot;"_s, K::JsString, 1},
        {u"<p onclick=\"f("_s, K::JsValue, 1},
        {u"<p onclick="_s, K::JsValue, 1},
        {u"<script>var a = '"_s, K::JsString, 0},
        {u"<script>var a = \"it's "_s, K::JsString, 0},
        {u"<script>var a = `"_s, K::JsString, 0},
        {u"<script>var r = /"_s, K::JsString, 0},
        {u"<script>var r = a /"_s, K::JsValue, 0},
        {u"<script>var a = 'x';\nvar b = "_s, K::JsValue, 0},
        {u"<script type=\"application/json\">{\"t\": \""_s, K::JsString, 0},
        {u"<style>p { color: "_s, K::CssToken, 0},
        {u"<style>p { content: \""_s, K::CssString, 0},
        {u"<p style=\"color:"_s, K::CssToken, 1},
        {u"<p style='content:\""_s, K::CssString, 1},
        {u"<iframe srcdoc=\"<p>"_s, K::Html, 1},
        {u"<iframe srcdoc=\"<b onclick=&quot;f('"_s, K::JsString, 2},
        {u"<iframe srcdoc=\"<a href=&quot;"_s, K::Url, 1},
        {u"<"_s, K::Nowhere, 0},
        {u"</"_s, K::Nowhere, 0},
        {u"<p"_s, K::Nowhere, 0},
        {u"<p "_s, K::Nowhere, 0},
        {u"<p data-"_s, K::Nowhere, 0},
        {u"<p title=\"a\""_s, K::Nowhere, 0},
        {u"<br/"_s, K::Nowhere, 0},
        {u"<!-- "_s, K::Nowhere, 0},
        {u"<!DOCTYPE "_s, K::Nowhere, 0},
        {u"<?xml "_s, K::Nowhere, 0},
        {u"<xmp>"_s, K::Nowhere, 0},
        {u"<noscript>"_s, K::Nowhere, 0},
        {u"<script>// "_s, K::Nowhere, 0},
        {u"<script>/* "_s, K::Nowhere, 0},
        {u"<script></"_s, K::Nowhere, 0},
        {u"<style>/* "_s, K::Nowhere, 0},
        {u"<p style=\"/* "_s, K::Nowhere, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.before.toStdString());
        feed::PageScanner scanner;
        scanner.feed(c.before);
        const feed::Place place = scanner.place();
        EXPECT_EQ(place.kind, c.kind);
        EXPECT_EQ(place.wraps, c.wraps);
    }
    // An address's own text before the value counts: only the whole must be a web address,
    // and after its "?" the value is one part of it.
    const struct {
        QString before;
        QString value;
        QString out;
    } kAddressCases[] = {
        {QString(), u"javascript:alert(1)"_s, QString()},
        {QString(), u"http://a/b"_s, u"http&#58;&#47;&#47;a&#47;b"_s},
        {u"java"_s, u"script:alert(1)"_s, QString()},
        {u"javascript:jouer('"_s, u"x"_s, QString()},
        {u"/sons/"_s, u"un.mp3"_s, u"un&#46;mp3"_s},
        {u"http://a/?q="_s, u"a b&c"_s, u"a&#37;20b&#37;26c"_s},
    };
    for (const auto& c : kAddressCases) {
        SCOPED_TRACE(c.before.toStdString());
        EXPECT_EQ(feed::placeValue({feed::PlaceKind::Url, 0, c.before}, c.value), c.out);
    }
}

// The array as compact JSON text, which a failure shows.
QString json(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// Runs node on a script with the arguments; its standard output. Missing node fails the test.
QString runNode(const QString& script, const QStringList& arguments) {
    return testsupport::runTool(u"node"_s, QStringList{u"-e"_s, script} + arguments);
}

// The item template that puts the title in each place a template may: text, attributes in
// both quotes and none, event attributes, scripts (strings of three kinds and an expression),
// a JSON block, a style attribute and element, an inner document, an address.
const QStringList kEveryPlace{
    u"<div class=\"item\">"_s,
    u"<p class=\"text\">@XmlTitle@</p>"_s,
    u"<p class=\"dq\" title=\"@XmlTitle@\"></p><p class=\"sq\" title='@XmlTitle@'></p>"_s,
    u"<p class=uq title=@XmlTitle@></p>"_s,
    u"<button onclick=\"jouer('@XmlTitle@')\">a</button>"_s,
    u"<button onclick='jouer(\"@XmlTitle@\")'>b</button>"_s,
    u"<button onclick=jouer(@XmlTitle@)>c</button>"_s,
    u"<script>jouer('@XmlTitle@');</script>"_s,
    u"<script>jouer(\"@XmlTitle@\"); jouer(`@XmlTitle@`); /* '@XmlTitle@' in a comment */</script>"_s,
    u"<script>jouer(@XmlTitle@);</script>"_s,
    u"<script type=\"application/json\">{\"t\": \"@XmlTitle@\", \"v\": @XmlTitle@}</script>"_s,
    u"<p class=\"style\" style=\"color:@XmlTitle@\"></p>"_s,
    u"<style>.x { color: @XmlTitle@ } .y { content: \"@XmlTitle@\" }</style>"_s,
    u"<iframe srcdoc=\"<p>@XmlTitle@</p><b onclick=&quot;jouer('@XmlTitle@')&quot;>x</b>\">"
    "</iframe>"_s,
    u"<a class=\"url\" href=\"@XmlTitle@\">lien</a>"_s,
    u"</div>"_s,
};

// What html5lib and tinycss2 read of each item: texts and attributes, the event attributes and
// scripts to run, the style's declarations, the inner document.
const QString kReadItems = uR"py(import sys, json, html5lib, tinycss2
def tree(data):
    return html5lib.parse(data, namespaceHTMLElements=False)
def on(t):
    return [[e.tag, k, v] for e in t.iter() for k, v in e.attrib.items() if k.lower().startswith('on')]
def values(tokens):
    return [[v.type, getattr(v, 'value', None)] for v in tokens if v.type not in ('whitespace', 'comment')]
def declarations(text):
    return [[d.type, getattr(d, 'lower_name', None), values(getattr(d, 'value', []))]
            for d in tinycss2.parse_declaration_list(text, skip_whitespace=True, skip_comments=True)]
t = tree(open(sys.argv[1], 'rb'))
out = {'on': on(t), 'scripts': len(t.findall('.//script')), 'items': []}
for d in t.iter('div'):
    p = {e.get('class'): e for e in d.iter('p')}
    scripts = d.findall('script')
    rules = tinycss2.parse_stylesheet(d.find('style').text, skip_whitespace=True, skip_comments=True)
    inner = tree(d.find('iframe').get('srcdoc'))
    out['items'].append({
        'texts': [''.join(p['text'].itertext()), p['dq'].get('title'), p['sq'].get('title'),
                  p['uq'].get('title'), ''.join(inner.find('.//p').itertext())],
        'code': [b.get('onclick') for b in d.findall('button')] +
                [s.text for s in scripts if s.get('type') is None] + [v for _, _, v in on(inner)],
        'json': [s.text for s in scripts if s.get('type') == 'application/json'],
        'style': declarations(p['style'].get('style')),
        'rules': [[tinycss2.serialize(r.prelude).strip(), declarations(r.content)] for r in rules],
        'inner': [len(inner.findall('.//script')), [[e, k] for e, k, _ in on(inner)]],
        'href': d.find('a').get('href')})
print(json.dumps(out))
)py"_s;

// Runs each piece of script with `jouer` keeping what it is given and `alert` counted: for
// each, the values seen, the alerts and the error thrown.
const QString kRunScripts = uR"js(const fs = require('fs'), vm = require('vm');
const pieces = JSON.parse(fs.readFileSync(process.argv[1], 'utf8'));
const out = pieces.map(p => {
    const seen = [];
    let alerts = 0, error = null;
    const sandbox = {jouer: v => seen.push(v), alert: () => { alerts += 1; }};
    try {
        if (p.json) { const o = JSON.parse(p.code); seen.push(o.t, o.v); }
        else vm.runInNewContext(p.code, sandbox);
    } catch (e) { error = String(e); }
    return {seen, alerts, error};
});
console.log(JSON.stringify(out));
)js"_s;

// The done-when table: every hostile value in every place, in view and upload modes. No
// handler or script but the template's own, no script runs anything but `jouer`, the style
// holds one declaration, and where the place holds text the value reads back as stored.
TEST(TemplatePlaces, HostileValuesStayValuesInEveryPlace) {
    auto x = std::make_unique<TFlux>();
    x->FluxSpecifique = u"C:\\Modeles\\emission.html"_s;
    x->NbArticles = static_cast<int16_t>(kHostile.size());
    for (qsizetype k = 0; k < kHostile.size(); ++k) {
        x->Articles[static_cast<size_t>(k)].Titre = kHostile[k];
        x->Articles[static_cast<size_t>(k)].FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{.show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>"_s,
                                         u"@XmlArticles@"_s, u"</body>"_s},
                                .items = {{u"item"_s, kEveryPlace}}};
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "view");
        std::vector<feed::UnsafePlace> unsafe;
        const feed::FeedFile page =
            feed::templatePage(*x, {.upload = upload, .remoteFolder = u"/podcast/"_s}, t,
                               kShowColumn, kEpisodeColumn, &unsafe);
        EXPECT_EQ(unsafe, (std::vector<feed::UnsafePlace>{{u"item"_s, 9}}))
            << "the script comment's placeholder";
        QTemporaryDir dir;
        const QString html = written(dir, u"page.html"_s, page.bytes());
        const PythonResult read = runPython(kReadItems, {html});
        ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(read.out.toUtf8()).object();
        const QJsonArray items = o[u"items"_s].toArray();
        ASSERT_EQ(items.size(), kHostile.size()) << read.out.toStdString();
        // Only the template's own handlers and scripts: three buttons and four scripts an item.
        EXPECT_EQ(o[u"scripts"_s].toInt(), 4 * kHostile.size());
        const QJsonArray handlers = o[u"on"_s].toArray();
        EXPECT_EQ(handlers.size(), 3 * kHostile.size());
        for (const QJsonValue h : handlers) {
            EXPECT_EQ(h[0].toString() + u' ' + h[1].toString(), u"button onclick"_s);
        }
        QJsonArray pieces;
        for (qsizetype k = 0; k < items.size(); ++k) {
            const QJsonObject item = items[k].toObject();
            for (const QJsonValue code : item[u"code"_s].toArray()) {
                pieces.append(QJsonObject{{u"code"_s, code}, {u"json"_s, false}});
            }
            for (const QJsonValue code : item[u"json"_s].toArray()) {
                pieces.append(QJsonObject{{u"code"_s, code}, {u"json"_s, true}});
            }
        }
        const QString scripts =
            written(dir, u"scripts.json"_s, QJsonDocument(pieces).toJson(QJsonDocument::Compact));
        const QJsonArray runs =
            QJsonDocument::fromJson(runNode(kRunScripts, {scripts}).toUtf8()).array();
        ASSERT_EQ(runs.size(), pieces.size());
        qsizetype run = 0;
        for (qsizetype k = 0; k < items.size(); ++k) {
            const QString& value = kHostile[k];
            SCOPED_TRACE(value.toStdString());
            const QJsonObject item = items[k].toObject();
            const QJsonArray texts = item[u"texts"_s].toArray();
            for (const QJsonValue text : texts) {
                EXPECT_EQ(text.toString(), value);
            }
            EXPECT_EQ(texts.size(), 5);
            // Three handlers, three scripts (the second calls twice), the inner document's
            // handler, the JSON block: each sees the value as stored, and nothing else runs.
            const std::vector<int> calls{1, 1, 1, 1, 2, 1, 1, 2};
            ASSERT_EQ(item[u"code"_s].toArray().size() + item[u"json"_s].toArray().size(),
                      static_cast<qsizetype>(calls.size()));
            for (const int n : calls) {
                const QJsonObject r = runs[run++].toObject();
                EXPECT_TRUE(r[u"error"_s].isNull()) << r[u"error"_s].toString().toStdString();
                EXPECT_EQ(r[u"alerts"_s].toInt(), 0);
                EXPECT_EQ(json(r[u"seen"_s].toArray()),
                          json(QJsonArray::fromStringList(QStringList(n, value))));
            }
            // One declaration, its value one token that reads back as stored.
            EXPECT_EQ(json(item[u"style"_s].toArray()),
                      json(QJsonArray{QJsonArray{u"declaration"_s, u"color"_s,
                                                 QJsonArray{QJsonArray{u"ident"_s, value}}}}));
            EXPECT_EQ(json(item[u"rules"_s].toArray()),
                      json(QJsonArray{
                          QJsonArray{u".x"_s, QJsonArray{QJsonArray{
                                                  u"declaration"_s, u"color"_s,
                                                  QJsonArray{QJsonArray{u"ident"_s, value}}}}},
                          QJsonArray{u".y"_s, QJsonArray{QJsonArray{
                                                  u"declaration"_s, u"content"_s,
                                                  QJsonArray{QJsonArray{u"string"_s, value}}}}}}));
            EXPECT_EQ(json(item[u"inner"_s].toArray()),
                      json(QJsonArray{0, QJsonArray{QJsonArray{u"b"_s, u"onclick"_s}}}));
            EXPECT_EQ(item[u"href"_s].toString(),
                      value.startsWith(u"javascript:"_s) ? QString() : value);
        }
    }
}

// A placeholder where no escape can make a value safe is written empty, and its template line
// is named once however many items use it.
TEST(TemplatePlaces, PlaceholdersWhereNoValueIsSafeAreWrittenEmpty) {
    auto x = std::make_unique<TFlux>();
    x->FluxSpecifique = u"C:\\Modeles\\emission.html"_s;
    x->Titre = u"onmouseover=alert(1)"_s;
    x->NbArticles = 2;
    for (size_t k = 0; k < 2; ++k) {
        x->Articles[k].Titre = u"script>alert(2)</script"_s;
        x->Articles[k].FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{
        .show = {u"<h1 @XmlEmission@>@XmlEmission@</h1>"_s, u"<!-- @XmlEmission@ -->"_s,
                 u"<ul>@XmlArticles@</ul>"_s},
        .items = {{u"item"_s,
                   {u"<li><@XmlTitle@>@XmlTitle@</li>"_s, u"<xmp>@XmlTitle@</xmp>"_s,
                    u"<li title=\"@XmlTitle@\"></li>"_s}}}};
    std::vector<feed::UnsafePlace> unsafe;
    const QStringList lines =
        feed::templatePage(*x, {}, t, kShowColumn, kEpisodeColumn, &unsafe).lines();
    const QString title = feed::escapeHtmlEverywhere(x->Articles[0].Titre);
    const QString item1 = u"<li><>"_s + title + u"</li>"_s;
    const QString item3 = u"<li title=\""_s + title + u"\"></li>"_s;
    EXPECT_EQ(lines, (QStringList{u"<h1 >onmouseover&#61;alert&#40;1&#41;</h1>"_s, u"<!--  -->"_s,
                                  u"<ul>"_s, item1, u"<xmp></xmp>"_s, item3, item1,
                                  u"<xmp></xmp>"_s, item3, u"</ul>"_s}));
    EXPECT_EQ(unsafe, (std::vector<feed::UnsafePlace>{{u"C:\\Modeles\\emission.html"_s, 1},
                                                      {u"C:\\Modeles\\emission.html"_s, 2},
                                                      {u"item"_s, 1},
                                                      {u"item"_s, 2}}));
}

// Items are placed from where the page stands at the marker (here inside a script's array, one
// item after another), and the show's text after them is read from where they end.
TEST(TemplatePlaces, ItemsArePlacedFromWhereThePageStands) {
    auto x = std::make_unique<TFlux>();
    x->Titre = u"L'été"_s;
    x->NbArticles = 2;
    for (size_t k = 0; k < 2; ++k) {
        x->Articles[k].Titre = u"x'y"_s;
        x->Articles[k].FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{
        .show = {u"<script>var items = [@XmlArticles@ '@XmlEmission@'];</script>@XmlEmission@"_s},
        .items = {{u"item"_s, {u"'@XmlTitle@',"_s}}}};
    EXPECT_EQ(feed::templatePage(*x, {}, t, kShowColumn, kEpisodeColumn).lines(),
              (QStringList{u"<script>var items = ["_s, u"'x\\u0027y',"_s, u"'x\\u0027y',"_s,
                           u" 'L\\u0027été'];</script>L&#39;été"_s}));
}

// The program's own page links only to web and relative addresses, in both modes; a sound
// whose name holds ":" stays relative.
TEST(BuiltInPageLinks, OnlyWebAndRelativeAddressesAreLinks) {
    auto x = std::make_unique<TFlux>();
    x->Titre = u"Le café"_s;
    x->Lien = u"javascript:alert(9)"_s;
    x->Image.FichierLocal = u"C:\\Images\\logo.jpg"_s;
    const QStringList links{
        u" JavaScript:alert(9)"_s,   u"java\tscript:alert(9)"_s,       u"data:text/html,x"_s,
        u"http://radio.example/1"_s, u"mailto:studio@radio.example"_s, u"emission/2.html"_s};
    x->NbArticles = static_cast<int16_t>(links.size());
    for (qsizetype k = 0; k < links.size(); ++k) {
        x->Articles[static_cast<size_t>(k)].Titre = u"Épisode %1"_s.arg(k);
        x->Articles[static_cast<size_t>(k)].Lien = links[k];
        x->Articles[static_cast<size_t>(k)].FichierLocal = u"C:\\Sons\\a:b #1.mp3"_s;
    }
    const QString script = uR"py(import sys, json, html5lib, urllib.parse
t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)
print(json.dumps([[a.get('href'), urllib.parse.urljoin('http://radio.example/podcast/page.html', a.get('href'))]
                  for a in t.iter('a') if a.get('href') is not None]))
)py"_s;
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "view");
        const feed::FeedFile page = feed::builtInPage(
            *x, {.upload = upload, .remoteFolder = u"/podcast/"_s, .withImage = true});
        QTemporaryDir dir;
        const PythonResult r = runPython(script, {written(dir, u"page.html"_s, page.bytes())});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonArray hrefs = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QStringList pageLinks;
        QStringList soundLinks;
        for (const QJsonValue h : hrefs) {
            const QString href = h[0].toString();
            EXPECT_FALSE(href.trimmed().toLower().remove(u'\t').startsWith(u"javascript:"_s))
                << href.toStdString();
            EXPECT_FALSE(href.startsWith(u"data:"_s)) << href.toStdString();
            (href.contains(u"mp3"_s) ? soundLinks : pageLinks) << h[1].toString();
        }
        EXPECT_EQ(pageLinks,
                  (QStringList{u"http://radio.example/1"_s, u"mailto:studio@radio.example"_s,
                               u"http://radio.example/podcast/emission/2.html"_s}));
        ASSERT_EQ(soundLinks.size(), links.size());
        for (const QString& sound : soundLinks) {
            if (upload) {
                EXPECT_EQ(sound, u"http://radio.example/podcast/a:b%20%231.mp3"_s);
            } else {
                EXPECT_TRUE(sound.startsWith(u"file:///"_s)) << sound.toStdString();
            }
        }
        // The links refused are shown as text: every title is on the page.
        for (qsizetype k = 0; k < links.size(); ++k) {
            EXPECT_TRUE(page.lines().join(u'\n').contains(u"Épisode %1"_s.arg(k)));
        }
    }
}

} // namespace
} // namespace feedtest
