// Addresses of a template page read as a browser reads them, once the values are in: an address
// attribute made of the template's text and several values, a list of image candidates, a
// refresh's address, an animation of an href, a style's url(), @import and image-set().
// Checked with html5lib (entities decoded) and tinycss2 for the styles; the refresh's address
// and the candidates of a srcset are read with the HTML standard's steps, which html5lib does not
// take.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "feed/character_references.h"
#include "feed/html_places.h"
#include "feed/html_template.h"
#include "feed/page_addresses.h"
#include "feed/page_escapes.h"
#include "feed_fixture.h"
#include "qt_print.h"

namespace feedtest {
namespace {

// Every address of each `<div class="case">` of a page: where it was found, the address and
// its scheme as a URL parser reads it (lower case; empty for a relative address). The scheme is
// read leniently: every leading blank or control, Unicode spaces included, and every tab and
// line end dropped first.
const QString kReadAddresses = uR"py(import sys, json, re, html5lib, tinycss2
ADDRESS = {'href', 'src', 'action', 'formaction', 'cite', 'poster', 'background', 'longdesc',
           'usemap', 'data', 'codebase', 'classid', 'profile', 'manifest', 'icon', 'ping',
           'xlink:href', 'lowsrc', 'dynsrc'}
LISTS = {'srcset', 'imagesrcset'}
WS = ' \t\n\f\r'
def candidates(s):
    # The HTML standard's srcset parsing: each candidate's address.
    out, i = [], 0
    while True:
        while i < len(s) and (s[i] in WS or s[i] == ','):
            i += 1
        if i >= len(s):
            return out
        j = i
        while j < len(s) and s[j] not in WS:
            j += 1
        url, i = s[i:j], j
        if url.endswith(','):
            out.append(url.rstrip(','))
            continue
        out.append(url)
        parens = False
        while i < len(s):
            c = s[i]
            i += 1
            if parens:
                parens = c != ')'
            elif c == '(':
                parens = True
            elif c == ',':
                break
def tree(data):
    return html5lib.parse(data, namespaceHTMLElements=False)
def blanks(s, i):
    while i < len(s) and s[i] in ' \t\n\f\r':
        i += 1
    return i
def refresh(content):
    # The HTML standard's shared declarative refresh steps; also the text after the separator,
    # which a browser that reads "url=" strictly would take.
    i = blanks(content, 0)
    start = i
    while i < len(content) and content[i].isdigit() and content[i] < '\x80':
        i += 1
    if i == start and (i >= len(content) or content[i] != '.'):
        return []
    while i < len(content) and (content[i] in '0123456789.'):
        i += 1
    if i < len(content):
        if content[i] not in ';, \t\n\f\r':
            return []
        i = blanks(content, i)
        if i < len(content) and content[i] in ';,':
            i += 1
        i = blanks(content, i)
    if i >= len(content):
        return []
    url_start = i
    def unquote(j):
        rest = content[j:]
        if rest[:1] in ('"', "'"):
            q, rest = rest[0], rest[1:]
            rest = rest.split(q)[0]
        return rest
    named = True
    for letter in 'url':
        if i < len(content) and content[i].lower() == letter:
            i += 1
        else:
            named = False
            break
    if named:
        i = blanks(content, i)
        named = i < len(content) and content[i] == '='
        if named:
            i = blanks(content, i + 1)
    return [unquote(i)] + ([unquote(url_start)] if not named and i != url_start else [])
def css_urls(tokens):
    out = []
    tokens = list(tokens)
    for i, t in enumerate(tokens):
        if t.type == 'url':
            out.append(t.value)
        elif t.type == 'at-keyword' and t.lower_value == 'import':
            rest = [a for a in tokens[i + 1:] if a.type not in ('whitespace', 'comment')]
            if rest and rest[0].type == 'string':
                out.append(rest[0].value)
        elif t.type == 'function':
            args = [a for a in t.arguments if a.type not in ('whitespace', 'comment')]
            if t.lower_name == 'url' and args and args[0].type == 'string':
                out.append(args[0].value)
            if t.lower_name in ('image-set', '-webkit-image-set'):
                out += [a.value for a in args if a.type == 'string']
            out += css_urls(t.arguments)
        elif t.type in ('() block', '[] block', '{} block'):
            out += css_urls(t.content)
    return out
def local(name):
    return name.split('}')[-1].lower()
def addresses(t):
    out = []
    for e in t.iter():
        if not isinstance(e.tag, str):
            continue
        for k, v in e.attrib.items():
            if k.lower() in ADDRESS:
                out.append(['attribute ' + k, v])
            if k.lower() in LISTS:
                out += [['candidate of ' + k, a] for a in candidates(v)]
        animated = {local(k): v for k, v in e.attrib.items()}
        target = animated.get('attributename', '').strip().lower()
        if local(e.tag) in ('animate', 'set') and target in ('href', 'xlink:href'):
            for k in ('values', 'from', 'to', 'by'):
                if k in animated:
                    out += [['animation ' + k, a.strip()] for a in animated[k].split(';')]
        if e.tag == 'meta' and e.get('http-equiv', '').lower() == 'refresh':
            out += [['refresh', a] for a in refresh(e.get('content', ''))]
        if e.get('style') is not None:
            out += [['style', u] for u in css_urls(tinycss2.parse_component_value_list(e.get('style')))]
        if e.tag == 'style':
            out += [['style element', u] for u in css_urls(tinycss2.parse_component_value_list(e.text or ''))]
        if e.get('srcdoc') is not None:
            out += [['srcdoc ' + w, a] for w, a in addresses(tree(e.get('srcdoc')))]
    return out
def scheme(a):
    a = ''.join(c for c in a if c not in '\t\n\r')
    while a and (a[0] <= ' ' or a[0].isspace()):
        a = a[1:]
    m = re.match(r'([A-Za-z][A-Za-z0-9+.\-]*):', a)
    return m.group(1).lower() if m else ''
t = tree(open(sys.argv[1], 'rb'))
print(json.dumps([[[w, a, scheme(a)] for w, a in addresses(d)]
                  for d in t.iter('div') if d.get('class') == 'case']))
)py"_s;

// One item of the page: its template's lines, each inside `<div class="case">`, and the
// values of "@XmlTitle@" (A) and "@XmlSubject@" (B).
struct Row {
    QString name{};
    QStringList lines{};
    QString a{};
    QString b{};
};

// What a page reads: for each of its `cases`, the addresses as [where, address, scheme].
QJsonArray pageAddresses(const feed::FeedFile& page, qsizetype cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.html"_s);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(page.bytes()), page.bytes().size());
    f.close();
    const PythonResult r = runPython(kReadAddresses, {path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray read = QJsonDocument::fromJson(r.out.toUtf8()).array();
    EXPECT_EQ(read.size(), cases) << page.lines().join(u'\n').toStdString();
    return read;
}

// What the page of the rows reads: for each row, its addresses as [where, address, scheme].
QJsonArray addressesRead(const std::vector<Row>& rows) {
    auto x = std::make_unique<TFlux>();
    feed::HtmlTemplates t{.show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>"_s,
                                   u"@XmlArticles@"_s, u"</body>"_s}};
    x->NbArticles = static_cast<int16_t>(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        QStringList lines = rows[k].lines;
        lines.front().prepend(u"<div class=\"case\">"_s);
        lines.back().append(u"</div>"_s);
        t.items[rows[k].name] = lines;
        TFluxArticle& a = x->Articles[k];
        a.FluxSpecifique = rows[k].name;
        a.Titre = rows[k].a;
        a.Sujet = rows[k].b;
    }
    return pageAddresses(
        feed::templatePage(*x, {.remoteFolder = u"/podcast/"_s}, t, kShowColumn, kEpisodeColumn),
        static_cast<qsizetype>(rows.size()));
}

const QStringList kWebSchemes{QString(), u"http"_s, u"https"_s, u"ftp"_s, u"mailto"_s};

// Each case's addresses: none with a scheme but the web's, and, where given, exactly the
// expected ones.
void expectWebAddresses(const QJsonArray& read, const QStringList& names,
                        const std::vector<QStringList>& expected) {
    for (qsizetype k = 0; k < read.size() && k < names.size(); ++k) {
        SCOPED_TRACE(names[k].toStdString());
        QStringList addresses;
        for (const QJsonValue found : read[k].toArray()) {
            const QString scheme = found[2].toString();
            EXPECT_TRUE(kWebSchemes.contains(scheme))
                << found[0].toString().toStdString() << ": " << found[1].toString().toStdString();
            addresses << found[1].toString();
        }
        if (!expected[static_cast<size_t>(k)].isEmpty()) {
            EXPECT_EQ(addresses, expected[static_cast<size_t>(k)]);
        }
    }
}

void expectAddresses(const std::vector<Row>& rows, const std::vector<QStringList>& expected) {
    QStringList names;
    for (const Row& row : rows) {
        names << row.name + u" A="_s + row.a + u" B="_s + row.b;
    }
    expectWebAddresses(addressesRead(rows), names, expected);
}

// Templates that make one address of the template's text and two values, or of a value and
// the template's text after it, and the address each makes of A and B.
struct AddressTemplate {
    QString name;
    QStringList lines;
    QString (*address)(const QString& a, const QString& b);
};
const std::vector<AddressTemplate> kAddressTemplates{
    {u"ab"_s,
     {u"<a href=\"@XmlTitle@@XmlSubject@\">lien</a>"_s},
     [](const QString& a, const QString& b) { return a + b; }},
    {u"a:b"_s,
     {u"<a href=\"@XmlTitle@:@XmlSubject@\">lien</a>"_s},
     [](const QString& a, const QString& b) { return a + u':' + b; }},
    {u"form"_s,
     {u"<form action=\"@XmlTitle@@XmlSubject@\"></form>"_s},
     [](const QString& a, const QString& b) { return a + b; }},
    {u"a:text"_s,
     {u"<a href=\"@XmlTitle@:alert(1)\">lien</a>"_s},
     [](const QString& a, const QString&) { return a + u":alert(1)"_s; }},
    {u"unquoted"_s,
     {u"<a href=@XmlTitle@@XmlSubject@ title=lien>lien</a>"_s},
     [](const QString& a, const QString& b) { return a + b; }},
    {u"reference"_s,
     {u"<a href='@XmlTitle@&#58;@XmlSubject@'>lien</a>"_s},
     [](const QString& a, const QString& b) { return a + u':' + b; }},
    {u"srcdoc"_s,
     {u"<iframe srcdoc=\"<a href=&quot;@XmlTitle@@XmlSubject@&quot;>x</a>\"></iframe>"_s},
     [](const QString& a, const QString& b) { return a + b; }},
    {u"two lines"_s,
     {u"<a href=\"@XmlTitle@"_s, u"@XmlSubject@\">lien</a>"_s},
     [](const QString& a, const QString& b) { return a + u'\n' + b; }},
    {u"text on the next line"_s,
     {u"<a href=\"@XmlTitle@"_s, u":alert(1)\">lien</a>"_s},
     [](const QString& a, const QString&) { return a + u"\n:alert(1)"_s; }},
    {u"named reference"_s,
     {u"<a href=\"@XmlTitle@&colon;@XmlSubject@\">lien</a>"_s},
     [](const QString& a, const QString& b) { return a + u':' + b; }},
    {u"reference without its semicolon"_s,
     {u"<a href=\"@XmlTitle@&#0000058@XmlSubject@\">lien</a>"_s},
     [](const QString& a, const QString& b) { return a + u':' + b; }},
};

// The done-when table: values that make a script's or a document's address only together,
// and a web address split in two, which reads back as stored.
TEST(TemplateAddresses, AnAddressIsCheckedAsTheBrowserReadsItWithEveryValue) {
    const std::vector<std::pair<QString, QString>> hostile{
        {u"javascript"_s, u":alert(1)"_s},
        {u"JaVaScRiPt"_s, u":x"_s},
        {u"data"_s, u":text/html,x"_s},
        {u"java"_s, u"\tscript:alert(1)"_s},
    };
    const std::pair<QString, QString> web{u"http://radio.example/émissions/"_s,
                                          u"épisode 1.mp3?x=1&y=2"_s};
    std::vector<Row> rows;
    std::vector<QStringList> expected;
    for (const AddressTemplate& t : kAddressTemplates) {
        for (const auto& [a, b] : hostile) {
            rows.push_back({t.name, t.lines, a, b});
            expected.emplace_back();
        }
        rows.push_back({t.name, t.lines, web.first, web.second});
        expected.push_back({t.address(web.first, web.second)});
    }
    // A reference that the template's text and a value make together.
    rows.push_back({u"reference made with a value"_s,
                    {u"<a href=\"javascript&@XmlSubject@;alert(1)\">lien</a>"_s},
                    u"x"_s,
                    u"colon"_s});
    expected.push_back({QString()});
    expectAddresses(rows, expected);
}

// A refresh's address and a style's url(): only web or relative addresses, whatever case,
// blanks, controls or references lead them; a web address reads back as stored.
TEST(TemplateAddresses, ARefreshAndAStylesUrlHoldOnlyWebAddresses) {
    const QStringList hostile{
        u"javascript:alert(1)"_s,        u"JaVaScRiPt:alert(1)"_s,
        u" \u0001javascript:alert(1)"_s, u"\u00A0javascript:alert(1)"_s,
        u"java\tscript:alert(1)"_s,      u"data:text/html,<script>alert(1)</script>"_s,
        u"vbscript:msgbox(1)"_s,         u"file:///etc/passwd"_s,
        u"'javascript:alert(1)'"_s,
    };
    const QString web = u"http://radio.example/images/fond (1).png?v=2&w=3"_s;
    const std::vector<Row> templates{
        {u"refresh"_s, {u"<meta http-equiv=\"refresh\" content=\"30; url=@XmlTitle@\">"_s}},
        {u"refresh after"_s, {u"<meta content='0;@XmlTitle@' http-equiv=REFRESH>"_s}},
        {u"refresh quoted"_s,
         {u"<meta http-equiv=\"refresh\" content=\"5, URL = '@XmlTitle@'\">"_s}},
        {u"style"_s, {u"<p style=\"background:url(@XmlTitle@)\">x</p>"_s}},
        {u"style quoted"_s, {u"<p style=\"background-image: URL( '@XmlTitle@' )\">x</p>"_s}},
        {u"style element"_s,
         {u"<style>.c { background: url(@XmlTitle@) }"_s,
          u".d { background: url(\"@XmlTitle@\") }</style>"_s}},
        {u"function named by a value"_s,
         {u"<p style=\"background:@XmlSubject@(@XmlTitle@)\">x</p>"_s}},
    };
    std::vector<Row> rows;
    std::vector<QStringList> expected;
    for (const Row& t : templates) {
        for (const QString& value : hostile + QStringList{web}) {
            rows.push_back({t.name, t.lines, value, u"url"_s});
            const bool twice = t.name == u"style element"_s;
            expected.push_back(value == web ? QStringList(twice ? 2 : 1, web) : QStringList());
        }
    }
    expectAddresses(rows, expected);
}

// A marker line inside an open address, indented as templates are: its blanks stay in the page
// with the line ends around, so that the text before and after it, the show's values or the
// template's own, never join into one scheme ("java", "script:"). With no episode and with one;
// a web value reads back exactly.
TEST(TemplateAddresses, AMarkerLineInsideAnAddressKeepsItsBlanks) {
    const struct {
        QString name;
        QStringList show;
        QString emission;
        QString subject;
        QString href;
    } kCases[] = {
        {u"values"_s,
         {u"<a href=\"@XmlEmission@"_s, u"   @XmlArticles@"_s, u"@XmlSubject@\">lien</a>"_s},
         u"java"_s,
         u"script:alert(1)"_s,
         QString()},
        {u"the template's own text"_s,
         {u"<a href=\"java"_s, u"   @XmlArticles@"_s, u"script:@XmlSubject@\">lien</a>"_s},
         QString(),
         u"alert(1)"_s,
         QString()},
        {u"values, web"_s,
         {u"<a href=\"@XmlEmission@"_s, u"   @XmlArticles@"_s, u"@XmlSubject@\">lien</a>"_s},
         u"http://radio.example/émissions/"_s,
         u"page 1.html?x=1&y=2"_s,
         u"http://radio.example/émissions/\n   \n%1\npage 1.html?x=1&y=2"_s},
        {u"the template's own text, web"_s,
         {u"<a href=\"java"_s, u"   @XmlArticles@"_s, u"script:@XmlSubject@\">lien</a>"_s},
         QString(),
         u"x?y=1"_s,
         u"java\n   \n%1\nscript:x?y=1"_s},
    };
    for (const int episodes : {0, 1}) {
        for (const auto& c : kCases) {
            auto x = std::make_unique<TFlux>();
            x->NbArticles = static_cast<int16_t>(episodes);
            x->Articles[0].FluxSpecifique = u"item"_s;
            x->Articles[0].Titre = u"Un épisode"_s;
            x->Titre = c.emission;
            x->Sujet = c.subject;
            feed::HtmlTemplates t{.show = c.show,
                                  .items = {{u"item"_s, {u"<li>@XmlTitle@</li>"_s}}}};
            t.show.front().prepend(u"<meta charset=\"utf-8\"><div class=\"case\">"_s);
            t.show.back().append(u"</div>"_s);
            const QString items = episodes == 0 ? QString() : u"<li>Un épisode</li>\n"_s;
            expectWebAddresses(
                pageAddresses(feed::templatePage(*x, {}, t, kShowColumn, kEpisodeColumn), 1),
                {c.name + u", episodes: "_s + QString::number(episodes)},
                {c.href.isEmpty() ? QStringList() : QStringList{c.href.arg(items)}});
        }
    }
}

// Each candidate of a list of images is an address of its own: a web value reads back exactly
// in every candidate, a hostile one in none.
TEST(TemplateAddresses, EachCandidateOfAnImageListIsAnAddress) {
    const QStringList hostile{
        u"javascript:alert(1)"_s,
        u"JaVaScRiPt:alert(1)"_s,
        u" \u0001javascript:alert(1)"_s,
        u"\u00A0javascript:alert(1)"_s,
        u"java\tscript:alert(1)"_s,
        u"data:text/html,<script>alert(1)</script>"_s,
        u"vbscript:msgbox(1)"_s,
        u"file:///etc/passwd"_s,
        u"http://radio.example/a.png 1x, javascript:alert(1)"_s,
    };
    const QString web = u"http://radio.example/ok?a=1&b=2"_s;
    const std::vector<Row> templates{
        {u"srcset"_s, {u"<img srcset=\"@XmlTitle@ 1x, @XmlTitle@ 2x\">"_s}},
        {u"srcset without descriptors"_s, {u"<img srcset='@XmlTitle@, @XmlTitle@ 2x'>"_s}},
        {u"srcset with widths"_s,
         {u"<img sizes=\"(max-width: 600px) 480px, 800px\" "_s
          u"srcset=\"@XmlTitle@ 480w, images/b.png?x=1 800w, @XmlTitle@ 1200w\">"_s}},
        {u"imagesrcset"_s,
         {u"<link rel=preload as=image imagesrcset=\"@XmlTitle@ 1x, @XmlTitle@ 2x\">"_s}},
        {u"srcset over two lines"_s, {u"<img srcset=\"@XmlTitle@ 1x,"_s, u"@XmlTitle@ 2x\">"_s}},
    };
    std::vector<Row> rows;
    std::vector<QStringList> expected;
    for (const Row& t : templates) {
        for (const QString& value : hostile + QStringList{web}) {
            rows.push_back({t.name, t.lines, value});
            QStringList both{web, web};
            if (t.name == u"srcset with widths"_s) {
                both.insert(1, u"images/b.png?x=1"_s);
            }
            expected.push_back(value == web ? both : QStringList());
        }
    }
    expectAddresses(rows, expected);
}

// The last places a value makes an address in: an animation of an href (its values, from, to and
// by, whichever attribute comes first), a style's @import and image-set(), in an element or an
// attribute. None passes a hostile value; a web value reads back exactly.
TEST(TemplateAddresses, AnimationsImportsAndImageSetsHoldOnlyWebAddresses) {
    const QStringList hostile{
        u"javascript:alert(1)"_s,        u"JaVaScRiPt:alert(1)"_s,
        u" \u0001javascript:alert(1)"_s, u"\u00A0javascript:alert(1)"_s,
        u"java\tscript:alert(1)"_s,      u"data:text/html,<script>alert(1)</script>"_s,
        u"vbscript:msgbox(1)"_s,         u"file:///etc/passwd"_s,
        u"'javascript:alert(1)'"_s,      u"http://radio.example/;javascript:alert(1)"_s,
    };
    const QString web = u"http://radio.example/images/fond (1).png?v=2&w=3"_s;
    const std::vector<Row> templates{
        {u"animate values"_s,
         {u"<svg><a><animate attributeName=\"href\" values=\"@XmlTitle@\" dur=\"1s\"/>"_s,
          u"<text>x</text></a></svg>"_s}},
        {u"animate from"_s,
         {u"<svg><a><animate attributeName=href from=\"@XmlTitle@\" to=\"#a\"/></a></svg>"_s}},
        {u"animate to"_s,
         {u"<svg><a><animate attributeName='xlink:href' to='@XmlTitle@'/></a></svg>"_s}},
        {u"animate by"_s,
         {u"<svg><a><animate attributeName=\"href\" by=\"@XmlTitle@\"/></a></svg>"_s}},
        {u"set, its target after"_s,
         {u"<svg><a><set to=\"@XmlTitle@\" attributeName=\" HREF \"/></a></svg>"_s}},
        {u"target named by a value"_s,
         {u"<svg><a><set attributeName=\"@XmlSubject@\" to=\"@XmlTitle@\"/></a></svg>"_s}},
        {u"@import"_s, {u"<style>@import \"@XmlTitle@\";</style>"_s}},
        {u"@import after a comment"_s,
         {u"<style>@IMPORT /* thème */ '@XmlTitle@' screen;</style>"_s}},
        {u"@import in an attribute"_s, {u"<p style=\"@import '@XmlTitle@'\">x</p>"_s}},
        {u"image-set"_s,
         {u"<style>.c { background-image: image-set(\"@XmlTitle@\" 1x) }</style>"_s}},
        {u"image-set in an attribute"_s,
         {u"<p style='background-image: -webkit-image-set(\"@XmlTitle@\" 1x)'>x</p>"_s}},
    };
    std::vector<Row> rows;
    std::vector<QStringList> expected;
    for (const Row& t : templates) {
        for (const QString& value : hostile + QStringList{web}) {
            rows.push_back({t.name, t.lines, value, u"href"_s});
            QStringList read{web};
            if (t.name == u"animate from"_s) {
                read << u"#a"_s;
            }
            expected.push_back(value == web ? read : QStringList());
        }
    }
    expectAddresses(rows, expected);
}

// A style's url read with the template's text before a value: a character reference or a CSS
// escape that text leaves open takes the value's first characters ("&#10" and "6", "\" and
// "00006a" both read "j"), so such a value is refused, also after an address of the line was
// written empty; a web address still reads back as stored.
TEST(TemplateAddresses, AStylesUrlIsReadWithWhatTheTextBeforeLeavesOpen) {
    const std::vector<Row> rows{
        {u"reference"_s,
         {u"<p style=\"background:url(&#10@XmlTitle@@XmlSubject@)\">x</p>"_s},
         u"6"_s,
         u"avascript:alert(1)"_s},
        {u"reference closed"_s,
         {u"<p style=\"background:url(&#10@XmlTitle@)\">x</p>"_s},
         u"6;avascript:alert(1)"_s},
        {u"reference to the colon"_s,
         {u"<p style=background:url(javascript&#5@XmlTitle@)>x</p>"_s},
         u"8;alert(1)"_s},
        {u"named reference"_s,
         {u"<p style=\"background:url(javascript&co@XmlTitle@)\">x</p>"_s},
         u"lon;alert(1)"_s},
        {u"reference in a srcdoc"_s,
         {u"<iframe srcdoc=\"<p style=&quot;background:url(&#10@XmlTitle@)&quot;>x</p>\">"_s
          u"</iframe>"_s},
         u"6avascript:alert(1)"_s},
        {u"escape"_s,
         {u"<p style=\"background:url(\\@XmlTitle@)\">x</p>"_s},
         u"00006aavascript:alert(1)"_s},
        {u"escape as a reference"_s,
         {u"<p style=\"background:url(&#92;@XmlTitle@@XmlSubject@)\">x</p>"_s},
         u"00006a"_s,
         u"avascript:alert(1)"_s},
        {u"escape in a style element"_s,
         {u"<style>.c { background: url(\\@XmlTitle@) }</style>"_s},
         u"00006aavascript:alert(1)"_s},
        {u"escape in a string"_s,
         {u"<style>.c { background: url(\"\\@XmlTitle@\") }</style>"_s},
         u"00006aavascript:alert(1)"_s},
        {u"after an address written empty on the line"_s,
         {u"<p style=\"background:url(@XmlTitle@@XmlTitle@:x)\">x</p>"_s
          u"<p style=\"background:url(&#10@XmlSubject@)\">x</p>"_s},
         u"java"_s.repeated(12),
         u"6avascript:alert(1)"_s},
        {u"web"_s,
         {u"<p style=\"background:url(&#104;ttp://radio.example/@XmlTitle@)\">x</p>"_s},
         u"6 fond.png"_s},
        {u"web in a style element"_s,
         {u"<style>.c { background: url(images/@XmlTitle@) }</style>"_s},
         u"6a fond.png"_s},
    };
    std::vector<QStringList> expected(rows.size());
    expected[rows.size() - 2] = {u"http://radio.example/6 fond.png"_s};
    expected[rows.size() - 1] = {u"images/6a fond.png"_s};
    expectAddresses(rows, expected);
}

// A value that starts an unquoted attribute value ends it where the template says, written or
// empty: the template's next attribute stays an attribute, and never becomes the value.
TEST(TemplateAddresses, AValueStartingAnUnquotedValueEndsItWhereTheTemplateSays) {
    const QString script = uR"py(import sys, json, html5lib
t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)
print(json.dumps([[dict(e.attrib) for e in d if e.tag in ('p', 'a')]
                  for d in t.iter('div') if d.get('class') == 'case']))
)py"_s;
    auto x = std::make_unique<TFlux>();
    const QStringList titles{QString(), u"L'invité"_s, u"javascript:alert(1)"_s};
    x->NbArticles = static_cast<int16_t>(titles.size());
    for (qsizetype k = 0; k < titles.size(); ++k) {
        TFluxArticle& a = x->Articles[static_cast<size_t>(k)];
        a.Titre = titles[k];
        a.Sujet = u"alert(1)"_s;
        a.FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{
        .show = {u"<!DOCTYPE html><meta charset=\"utf-8\"><body>"_s, u"@XmlArticles@"_s,
                 u"</body>"_s},
        .items = {{u"item"_s,
                   {u"<div class=\"case\"><p title=@XmlTitle@ onclick=@XmlSubject@>x</p>"_s,
                    u"<a href=@XmlTitle@ title=lien>y</a><a href=@XmlTitle@"_s,
                    u"title=suite>z</a></div>"_s}}}};
    const feed::FeedFile page = feed::templatePage(*x, {}, t, kShowColumn, kEpisodeColumn);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.html"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(page.bytes()), page.bytes().size());
    f.close();
    const PythonResult r = runPython(script, {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray cases = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(cases.size(), titles.size()) << page.lines().join(u'\n').toStdString();
    for (qsizetype k = 0; k < titles.size(); ++k) {
        SCOPED_TRACE(titles[k].toStdString());
        const QJsonArray elements = cases[k].toArray();
        ASSERT_EQ(elements.size(), 3);
        const QJsonObject p = elements[0].toObject();
        EXPECT_EQ(p[u"title"_s].toString(), titles[k]);
        EXPECT_EQ(p[u"onclick"_s].toString(), feed::jsStringLiteral(u"alert(1)"_s));
        EXPECT_EQ(p.size(), 2);
        const QString href = titles[k].startsWith(u"javascript:"_s) ? QString() : titles[k];
        for (qsizetype e = 1; e < 3; ++e) {
            const QJsonObject a = elements[e].toObject();
            EXPECT_EQ(a[u"href"_s].toString(), href);
            EXPECT_EQ(a[u"title"_s].toString(), e == 1 ? u"lien"_s : u"suite"_s);
            EXPECT_EQ(a.size(), 2);
        }
    }
}

// The places in addresses that only the values complete: the address they are part of, and its
// text before them as read (references and CSS escapes decoded).
TEST(TemplateAddresses, PlacesInAddressesKnowTheAddressBefore) {
    using K = feed::PlaceKind;
    using A = feed::AddressKind;
    const struct {
        QString before;
        K kind;
        A address;
        QString addressBefore;
    } kCases[] = {
        {u"<a href=\"http&#58;//a/"_s, K::Url, A::Attribute, u"http://a/"_s},
        {u"<a href="_s, K::Url, A::Attribute, QString()},
        {u"<meta http-equiv=refresh content=\"0;url="_s, K::Html, A::Refresh, u"0;url="_s},
        {u"<meta name=\"description\" content='"_s, K::Html, A::Refresh, QString()},
        {u"<p style=\"background:url(&#104;ttp:"_s, K::CssToken, A::StyleUrl, u"http:"_s},
        {u"<p style=\"background:URL( '"_s, K::CssString, A::StyleUrl, QString()},
        {u"<style>p { background: u\\72 l(  \"a\\2f b/"_s, K::CssString, A::StyleUrl, u"a/b/"_s},
        {u"<p style=\"background:url(a) "_s, K::CssToken, A::None, QString()},
        {u"<style>p { content: \"url("_s, K::CssString, A::None, QString()},
        {u"<p title=\"url("_s, K::Html, A::None, QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.before.toStdString());
        feed::PageScanner scanner;
        scanner.feed(c.before);
        const feed::Place place = scanner.place();
        EXPECT_EQ(place.kind, c.kind);
        EXPECT_EQ(place.address, c.address);
        EXPECT_EQ(place.addressBefore, c.addressBefore);
    }
}

// A value ends what the script reads at its place: after a string literal a "/" divides, and
// a value after a "/" is the division's operand or the regular expression's text.
TEST(PagePlaces, AValueInAScriptIsAnOperand) {
    using K = feed::PlaceKind;
    const struct {
        QString before;
        QString after;
        K kind;
    } kCases[] = {
        {u"<script>x = a /"_s, u"/ 2; f('"_s, K::JsString},
        {u"<script>f("_s, u" / "_s, K::JsValue},
        {u"<script>f("_s, u" /"_s, K::JsValue},
        {u"<script>r = /"_s, u"/; f("_s, K::JsValue},
        {u"<p onclick=\"f("_s, u" / 2, '"_s, K::JsString},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE((c.before + u"@X@"_s + c.after).toStdString());
        feed::PageScanner scanner;
        scanner.feed(c.before);
        static_cast<void>(scanner.placeholder());
        scanner.feed(c.after);
        EXPECT_EQ(scanner.place().kind, c.kind);
    }
}

// An address of the template's own text stays as the template wrote it, as its scripts do,
// also where a value refused in it was written empty.
TEST(TemplateAddresses, AnAddressOfTheTemplatesTextAloneIsItsOwn) {
    auto x = std::make_unique<TFlux>();
    x->NbArticles = 1;
    x->Articles[0].Titre = u"x'y"_s;
    x->Articles[0].FluxSpecifique = u"item"_s;
    const feed::HtmlTemplates t{
        .show = {u"@XmlArticles@"_s},
        .items = {{u"item"_s,
                   {u"<a href=\"javascript:jouer('@XmlTitle@')\">a</a>"_s,
                    u"<a href=\"javascript:history.back()\">b</a>"_s,
                    u"<meta http-equiv=\"refresh\" content=\"60; url=javascript:suite()\">"_s,
                    u"<p style=\"background:url(@XmlTitle@)\">c</p>"_s}}}};
    EXPECT_EQ(
        feed::templatePage(*x, {}, t, kShowColumn, kEpisodeColumn).lines(),
        (QStringList{u"<a href=\"javascript:jouer('')\">a</a>"_s,
                     u"<a href=\"javascript:history.back()\">b</a>"_s,
                     u"<meta http-equiv=\"refresh\" content=\"60; url=javascript:suite()\">"_s,
                     u"<p style=\"background:url("_s +
                         feed::escapeHtmlEverywhere(feed::escapeCssToken(u"x'y"_s)) +
                         u")\">c</p>"_s}));
}

TEST(PageEscapes, AttributeReferences) {
    const struct {
        QString text;
        QString decoded;
        qsizetype used;
    } kCases[] = {
        {u"&#58;x"_s, u":"_s, 5},      {u"&#0000058alert"_s, u":"_s, 9},
        {u"&#x3A;"_s, u":"_s, 6},      {u"&#X3ab"_s, u"Ϋ"_s, 6},
        {u"&colon;"_s, u":"_s, 7},     {u"&Tab;"_s, u"\t"_s, 5},
        {u"&NewLine;"_s, u"\n"_s, 9},  {u"&amp;"_s, u"&"_s, 5},
        {u"&amp x"_s, u"&"_s, 4},      {u"&nbsp;"_s, u" "_s, 6},
        {u"&#128;"_s, u"€"_s, 6},      {u"&#0;"_s, u"�"_s, 4},
        {u"&#x110000;"_s, u"�"_s, 10}, {u"&#xD800;"_s, u"�"_s, 8},
        {u"&amp=x"_s, QString(), 0},   {u"&ampx"_s, QString(), 0},
        {u"&Amp;"_s, QString(), 0},    {u"&#;"_s, QString(), 0},
        {u"&#x;"_s, QString(), 0},     {u"&unknown;"_s, QString(), 0},
        {u"&"_s, QString(), 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text.toStdString());
        qsizetype used = -1;
        EXPECT_EQ(feed::attributeReference(c.text, used), c.decoded);
        EXPECT_EQ(used, c.used);
    }
    EXPECT_EQ(feed::decodeAttribute(u"java&Tab;script&#58alert&lpar;1&rpar; &amp=x"_s),
              u"java\tscript:alert(1) &amp=x"_s);
}

// An attribute read piece by piece reads as it reads whole, wherever the pieces are cut: inside
// a reference, between "&" and its name, in a run of digits; and its scheme is told the same.
TEST(PageEscapes, AnAttributeReadPieceByPieceReadsAsAWhole) {
    const QStringList texts{
        u"java&Tab;script&#58alert&lpar;1&rpar; &amp=x"_s,
        u"&#0000000106;avascript&colon;x"_s,
        u"&#x6A&#X61;va&NewLine;script:&ampx&amp"_s,
        u"&co&colon&colon;&#;&#x;&&"_s,
        u"http://radio.example/a?b=1&amp;c=&#50;#f"_s,
        u"\u00A0 c:\\Sons\\un.mp3 &#128;&#x1F600;😀"_s,
        u"JaVa\u0001ScRiPt&#x3A;alert(1)"_s,
        u"c&#58;x"_s,
    };
    for (const QString& text : texts) {
        const QString whole = feed::decodeAttribute(text);
        for (qsizetype a = 0; a <= text.size(); ++a) {
            for (qsizetype b = a; b <= text.size(); ++b) {
                SCOPED_TRACE(
                    (text + u" cut at "_s + QString::number(a) + u", "_s + QString::number(b))
                        .toStdString());
                feed::ReferenceReader reader;
                QString read = reader.add(QStringView(text).left(a));
                read += reader.add(QStringView(text).mid(a, b - a));
                read += reader.add(QStringView(text).mid(b));
                ASSERT_EQ(read + reader.waitingRead(), whole);
                feed::SchemeReader scheme;
                scheme.add(whole.left(a));
                scheme.add(whole.mid(a, b - a));
                scheme.add(whole.mid(b));
                ASSERT_EQ(scheme.web(), feed::webAddress(whole));
            }
        }
    }
}

TEST(PageEscapes, RefreshAddresses) {
    const struct {
        QString content;
        QStringList addresses;
    } kCases[] = {
        {u"30; url=page.html"_s, {u"page.html"_s}},
        {u"  0 , URL = 'a b.html' suite"_s, {u"a b.html"_s}},
        {u"0; url 'a'"_s, {u"a"_s, u"url 'a'"_s}},
        {u"5;\"javascript:x\""_s, {u"javascript:x"_s}},
        {u"1.5 uxl=javascript:x"_s, {u"xl=javascript:x"_s, u"uxl=javascript:x"_s}},
        {u".5;url=x"_s, {u"x"_s}},
        {u"30"_s, {}},
        {u"30;"_s, {}},
        {u"5 conseils: dormir"_s, {u"conseils: dormir"_s}},
        {u"Cinq conseils: dormir"_s, {}},
        {u"text/html; charset=UTF-8"_s, {}},
        {u"30x; url=a"_s, {}},
        {QString(), {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.content.toStdString());
        EXPECT_EQ(feed::refreshAddresses(c.content), c.addresses);
    }
}

} // namespace
} // namespace feedtest
