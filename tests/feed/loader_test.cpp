/*
 * Checks how a show, its image and its episodes pass from the record files into the global
 * PbTFlux. The tests write records with addShow, addImage and addEpisode, run
 * TransfertFile2Structure through load, then read PbTFlux, so the records must be in place before
 * the load. PbTFlux outlives a load, and several tests rely on that: they load again to see what
 * is replaced, emptied or left alone. Where a read must fail, an engine installed after the
 * records are written answers for one chosen file with an I/O error, and the reply to the question
 * this raises is set beforehand.
 */
#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include "feed/frm_main_feed.h"
#include "feed_fixture.h"
#include "local_clock.h"
#include "log_capture.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/controls/combo_box.h"
#include "scripted_engine.h"

namespace feedtest {
namespace {

// The helpers are static because they hold nothing themselves: what they work on is the global
// PbTFlux, the record buffer handed to them or the incidents list.
class LoaderTest : public FeedTest {
protected:
    // An empty article asks for the show's dated episodes; a code narrows the load to that one
    // episode.
    static void load(const QString& emission, const QString& article = QString()) {
        FrmDetailDonnees::instance()->TransfertFile2Structure(0, emission, article);
    }
    // Reads the first NbArticles entries and no further, in the order the load placed them, so a
    // comparison checks the choice and the order together.
    static QStringList ids() {
        QStringList out;
        for (int i = 0; i < PbTFlux.NbArticles; ++i) {
            out << PbTFlux.Articles[static_cast<size_t>(i)].Id;
        }
        return out;
    }
    // An episode without a publication date is not loaded, so a test that expects its episode back
    // needs this. It can be given to addEpisode as it is, or called first inside a longer filler.
    static void dated(db::RecordBuffer& b) {
        b.setText(A::DateAPublier, u"20261213"_s);
        b.setText(A::HeureAPublier, u"055624"_s);
    }
    // Pads the number to five digits, so 89 gives ART00089 and the codes sort as their numbers do.
    static QString code(int i) { return u"ART%1"_s.arg(i, 5, 10, QChar(u'0')); }
    // A cut of 600 dated episodes names the 88 left out in one incident, which goes to the day
    // file at once and stays in the incidents list.
    static void expectLeftOut(int from, int to) {
        // Both ends are included. The expected message says 88, so a caller must give a range of
        // 88 codes, such as 513 to 600.
        QStringList leftOut;
        for (int i = from; i <= to; ++i) {
            leftOut << code(i);
        }
        QStringList incidents;
        for (const QString& line : common::logControls().ListeIncidents.lines()) {
            incidents << testsupport::logText(line).trimmed();
        }
        // The list is searched for one entry equal to the whole text, so a code missing, added or
        // out of order makes this fail.
        EXPECT_TRUE(
            incidents.contains(u"TransfertFile2Structure: POD00001: 600 dated episodes, the "
                               "88 with the earliest publication dates not loaded (512 max): "_s +
                               leftOut.join(u", "_s)))
            << incidents.join(u'\n').toStdString();
    }
};

// One record of each kind with most fields filled: stored texts lose their surrounding blanks,
// numbers become texts, and list indexes become the texts they stand for.
TEST_F(LoaderTest, FillsShowImageAndEpisodeTexts) {
    const QString password = u"m0t2passe"_s;
    addShow(u"POD00001"_s, u"  Le café  "_s, [&](db::RecordBuffer& b) {
        b.setText(S::Sujet, u"Sujet"_s);
        b.setText(S::FTPServeur, u" ftp.radio.example "_s);
        b.setText(S::FTPNoPort, u"21   "_s);
        b.setText(S::FTPPW, password);
        b.setInteger(S::FTPCnx, 1);
        b.setText(S::FluxStandard, u"O"_s);
        b.setInteger(S::IdxLangue, 33);
        b.setInteger(S::IdxEncodage, 108);
        b.setText(S::DateAPublier, u"20261213"_s);
        b.setText(S::HeureAPublier, u"055624"_s);
    });
    // The width is not set here and comes back as "0", since one known size is enough to keep both
    // as stored.
    addImage(u"POD00001"_s, [](db::RecordBuffer& b) {
        b.setText(I::FichierLocal, u"C:\\Images\\logo.jpg"_s);
        b.setLong(I::Hauteur, 50);
    });
    addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u" Un "_s, [&](db::RecordBuffer& b) {
        dated(b);
        // The stored 2 must load as "False" and the 1 of the second episode as "True".
        b.setInteger(A::LienPermanent, 2);
        b.setInteger(A::IdxType, 2);
        b.setLong(A::TailleFichierSon, 123456);
        b.setText(A::URL, u"http://radio.example/1.mp3"_s);
    });
    addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"Deux"_s, [&](db::RecordBuffer& b) {
        dated(b);
        b.setInteger(A::LienPermanent, 1);
    });
    load(u"POD00001"_s);

