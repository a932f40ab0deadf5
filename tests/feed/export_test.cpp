/*
 * Runs the export through the main window's FluxGenereXML, with the show, image and episodes in a
 * test database and the options in the settings form. Each test starts from the same show with two
 * episodes, calls the export and then looks at the written file, the upload lists and the log. The
 * upload lists belong to the shared settings form and grow with each successful export that has
 * sounds, so a test that exports twice has to clear them or count the earlier rows.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include "common/lib_main_infos_fichier.h"
#include "common/log_lists.h"
#include "export_golden.h"
#include "feed/frm_main_feed.h"
#include "feed_fixture.h"
#include "file_size_limit.h"
#include "local_clock.h"
#include "log_capture.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "scripted_engine.h"
#include "settings/frm_setup.h"

namespace feedtest {
namespace {

const QString kExport = u"C:\\Upload\\POD00001.xml"_s;

class ExportTest : public FeedTest {
protected:
    void SetUp() override {
        FeedTest::SetUp();
        // The sounds' names take their date from this clock, hence 20261213 in the expected names,
        // while the channel's date comes from the show record.
        clock.set(QDate(2026, 12, 13), QTime(9, 15, 30));
        FrmSetup* s = FrmSetup::instance();
        s->TexteNomRadio->setText(u"Radio Test"_s);
        s->TexteDossier[0]->setText(u"C:\\Upload"_s);
        s->TexteDossier[1]->setText(u"C:\\Temp"_s);
        s->TexteEmissionCopyRight->setText(u"  "_s);
        s->TexteEmissionEditeur->setText(QString());
        s->TexteEmissionCategorie->setText(u"Musique"_s);
        s->TexteEmissionDomaine->setText(u"http://radio.example/cat"_s);
        s->TexteEmissionWebMaster->setText(QString());
        s->ComboEmissionLangue->setListIndex(33);
        s->ComboPodcastSonFormat->setListIndex(s->ComboPodcastSonFormat->findText(u"mp3"_s));
        // The lists live in the form, not in the test, so rows from an earlier test would spoil
        // the counts.
        for (common::HiddenListBox* liste : s->ListeSonsAUploader) {
            liste->Clear();
        }
        QDir().mkpath(site.native(u"C:\\Upload"_s));
        // The image file has to exist on disk: without it the export leaves the image block out.
        site.writeFile(kImage, QByteArray("jpeg"));

        addShow(u"POD00001"_s, u"Le café"_s, [](db::RecordBuffer& b) {
            b.setText(S::Description, u"Desc"_s);
            b.setText(S::Lien, u"http://radio.example/"_s);
            b.setText(S::DateAPublier, u"20081225"_s);
            b.setText(S::HeureAPublier, u"143000"_s);
            b.setText(S::Categorie, u"Jazz"_s);
            b.setText(S::FTPPW, kPassword);
            // For the first episode this pattern gives POD00001_ART00001_20261213, and the sound
            // format chosen above adds .mp3.
            b.setText(S::FormatFichierSon, u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
        });
        addImage(u"POD00001"_s, [](db::RecordBuffer& b) {
            b.setText(I::FichierLocal, kImage);
            b.setText(I::Titre, u"Logo"_s);
            b.setText(I::URL, u"http://radio.example/logo.jpg"_s);
            b.setLong(I::Hauteur, 400);
        });
        // The second episode is stored first on purpose: the file must list them by their key,
        // 00001 before 00002, and not in the order of insertion.
        addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"Deux"_s,
                   [](db::RecordBuffer& b) { b.setText(A::IdMorceau, u"JIN01"_s); });
        addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"Un"_s, [](db::RecordBuffer& b) {
            b.setText(A::IdMorceau, u"00000001"_s);
            b.setText(A::FichierLocal, u"C:\\Sons\\un.mp3"_s);
            b.setText(A::URL, u"http://radio.example/un.mp3"_s);
            b.setText(A::DateCreation, u"20081225143000"_s);
        });
        // Comes last, so that the tests see only the log lines of their own export.
        testsupport::clearLog();
    }

    // The default sound * makes each episode use its own name, built from the show's pattern;
    // another text names the sound for every item. The result is the path written, or an empty
    // string when the export fails.
    static QString exportShow(const QString& article = QString(), const QString& file = kExport,
                              const QString& soundFile = u"*"_s) {
        const bool convertLetters = false;
        return mainwindow::mainWindow<Frm_MainFeed>().FluxGenereXML(
            u"POD00001"_s, article, file, QString(), u"POD00001_20081225.jpg"_s, soundFile,
            convertLetters);
    }
    // The file ends with a line end, so the last element is empty and the closing rss tag is the
    // one before it.
    QStringList writtenLines(const QString& path = kExport) const {
        return QString::fromUtf8(site.readFile(path)).split(u"\r\n"_s);
    }
    // Index 0 holds the sound names, 1 the local files and 2 the song codes.
    static QStringList list(int i) {
        return FrmSetup::instance()->ListeSonsAUploader[static_cast<size_t>(i)]->lines();
    }

    testsupport::LocalClock clock{"Europe/Paris"};
};

// The wiring: the show, its image and its episodes read from the database, the options from
// the options window, the file written, the sounds in the upload lists and the trace lines in
// the log.
TEST_F(ExportTest, WritesTheFileFillsTheUploadListsAndLogs) {
    const testsupport::LogCapture log;
    ASSERT_EQ(exportShow(), kExport);
    const QByteArray expected = goldenExport("Tarvik " + Lib_Main::VersionApplication().toUtf8() +
                                             " http://www.tarvik.example/ Pour: Radio Test");
    EXPECT_EQ(site.readFile(kExport), expected);
    EXPECT_EQ(list(0), (QStringList{u"POD00001_ART00001_20261213.mp3"_s,
                                    u"POD00001_ART00002_20261213.mp3"_s}));
    // The second episode has no local file, so its entry gets the upload folder's file of that
    // name; the first keeps the path from its record.
    const QString local2 = u"C:\\Upload\\POD00001_ART00002_20261213.mp3"_s;
    EXPECT_EQ(list(1), (QStringList{u"C:\\Sons\\un.mp3"_s, local2}));
    EXPECT_EQ(list(2), (QStringList{u"00000001"_s, u"JIN01   "_s}));
    EXPECT_TRUE(log.logged(u"FichierSonBis: POD00001_ART00002_20261213.mp3"_s));
    EXPECT_TRUE(log.logged(u"PbTBtrBuf044.FichierLocal: "_s + local2.leftJustified(255)))
        << log.texts().join(u'\n').toStdString();
    EXPECT_TRUE(log.logged(u"Add file to the list: POD00001_ART00002_20261213.mp3 |Local file: "_s +
                           local2));
    // The pipeline reads the last episode's local file from the buffer afterwards.
    EXPECT_EQ(db::PbTBtrBuf044.text(A::FichierLocal).trimmed(), local2);
    for (const QString& text :
         seenTexts() + QStringList{QString::fromUtf8(site.readFile(kExport))}) {
        EXPECT_FALSE(text.contains(kPassword)) << text.toStdString();
    }
}

TEST_F(ExportTest, OneEpisodeByCodeAndTheSoundNamedByTheCaller) {
    // The episode belongs to another show, yet it is exported under POD00001's channel, because an
    // episode asked for by code is looked up by that code alone.
    addShow(u"POD00002"_s, u"Autre"_s);
    addEpisode(u"ART00009"_s, u"POD00002"_s, u"00001"_s, u"D'ailleurs"_s,
               [](db::RecordBuffer& b) { b.setText(A::IdMorceau, u"00000009"_s); });
    ASSERT_EQ(exportShow(u"ART00009"_s, kExport, u"son & co.mp3"_s), kExport);
    const QStringList lines = writtenLines();
    EXPECT_EQ(lines.count(u"<item>"_s), 1);
    EXPECT_TRUE(lines.contains(u"<title>D´ailleurs</title>"_s));
    EXPECT_TRUE(lines.contains(u"<title>Le café</title>"_s)) << "under this show's channel";
    EXPECT_TRUE(lines.contains(u"<soundfile>son &amp; co.mp3</soundfile>"_s));
    EXPECT_EQ(list(0), QStringList{u"son & co.mp3"_s});

    // An unknown episode is no failure: the file is written without items. The list still has the
    // one row of the export before.
    ASSERT_EQ(exportShow(u"ART99999"_s), kExport);
    EXPECT_EQ(writtenLines().count(u"<item>"_s), 0);
    EXPECT_EQ(list(0).size(), 1) << "no entry for an unknown episode";
}

TEST_F(ExportTest, MissingImageFileMissingFolderAndUnknownShow) {
    QFile::remove(site.native(kImage));
    const testsupport::LogCapture log;
    // The old file is longer than the new one, so a write that did not shorten it would leave a
    // tail of x behind.
    site.writeFile(kExport, QByteArray(10000, 'x'));
    ASSERT_EQ(exportShow(), kExport);
    EXPECT_FALSE(writtenLines().contains(u"<image>"_s));
    EXPECT_EQ(writtenLines().count(u"<item>"_s), 2);
    EXPECT_TRUE(log.logged(u"File not found: "_s + kImage));
    EXPECT_TRUE(writtenLines().last().isEmpty() && writtenLines().size() > 2)
        << "the old file is replaced, not extended";
    EXPECT_EQ(site.readFile(kExport).count("<?xml"), 1);

    // The first export left two rows. They are cleared, and the log too, so the checks below count
    // only what the failed export adds.
    for (auto* l : FrmSetup::instance()->ListeSonsAUploader) {
        l->Clear();
    }
    testsupport::clearLog();
    EXPECT_EQ(exportShow(QString(), u"C:\\Absent\\POD00001.xml"_s), QString());
    EXPECT_EQ(list(0), QStringList());
    EXPECT_EQ(testsupport::errorEntries(u"Frm_Main:FluxGenereXML"_s).size(), 1);

    // Called directly because exportShow fixes the show's code.
    const bool convertLetters = false;
    EXPECT_EQ(mainwindow::mainWindow<Frm_MainFeed>().FluxGenereXML(
                  u"POD00009"_s, QString(), kExport, QString(), QString(), u"*"_s, convertLetters),
              QString());
}

// A disk that takes 4 KiB no more: the export fails with its cause, the old file stays byte for
// byte and no sound reaches the upload lists.
TEST_F(ExportTest, AFullDiskKeepsTheOldExportAndUploadsNothing) {
    // Adds ART00003 to ART00020, which makes 20 episodes with the two of SetUp, enough to take the
    // file past 4096 bytes; the check after the first export makes sure of it.
    for (int i = 3; i <= 20; ++i) {
        addEpisode(u"ART%1"_s.arg(i, 5, 10, QChar(u'0')), u"POD00001"_s,
                   u"%1"_s.arg(i, 5, 10, QChar(u'0')), u"Épisode d'été"_s,
                   [](db::RecordBuffer& b) { b.setText(A::URL, u"http://radio.example/e.mp3"_s); });
    }
    ASSERT_EQ(exportShow(), kExport);
    ASSERT_GT(site.readFile(kExport).size(), 4096);
    for (auto* l : FrmSetup::instance()->ListeSonsAUploader) {
        l->Clear();
    }
    const QStringList counts =
        expectFullDiskKeepsOldFile(kExport, u"Frm_Main:FluxGenereXML"_s, [this] {
            // Elements in braces are evaluated from left to right, so the export has run before
            // its rows are counted. The helper hands back only what follows the first text, here
            // the row count.
            return QStringList{exportShow(),
                               QString::number(list(0).size() + list(1).size() + list(2).size())};
        });
    EXPECT_EQ(counts, QStringList{u"0"_s}) << "no upload-list entry";
}

// Without a path the export names its file after the show's pattern, at the show's publication
// date, in the temporary folder; the episode fields come from the episode page.
TEST_F(ExportTest, PathBuiltFromTheShowPattern) {
    QDir().mkpath(site.native(u"C:\\Temp"_s));
    mainwindow::mainWindow<Frm_MainPages>().TexteArticle[article::texte::Code]->setText(
        u"ART00042"_s);
    // The pattern gives POD00001 from the show, ART00042 from the episode page and 20081225 from
    // the show's date rather than the clock's day; then come the sound's extension and .xml.
    const QString path = u"C:\\Temp\\POD00001_ART00042_20081225.mp3.xml"_s;
    EXPECT_EQ(exportShow(QString(), QString()), path);
    EXPECT_EQ(writtenLines(path).count(u"<item>"_s), 2);
}

TEST_F(ExportTest, TwoFailingEpisodeReadsInARowEndTheScan) {
    testsupport::ForcingEngine engine;
    // Only calls on this position block of file 44, the episodes, fail. Reads of the show and its
    // image get no forced status, so the export reaches its scan.
    engine.force = [](const testsupport::EngineCall& c) -> std::optional<int16_t> {
        if (c.block == db::PbSBtrBlocPosition[0][44][1]) {
            return platform::btrieve::status::IoError;
        }
        return std::nullopt;
    };
    engine.install();
    // Ignoring the error lets the scan go on, so the second failure is reached; without a limit on
    // failures in a row it would ask for ever.
    answer = platform::win::mb::vbIgnore;
    ASSERT_EQ(exportShow(), kExport);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(writtenLines().count(u"<item>"_s), 0);
    // The file is still closed properly after the broken scan: its last line before the final line
    // end is the rss closing tag.
    EXPECT_EQ(writtenLines().at(writtenLines().size() - 2), u"</rss>"_s);
}

} // namespace
} // namespace feedtest
