/*
 * Writes podcast feeds from test records and checks the result both as raw text and through
 * independent readers: xmllint, feedparser, podcastparser, ElementTree and html5lib. Data goes
 * from database records through TransfertFile2Structure, which loads one show into shared state,
 * to FluxGenererContenu, which takes no argument and so depends on that load having run first. The
 * output is Flux.xml in the folder set in FrmSetup. One fixture works on a small show built by
 * hand and changed by each test, the other on the shows of the demo site. Failure cases look at
 * the returned path, the error log and what is left on disk.
 */
#include <QDate>
#include <QDir>
#include <QTime>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/lib_main_infos_fichier.h"
#include "feed_fixture.h"
#include "file_size_limit.h"
#include "local_clock.h"
#include "log_capture.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

namespace feedtest {
namespace {

// The path as the program sees it, with a drive letter. FluxGenererContenu returns it in this
// form, while Qt and the outside tools need site.native() to find the file.
const QString kFlux = u"C:\\Temp\\Flux.xml"_s;

// Gives each test one show, POD00001, with one dated episode, ART00001. Both hold characters XML
// must escape, so even the simplest test exercises the escaping.
class RssTest : public FeedTest {
protected:
    void SetUp() override {
        FeedTest::SetUp();
        // This folder setting decides where the feed is written: with C:\Temp here, write() is
        // expected to return C:\Temp\Flux.xml. The folder itself is created below.
        FrmSetup::instance()->TexteDossier[1]->setText(u"C:\\Temp"_s);
        FrmSetup::instance()->TexteNomRadio->setText(u"Radio Test"_s);
        QDir().mkpath(site.native(u"C:\\Temp"_s));
        addShow(u"POD00001"_s, u"Le café & co"_s, [](db::RecordBuffer& b) {
            b.setText(S::FTPPW, kPassword);
            b.setInteger(S::IdxLangue, 33);
        });
        // The address holds a raw "&", which has to appear as "&amp;" in the file and as "&" again
        // in a reader. The time has 24 seconds, which the expected dates drop.
        addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"Un"_s, [](db::RecordBuffer& b) {
            b.setText(A::DateAPublier, u"20261213"_s);
            b.setText(A::HeureAPublier, u"055624"_s);
            b.setText(A::URL, u"http://radio.example/ep1.mp3?a=1&b=2"_s);
            b.setLong(A::TailleFichierSon, 123456);
            b.setInteger(A::IdxType, 2);
        });
    }
    // Loads the show as the menu command does and writes its feed.
    static QString write(const QString& article = QString()) {
        // The load has to come first: the writer takes no code and works on the show loaded last.
        // Tests that update a record call write() again so that the change reaches the feed. A
        // blank article is the ordinary case; a code narrows the load.
        FrmDetailDonnees::instance()->TransfertFile2Structure(0, u"POD00001"_s, article);
        return Frm_Main::instance()->FluxGenererContenu();
    }
    // Splitting on CR LF also checks the line ends: with bare LF the whole file would be a single
    // element and the exact line comparisons would fail.
    QStringList lines() const { return QString::fromUtf8(site.readFile(kFlux)).split(u"\r\n"_s); }
    // xmllint, feedparser and podcastparser on the written file; feedparser's and
    // podcastparser's views of it, one value a line.
    QStringList outsideChecks() const {
        // The checks on exit codes are EXPECTs, so a failure is reported with the tool's error
        // text and the method still returns what was read. Callers therefore check the size before
        // they index the result.
        const QString path = site.native(kFlux);
        QProcess lint;
        lint.start(u"xmllint"_s, {u"--noout"_s, path});
        EXPECT_TRUE(lint.waitForFinished(30000)) << "xmllint (libxml2-utils) must be installed";
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        // Output order matters to callers: feedparser's error flag, the channel title and
        // generator, then for each entry its title, description, address, type, length and time;
        // after these come podcastparser's address, size, type and time. A text holding a line end
        // takes several elements and shifts those after it.
        const PythonResult r = runPython(
            u"import sys, calendar, feedparser, podcastparser\n"
            "d = feedparser.parse(sys.argv[1])\n"
            "print(int(bool(d.bozo))); print(d.feed.title); print(d.feed.generator)\n"
            "for e in d.entries:\n"
            "    print(e.title); print(e.description)\n"
            "    print(e.enclosures[0].href); print(e.enclosures[0].type)\n"
            "    print(e.enclosures[0].length); print(calendar.timegm(e.published_parsed))\n"
            "p = podcastparser.parse('file://' + sys.argv[1], open(sys.argv[1], 'rb'))\n"
            "for e in p['episodes']:\n"
            "    for n in e['enclosures']:\n"
            "        print(n['url']); print(n['file_size']); print(n['mime_type'])\n"
            "    print(e['published'])\n"_s,
            {path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The output ends with a line end, so the last element is an empty string; exact
        // comparisons have to include it.
        return r.out.split(u'\n');
    }
};

TEST_F(RssTest, DeclarationEnclosureDateAndOutsideReaders) {
    testsupport::LocalClock clock("Europe/Paris");
    // The zone matters more than the hour here: the episode's stored time is local, and in
    // December Paris is one hour ahead of UTC.
    clock.set(QDate(2026, 12, 14), QTime(10, 0, 45));
    ASSERT_EQ(write(), kFlux);
    const QStringList l = lines();
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(l[0], u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"_s);
    EXPECT_EQ(l[1], u"<rss version=\"2.0\">"_s);
    EXPECT_TRUE(l.contains(u"<language>fr-fr</language>"_s));
    EXPECT_TRUE(l.contains(u"<enclosure url=\"http://radio.example/ep1.mp3?a=1&amp;b=2\" "
                           "length=\"123456\" type=\"audio/mpeg\"/>"_s));
    const QStringList out = outsideChecks();
    const QString generator = u"Tarvik "_s + Lib_Main::VersionApplication() +
                              u" http://www.tarvik.example/ Pour: Radio Test"_s;
    // The date is 13 December 2026 at 05:56 in Paris, so 04:56:00 UTC: midnight UTC is 1797120000,
    // and 4 h 56 min adds 17760, giving 1797137760. Both parsers must agree on it. The first empty
    // string is the episode's blank description, the last one the end of the output.
    const QStringList expected{u"0"_s,          u"Le café & co"_s,
                               generator,       u"Un"_s,
                               QString(),       u"http://radio.example/ep1.mp3?a=1&b=2"_s,
                               u"audio/mpeg"_s, u"123456"_s,
                               u"1797137760"_s, u"http://radio.example/ep1.mp3?a=1&b=2"_s,
                               u"123456"_s,     u"audio/mpeg"_s,
                               u"1797137760"_s, QString()};
    EXPECT_EQ(out, expected);
    // The show record carries the FTP password next to the texts that are published; it must not
    // reach the public file.
    EXPECT_FALSE(site.readFile(kFlux).contains(kPassword.toUtf8()));
}

TEST_F(RssTest, EveryTextReadBackExactly) {
    // Titles with accents, markup, quotes and an apostrophe go into the show and the episode, and
    // have to come back from the parsers as stored, apart from the apostrophe.
    const QString kTitles[] = {u"Émission"_s, u"a<b"_s, u"Prix 5 € “spécial” \"cité\""_s,
                               u"O'Neil"_s};
    for (const QString& title : kTitles) {
        SCOPED_TRACE(title.toStdString());
        // GetEqual brings the stored record into the shared buffer before the fields are changed.
        // Update writes from that buffer, so the read keeps the fields that this test does not
        // set.
        call(op::GetEqual, 43, u"POD00001"_s);
        db::PbTBtrBuf043.setText(S::Libelle, title);
        db::PbTBtrBuf043.setText(S::Categorie, u"Jazz"_s);
        db::PbTBtrBuf043.setText(S::Domaine, u"http://x.example/\"q\""_s);
        ASSERT_EQ(call(op::Update, 43, u"POD00001"_s), 0);
        call(op::GetEqual, 44, u"ART00001"_s);
        db::PbTBtrBuf044.setText(A::Libelle, title);
        db::PbTBtrBuf044.setText(A::Description, u"ligne 1\r\nligne 2"_s);
        ASSERT_EQ(call(op::Update, 44, u"ART00001"_s), 0);
        FrmSetup::instance()->TexteNomRadio->setText(u"Radio <Test> & Co"_s);
        ASSERT_EQ(write(), kFlux);
        const QStringList out = outsideChecks();
        ASSERT_GE(out.size(), 5);
        // The one accepted difference: the feed carries an acute accent in place of an apostrophe,
        // so "O'Neil" reads back as "O´Neil".
        const QString back = QString(title).replace(u'\'', u'´');
        EXPECT_EQ(out[1], back);
        EXPECT_TRUE(out[2].endsWith(u"Pour: Radio <Test> & Co"_s)) << out[2].toStdString();
        EXPECT_EQ(out[3], back);
        EXPECT_EQ(out[4], u"ligne 1"_s) << "feedparser's description, first line";
        // ElementTree reads the two things the line-based output cannot show well: the category's
        // domain attribute, with its quotes, and the full description. An XML parser turns CR LF
        // into LF, hence the single \n that repr prints.
        const PythonResult r = runPython(
            u"import sys, xml.etree.ElementTree as ET\n"
            "c = ET.parse(sys.argv[1]).getroot().find('channel')\n"
            "print(c.find('category').get('domain')); print(repr(c.find('item').findtext('description')))\n"_s,
            {site.native(kFlux)});
        EXPECT_EQ(r.out, u"http://x.example/\"q\"\n'ligne 1\\nligne 2'\n"_s);
    }
}

TEST_F(RssTest, OptionalLinesImageBlockAndTypes) {
    // No dated episode: a channel without item.
    ASSERT_EQ(write(u"ART00009"_s), kFlux);
    EXPECT_FALSE(lines().contains(u"<item>"_s));
    // "<category" and "<guid" are left open because these tags can carry attributes; with a
    // closing ">" the search would miss them.
    for (const QString& tag : {u"<copyright>"_s, u"<managingEditor>"_s, u"<category"_s,
                               u"<webMaster>"_s, u"<image>"_s, u"<author>"_s, u"<guid"_s}) {
        EXPECT_FALSE(site.readFile(kFlux).contains(tag.toUtf8())) << tag.toStdString();
    }
    // These channel elements are written even when their value is blank, unlike the optional ones
    // above.
    for (const QString& always : {u"<title>Le café &amp; co</title>"_s,
                                  u"<description></description>"_s, u"<link></link>"_s}) {
        EXPECT_TRUE(lines().contains(always)) << always.toStdString();
    }

    // An image record whose file is missing, then there with blank texts and no size.
    addImage(u"POD00001"_s, [](db::RecordBuffer& b) {
        b.setText(I::FichierLocal, kImage);
        b.setText(I::Titre, u"Logo"_s);
    });
    ASSERT_EQ(write(), kFlux);
    EXPECT_FALSE(lines().contains(u"<image>"_s));
    site.writeFile(kImage, "jpeg");
    call(op::GetEqual, 45, u"POD00001"_s);
    db::PbTBtrBuf045.setText(I::Titre, QString());
    ASSERT_EQ(call(op::Update, 45, u"POD00001"_s), 0);
    ASSERT_EQ(write(), kFlux);
    const QStringList l = lines();
    const qsizetype at = l.indexOf(u"<image>"_s);
    ASSERT_GE(at, 0);
    // Without a stored size the block falls back to 144 by 400. Comparing four consecutive lines
    // also proves that the blank title leaves no empty element between them.
    EXPECT_EQ(l.mid(at, 4), (QStringList{u"<image>"_s, u"<width>144</width>"_s,
                                         u"<height>400</height>"_s, u"</image>"_s}));

    // A GUID with a non-permanent link; a type index naming no item.
    call(op::GetEqual, 44, u"ART00001"_s);
    db::PbTBtrBuf044.setText(A::GUID, u"guid-1"_s);
    db::PbTBtrBuf044.setInteger(A::LienPermanent, 0);
    db::PbTBtrBuf044.setInteger(A::IdxType, 20);
    ASSERT_EQ(call(op::Update, 44, u"ART00001"_s), 0);
    ASSERT_EQ(write(), kFlux);
    EXPECT_TRUE(lines().contains(u"<guid isPermaLink=\"false\">guid-1</guid>"_s));
    // The enclosure is kept when the type index, 20, matches nothing; only its type is empty. A
    // substring is searched because the address and length come before it on the line.
    EXPECT_TRUE(site.readFile(kFlux).contains("type=\"\"/>"));
}

// A folder of that name stands for a file that cannot be replaced: no path, one error entry,
// the folder left as it was.
TEST_F(RssTest, OldFileThatCannotBeReplaced) {
    QDir().mkpath(site.native(kFlux));
    EXPECT_EQ(write(), QString());
    EXPECT_EQ(testsupport::errorEntries(u"Frm_Main:FluxGenererContenu"_s).size(), 1);
    EXPECT_TRUE(QDir(site.native(kFlux)).exists());
}

// Pins the two tables of placeholders, column 0 for the show and column 1 for the episode, and the
// list views filled from them. Positions are checked as well as counts, since a tag and its label
// share an index.
TEST_F(RssTest, PlaceholderTablesAndTheirLists) {
    Frm_Main* w = Frm_Main::instance();
    // Counts only the filled slots of a column, as the tables have room for more entries than they
    // use.
    const auto nonBlank = [&](int column) {
        QStringList out;
        for (const QString& b : w->PvSBalise[static_cast<size_t>(column)]) {
            if (!b.trimmed().isEmpty()) {
                out << b;
            }
        }
        return out;
    };
    EXPECT_EQ(nonBlank(0).size(), 22);
    EXPECT_EQ(nonBlank(1).size(), 20);
    EXPECT_EQ(w->PvSBalise[0][2], u"@XmlSubject@"_s);
    EXPECT_EQ(w->PvSBalise[1][1], u"@XmlSubject@"_s);
    EXPECT_EQ(w->PvSLibelleBalise[0][9], u"Categorie"_s);
    EXPECT_EQ(w->PvSLibelleBalise[1][12], u"Son: BitRate"_s);
    EXPECT_EQ(w->PvSLibelleBalise[1][13], u"Commentaires URL"_s);
    EXPECT_EQ(w->PvSBalise[0][21], u"@XmlArticles@"_s);
    // Kept for comparison, because the tables are already filled at this point. Running the
    // initialisation again must give the same tables, and the row counts below would be doubled if
    // it added to the lists without emptying them.
    const auto labels = w->PvSLibelleBalise;
    const auto tags = w->PvSBalise;
    w->InitGeneralBalises();
    EXPECT_EQ(w->PvSLibelleBalise, labels);
    EXPECT_EQ(w->PvSBalise, tags);
    EXPECT_EQ(w->ListViewEmission[0]->topLevelItemCount(), 22);
    EXPECT_EQ(w->ListViewArticle[0]->topLevelItemCount(), 20);
    EXPECT_EQ(w->ListViewArticle[0]->headerItem()->text(0), u"Libellé"_s);
    EXPECT_EQ(w->ListViewArticle[0]->headerItem()->text(1), u"Balise"_s);
    EXPECT_EQ(w->ListViewArticle[0]->topLevelItem(19)->text(1), u"@XmlJournalist@"_s);

    // Clears earlier entries so that the count below comes from the two bad calls alone. Index 2
    // is past the two columns and 32 is past the last slot; together they log four entries and
    // leave the table unchanged.
    testsupport::clearLog();
    w->InitGeneralBalisesAddListe(2, 0, u"x"_s, u"@x@"_s);
    w->InitGeneralBalisesAddListe(0, 32, u"x"_s, u"@x@"_s);
    EXPECT_EQ(testsupport::errorEntries(u"Frm_Main:InitGeneralBalisesAddListe"_s).size(), 4);
    EXPECT_EQ(w->PvSBalise, tags);
}

} // namespace
} // namespace feedtest

namespace feedtest {
namespace {

// Runs on the demo site's own records, so it sets up the output folder itself rather than
// inheriting it from RssTest.
class DemoSiteFeeds : public testsupport::StartedProgram {};

// "Visualiser le contenu du flux" and "Visualiser le flux" of every demo show: the load, then
// the writers the two commands call.
TEST_F(DemoSiteFeeds, EveryShowsFeedPassesTheOutsideChecks) {
    FrmSetup::instance()->TexteDossier[1]->setText(u"C:\\Temp"_s);
    QDir().mkpath(site.native(u"C:\\Temp"_s));
    QStringList codes;
    // Walks file 43 from the first record until a call returns a non-zero status. The codes are
    // collected before any show is loaded, so the walk does not depend on what a load does to the
    // shared buffer.
    for (int16_t op = op::GetFirst; call(op, 43) == 0; op = op::GetNext) {
        codes << db::PbTBtrBuf043.text(S::Id);
    }
    ASSERT_EQ(codes.size(), 3);
    int pages = 0;
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        FrmDetailDonnees::instance()->TransfertFile2Structure(0, code, QString());
        const QString flux = Frm_Main::instance()->FluxGenererContenu();
        ASSERT_EQ(flux, u"C:\\Temp\\Flux.xml"_s);
        QProcess lint;
        lint.start(u"xmllint"_s, {u"--noout"_s, site.native(flux)});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        // The title and episode count are compared with PbTFlux, the structure just loaded, so the
        // test needs no fixed texts for the demo shows. podcastparser must find as many episodes
        // as feedparser has entries.
        const PythonResult r =
            runPython(u"import sys, feedparser, podcastparser\n"
                      "d = feedparser.parse(sys.argv[1])\n"
                      "print(int(bool(d.bozo)), d.feed.title == sys.argv[2], len(d.entries))\n"
                      "p = podcastparser.parse('file://' + sys.argv[1], open(sys.argv[1], 'rb'))\n"
                      "print(len(p['episodes']) == len(d.entries))\n"_s,
                      {site.native(flux), QString(PbTFlux.Titre).replace(u'\'', u'´')});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, u"0 True %1\nTrue\n"_s.arg(PbTFlux.NbArticles));

