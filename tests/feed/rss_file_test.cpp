// The feed writers' rules on plain values, without a started program; the files they give are
// read by the outside readers.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "feed/feed_file.h"
#include "feed/html_page.h"
#include "feed/html_template.h"
#include "feed/rss_file.h"
#include "feed_fixture.h"
#include "qt_print.h"

namespace feedtest {
namespace {

// The stored addresses of the table: each written as a valid URI that decodes to it, or, when
// it holds percent-encoded bytes already, kept as it is.
const QString kAddresses[] = {
    u"http://radio.example/Mon émission d'été.mp3"_s,
    u"http://radio.example/Ärger.mp3"_s,
    u"http://radio.example/n°1 #2.mp3"_s,
    u"http://radio.example/deja%20code.mp3"_s,
    u"http://radio.example/cent%zz.mp3"_s,
    u"http://radio.example/get?a=1&b=l'été"_s,
    u"http://radio.example/50%.mp3"_s,
    u"http://radio.example/\"q\" <b> {x}|^`\\.mp3"_s,
    u"https://radio.example/podcast/ep1.mp3?x=%C3%A9"_s,
};

TEST(FeedEngines, AddressesBecomeValidUrisThatDecodeToTheStoredText) {
    using feed::UriKind;
    const struct {
        QString in;
        UriKind kind;
        QString out;
    } kExact[] = {
        {u"http://radio.example/Mon émission d'été.mp3"_s, UriKind::File,
         u"http://radio.example/Mon%20%C3%A9mission%20d'%C3%A9t%C3%A9.mp3"_s},
        {u"http://radio.example/Ärger.mp3"_s, UriKind::File,
         u"http://radio.example/%C3%84rger.mp3"_s},
        {u"http://radio.example/deja%20code.mp3"_s, UriKind::File,
         u"http://radio.example/deja%20code.mp3"_s},
        {u"http://radio.example/cent%zz.mp3"_s, UriKind::File,
         u"http://radio.example/cent%25zz.mp3"_s},
        {u"a#b%4"_s, UriKind::File, u"a%23b%254"_s},
        {u"a#b#c%4"_s, UriKind::Page, u"a#b%23c%254"_s},
        {u"http://radio.example/articles/ART00001#commentaires"_s, UriKind::Page,
         u"http://radio.example/articles/ART00001#commentaires"_s},
        {u"http://radio.example/articles/ART00001#commentaires"_s, UriKind::File,
         u"http://radio.example/articles/ART00001%23commentaires"_s},
        {u"http://radio.example/x[1].mp3"_s, UriKind::File, u"http://radio.example/x%5B1%5D.mp3"_s},
        {u"http://[2001:db8::1]:8080/a[b]#c[d]"_s, UriKind::Page,
         u"http://[2001:db8::1]:8080/a%5Bb%5D#c%5Bd%5D"_s},
        {u"http://émission.exemple/été.mp3#t=10"_s, UriKind::File,
         u"http://xn--mission-9xa.exemple/%C3%A9t%C3%A9.mp3%23t=10"_s},
        {u"https://user@radiö.example:8000/p?q=é#f"_s, UriKind::Page,
         u"https://user@xn--radi-8qa.example:8000/p?q=%C3%A9#f"_s},
        {u"//radiö.example/x"_s, UriKind::Page, u"//xn--radi-8qa.example/x"_s},
        {u"radiö.example/x"_s, UriKind::Page, u"radi%C3%B6.example/x"_s},
        {u"http://radio.example/get?a=1&b=2"_s, UriKind::Page,
         u"http://radio.example/get?a=1&b=2"_s},
        {u"x\u0001y"_s, UriKind::File, u"xy"_s},
        {u"x\u000By\u000Cz"_s, UriKind::File, u"x%20y%20z"_s},
        {u"😀"_s, UriKind::File, u"%F0%9F%98%80"_s},
        {QString(), UriKind::Page, QString()},
        // A path of names: every "%", "#" and "?" is a character of a name.
        {u"100%Deep.mp3"_s, UriKind::Name, u"100%25Deep.mp3"_s},
        {u"son%20x.mp3"_s, UriKind::Name, u"son%2520x.mp3"_s},
        {u"/podcast/son#1 50%.mp3"_s, UriKind::Name, u"/podcast/son%231%2050%25.mp3"_s},
        {u"quoi?.mp3"_s, UriKind::Name, u"quoi%3F.mp3"_s},
        {u"un.mp3"_s, UriKind::Name, u"un.mp3"_s},
        {u"http://radio.example/pod%20cast/100%Cafe.jpg"_s, UriKind::Name,
         u"http://radio.example/pod%2520cast/100%25Cafe.jpg"_s},
    };
    for (const auto& c : kExact) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(feed::uriText(c.in, c.kind), c.out);
        // An address is encoded once; a name's "%" is always its own.
        if (c.kind != UriKind::Name) {
            EXPECT_EQ(feed::uriText(c.out, c.kind), c.out) << "encoded once";
        }
    }

