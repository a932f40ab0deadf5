#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "feed_fixture.h"
#include "file_size_limit.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"

namespace feedtest {
namespace {

using namespace std::string_literals;

const QString kHtml = u"C:\\Temp\\Flux.html"_s;
const QString kImage = u"C:\\Images\\logo.jpg"_s;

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

class HtmlTest : public FeedTest {
protected:
    void SetUp() override {
        FeedTest::SetUp();
        FrmSetup::instance()->TexteDossier[1]->setText(u"C:\\Temp"_s);
        QDir().mkpath(site.native(u"C:\\Temp"_s));
        site.writeFile(kImage, "jpeg");
        addShow(u"POD00001"_s, u"Le café"_s, [](db::RecordBuffer& b) {
            b.setText(S::FluxStandard, u"O"_s);
            b.setText(S::Lien, u"http://radio.example/"_s);
            b.setText(S::Description, u"Desc & co"_s);
            b.setText(S::FTPDossier, u"/podcast"_s);
        });
        addImage(u"POD00001"_s, [](db::RecordBuffer& b) { b.setText(I::FichierLocal, kImage); });
        addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"L'un"_s, [](db::RecordBuffer& b) {
            b.setText(A::DateAPublier, u"20261213"_s);
            b.setText(A::Lien, u"http://radio.example/1"_s);
            b.setText(A::FichierLocal, u"C:\\Sons\\un.mp3"_s);
        });
        addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"Deux"_s,
                   [](db::RecordBuffer& b) { b.setText(A::DateAPublier, u"20261213"_s); });
        load();
    }
    static void load() {
        FrmDetailDonnees::instance()->TransfertFile2Structure(0, u"POD00001"_s, QString());
    }
    QStringList lines(const QString& path = kHtml) const {
        return QString::fromUtf8(site.readFile(path)).split(u"\r\n"_s);
    }
    static QString fileUrl(const QString& windowsPath) {
        return QUrl::fromLocalFile(platform::win::toNativePath(windowsPath))
            .toString(QUrl::FullyEncoded);
    }
    static QStringList itemLines(const QString& linkLine, const QString& pubDate,
                                 const QString& description, const QString& soundLine) {
        QStringList l{u"<br><table width=\"100%\" cellspacing=\"0\" "
                      "style=\"border-collapse:collapse;\" bgcolor=\"#F9F9F9\" >"_s,
                      u"<tr>"_s,
                      u"<td width=\"100%\" height=\"29\" style=\""_s + kS1 + u"\">"_s,
                      linkLine,
                      u"</td>"_s,
                      u"</tr>"_s,
                      u"<tr>"_s,
                      u"<td width=\"100%\" style=\""_s + kS3 + u"\">"_s,
                      u"<p><font size=\"2\" face=\"Tahoma\">"_s + description + u"</font></p>"_s,
                      u"</td>"_s,
                      u"</tr>"_s,
                      u"<tr>"_s,
                      u"<td width=\"100%\" style=\""_s + kS2 + u"\">"_s,
                      u"<div style=\"float: left\">"_s,
                      u"<p><font size=\"1\" face=\"Tahoma\">"_s + pubDate + u"</font></p>"_s};
        if (!soundLine.isEmpty()) {
            l << soundLine;
        }
        l << u"</div>"_s << QString() << u"</td>"_s << u"</tr>"_s << u"</table></br>"_s;
        return l;
    }
    static QStringList page(const QString& imageSource, const QString& soundHref,
                            const QString& soundText) {
        const QString date = PbTFlux.Articles[0].PubDate;
        QStringList l{
            u"<!-- Podcast Tarvik [http://www.tarvik.example/] -->"_s,
            u"<html>"_s,
            QString(),
            u"<head>"_s,
            u"<title>Tarvik: Visualisation du flux</title>"_s,
            u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"_s,
            u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css\" />"_s,
            u"</head>"_s,
            QString(),
            u"<body bgcolor=\"white\" Text= \"black\">"_s,
            u"<table width=\"100%\" cellspacing=\"0\" style=\"border-collapse:collapse;\" "
            "bgcolor=\"#F9F9F9\">"_s,
            u"<tr>"_s,
            u"<td width=\"100%\" height=\"29\" style=\""_s + kS1 + u"\">"_s,
            u"<div style=\"float: left\">"_s,
            u"<p>"_s,
            u"<b><font size=\"4\" face=\"Tahoma\">"_s,
            u"<a href=\"http://radio.example/\" STYLE=\"text-decoration: none;\"><font "
            "color=\"#000000\">Le café</font></a></font></b></p>"_s,
            u"</div>"_s,
            QString(),
            u"<div style=\"Float: Right\">"_s,
            u"<p style=\"margin-left: 5; margin-right: 5; margin-top: 10\"><img src=\""_s +
                imageSource + u"\" WIDTH=144 HEIGHT=96></img></p>"_s,
            u"</div>"_s,
            QString(),
            QString(),
            u"</td>"_s,
            u"</tr>"_s,
            u"<tr>"_s,
            u"<td width=\"100%\" style=\""_s + kS2 + u"\">"_s,
            u"<p><font size=\"2\" face=\"Tahoma\">Desc &amp; co</font></p>"_s,
            u"</td>"_s,
            u"</tr>"_s,
            u"</table>"_s};
        l << itemLines(
            u"<p><a href=\"http://radio.example/1\" STYLE=\"text-decoration: none;\">"
            "<b><font size=\"2\" face=\"Tahoma\" color=\"black\">L´un</font></b></a></p>"_s,
            date, QString(),
            u"<p><a href=\""_s + soundHref +
                u"\" STYLE=\"text-decoration: none;\"><b><font size=\"2\" "
                "face=\"Tahoma\" color=\"black\">"_s +
                soundText + u"</font></b></a></p>"_s);
        l << itemLines(u"<p><STYLE=\"text-decoration: none;\"><b><font size=\"2\" face=\"Tahoma\" "
                       "color=\"black\">Deux</font></b></a></p>"_s,
                       date, QString(), QString());
        l << QString() << u"</body>"_s << QString() << u"</html>"_s << QString();
        return l;
    }
    // Writes a file of the given bytes and names it as the show's template.
    void useTemplate(const QString& path, const QByteArray& bytes) {
        site.writeFile(path, bytes);
        PbTFlux.FluxStandard = u"N"_s;
        PbTFlux.FluxSpecifique = path;
    }
};