        // Emptied for each show, so that a message seen below belongs to this one.
        questions.clear();
        const QString html = Frm_Main::instance()->FluxGenererHTML(false, QString(), QString());
        if (html.isEmpty()) {
            // A show without template of its own and without the built-in page says so.
            EXPECT_EQ(questions, QStringList{u"Fichier spécifique non renseigné"_s});
            continue;
        }
        ++pages;
        // The title may stand in the page's first link or in its second font element, and either
        // is accepted. html5lib decodes the entities, so the comparison is with the plain title,
        // its apostrophes again replaced.
        const PythonResult h =
            runPython(u"import sys, html5lib\n"
                      "p = html5lib.HTMLParser(namespaceHTMLElements=False)\n"
                      "t = p.parse(open(sys.argv[1], 'rb'))\n"
                      "print(''.join(t.findall('.//a')[0].itertext()) == sys.argv[2] or "
                      "''.join(t.findall('.//font')[1].itertext()) == sys.argv[2])\n"_s,
                      {site.native(html), QString(PbTFlux.Titre).replace(u'\'', u'´')});
        ASSERT_EQ(h.exitCode, 0) << h.err.toStdString();
        EXPECT_EQ(h.out, u"True\n"_s);
    }
    // Guards against a run in which no show produced a page and the HTML checks were all skipped.
    EXPECT_GE(pages, 1) << "the demo site has a show on the built-in page";
}

} // namespace
} // namespace feedtest

