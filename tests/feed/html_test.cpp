/*
 * Checks the HTML page that FluxGenererHTML writes for one show, both as a local view and for
 * publication. The fixture stores a show, its image and two episodes as records, then loads them
 * into the global PbTFlux, which the generator reads and the tests edit in place before calling
 * it. Results are judged by the returned path, the bytes of the written page, the message boxes
 * gathered in questions and the lines of ListeIncidents. Because PbTFlux outlives a call, a test
 * that runs several cases loads the records again before each one. Where escapes or charsets
 * matter, the page is read back through html5lib in Python, so that the text a parser sees is
 * compared and not its spelling.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "common/log_lists.h"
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

// The path FluxGenererHTML is expected to return and write when its path argument is empty. It
// lies in the folder that SetUp puts in the settings, so the two must change together. It is a
// Windows path: go through site.native() before handing it to Qt file calls.
const QString kHtml = u"C:\\Temp\\Flux.html"_s;

// The three cell styles are compared as part of whole lines, so a changed space or colour here
// fails the page test. This one belongs to the top cell, of the show's header and of each
// episode's table; kS3 is the middle cell of an episode and kS2 the bottom cell of both.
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
        // The setting and the real directory must both name the folder of kHtml, since the tests
        // then read the page from there.
        FrmSetup::instance()->TexteDossier[1]->setText(u"C:\\Temp"_s);
        QDir().mkpath(site.native(u"C:\\Temp"_s));
        site.writeFile(kImage, "jpeg");
        // The ampersand in the description shows up as &amp; in the built-in page, and the folder
        // /podcast comes back in the image's address when a page for upload is given no image
        // name.
        addShow(u"POD00001"_s, u"Le café"_s, [](db::RecordBuffer& b) {
            b.setText(S::FluxStandard, u"O"_s);
            b.setText(S::Lien, u"http://radio.example/"_s);
            b.setText(S::Description, u"Desc & co"_s);
            b.setText(S::FTPDossier, u"/podcast"_s);
        });
        addImage(u"POD00001"_s, [](db::RecordBuffer& b) { b.setText(I::FichierLocal, kImage); });
        // The first episode has a link and a sound file, the second has neither, so that one page
        // covers both forms of an episode's table. The apostrophe in the title is there for its
        // conversion: the built-in page writes L´un, a template page L&#39;un.
        addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"L'un"_s, [](db::RecordBuffer& b) {
            b.setText(A::DateAPublier, u"20261213"_s);
            b.setText(A::Lien, u"http://radio.example/1"_s);
            b.setText(A::FichierLocal, u"C:\\Sons\\un.mp3"_s);
        });
        addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"Deux"_s,
                   [](db::RecordBuffer& b) { b.setText(A::DateAPublier, u"20261213"_s); });
        // Comes last, as it reads the records added above.
        load();
    }
    // Fills PbTFlux afresh from the stored records. Calling it again drops what a test has changed
    // in PbTFlux, such as titles and template paths, so it must run before those edits and not
    // after them.
    static void load() {
        FrmDetailDonnees::instance()->TransfertFile2Structure(0, u"POD00001"_s, QString());
    }
    // Splitting on CRLF leaves an empty last element when the page ends with a line break, which
    // is why the expected lists end with an empty string. The bytes are decoded as UTF-8, so a
    // page written in another charset has to be checked through readFile instead.
    QStringList lines(const QString& path = kHtml) const {
        return QString::fromUtf8(site.readFile(path)).split(u"\r\n"_s);
    }
    // The address is built from the native path, since that is where the file lies on the machine
    // running the test, and is fully percent-encoded to match the text in the page.
    static QString fileUrl(const QString& windowsPath) {
        return QUrl::fromLocalFile(platform::win::toNativePath(windowsPath))
            .toString(QUrl::FullyEncoded);
    }
    // Expected lines of one episode's table: 20 without a sound file, 21 with one. An empty
    // description still gives its paragraph, whereas an empty soundLine leaves the line out
    // altogether.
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
        // The empty string stands for a blank line that the page holds at this place.
        l << u"</div>"_s << QString() << u"</td>"_s << u"</tr>"_s << u"</table></br>"_s;
        return l;
    }
    // Expected lines of the complete built-in page for the two episodes of SetUp. The parameters
    // are the parts that differ between a view and an upload: the image's source, and the address
    // and text of the sound link.
    static QStringList page(const QString& imageSource, const QString& soundHref,
                            const QString& soundText) {
        // The date text is taken from the loaded structure rather than spelled out, so load() must
        // have run and Articles[0] must still be there. One value serves both episodes because
        // they have the same DateAPublier.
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
        // The second episode has no description and no sound file, hence the two empty arguments,
        // and its table is one line shorter than the first one's.
        l << itemLines(u"<p><STYLE=\"text-decoration: none;\"><b><font size=\"2\" face=\"Tahoma\" "
                       "color=\"black\">Deux</font></b></a></p>"_s,
                       date, QString(), QString());
        l << QString() << u"</body>"_s << QString() << u"</html>"_s << QString();
        return l;
    }
    // Writes a file of the given bytes and names it as the show's template.
    void useTemplate(const QString& path, const QByteArray& bytes) {
        site.writeFile(path, bytes);
        // SetUp stored "O" here, with which the built-in page is written; "N" makes the generator
        // take the template named in FluxSpecifique. The change is made in PbTFlux and not in the
        // records, so a later load() undoes it.
        PbTFlux.FluxStandard = u"N"_s;
        PbTFlux.FluxSpecifique = path;
    }
};

// Compares the built-in page line by line in its forms: a view, an upload with an image name, an
// upload without one, and a show with no episodes.
TEST_F(HtmlTest, BuiltInPageInViewAndUploadModes) {
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(false, QString(), QString()),
              kHtml);
    // A view points at local files: the image and the sound are file URLs, and the sound link
    // shows the full Windows path as its text.
    EXPECT_EQ(lines(),
              page(fileUrl(kImage), fileUrl(u"C:\\Sons\\un.mp3"_s), u"C:\\Sons\\un.mp3"_s));

    const QString upload = u"C:\\Temp\\POD00001.html"_s;
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, upload,
                                                                     u"POD00001_20261213.jpg"_s),
              upload);
    EXPECT_EQ(lines(upload), page(u"POD00001_20261213.jpg"_s, u"un.mp3"_s, u"un.mp3"_s));
    // Without an image name the source is made from the show's folder and the image's file name,
    // giving /podcast/logo.jpg.
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, upload, QString()),
              upload);
    EXPECT_TRUE(
        lines(upload).contains(u"<p style=\"margin-left: 5; margin-right: 5; margin-top: 10\"><img "
                               "src=\"/podcast/logo.jpg\" WIDTH=144 HEIGHT=96></img></p>"_s));

    // Episodes are counted by NbArticles, so zero hides the two that are still in the array. The
    // page must be written all the same.
    PbTFlux.NbArticles = 0;
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(false, QString(), QString()),
              kHtml);
    const QStringList l = lines();
    // indexOf matches whole lines, and an episode's table ends with "</table></br>", so the line
    // found is the end of the header table. Comparing from there to the end of the page proves
    // that no episode follows it.
    EXPECT_EQ(l.mid(l.indexOf(u"</table>"_s)), (QStringList{u"</table>"_s, QString(), u"</body>"_s,
                                                            QString(), u"</html>"_s, QString()}));
}

// A disk that takes 4 KiB no more: the page fails whole, with its cause, and the old page stays
// for the publication.
TEST_F(HtmlTest, AFullDiskKeepsTheOldPageAndSaysWhy) {
    // Slots 2 to 9 get copies of the first episode, which with the two loaded ones makes 10. The
    // page has to outgrow the 4 KiB that the full disk still takes, or the write would succeed and
    // nothing would be tested.
    for (int k = 2; k < 10; ++k) {
        PbTFlux.Articles[static_cast<size_t>(k)] = PbTFlux.Articles[0];
    }
    PbTFlux.NbArticles = 10;
    // Leaves a good page in place first, so that there is an old file for the failing write to
    // spare.
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString()),
              kHtml);
    // Guards the premise of the test: if the built-in page ever shrinks below the limit, this
    // fails here instead of giving a misleading result further down.
    ASSERT_GT(site.readFile(kHtml).size(), 4096);
    expectFullDiskKeepsOldFile(kHtml, u"Frm_Main:FluxGenererHTML"_s, [] {
        return QStringList{
            mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString())};
    });
}

// The wiring of the template form: the templates read from their files (Windows-1252
// converted), the main window's placeholder table, the page written.
TEST_F(HtmlTest, TemplateFormFromFiles) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    site.writeFile(item, "<li>@XmlTitle@ @XmlPermanentLink@</li>\r\n");
    PbTFlux.Articles[0].FluxSpecifique = item;
    PbTFlux.Articles[1].FluxSpecifique = item;
    // Set on the second episode alone, so that the two lines show both values: "False" for the
    // first, "True" for the second.
    PbTFlux.Articles[1].LienPermanent = u"True"_s;
    // The lone byte E9 is é in Windows-1252 and is not valid UTF-8 here, so it tests the
    // conversion. The lower-case @xmlemission@ must be filled just as @XmlEmission@ is in other
    // templates.
    useTemplate(u"C:\\Modeles\\emission.html"_s, "<h1>@xmlemission@ caf\xE9</h1>\r\n"
                                                 "<ul>@XmlArticles@</ul>\r\n"
                                                 "@XmlImage@\r\n");
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString()),
              kHtml);
    // The show's values come out with characters as numeric references (&#32; for the space, &#47;
    // for the slash, &#46; for the dot), while the template's own "café" stays plain. The
    // episodes' lines are set between <ul> and </ul> on lines of their own, although the template
    // has all three on one line.
    EXPECT_EQ(lines(), (QStringList{u"<h1>Le&#32;café café</h1>"_s, u"<ul>"_s,
                                    u"<li>L&#39;un False</li>"_s, u"<li>Deux True</li>"_s,
                                    u"</ul>"_s, u"&#47;podcast&#47;logo&#46;jpg"_s, QString()}));
    EXPECT_EQ(questions, QStringList());
}

// A template that gives no lines: without the show's there is no page, and a person reads why;
// an item template's episodes are left out of the page, which is written, with one incident
// naming the template. A person also reads it in a box; the publication road shows none.
TEST_F(HtmlTest, ATemplateThatGivesNoLinesIsSaidAndTheRoadShowsNoBox) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    site.writeFile(item, "<li>@XmlTitle@</li>\r\n");
    const QString show = u"C:\\Modeles\\emission.html"_s;
    const QString utf16 = u"C:\\Modeles\\utf16.html"_s;
    // The length is given because the text holds zero bytes: a byte-order mark of 2 bytes and 4
    // characters of 2 bytes make 10. Without it QByteArray would stop at the first zero, after 3
    // bytes.
    site.writeFile(utf16, QByteArray("\xFF\xFE<\0u\0l\0>\0", 10));
    const QString absent = u"C:\\Modeles\\absent-item.html"_s;
    // An empty page list means that no page may be written. message is the text of the box a
    // person sees, and incident the log line expected in both modes. The page lists omit the empty
    // last element, which the comparison adds.
    const struct {
        const char* name;
        QString show;
        QString item;
        QStringList page;
        QString message;
        QString incident;
    } kCases[] = {
        {"item template missing",
         show,
         absent,
         {u"<ul>"_s, u"<li>Deux</li>"_s, u"</ul>"_s},
         u"Fichier spécifique 'C:\\Modeles\\absent-item.html' non trouvé"_s,
         u"Err: HTML template C:\\Modeles\\absent-item.html: not found, its episodes left out of "
         "the page: 1"_s},
        {"item template in UTF-16",
         show,
         utf16,
         {u"<ul>"_s, u"<li>Deux</li>"_s, u"</ul>"_s},
         u"Fichier spécifique 'C:\\Modeles\\utf16.html' en UTF-16 : enregistrez-le en UTF-8"_s,
         u"Err: HTML template C:\\Modeles\\utf16.html: UTF-16 text refused, its episodes left out "
         "of the page: 1"_s},
        {"show template in UTF-16",
         utf16,
         item,
         {},
         u"Fichier spécifique 'C:\\Modeles\\utf16.html' en UTF-16 : enregistrez-le en UTF-8"_s,
         u"Err: HTML template C:\\Modeles\\utf16.html: UTF-16 text refused, no page written"_s},
        {"show template missing",
         u"C:\\Modeles\\absent.html"_s,
         item,
         {},
         u"Fichier spécifique 'C:\\Modeles\\absent.html' non trouvé"_s,
         u"Err: HTML template C:\\Modeles\\absent.html: not found, no page written"_s},
        {"no show template named",
         QString(),
         item,
         {},
         u"Fichier spécifique non renseigné"_s,
         u"Err: HTML template of the show POD00001: none named, no page written"_s},
    };
    for (const auto& c : kCases) {
        // The flag goes straight in as the first argument of FluxGenererHTML: true for
        // publication, false for a person's view. Both runs expect the same page and incident and
        // differ in the box alone.
        for (const bool road : {false, true}) {
            SCOPED_TRACE((QString::fromLatin1(c.name) +
                          (road ? u", publication road"_s : u", a person's view"_s))
                             .toStdString());
            // Each run starts from the stored records, so that the template paths of the previous
            // case do not carry over.
            load();
            useTemplate(show, "<ul>@XmlArticles@</ul>\r\n");
            // Replaces the path that useTemplate has just set. The valid template is still on
            // disk, but the page must depend on the one named here, which may be absent, in UTF-16
            // or empty.
            PbTFlux.FluxSpecifique = c.show;
            PbTFlux.Articles[0].FluxSpecifique = c.item;
            PbTFlux.Articles[1].FluxSpecifique = item;
            // The page of the previous run must go, or its presence would be taken for the result
            // of this one. The boxes and the incidents are emptied for the same reason, as they
            // are counted below.
            QFile::remove(site.native(kHtml));
            questions.clear();
            common::logControls().ListeIncidents.Clear();
            const QString written =
                mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(road, QString(), QString());
            if (c.page.isEmpty()) {
                EXPECT_EQ(written, QString());
                EXPECT_FALSE(QFile::exists(site.native(kHtml)));
            } else {
                EXPECT_EQ(written, kHtml);
                EXPECT_EQ(lines(), c.page + QStringList{QString()});
            }
            EXPECT_EQ(questions, road ? QStringList() : QStringList{c.message});
            const QStringList incidents = common::logControls().ListeIncidents.lines();
            // The two counts work together: one incident speaks of an HTML template, and one holds
            // the expected text, so they are the same line and nothing else was logged about
            // templates.
            EXPECT_EQ(incidents.filter(u"HTML template"_s).size(), 1)
                << incidents.join(u'\n').toStdString();
            EXPECT_EQ(incidents.filter(c.incident).size(), 1)
                << incidents.join(u'\n').toStdString();
        }
    }
    // A page published for one episode whose item template gives no lines is not written on
    // the road, one incident saying why; a person's view of it shows the rest, with the box.
    for (const bool road : {false, true}) {
        SCOPED_TRACE(road ? "own episode lost, publication road" : "own episode lost, a view");
        load();
        useTemplate(show, "<ul>@XmlArticles@</ul>\r\n");
        PbTFlux.Articles[0].FluxSpecifique = absent;
        PbTFlux.Articles[1].FluxSpecifique = item;
        QFile::remove(site.native(kHtml));
        questions.clear();
        common::logControls().ListeIncidents.Clear();
        // The fourth argument names the episode the page is published for. ART00001 is
        // Articles[0], whose template is absent, so publication gives up the page while a view
        // still writes the rest.
        const QString written = mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(
            road, QString(), QString(), u"ART00001"_s);
        EXPECT_EQ(written, road ? QString() : kHtml);
        EXPECT_EQ(QFile::exists(site.native(kHtml)), !road);
        EXPECT_EQ(questions.size(), road ? 0 : 1);
        const QStringList incidents = common::logControls().ListeIncidents.lines();
        EXPECT_EQ(incidents.filter(u"HTML template"_s).size(), 1)
            << incidents.join(u'\n').toStdString();
        // The wording differs by mode: publication names the episode and says that no page was
        // written, a view reports the episodes left out as in the cases above.
        EXPECT_EQ(incidents
                      .filter(road ? u"Err: HTML template C:\\Modeles\\absent-item.html: not "
                                     "found, the page would go without its episode ART00001: no "
                                     "page written"_s
                                   : u"its episodes left out of the page: 1"_s)
                      .size(),
                  1)
            << incidents.join(u'\n').toStdString();
        // Another episode's template lost leaves the page to go.
        load();
        useTemplate(show, "<ul>@XmlArticles@</ul>\r\n");
        PbTFlux.Articles[0].FluxSpecifique = absent;
        PbTFlux.Articles[1].FluxSpecifique = item;
        // ART00002 is Articles[1], whose template exists. The lost one is now another episode's,
        // so both modes write the page.
        EXPECT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(road, QString(), QString(),
                                                                         u"ART00002"_s),
                  kHtml);
    }
}

// One episode of 500 names an item template that is not there: the page the publication road
// writes holds the 499 others, one incident names the template, and no box is shown.
TEST_F(HtmlTest, OneEpisodeOfFiveHundredNamingAMissingTemplateIsLeftOut) {
    constexpr int kEpisodes = 500;
    // In the middle of the list, so that the episodes after the missing one are checked as well as
    // those before it.
    constexpr int kOrphan = 250;
    const QString item = u"C:\\Modeles\\item.html"_s;
    const QString renamed = u"C:\\Modeles\\item-2025.html"_s;
    site.writeFile(item, "<li>@XmlTitle@</li>\r\n");
    useTemplate(u"C:\\Modeles\\emission.html"_s,
                "<!DOCTYPE html><meta charset=\"utf-8\"><ul>@XmlArticles@</ul>\r\n");
    PbTFlux.NbArticles = kEpisodes;
    for (int k = 0; k < kEpisodes; ++k) {
        TFluxArticle& a = PbTFlux.Articles[static_cast<size_t>(k)];
        // Clears what load() put in the first slots, links and sound file included, so that the
        // 500 episodes differ in title and template alone.
        a = TFluxArticle{};
        a.Titre = u"Épisode %1"_s.arg(k);
        a.FluxSpecifique = k == kOrphan ? renamed : item;
    }
    const QString upload = u"C:\\Temp\\POD00001.html"_s;
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, upload, QString()),
              upload);
    EXPECT_EQ(questions, QStringList());
    const QStringList incidents = common::logControls().ListeIncidents.lines();
    // Equality of the two filtered lists means that each template incident is the expected one,
    // but two empty lists would be equal too. The count that follows rules that out and also rules
    // out repeats.
    EXPECT_EQ(incidents.filter(u"HTML template"_s),
              incidents.filter(u"Err: HTML template "_s + renamed +
                               u": not found, its episodes left out of the page: 1"_s));
    EXPECT_EQ(incidents.filter(u"HTML template"_s).size(), 1)
        << incidents.join(u'\n').toStdString();
    // The items are read by an HTML parser, so references in the titles are resolved before
    // comparing. json.dumps writes non-ASCII letters as escapes by default, so the É survives
    // whatever encoding the output pipe has.
    const PythonResult r =
        runPython(u"import sys, json, html5lib\n"
                  "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"
                  "print(json.dumps([''.join(li.itertext()) for li in t.iter('li')]))\n"_s,
                  {site.native(upload)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The order counts: 499 titles from 0 to 499 with 250 missing.
    QJsonArray expected;
    for (int k = 0; k < kEpisodes; ++k) {
        if (k != kOrphan) {
            expected << u"Épisode %1"_s.arg(k);
        }
    }
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array(), expected);
}

// A template with one Latin-1 line among UTF-8 ones, and one an editor gave a byte-order mark:
// the page's text is the templates' as written, in UTF-8, without a byte-order mark; the BOM
// no longer puts the page in quirks mode.
TEST_F(HtmlTest, ATemplatesOwnTextComesOutAsItWasWritten) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    // The item template: UTF-8 with a byte-order mark, and a pasted Latin-1 line.
    site.writeFile(item, "\xEF\xBB\xBF<li>\xE2\x80\x94 @XmlTitle@ \xC3\xA9t\xC3\xA9</li>\r\n"
                         "<li>Caf\xE9 cr\xE8me \xAB\xA0ici\xA0\xBB</li>\r\n");
    PbTFlux.Articles[0].FluxSpecifique = item;
    PbTFlux.Articles[1].FluxSpecifique = item;
    // Two encodings meet in one file. The title's line is valid UTF-8, while the body's line has
    // the single bytes E9 and 80, which are é and € in Windows-1252. Expecting "Matin — été" and
    // "Café € 5" together shows that one line's encoding does not decide the other's.
    useTemplate(u"C:\\Modeles\\emission.html"_s,
                "\xEF\xBB\xBF<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">"
                "<title>Matin \xE2\x80\x94 \xC3\xA9t\xC3\xA9</title></head>\r\n"
                "<body><p>Caf\xE9 \x80 5</p><ul>@XmlArticles@</ul></body></html>\r\n");
    ASSERT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString()),
              kHtml);
    const QByteArray bytes = site.readFile(kHtml);
    // Both templates begin with a mark, and the item's would land in the middle of the page once
    // for each episode, so the whole page is searched and not its start alone.
    EXPECT_FALSE(bytes.contains("\xEF\xBB\xBF")) << bytes.toStdString();
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE html>\r\n")) << bytes.toStdString();
    const PythonResult r = runPython(
        u"import sys, json, html5lib\n"
        "p = html5lib.HTMLParser(namespaceHTMLElements=False)\n"
        "t = p.parse(open(sys.argv[1], 'rb'))\n"
        "print(json.dumps({'mode': p.compatMode, 'encoding': p.documentEncoding,\n"
        "                  'title': t.find('.//title').text,\n"
        "                  'p': ''.join(t.find('.//p').itertext()),\n"
        "                  'items': [''.join(li.itertext()) for li in t.iter('li')]}))\n"_s,
        {site.native(kHtml)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // html5lib reports "no quirks" when it meets the doctype before any other content.
    EXPECT_EQ(o[u"mode"_s].toString(), u"no quirks"_s) << r.out.toStdString();
    EXPECT_EQ(o[u"encoding"_s].toString(), u"utf-8"_s);
    EXPECT_EQ(o[u"title"_s].toString(), u"Matin — été"_s);
    EXPECT_EQ(o[u"p"_s].toString(), u"Café € 5"_s);
    // The item template has two <li> lines, so two episodes give four items, with the pasted line
    // after each title.
    EXPECT_EQ(o[u"items"_s].toArray(),
              (QJsonArray{u"— L'un été"_s, u"Café crème «\u00A0ici\u00A0»"_s, u"— Deux été"_s,
                          u"Café crème «\u00A0ici\u00A0»"_s}));
    // Neither the mark nor its bytes read one a character ("ï»¿") are anywhere in the page.
    EXPECT_FALSE(bytes.contains("\xC3\xAF\xC2\xBB\xC2\xBF")) << bytes.toStdString();
}

// A Windows-1252 template that declares its charset: the page is written in it, and what it
// has no byte for as the page's place reads it back (a reference, a script's or a style's
// escape), so that a browser reads every letter as written. A page that declares UTF-8, or
// nothing, stays UTF-8.
TEST_F(HtmlTest, APageIsWrittenInTheEncodingItsTemplateDeclares) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    site.writeFile(item,
                   "<li>@XmlTitle@ \xE9t\xE9</li><script>var t = \"@XmlTitle@\";</script>\r\n");
    // The literal is split after the second E9 because the next letter, c, is a hexadecimal digit
    // and would be read as part of the escape.
    const QByteArray body =
        "<title>Culture &amp; Soci\xE9t\xE9 - R\xE9\xE9"
        "coutez nos \xE9missions</title>\r\n"
        "<style>h1::after{content:\"@XmlEmission@\"}</style></head>\r\n"
        "<body><h1>@XmlEmission@</h1><p>5 \x80 le CD</p><ul>@XmlArticles@</ul></body></html>\r\n";
    // encoding is what the parser must report, or null when the template declares nothing. The
    // labels iso-8859-1 and latin1 mean windows-1252 to a browser, hence that name in three cases.
    // A meta inside a comment does not count, nor does a content attribute without http-equiv, so
    // the fourth case falls to the utf-8 declared after it.
    const struct {
        const char* name;
        QByteArray head;
        const char* encoding;
    } kCases[] = {
        {"http-equiv iso-8859-1",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=iso-8859-1\">\r\n",
         "windows-1252"},
        {"charset windows-1252, after a comment naming another",
         "<!DOCTYPE html><!-- <meta charset=\"utf-8\"> --><html><head>"
         "<meta charset=\"Windows-1252\">\r\n",
         "windows-1252"},
        {"unquoted latin1 after other tags", "<html lang=\"fr\"><head><meta charset=latin1 />\r\n",
         "windows-1252"},
        {"content without http-equiv, then utf-8",
         "<html><head><meta content=\"text/html; charset=iso-8859-1\"><meta charset=utf-8>\r\n",
         "utf-8"},
        {"nothing declared", "<html><head>\r\n", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        load();
        // The values mix characters that Windows-1252 has (é, à, €, the dash, the curly quotes)
        // with some it lacks (✓, Ω and the emoji). The second kind must be written as an escape
        // that fits the place: element text, a style's string or a script's string.
        PbTFlux.Titre = u"Le café ✓ Ω"_s;
        PbTFlux.Articles[0].Titre = u"Les vacances à la mer, été"_s;
        PbTFlux.Articles[1].Titre = u"5 € le CD — “Ωmega” 😀"_s;
        PbTFlux.Articles[0].FluxSpecifique = item;
        PbTFlux.Articles[1].FluxSpecifique = item;
        useTemplate(u"C:\\Modeles\\emission.html"_s, c.head + body);
        ASSERT_EQ(
            mainwindow::mainWindow<Frm_MainFeed>().FluxGenererHTML(true, QString(), QString()),
            kHtml);
        const QByteArray bytes = site.readFile(kHtml);
        if (c.encoding == nullptr) {
            // As before: UTF-8, which html5lib cannot know; the text is read as UTF-8.
            EXPECT_TRUE(bytes.contains("Soci\xC3\xA9t\xC3\xA9")) << bytes.toStdString();
            // These four bytes are the emoji in UTF-8, so in a page without a declaration it is
            // written directly and not as a reference.
            EXPECT_TRUE(bytes.contains("\xF0\x9F\x98\x80")) << bytes.toStdString();
            continue;
        }
        // Each place is undone by its own rules: html5lib resolves references in text, tinycss2
        // gives the value of the CSS string, and json.loads decodes the script's string. For the
        // last, the text after the first "=" is stripped and loses its final ";", leaving the
        // quoted literal.
        const PythonResult r = runPython(
            u"import sys, json, html5lib, tinycss2\n"
            "p = html5lib.HTMLParser(namespaceHTMLElements=False)\n"
            "t = p.parse(open(sys.argv[1], 'rb'))\n"
            "style = [tok.value for r in tinycss2.parse_stylesheet(t.find('.//style').text)\n"
            "         for tok in r.content if tok.type == 'string']\n"
            "print(json.dumps({'encoding': p.documentEncoding,\n"
            "                  'title': t.find('.//title').text,\n"
            "                  'h1': t.find('.//h1').text, 'style': style,\n"
            "                  'p': t.find('.//p').text,\n"
            "                  'items': [li.text for li in t.iter('li')],\n"
            "                  'scripts': [json.loads(s.text.split('=', 1)[1].strip()[:-1])\n"
            "                              for s in t.iter('script')]}))\n"_s,
            {site.native(kHtml)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(o[u"encoding"_s].toString(), QString::fromLatin1(c.encoding))
            << r.out.toStdString();
        EXPECT_EQ(o[u"title"_s].toString(), u"Culture & Société - Réécoutez nos émissions"_s);
        EXPECT_EQ(o[u"h1"_s].toString(), u"Le café ✓ Ω"_s);
        EXPECT_EQ(o[u"style"_s].toArray(), QJsonArray{u"Le café ✓ Ω"_s});
        EXPECT_EQ(o[u"p"_s].toString(), u"5 € le CD"_s);
        // Each item ends with the template's own "été", so the first title, which ends in that
        // word, is expected with it twice.
        EXPECT_EQ(o[u"items"_s].toArray(), (QJsonArray{u"Les vacances à la mer, été été"_s,
                                                       u"5 € le CD — “Ωmega” 😀 été"_s}));
        EXPECT_EQ(o[u"scripts"_s].toArray(),
                  (QJsonArray{u"Les vacances à la mer, été"_s, u"5 € le CD — “Ωmega” 😀"_s}));
    }
}

// A placeholder inside a comment or a tag name is written empty, with one incident naming the
// template and its line, however many items fill it.
TEST_F(HtmlTest, APlaceholderWhereNoValueIsSafeIsOneIncidentALine) {
    const QString item = u"C:\\Modeles\\item.html"_s;
    // The first line has the placeholder in a comment and in a tag name, and two episodes fill it,
    // so four replacements must still give one incident. The second line is the ordinary case and
    // must keep its title.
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