    // Python's own reading: every character is one RFC 3986 allows, no fragment, and unquote
    // gives the stored text back (an address encoded already is written as it is).
    QStringList written;
    QStringList stored;
    for (const QString& a : kAddresses) {
        written << feed::uriText(a, feed::UriKind::File);
        stored << a;
    }
    const PythonResult r = runPython(
        u"import sys, re, urllib.parse\n"
        "n = len(sys.argv) // 2\n"
        "for w, s in zip(sys.argv[1:n + 1], sys.argv[n + 1:]):\n"
        "    ok = re.fullmatch(r\"([A-Za-z0-9\\-._~:/?@!$&'()*+,;=]|%[0-9A-Fa-f]{2})*\", w)\n"
        "    pre = re.search(r'%[0-9A-Fa-f]{2}', s)\n"
        "    print(int(bool(ok)), int(w == s if pre else urllib.parse.unquote(w) == s), w)\n"_s,
        written + stored);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), written.size());
    for (const QString& l : lines) {
        EXPECT_TRUE(l.startsWith(u"1 1 "_s)) << l.toStdString();
    }
}

TEST(FeedEngines, HtmlValuesKeepEveryQuoteInsideItsAttribute) {
    const struct {
        QString in;
        QString out;
    } kCases[] = {
        {u"x' onmouseover='alert(1)"_s, u"x&#39; onmouseover=&#39;alert(1)"_s},
        {u"L'été \"chaud\" & <b>"_s, u"L&#39;été &quot;chaud&quot; &amp; &lt;b&gt;"_s},
        {u"&#39;"_s, u"&amp;#39;"_s},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(feed::escapeHtml(c.in), c.out);
    }
}

// Template values: every ASCII character but letters and digits, and the two line separators
// of older scripts, as numeric references; other letters as they are; what XML forbids dropped.
TEST(FeedEngines, TemplateValuesKeepOnlyLettersAndDigitsAsTheyAre) {
    const struct {
        QString in;
        QString out;
    } kCases[] = {
        {u"x onmouseover=alert(1)"_s, u"x&#32;onmouseover&#61;alert&#40;1&#41;"_s},
        {u"fin\\"_s, u"fin&#92;"_s},
        {u"L'été \"5\" €"_s, u"L&#39;été&#32;&#34;5&#34;&#32;€"_s},
        {u"a\tb\u0001c\u2028d😀"_s, u"a&#9;bc&#8232;d😀"_s},
        {u"&#39;"_s, u"&#38;&#35;39&#59;"_s},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(feed::escapeHtmlEverywhere(c.in), c.out);
    }
}