TEST_F(HtmlTest, BuiltInPageInViewAndUploadModes) {
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(false, QString(), QString()), kHtml);
    EXPECT_EQ(lines(),
              page(fileUrl(kImage), fileUrl(u"C:\\Sons\\un.mp3"_s), u"C:\\Sons\\un.mp3"_s));

    const QString upload = u"C:\\Temp\\POD00001.html"_s;
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(true, upload, u"POD00001_20261213.jpg"_s),
              upload);
    EXPECT_EQ(lines(upload), page(u"POD00001_20261213.jpg"_s, u"un.mp3"_s, u"un.mp3"_s));
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(true, upload, QString()), upload);
    EXPECT_TRUE(
        lines(upload).contains(u"<p style=\"margin-left: 5; margin-right: 5; margin-top: 10\"><img "
                               "src=\"/podcast/logo.jpg\" WIDTH=144 HEIGHT=96></img></p>"_s));

    PbTFlux.NbArticles = 0;
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(false, QString(), QString()), kHtml);
    const QStringList l = lines();
    EXPECT_EQ(l.mid(l.indexOf(u"</table>"_s)), (QStringList{u"</table>"_s, QString(), u"</body>"_s,
                                                            QString(), u"</html>"_s, QString()}));
}

// Titles come from the on-air system: nothing of them becomes markup.
TEST_F(HtmlTest, Html5libReadsTheValuesBack) {
    PbTFlux.Titre = u"<script>x</script> café 5 €"_s;
    PbTFlux.Articles[0].Lien = u"http://radio.example/?a=1&b=\"2\""_s;
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(false, QString(), QString()), kHtml);
    const PythonResult r =
        runPython(u"import sys, html5lib\n"
                  "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"
                  "print(len(t.findall('.//script')))\n"
                  "print(''.join(t.findall('.//a')[0].itertext()))\n"
                  "h = [a.get('href') for a in t.findall('.//a')][1]\n"
                  "import urllib.parse\n"
                  "print(h); print(urllib.parse.unquote(h))\n"_s,
                  {site.native(kHtml)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The link is a valid URI: the quotes percent-encoded, the stored text once decoded.
    EXPECT_EQ(r.out, u"0\n<script>x</script> café 5 €\nhttp://radio.example/?a=1&b=%222%22\n"
                     "http://radio.example/?a=1&b=\"2\"\n"_s);
}

TEST_F(HtmlTest, TemplateForm) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    site.writeFile(item, "<li>@XmlTitle@ @XmlPermanentLink@</li>\r\n");
    PbTFlux.Articles[0].FluxSpecifique = item;
    PbTFlux.Articles[1].FluxSpecifique = item;
    PbTFlux.Articles[1].LienPermanent = u"True"_s;
    PbTFlux.Titre = u"Rock @XmlLink@ & <b>"_s;
    useTemplate(u"C:\\Modeles\\emission.html"_s, "<h1>@xmlemission@</h1>\r\n"
                                                 "@XmlLink@|@XmlEmission@\r\n"
                                                 "<ul>@XmlArticles@</ul>\r\n"
                                                 "@XmlImage@\r\n");
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(false, QString(), QString()), kHtml);
    EXPECT_EQ(lines(), (QStringList{u"<h1>Rock @XmlLink@ &amp; &lt;b&gt;</h1>"_s,
                                    u"http://radio.example/|Rock @XmlLink@ &amp; &lt;b&gt;"_s,
                                    u"<ul>"_s, u"<li>L&#39;un False</li>"_s,
                                    u"<li>Deux True</li>"_s, u"</ul>"_s, kImage, QString()}));

    // Upload mode with no image file name: the remote folder alone. An item without template is
    // passed over.
    PbTFlux.Image.FichierLocal.clear();
    PbTFlux.Articles[0].FluxSpecifique.clear();
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(true, QString(), QString()), kHtml);
    EXPECT_EQ(lines().mid(3),
              (QStringList{u"<li>Deux True</li>"_s, u"</ul>"_s, u"/podcast/"_s, QString()}));
}

