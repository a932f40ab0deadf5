#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "feed/frm_main_feed.h"
#include "feed_fixture.h"
#include "file_size_limit.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"

namespace feedtest {
namespace {

using namespace std::string_literals;

const QString kHtml = u"C:\\Temp\\Flux.html"_s;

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
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(false, QString(), QString()),
              kHtml);
    EXPECT_EQ(lines(),
              page(fileUrl(kImage), fileUrl(u"C:\\Sons\\un.mp3"_s), u"C:\\Sons\\un.mp3"_s));

    const QString upload = u"C:\\Temp\\POD00001.html"_s;
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, upload,
                                                                     u"POD00001_20261213.jpg"_s),
              upload);
    EXPECT_EQ(lines(upload), page(u"POD00001_20261213.jpg"_s, u"un.mp3"_s, u"un.mp3"_s));
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, upload, QString()),
              upload);
    EXPECT_TRUE(
        lines(upload).contains(u"<p style=\"margin-left: 5; margin-right: 5; margin-top: 10\"><img "
                               "src=\"/podcast/logo.jpg\" WIDTH=144 HEIGHT=96></img></p>"_s));

    PbTFlux.NbArticles = 0;
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(false, QString(), QString()),
              kHtml);
    const QStringList l = lines();
    EXPECT_EQ(l.mid(l.indexOf(u"</table>"_s)), (QStringList{u"</table>"_s, QString(), u"</body>"_s,
                                                            QString(), u"</html>"_s, QString()}));
}

// A disk that takes 4 KiB no more: the page fails whole, with its cause, and the old page stays
// for the publication.
TEST_F(HtmlTest, AFullDiskKeepsTheOldPageAndSaysWhy) {
    for (int k = 2; k < 10; ++k) {
        PbTFlux.Articles[static_cast<size_t>(k)] = PbTFlux.Articles[0];
    }
    PbTFlux.NbArticles = 10;
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString()),
              kHtml);
    ASSERT_GT(site.readFile(kHtml).size(), 4096);
    expectFullDiskKeepsOldFile(kHtml, u"Frm_Main:FluxGenererHTML"_s, [] {
        return QStringList{
            mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString())};
    });
}

// The wiring of the template form: the templates read from their files (Windows-1252
// converted), the main window's placeholder table, the page written; a missing template shows
// its message and writes nothing.
TEST_F(HtmlTest, TemplateFormFromFilesAndAMissingTemplate) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    site.writeFile(item, "<li>@XmlTitle@ @XmlPermanentLink@</li>\r\n");
    PbTFlux.Articles[0].FluxSpecifique = item;
    PbTFlux.Articles[1].FluxSpecifique = item;
    PbTFlux.Articles[1].LienPermanent = u"True"_s;
    useTemplate(u"C:\\Modeles\\emission.html"_s, "<h1>@xmlemission@ caf\xE9</h1>\r\n"
                                                 "<ul>@XmlArticles@</ul>\r\n"
                                                 "@XmlImage@\r\n");
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString()),
              kHtml);
    EXPECT_EQ(lines(), (QStringList{u"<h1>Le&#32;café café</h1>"_s, u"<ul>"_s,
                                    u"<li>L&#39;un False</li>"_s, u"<li>Deux True</li>"_s,
                                    u"</ul>"_s, u"&#47;podcast&#47;logo&#46;jpg"_s, QString()}));

    QFile::remove(site.native(kHtml));
    PbTFlux.Articles[0].FluxSpecifique = u"C:\\Modeles\\absent-item.html"_s;
    EXPECT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(false, QString(), QString()),
              QString());
    EXPECT_EQ(questions,
              QStringList{u"Fichier spécifique 'C:\\Modeles\\absent-item.html' non trouvé"_s});
    EXPECT_FALSE(QFile::exists(site.native(kHtml)));
}

// A placeholder inside a comment or a tag name is written empty, with one incident naming the
// template and its line, however many items fill it.
TEST_F(HtmlTest, APlaceholderWhereNoValueIsSafeIsOneIncidentALine) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    site.writeFile(item, "<li><!-- @XmlTitle@ --><@XmlTitle@></li>\r\n<li>@XmlTitle@</li>\r\n");
    PbTFlux.Articles[0].FluxSpecifique = item;
    PbTFlux.Articles[1].FluxSpecifique = item;
    useTemplate(u"C:\\Modeles\\emission.html"_s, "<ul>@XmlArticles@</ul>\r\n");
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(false, QString(), QString()),
              kHtml);
    EXPECT_EQ(lines(),
              (QStringList{u"<ul>"_s, u"<li><!--  --><></li>"_s, u"<li>L&#39;un</li>"_s,
                           u"<li><!--  --><></li>"_s, u"<li>Deux</li>"_s, u"</ul>"_s, QString()}));
    const QStringList incidents = common::logControls().ListeIncidents.lines();
    EXPECT_EQ(incidents.filter(u"HTML template"_s).size(), 1)
        << incidents.join(u'\n').toStdString();
    EXPECT_EQ(incidents.filter(u"HTML template "_s + item + u" line 1:"_s).size(), 1);
}

} // namespace
} // namespace feedtest