TEST(FeedEngines, StoredDatesThatReadAsDates) {
    const struct {
        const char16_t* text;
        bool date;
    } kCases[] = {
        {u"20261213", true},  {u"20240229", true},   {u"20230229", false},
        {u"abcdefgh", false}, {u"2026121", false},   {u"20261301", false},
        {u"2026 213", false}, {u"202612１3", false}, {u"", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(feed::readsAsDate(QStringView(c.text)), c.date)
            << QString::fromUtf16(c.text).toStdString();
    }
}

// The RSS file of a plain feed record, read by xmllint, feedparser and podcastparser.
class RssEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        flux = std::make_unique<TFlux>();
        flux->Titre = u"L'été"_s;
        flux->Lien = u"http://radio.example/émissions/l'été"_s;
        inputs.generator = u"Tarvik 1.0 Pour: Radio <Test>"_s;
        inputs.types = QStringList{u"audio/x-ms-wma"_s, u"audio/mpeg"_s};
    }
    TFluxArticle& add(const QString& title, const QString& url) {
        TFluxArticle& a = flux->Articles[static_cast<size_t>(flux->NbArticles++)];
        a.Titre = title;
        a.URL = url;
        a.PubDate = u"13 Dec 2026 04:56:00 GMT"_s;
        a.TailleFichierSon = u"1000"_s;
        a.IdxType = u"1"_s;
        return a;
    }
    // The file written, and what the readers print of it.
    QString read(const QString& script) {
        const QString path = dir.filePath(u"Flux.xml"_s);
        const platform::Result<void> written = feed::rssFile(*flux, inputs).commit(path);
        EXPECT_TRUE(written.ok());
        QProcess lint;
        lint.start(u"xmllint"_s, {u"--noout"_s, path});
        EXPECT_TRUE(lint.waitForFinished(30000)) << "xmllint (libxml2-utils) must be installed";
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        const PythonResult r = runPython(u"import sys, feedparser, podcastparser, urllib.parse\n"
                                         "feed = 'http://radio.example/Flux.xml'\n"_s +
                                             script,
                                         {path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }
    QTemporaryDir dir;
    std::unique_ptr<TFlux> flux;
    feed::RssInputs inputs;
};

TEST_F(RssEngine, EnclosuresAreFollowableAddressesOfTheStoredText) {
    for (const QString& a : kAddresses) {
        TFluxArticle& item = add(u"Épisode "_s + QString::number(flux->NbArticles), a);
        item.Lien = a;
        item.GUID = a;
        item.LienPermanent = u"True"_s;
    }
    const QString out =
        read(u"import re\n"
             "d = feedparser.parse(sys.argv[1])\n"
             "valid = re.compile(r\"([A-Za-z0-9\\-._~:/?@!$&'()*+,;=]|%[0-9A-Fa-f]{2})*\")\n"
             "for e in d.entries:\n"
             "    h = e.enclosures[0].href\n"
             "    same = h == e.link == e.id or '#' in urllib.parse.unquote(h)\n"
             "    print(int(bool(valid.fullmatch(h)) and same))\n"
             "    print(h); print(urllib.parse.unquote(h))\n"
             "p = podcastparser.parse(feed, open(sys.argv[1], 'rb'))\n"
             "print(len(p['episodes'])); print(p['link']); print(p['title'])\n"_s);
    const QStringList l = out.split(u'\n');
    ASSERT_EQ(l.size(), static_cast<qsizetype>(std::size(kAddresses)) * 3 + 4) << out.toStdString();
    for (size_t k = 0; k < std::size(kAddresses); ++k) {
        const QString& stored = kAddresses[k];
        SCOPED_TRACE(stored.toStdString());
        const auto at = static_cast<qsizetype>(k) * 3;
        EXPECT_EQ(l[at], u"1"_s) << "a valid URI, the same in enclosure, link and guid";
        const bool encodedAlready = stored.contains(QRegularExpression(u"%[0-9A-Fa-f]{2}"_s));
        EXPECT_EQ(encodedAlready ? l[at + 1] : l[at + 2], stored);
    }
    const auto end = static_cast<qsizetype>(std::size(kAddresses)) * 3;
    EXPECT_EQ(l.mid(end), (QStringList{QString::number(std::size(kAddresses)),
                                       u"http://radio.example/%C3%A9missions/l'%C3%A9t%C3%A9"_s,
                                       u"L´été"_s, QString()}));
}

// A page's address keeps its fragment: link, comments, guid and the image's link give readers
// the stored address, its first "#" starting the fragment; a sound's address names a file, so
// its "#" is part of the name. Brackets are encoded outside an IPv6 host, and a host with
// accents goes in its ASCII form.
TEST_F(RssEngine, PageAddressesKeepTheirFragment) {
    const QString kStored[] = {
        u"http://radio.example/articles/ART00001#commentaires"_s,
        u"http://radio.example/a b/n°1#à la une#2"_s,
        u"http://radio.example/x[1].mp3#t=[2]"_s,
        u"http://émission.exemple/été.mp3#t=10"_s,
        u"http://[2001:db8::1]:8080/a[b]?q=é#c"_s,
    };
    for (const QString& a : kStored) {
        TFluxArticle& item = add(u"Épisode"_s, a);
        item.Lien = a;
        item.Commentaires = a;
        item.GUID = a;
        item.LienPermanent = u"True"_s;
    }
    flux->Image.Lien = kStored[0];
    flux->Image.URL = u"http://radio.example/logo#1.jpg"_s;
    inputs.withImage = true;
    // For each address read: characters RFC 3986 allows ("[" and "]" only around a host), the
    // fragment, and the stored text got back by decoding the host and unquoting.
    const QString out = read(uR"py(import json, re
valid = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9\-._~!$&'()*+,;=:@%]*)"
                   r"([A-Za-z0-9\-._~:/?@!$&'()*+,;=]|%[0-9A-Fa-f]{2})*"
                   r"(#([A-Za-z0-9\-._~:/?@!$&'()*+,;=]|%[0-9A-Fa-f]{2})*)?")
def reading(h):
    u = urllib.parse.urlsplit(h)
    back = re.sub(r'xn--[a-z0-9-]+', lambda m: m.group(0).encode('ascii').decode('idna'), h)
    return [int(bool(valid.fullmatch(h))), urllib.parse.unquote(u.fragment),
            urllib.parse.unquote(back)]
d = feedparser.parse(sys.argv[1])
out = {'bozo': int(bool(d.bozo)), 'image': reading(d.feed.image.link),
       'imageUrl': reading(d.feed.image.href), 'entries': []}
for e in d.entries:
    out['entries'].append({'link': reading(e.link), 'comments': reading(e.comments),
                           'guid': reading(e.id), 'sound': reading(e.enclosures[0].href)})
print(json.dumps(out))
)py"_s);
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o[u"bozo"_s].toInt(), 0) << out.toStdString();
    const auto expectRead = [](const QJsonValue& read, const QString& stored, bool page) {
        const qsizetype hash = stored.indexOf(u'#');
        EXPECT_EQ(read.toArray(), (QJsonArray{1, page ? stored.mid(hash + 1) : QString(), stored}))
            << read.toArray().size();
    };
    expectRead(o[u"image"_s], kStored[0], true);
    expectRead(o[u"imageUrl"_s], flux->Image.URL, false);
    const QJsonArray entries = o[u"entries"_s].toArray();
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(std::size(kStored))) << out.toStdString();
    for (size_t k = 0; k < std::size(kStored); ++k) {
        SCOPED_TRACE(kStored[k].toStdString());
        const QJsonObject e = entries[static_cast<qsizetype>(k)].toObject();
        for (const char16_t* field : {u"link", u"comments", u"guid"}) {
            SCOPED_TRACE(QString::fromUtf16(field).toStdString());
            expectRead(e[QString::fromUtf16(field)], kStored[k], true);
        }
        expectRead(e[u"sound"_s], kStored[k], false);
    }
}