    EXPECT_EQ(PbTFlux.IdEmission, u"POD00001"_s);
    EXPECT_EQ(PbTFlux.Titre, u"Le café"_s);
    EXPECT_EQ(PbTFlux.FTPServeur, u"ftp.radio.example"_s);
    EXPECT_EQ(PbTFlux.FTPNoPort, 21);
    EXPECT_EQ(PbTFlux.FTPPW, password);
    EXPECT_EQ(PbTFlux.FTPCnx, 1);
    EXPECT_EQ(PbTFlux.FluxStandard, u"O"_s);
    EXPECT_EQ(PbTFlux.Langue, u"fr-fr"_s);
    EXPECT_EQ(PbTFlux.Encodage, u"UTF-8"_s);
    EXPECT_EQ(PbTFlux.Image.FichierLocal, u"C:\\Images\\logo.jpg"_s);
    EXPECT_EQ(PbTFlux.Image.Largeur, u"0"_s);
    EXPECT_EQ(PbTFlux.Image.Hauteur, u"50"_s);
    ASSERT_EQ(ids(), (QStringList{u"ART00001"_s, u"ART00002"_s}));
    const TFluxArticle& a = PbTFlux.Articles[0];
    EXPECT_EQ(a.Titre, u"Un"_s);
    EXPECT_EQ(a.LienPermanent, u"False"_s);
    EXPECT_EQ(PbTFlux.Articles[1].LienPermanent, u"True"_s);
    EXPECT_EQ(a.IdxType, u"2"_s);
    EXPECT_EQ(a.TailleFichierSon, u"123456"_s);
    EXPECT_EQ(a.SourceURL, a.URL);
    // The password has to reach PbTFlux.FTPPW unchanged, yet appear in none of the texts gathered
    // while loading.
    for (const QString& text : seenTexts()) {
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }
}

// The language and encoding come from the show page's lists; an index naming no item gives what
// the extractions make of an empty text. The item is the show's, whatever the page shows.
TEST_F(LoaderTest, LanguageAndEncodingFromTheShowPageLists) {
    // Puts the page's own selection on another item, so a load that read the selection instead of
    // the record's index would give the wrong language.
    mainwindow::mainWindow<Frm_MainPages>().ComboEmission[emission::combo::Langue]->setListIndex(0);
    addShow(u"POD00001"_s, u"Un"_s, [](db::RecordBuffer& b) {
        // One index lies past the end of its list and the other before its start.
        b.setInteger(S::IdxLangue, 500);
        b.setInteger(S::IdxEncodage, -1);
    });
    addShow(u"POD00002"_s, u"Deux"_s, [](db::RecordBuffer& b) {
        b.setInteger(S::IdxLangue, 90);
        b.setInteger(S::IdxEncodage, 2);
    });
    load(u"POD00002"_s);
    EXPECT_EQ(PbTFlux.Langue, u"Spanish (Venezuela)es-ve"_s);
    // The expected text goes through the same extraction, so this checks that item 2 was picked,
    // not how its text is cut.
    EXPECT_EQ(
        PbTFlux.Encodage,
        Frm_MainFeed::ExtraireEncodage(
            mainwindow::mainWindow<Frm_MainPages>().ComboEmission[emission::combo::Encodage]->List(
                2)));
    // Loaded second, so the language left by POD00002 would show if an index without an item
    // skipped the field instead of emptying it.
    load(u"POD00001"_s);
    EXPECT_EQ(PbTFlux.Langue, QString());
    EXPECT_EQ(PbTFlux.Encodage, u"UTF-8"_s);
}