// Templates that put every placeholder in single- and double-quoted attributes, and the
// built-in page, in view and upload modes: html5lib finds no event attribute and no script,
// and each attribute reads back as the stored text whatever its quotes.
TEST_F(HtmlTest, QuotesInValuesStayInsideTheirAttributes) {
    const QString showTitle = u"L'été"_s;
    const QString itemTitle = u"x' onmouseover='alert(1)"_s;
    PbTFlux.Titre = showTitle;
    PbTFlux.Lien = u"http://radio.example/l'été\" onclick=\"alert(3)"_s;
    PbTFlux.Articles[0].Titre = itemTitle;
    PbTFlux.Articles[0].Lien = u"http://radio.example/a'b\"c"_s;
    PbTFlux.Articles[1].Description = u"\"><script>alert(2)</script>"_s;
    const Frm_Main* w = Frm_Main::instance();
    QByteArray show = "<meta charset=\"utf-8\">\r\n";
    for (int r = 0; r < 21; ++r) {
        const QByteArray p = w->PvSBalise[0][static_cast<size_t>(r)].toUtf8();
        show += "<span id=\"s" + QByteArray::number(r) + "\" title='" + p + "' lang=\"" + p +
                "\">" + p + "</span>\r\n";
    }
    show += "<ul>@XmlArticles@</ul>\r\n";
    QByteArray item;
    for (int r = 0; r < 20; ++r) {
        const QByteArray p = w->PvSBalise[1][static_cast<size_t>(r)].toUtf8();
        item += "<i class=\"a" + QByteArray::number(r) + "\" title='" + p + "' lang=\"" + p +
                "\">" + p + "</i>\r\n";
    }
    site.writeFile(u"C:\\Modeles\\item.html"_s, item);
    site.writeFile(u"C:\\Modeles\\emission.html"_s, show);
    const QString script =
        u"import sys, html5lib\n"
        "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"
        "print(len(t.findall('.//script')))\n"
        "print([k for e in t.iter() for k in e.attrib if k.lower().startswith('on')])\n"
        "seen = set()\n"
        "for e in t.iter():\n"
        "    n = e.get('id') or e.get('class')\n"
        "    if e.get('title') is not None and n not in seen:\n"
        "        seen.add(n)\n"
        "        print(n, int(e.get('title') == e.get('lang')), e.get('title'), sep='|')\n"_s;
    for (const bool upload : {false, true}) {
        for (const bool builtIn : {false, true}) {
            SCOPED_TRACE((upload ? "upload, "s : "view, "s) + (builtIn ? "built-in" : "template"));
            PbTFlux.FluxStandard = builtIn ? u"O"_s : u"N"_s;
            PbTFlux.FluxSpecifique = u"C:\\Modeles\\emission.html"_s;
            for (int k = 0; k < PbTFlux.NbArticles; ++k) {
                PbTFlux.Articles[static_cast<size_t>(k)].FluxSpecifique =
                    u"C:\\Modeles\\item.html"_s;
            }
            ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(upload, QString(), QString()), kHtml);
            const PythonResult r = runPython(script, {site.native(kHtml)});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QStringList l = r.out.split(u'\n', Qt::SkipEmptyParts);
            ASSERT_GE(l.size(), 2);
            EXPECT_EQ(l[0], u"0"_s);
            EXPECT_EQ(l[1], u"[]"_s);
            if (builtIn) {
                continue;
            }
            EXPECT_EQ(l.size(), 2 + 21 + 20);
            for (const QString& line : l.mid(2)) {
                EXPECT_EQ(line.section(u'|', 1, 1), u"1"_s) << line.toStdString();
            }
            EXPECT_TRUE(l.contains(u"s1|1|"_s + showTitle)) << r.out.toStdString();
            EXPECT_TRUE(l.contains(u"a0|1|"_s + itemTitle));
            EXPECT_TRUE(l.contains(u"a3|1|http://radio.example/a'b\"c"_s));
        }
    }
}