namespace feedtest {
namespace {

// A disk that takes 4 KiB no more, and an RSS file smaller than the buffer a file keeps before
// it writes: no path, one error entry with the system's cause, the old file byte for byte and
// nothing left beside it.
TEST_F(RssTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
    // Adds 39 episodes to the fixture's one. The number is padded to five digits, so 2 gives
    // ART00002 and 40 gives ART00040.
    for (int i = 2; i <= 40; ++i) {
        addEpisode(u"ART%1"_s.arg(i, 5, 10, QChar(u'0')), u"POD00001"_s,
                   u"%1"_s.arg(i, 5, 10, QChar(u'0')), u"Épisode d'été"_s, [](db::RecordBuffer& b) {
                       b.setText(A::DateAPublier, u"20261213"_s);
                       b.setText(A::URL, u"http://radio.example/ep.mp3"_s);
                   });
    }
    ASSERT_EQ(write(), kFlux);
    const qsizetype size = site.readFile(kFlux).size();
    // Both bounds matter. Above 4096 bytes the feed cannot fit in the space left; below 16 KiB it
    // stays in the file's buffer, so the error appears only when the buffer is flushed, not while
    // lines are being written.
    ASSERT_GT(size, 4096);
    ASSERT_LT(size, 16 * 1024);
    expectFullDiskKeepsOldFile(kFlux, u"Frm_Main:FluxGenererContenu"_s,
                               [] { return QStringList{write()}; });
}

// A blank show date gives no channel date; an episode date that is no date is logged once, and
// the feed stays readable. An episode without address keeps its item, without enclosure, and
// podcastparser takes no sound at the feed's own address.
TEST_F(RssTest, NoMadeUpDatesAndNoEnclosureWithoutAddress) {
    addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"Sans date"_s, [](db::RecordBuffer& b) {
        // Eight characters, the length of a real date, so a check of the length alone would let it
        // through.
        b.setText(A::DateAPublier, u"abcdefgh"_s);
        b.setText(A::URL, u"http://radio.example/Mon émission d'été.mp3"_s);
    });
    // These two get a date but no address and no time. The last five characters of the code serve
    // as the episode number.
    for (const QString& code : {u"ART00003"_s, u"ART00004"_s}) {
        addEpisode(code, u"POD00001"_s, code.right(5), u"Sans son "_s + code,
                   [](db::RecordBuffer& b) { b.setText(A::DateAPublier, u"20261212"_s); });
    }
    // Has to exist before write(), since the warning about the bad date is logged during the load.
    const testsupport::LogCapture log;
    ASSERT_EQ(write(), kFlux);
    const QStringList l = lines();
    // Four episodes, three dates: ART00001, ART00003 and ART00004. The next check looks at the
    // lines before the first item, so a channel date cannot hide in the total.
    EXPECT_EQ(l.filter(u"<pubDate>"_s).size(), 3) << "the channel and the bad date have none";
    EXPECT_TRUE(l.mid(0, l.indexOf(u"<item>"_s)).filter(u"<pubDate>"_s).isEmpty());
    EXPECT_EQ(log.texts().filter(u"abcdefgh"_s).size(), 1) << log.texts().join(u'\n').toStdString();
    EXPECT_TRUE(log.logged(u"TransfertFile2Structure: episode ART00002: publication date "
                           "\"abcdefgh\" is not a date, written without one"_s));