// The sizes 144 and 400 stand in only when both stored sizes are zero; a single zero stays "0". A
// port text is read without its blanks, and one that is no number gives 0.
TEST_F(LoaderTest, ImageSizesAndPortTexts) {
    const struct {
        int32_t width;
        int32_t height;
        QString port;
        QString wantWidth;
        QString wantHeight;
        int16_t wantPort;
    } kCases[] = {{0, 0, u"abc  "_s, u"144"_s, u"400"_s, 0},
                  {0, 50, u"21   "_s, u"0"_s, u"50"_s, 21},
                  {120, 0, u" 2121"_s, u"120"_s, u"0"_s, 2121}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.port.toStdString());
        call(op::Delete, 43, u"POD00001"_s);
        // A Btrieve delete removes the record the file is positioned on, so the image is first
        // found by its show code. On the first pass this test has added nothing yet, and the
        // results of these calls are not looked at.
        call(op::GetEqual, 45, u"POD00001"_s);
        call(op::Delete, 45);
        addShow(u"POD00001"_s, u"T"_s,
                [&](db::RecordBuffer& b) { b.setText(S::FTPNoPort, c.port); });
        addImage(u"POD00001"_s, [&](db::RecordBuffer& b) {
            b.setLong(I::Largeur, c.width);
            b.setLong(I::Hauteur, c.height);
        });
        load(u"POD00001"_s);
        EXPECT_EQ(PbTFlux.Image.Largeur, c.wantWidth);
        EXPECT_EQ(PbTFlux.Image.Hauteur, c.wantHeight);
        EXPECT_EQ(PbTFlux.FTPNoPort, c.wantPort);
    }
}

TEST_F(LoaderTest, BlankOrUnknownCodeLeavesTheRecordAndShowsNothing) {
    addShow(u"POD00001"_s, u"Premier"_s);
    addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"Un"_s, dated);
    load(u"POD00001"_s);
    ASSERT_EQ(PbTFlux.NbArticles, 1);
    // Eight blanks, an empty code and a code without a record must each leave the earlier load
    // whole.
    for (const QString& code : {u"        "_s, QString(), u"POD00009"_s}) {
        load(code);
        EXPECT_EQ(PbTFlux.Titre, u"Premier"_s);
        EXPECT_EQ(PbTFlux.NbArticles, 1);
    }
    // A code that finds no show is no error: nothing is asked and nothing is logged, unlike a read
    // that fails.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
}