// An episode without address keeps its item without enclosure: no reader takes the feed's own
// address for its sound, and two such episodes stay two.
TEST_F(RssEngine, AnEpisodeWithoutAddressHasNoEnclosure) {
    add(u"Un"_s, u"http://radio.example/un.mp3"_s);
    add(u"Sans"_s, u"   "_s);
    add(u"Sans aussi"_s, QString());
    const QString out =
        read(u"d = feedparser.parse(sys.argv[1])\n"
             "print(int(bool(d.bozo)), [len(e.get('enclosures', [])) for e in d.entries])\n"
             "p = podcastparser.parse(feed, open(sys.argv[1], 'rb'))\n"
             "urls = [n['url'] for e in p['episodes'] for n in e['enclosures']]\n"
             "print(urls, feed in urls)\n"_s);
    EXPECT_EQ(out, u"0 [1, 0, 0]\n['http://radio.example/un.mp3'] False\n"_s);
    EXPECT_EQ(feed::rssFile(*flux, inputs).lines().filter(u"<enclosure"_s).size(), 1);
}

// A show without date has no channel date; an episode without one has no item date.
TEST_F(RssEngine, NoDateIsMadeUp) {
    flux->PubDate.clear();
    add(u"Un"_s, u"http://radio.example/un.mp3"_s).PubDate.clear();
    add(u"Deux"_s, u"http://radio.example/deux.mp3"_s);
    const QStringList lines = feed::rssFile(*flux, inputs).lines();
    EXPECT_EQ(lines.filter(u"<pubDate>"_s),
              QStringList{u"<pubDate>13 Dec 2026 04:56:00 GMT</pubDate>"_s});
    const QString out = read(u"d = feedparser.parse(sys.argv[1])\n"
                             "print(int(bool(d.bozo)), 'published' in d.feed,"
                             " [e.get('published') for e in d.entries])\n"_s);
    EXPECT_EQ(out, u"0 False [None, '13 Dec 2026 04:56:00 GMT']\n"_s);
}