    const QString path = site.native(kFlux);
    // podcastparser is given a web address for the feed so that an enclosure falling back to the
    // feed's own address can be recognised. The episode addresses are percent-decoded before
    // printing, which lets the spaces and accents be compared as stored.
    const PythonResult r = runPython(
        u"import sys, feedparser, podcastparser, urllib.parse\n"
        "feed = 'http://radio.example/Flux.xml'\n"
        "d = feedparser.parse(sys.argv[1])\n"
        "print(int(bool(d.bozo)), 'published' in d.feed)\n"
        "for e in d.entries:\n"
        "    n = e.get('enclosures', [])\n"
        "    print(e.title, '|', e.get('published'), '|',"
        " urllib.parse.unquote(n[0].href) if n else '-')\n"
        "p = podcastparser.parse(feed, open(sys.argv[1], 'rb'))\n"
        "print(any(n['url'] == feed for e in p['episodes'] for n in e['enclosures']))\n"_s,
        {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A date without a time is written as midnight. The bad date leaves its episode in place with
    // no date, and "-" marks an item without enclosure.
    EXPECT_EQ(r.out, u"0 False\n"
                     "Un | 13 Dec 2026 05:56:00 GMT | http://radio.example/ep1.mp3?a=1&b=2\n"
                     "Sans date | None | http://radio.example/Mon émission d'été.mp3\n"
                     "Sans son ART00003 | 12 Dec 2026 00:00:00 GMT | -\n"
                     "Sans son ART00004 | 12 Dec 2026 00:00:00 GMT | -\n"
                     "False\n"_s);
}

} // namespace
} // namespace feedtest