TEST_F(LoaderTest, WhichEpisodesAreLoaded) {
    addShow(u"POD00001"_s, u"Un"_s);
    addShow(u"POD00002"_s, u"Deux"_s);
    addImage(u"POD00002"_s, [](db::RecordBuffer& b) { b.setText(I::Titre, u"Logo"_s); });
    // Same order, by track code; an undated one; another show's episodes of every order.
    addEpisode(u"ART00001"_s, u"POD00001"_s, u"00002"_s, u"B"_s, [](db::RecordBuffer& b) {
        dated(b);
        b.setText(A::IdMorceau, u"00000009"_s);
    });
    // Added after ART00001 but with a lower track code, so it must come first: 00000001 before
    // 00000009 under the same order number 00002.
    addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"A"_s, [](db::RecordBuffer& b) {
        dated(b);
        b.setText(A::IdMorceau, u"00000001"_s);
    });
    addEpisode(u"ART00003"_s, u"POD00001"_s, u"00001"_s, u"Sans date"_s);
    // The orders 00000 and 99999 lie on either side of those of POD00001, so a scan that did not
    // check the show would take in one of them.
    addEpisode(u"ART00004"_s, u"POD00002"_s, u"00000"_s, u"Autre"_s, dated);
    addEpisode(u"ART00005"_s, u"POD00002"_s, u"99999"_s, u"Autre"_s, dated);

    // Loading this show first leaves "Logo" in PbTFlux, which the next load, of a show without an
    // image record, has to clear.
    load(u"POD00002"_s);
    EXPECT_EQ(PbTFlux.Image.Titre, u"Logo"_s);
    load(u"POD00001"_s);
    EXPECT_EQ(ids(), (QStringList{u"ART00002"_s, u"ART00001"_s}));
    EXPECT_EQ(PbTFlux.Image.Titre, QString()) << "no image record empties the image";
    EXPECT_EQ(PbTFlux.Image.Largeur, QString());

    load(u"POD00001"_s, u"ART00001"_s);
    EXPECT_EQ(ids(), QStringList{u"ART00001"_s});
    load(u"POD00001"_s, u"ART00003"_s);
    EXPECT_EQ(ids(), QStringList()) << "undated, even when named";
    load(u"POD00002"_s, u"ART00004 "_s);
    EXPECT_EQ(ids(), QStringList()) << "a trailing space matches no episode";
    // The show and its image are loaded even when no episode matches the code asked for.
    EXPECT_EQ(PbTFlux.Titre, u"Deux"_s);
    EXPECT_EQ(PbTFlux.Image.Titre, u"Logo"_s);
}

// The publication moment goes to Greenwich time with the offset of its own season, to the
// minute, whatever the second of the load.
TEST_F(LoaderTest, PublicationDatesInGreenwichTime) {
    testsupport::LocalClock clock("Europe/Paris");
    // The load takes place in winter at second 45. The July date must still use two hours, 12:00
    // giving 10:00, and the December one a single hour, 05:56:24 giving 04:56:00.
    clock.set(QDate(2026, 12, 14), QTime(10, 30, 45));
    addShow(u"POD00001"_s, u"Un"_s, [](db::RecordBuffer& b) {
        b.setText(S::DateAPublier, u"20260701"_s);
        b.setText(S::HeureAPublier, u"120000"_s);
    });
    addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"Un"_s, dated);
    load(u"POD00001"_s);
    EXPECT_EQ(PbTFlux.PubDate, u"01 Jul 2026 10:00:00 GMT"_s);
    const QString episode = PbTFlux.Articles[0].PubDate;
    EXPECT_EQ(episode, u"13 Dec 2026 04:56:00 GMT"_s);

    // A reader from outside the program has to understand the written dates and find the same
    // moments, already in Greenwich time.
    const PythonResult r = runPython(
        u"import sys, email.utils\n"
        "for a in sys.argv[1:]: print(email.utils.parsedate_to_datetime(a).isoformat())"_s,
        {episode, PbTFlux.PubDate});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"2026-12-13T04:56:00+00:00\n2026-07-01T10:00:00+00:00\n"_s);
}

TEST_F(LoaderTest, NewestFiveHundredTwelveOfSixHundredDatedEpisodes) {
    addShow(u"POD00001"_s, u"Un"_s);
    for (int i = 1; i <= 600; ++i) {
        // The 600 episodes share one publication moment, so the date cannot rank them and key
        // order decides.
        addEpisode(code(i), u"POD00001"_s, u"%1"_s.arg(i, 5, 10, QChar(u'0')), u"E"_s, dated);
    }
    load(u"POD00001"_s);
    ASSERT_EQ(PbTFlux.NbArticles, 512);
    for (int i = 0; i < 512; ++i) {
        // 600 less 512 leaves out the first 88, so the first entry is ART00089 and the last
        // ART00600.
        ASSERT_EQ(PbTFlux.Articles[static_cast<size_t>(i)].Id, code(89 + i));
    }
    expectLeftOut(1, 88);
}