// A disk that takes 4 KiB no more: the page fails whole, with its cause, and the old page stays
// for the publication.
TEST_F(HtmlTest, AFullDiskKeepsTheOldPageAndSaysWhy) {
    for (int k = 2; k < 10; ++k) {
        PbTFlux.Articles[static_cast<size_t>(k)] = PbTFlux.Articles[0];
    }
    PbTFlux.NbArticles = 10;
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(true, QString(), QString()), kHtml);
    ASSERT_GT(site.readFile(kHtml).size(), 4096);
    expectFullDiskKeepsOldFile(kHtml, u"Frm_Main:FluxGenererHTML"_s, [] {
        return QStringList{Frm_Main::instance()->FluxGenererHTML(true, QString(), QString())};
    });
}

TEST_F(HtmlTest, TemplateBytesAndMissingTemplates) {
    // Without placeholders a template is copied line for line; Windows-1252 is converted, UTF-8
    // kept.
    useTemplate(u"C:\\Modeles\\a.html"_s, "<p>caf\xE9</p>\r\n\r\nfin\r\n");
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(false, QString(), QString()), kHtml);
    EXPECT_EQ(site.readFile(kHtml), QByteArray("<p>caf\xC3\xA9</p>\r\n\r\nfin\r\n"));
    useTemplate(u"C:\\Modeles\\b.html"_s, "<p>caf\xC3\xA9 \xE2\x82\xAC</p>\r\n");
    ASSERT_EQ(Frm_Main::instance()->FluxGenererHTML(false, QString(), QString()), kHtml);
    EXPECT_EQ(site.readFile(kHtml), QByteArray("<p>caf\xC3\xA9 \xE2\x82\xAC</p>\r\n"));

    QFile::remove(site.native(kHtml));
    const struct {
        QString show;
        QString item;
        QString message;
    } kCases[] = {
        {u"  "_s, QString(), u"Fichier spécifique non renseigné"_s},
        {u"C:\\Modeles\\absent.html"_s, QString(),
         u"Fichier spécifique 'C:\\Modeles\\absent.html' non trouvé"_s},
        {u"C:\\Modeles\\b.html"_s, u"C:\\Modeles\\absent-item.html"_s,
         u"Fichier spécifique 'C:\\Modeles\\absent-item.html' non trouvé"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message.toStdString());
        questions.clear();
        PbTFlux.FluxSpecifique = c.show;
        PbTFlux.Articles[0].FluxSpecifique = c.item;
        EXPECT_EQ(Frm_Main::instance()->FluxGenererHTML(false, QString(), QString()), QString());
        EXPECT_EQ(questions, QStringList{c.message});
        EXPECT_FALSE(QFile::exists(site.native(kHtml)));
    }
}

} // namespace
} // namespace feedtest