// A vertical tab or a form feed in a value parts its words as a line end would: XML cannot hold
// it, and it is written as a blank, never dropped to glue the words ("Ligne 1Ligne 2"), in the
// RSS file (xmllint, feedparser), the built-in page and a template page (html5lib).
TEST_F(RssEngine, AVerticalTabOrAFormFeedPartsWordsInEveryFeed) {
    const struct {
        const char* name;
        QString stored;
        QString read;
    } kCases[] = {
        {"vertical tab", u"Ligne 1\u000BLigne 2"_s, u"Ligne 1 Ligne 2"_s},
        {"form feed", u"Ligne 1\u000CLigne 2"_s, u"Ligne 1 Ligne 2"_s},
        {"other controls dropped", u"Ligne\u0001\u001F 1"_s, u"Ligne 1"_s},
    };
    for (const auto& c : kCases) {
        add(QString::fromLatin1(c.name), u"http://radio.example/un.mp3"_s).Description = c.stored;
    }
    const QString out = read(u"import json\n"
                             "d = feedparser.parse(sys.argv[1])\n"
                             "print(json.dumps([int(bool(d.bozo))] +\n"
                             "                 [e.description for e in d.entries]))\n"_s);
    const QJsonArray rss = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(rss.size(), 1 + static_cast<qsizetype>(std::size(kCases))) << out.toStdString();
    EXPECT_EQ(rss[0].toInt(), 0);
    for (int k = 0; k < flux->NbArticles; ++k) {
        flux->Articles[static_cast<size_t>(k)].FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{.show = {u"<meta charset=\"utf-8\"><ul>@XmlArticles@</ul>"_s},
                                .items = {{u"item"_s, {u"<li>@XmlDescription@</li>"_s}}}};
    const QString readPage =
        u"import sys, json, html5lib\n"
        "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"
        "print(json.dumps([''.join(e.itertext()) for e in t.iter(sys.argv[2])]))\n"_s;
    const struct {
        const char* name;
        QByteArray bytes;
        QString element;
    } kPages[] = {
        {"built-in page", feed::builtInPage(*flux, {}).bytes(), u"font"_s},
        {"template page", feed::templatePage(*flux, {}, t, kShowColumn, kEpisodeColumn).bytes(),
         u"li"_s},
    };
    for (const auto& p : kPages) {
        SCOPED_TRACE(p.name);
        const PythonResult r =
            runPython(readPage, {written(dir, u"page.html"_s, p.bytes), p.element});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonArray texts = QJsonDocument::fromJson(r.out.toUtf8()).array();
        for (size_t k = 0; k < std::size(kCases); ++k) {
            SCOPED_TRACE(kCases[k].name);
            EXPECT_EQ(rss[static_cast<qsizetype>(k) + 1].toString(), kCases[k].read);
            EXPECT_TRUE(texts.contains(kCases[k].read)) << r.out.toStdString();
        }
    }
}

} // namespace
} // namespace feedtest