// Order numbers running against the dates: the latest by publication moment are kept, in key
// order, and the incident names the episodes left out.
TEST_F(LoaderTest, LatestFiveHundredTwelveByDateWhenOrderNumbersRunAgainstDates) {
    addShow(u"POD00001"_s, u"Un"_s);
    const QDate first(2026, 12, 13);
    for (int i = 1; i <= 600; ++i) {
        addEpisode(code(i), u"POD00001"_s, u"%1"_s.arg(i, 5, 10, QChar(u'0')), u"E"_s,
                   [&](db::RecordBuffer& b) {
                       // Each episode is a day older than the one before: number 1 falls on 12
                       // December 2026 and number 600 is the oldest, so the highest numbers are
                       // the ones to go.
                       b.setText(A::DateAPublier, first.addDays(-i).toString(u"yyyyMMdd"_s));
                       b.setText(A::HeureAPublier, u"120000"_s);
                   });
    }
    load(u"POD00001"_s);
    ASSERT_EQ(PbTFlux.NbArticles, 512);
    QStringList expected;
    for (int i = 1; i <= 512; ++i) {
        expected << code(i);
    }
    EXPECT_EQ(ids(), expected);
    expectLeftOut(513, 600);
}

// Dates that do not read as dates rank below every real one: with 500 real dates running
// against the order numbers and 100 damaged ones after them, every real one is kept, and of the
// damaged ones only the last in key order fill the slots left (written without a date).
TEST_F(LoaderTest, DamagedDatesRankBelowEveryRealDate) {
    addShow(u"POD00001"_s, u"Un"_s);
    const QDate first(2026, 12, 13);
    // A month and day of 99, a month 13 and a bare year. None is empty, so these episodes still
    // count as dated and compete for a place.
    const QString kDamaged[] = {u"99999999"_s, u"20261399"_s, u"2026"_s};
    for (int i = 1; i <= 600; ++i) {
        addEpisode(code(i), u"POD00001"_s, u"%1"_s.arg(i, 5, 10, QChar(u'0')), u"E"_s,
                   [&](db::RecordBuffer& b) {
                       // The three damaged texts alternate, so their own value must not rank them:
                       // number 501 holds 99999999 and is left out, while number 590 holds 2026
                       // and is kept.
                       b.setText(A::DateAPublier, i <= 500
                                                      ? first.addDays(-i).toString(u"yyyyMMdd"_s)
                                                      : kDamaged[i % 3]);
                       b.setText(A::HeureAPublier, u"120000"_s);
                   });
    }
    load(u"POD00001"_s);
    ASSERT_EQ(PbTFlux.NbArticles, 512);
    QStringList expected;
    for (int i = 1; i <= 600; ++i) {
        // The 500 real dates leave 12 of the 512 places, which go to numbers 589 to 600.
        if (i <= 500 || i > 588) {
            expected << code(i);
        }
    }
    EXPECT_EQ(ids(), expected);
    for (int k = 0; k < 512; ++k) {
        EXPECT_EQ(PbTFlux.Articles[static_cast<size_t>(k)].PubDate.isEmpty(), k >= 500) << k;
    }
    expectLeftOut(501, 588);
}

// The hour repeated when summer time ends reads as its first occurrence (summer time), whatever
// date the load turned to Greenwich time before it.
TEST_F(LoaderTest, RepeatedAutumnHourReadsAsItsFirstOccurrence) {
    testsupport::LocalClock clock("Europe/Paris");
    clock.set(QDate(2026, 12, 14), QTime(10, 30, 45));
    // One date in summer time and one in winter time. The episode holding it has the lower order
    // number, so it is converted just before the repeated hour.
    for (const QString& before : {u"20260715"_s, u"20261215"_s}) {
        SCOPED_TRACE(before.toStdString());
        // Both passes write the same codes, so the shows and episodes of the first are cleared
        // away.
        recordstest::emptyFile(43);
        recordstest::emptyFile(44);
        addShow(u"POD00001"_s, u"Un"_s);
        addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"Avant"_s, [&](db::RecordBuffer& b) {
            b.setText(A::DateAPublier, before);
            b.setText(A::HeureAPublier, u"120000"_s);
        });
        addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"Heure double"_s,
                   [](db::RecordBuffer& b) {
                       b.setText(A::DateAPublier, u"20261025"_s);
                       b.setText(A::HeureAPublier, u"023000"_s);
                   });
        load(u"POD00001"_s);
        ASSERT_EQ(PbTFlux.NbArticles, 2);
        // 02:30 comes twice that night: at two hours from Greenwich it is 00:30, and the second
        // time, at one hour, it would be 01:30.
        EXPECT_EQ(PbTFlux.Articles[1].PubDate, u"25 Oct 2026 00:30:00 GMT"_s);
    }
}

// A failed image read differs from a missing image record, which empties the image: here the
// earlier one stays.
TEST_F(LoaderTest, FailedImageReadKeepsThePreviousImageAndLoadsTheEpisodes) {
    addShow(u"POD00001"_s, u"Un"_s);
    addImage(u"POD00001"_s, [](db::RecordBuffer& b) { b.setText(I::Titre, u"Ancien"_s); });
    addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"Un"_s, dated);
    load(u"POD00001"_s);
    testsupport::ForcingEngine engine;
    engine.force = [](const testsupport::EngineCall& c) -> std::optional<int16_t> {
        // The position block tells which file a call is for, 45 being the images. An empty result
        // lets the other calls go through, so the show and its episode still load.
        if (c.block == db::PbSBtrBlocPosition[0][45][1]) {
            return platform::btrieve::status::IoError;
        }
        return std::nullopt;
    };
    engine.install();
    answer = platform::win::mb::vbIgnore;
    // Reset so that the count of 1 below can come from the second load alone.
    PbTFlux.NbArticles = 0;
    load(u"POD00001"_s);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(PbTFlux.Image.Titre, u"Ancien"_s);
    EXPECT_EQ(PbTFlux.NbArticles, 1);
}

// A failed show read changes nothing; a failed episode read ends the scan with the episodes read
// before it.
TEST_F(LoaderTest, FailedShowOrEpisodeRead) {
    addShow(u"POD00001"_s, u"Un"_s);
    for (const QString& n : {u"1"_s, u"2"_s, u"3"_s}) {
        addEpisode(u"ART0000"_s + n, u"POD00001"_s, u"0000"_s + n, u"E"_s, dated);
    }
    load(u"POD00001"_s);
    ASSERT_EQ(PbTFlux.NbArticles, 3);
    // Differs from the stored title, so it shows whether a load wrote the show.
    PbTFlux.Titre = u"Avant"_s;

    // Declared before the engine, whose function refers to these two variables, so they outlive
    // it.
    int episodeReads = 0;
    bool failShow = true;
    testsupport::ForcingEngine engine;
    engine.force = [&](const testsupport::EngineCall& c) -> std::optional<int16_t> {
        if (failShow && c.block == db::PbSBtrBlocPosition[0][43][1]) {
            return platform::btrieve::status::IoError;
        }
        // The count moves on calls for the episode file alone and runs over both loads. Two
        // episodes at the end therefore also mean that the first load, stopped at the show, read
        // no episode.
        if (c.block == db::PbSBtrBlocPosition[0][44][1] && ++episodeReads == 3) {
            return platform::btrieve::status::IoError;
        }
        return std::nullopt;
    };
    engine.install();
    answer = platform::win::mb::vbIgnore;
    load(u"POD00001"_s);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(PbTFlux.Titre, u"Avant"_s);
    EXPECT_EQ(PbTFlux.NbArticles, 3);

    failShow = false;
    load(u"POD00001"_s);
    // The questions add up over the test: one for the failed show read, one for the failed episode
    // read.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(PbTFlux.Titre, u"Un"_s);
    EXPECT_EQ(ids(), (QStringList{u"ART00001"_s, u"ART00002"_s}));
}

} // namespace
} // namespace feedtest
