/*
 * Runs the grid fills and the artist lists of the started program against the record files. The
 * fixture empties the files concerned after the start; a test then inserts its records, calls a
 * fill and reads the cells back. A forcing engine put in front of the file calls counts them or
 * answers some with a failure, and the questions the program asks are collected and answered by
 * the value set in `answer`. The last test uses the plain started program, so it sees the demo
 * site's own records. Records travel through global buffers, so each read replaces what the
 * previous one left.
 */
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "common/frm_msg.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve_buffers.h"
#include "grid_texts.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/paths.h"
#include "podcast_rows.h"
#include "records/lib_detail_donnees.h"
#include "scripted_engine.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
using platform::controls::FpSpread;
namespace mb = platform::win::mb;

namespace {

using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

using recordstest::addEpisode;
using recordstest::addShow;
using recordstest::call;
using recordstest::emptyFile;
using recordstest::onFile;

using recordstest::column;

// Gives the tests a running program with empty show, episode, image and artist files. File 22
// keeps its demo tracks, which the linked track test relies on.
class GridLoadingTest : public testsupport::StartedProgram {
protected:
    // The base set-up comes first because it starts the program and its files. The log and the
    // questions are cleared last, so the tests count only what they cause themselves.
    void SetUp() override {
        StartedProgram::SetUp();
        for (const int16_t f : {20, 43, 44, 45}) {
            emptyFile(f);
        }
        testsupport::clearLog();
        questions.clear();
    }

    // Inserts one artist through the global buffer. The image is blanked first so that no bytes of
    // an earlier record stay in the fields not set here.
    static void addArtist(const QString& code, const QString& name) {
        db::RecordBuffer& b = db::PbTBtrBuf020;
        b.image().fill(' ');
        b.setText(db::TBtrBuf020::Code, code);
        b.setText(db::TBtrBuf020::Libelle, name);
        ASSERT_EQ(call(op::Insert, 20), 0);
    }

    // Runs the fill on base 0 without a title; an empty `codeId` means no restriction to one show.
    static void fill(int16_t idx, const QString& codeId = QString()) {
        FrmDetailDonnees::instance()->TransfertFile2Grid(idx, 0, codeId, QString());
    }

    // Texts of the columns `from` to `to`, both included. Rows and columns count from 1, and
    // `cellText` takes the column first.
    static QStringList row(FpSpread* grid, int32_t r, int32_t from, int32_t to) {
        QStringList texts;
        for (int32_t c = from; c <= to; ++c) {
            texts << grid->cellText(c, r);
        }
        return texts;
    }

    // The fill leaves no hourglass and an empty hidden list.
    static void expectCleanEnd() {
        // Qt returns a null pointer here when no override cursor is set, so a cursor set during
        // the fill and not restored would be caught.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(FrmDetailDonnees::instance()->ListeTriee.empty());
    }
};

TEST_F(GridLoadingTest, ShowsComeByTitleThenCodeWhateverTheirFirstCharacter) {
    // A fill of an empty file is a normal end, not a failure.
    fill(0);
    EXPECT_EQ(shows->rowCount(), 0) << "an empty file gives no row";

    addShow(u"POD00007"_s, u"beta"_s);
    addShow(u"POD00003"_s, u"Beta"_s);
    addShow(u"POD00010"_s, u"Alpha"_s);
    addShow(u"POD00020"_s, u"Œuvre"_s);
    addShow(u"POD00021"_s, u"€uro"_s);
    addShow(u"POD00022"_s, u"“Citation”"_s);
    fill(0);
    const QStringList codes = column(shows, 1);
    ASSERT_EQ(codes.size(), 6) << codes.join(u' ').toStdString();
    // The place of "Alpha" is looked up, not assumed, because titles starting with a quote or a
    // currency sign may sort ahead of it. For those records only their presence is checked.
    const qsizetype alpha = codes.indexOf(u"POD00010"_s);
    ASSERT_GE(alpha, 0);
    EXPECT_EQ(codes.mid(alpha, 3), (QStringList{u"POD00010"_s, u"POD00003"_s, u"POD00007"_s}))
        << "equal titles without regard to case follow each other by code";
    for (const QString& code : {u"POD00020"_s, u"POD00021"_s, u"POD00022"_s}) {
        EXPECT_TRUE(codes.contains(code)) << code.toStdString();
    }
    EXPECT_EQ(shows->row(), 6) << "the current row is the last one appended";
    EXPECT_EQ(shows->column(), 37) << "and the current column its last cell";
    EXPECT_EQ(shows->cellText(29, 1), u"31"_s) << "a show without image record";
    EXPECT_EQ(shows->cellText(38, 1), u"21"_s) << "a show without port";
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
    expectCleanEnd();
}

TEST_F(GridLoadingTest, FailedImageReadIsReportedOnceAndLeavesTheImageColumnsEmpty) {
    // Kept in a variable because it is stored in the record, expected in its cell and then
    // searched for in everything the program reported.
    const QString password = u"s3cr3t!"_s;
    addShow(u"POD00001"_s, u"Alpha"_s, [&](db::RecordBuffer& b) {
        b.setText(S::FTPPW, password);
        b.setText(S::FluxStandard, u"O"_s);
        b.setText(S::FluxSpecifique, u"flux.xml"_s);
        b.setText(S::PublierSon, u"N"_s);
        b.setText(S::FormatFichierSon, u"motif"_s);
    });
    testsupport::ForcingEngine engine;
    // Fails every call on file 45, the image records, and leaves the other files alone, so the
    // show itself is still read.
    engine.force = [](const testsupport::EngineCall& c) -> std::optional<int16_t> {
        if (onFile(c, 45)) {
            return platform::btrieve::status::IoError;
        }
        return std::nullopt;
    };
    engine.install();
    // The failure raises a question; this answer lets the fill go on to the end of the row.
    answer = mb::vbIgnore;
    fill(0);
    ASSERT_EQ(shows->rowCount(), 1);
    EXPECT_EQ(questions.size(), 1) << questions.join(u'\n').toStdString();
    // Columns 22 to 33 are the twelve filled from the image record. The columns after them come
    // from the show record and must still be filled: "O" gives 1, "N" gives 0.
    EXPECT_EQ(row(shows, 1, 22, 33), QStringList(12, QString()));
    EXPECT_EQ(row(shows, 1, 34, 37), (QStringList{u"1"_s, u"flux.xml"_s, u"0"_s, u"motif"_s}));
    EXPECT_EQ(shows->cellText(11, 1), password) << "the save reads it back from the grid";

    // The report, the log and the error entries never carry the password.
    QStringList seen = questions + common::logControls().ListeLog +
                       common::logControls().ListeLogTemp +
                       common::logControls().ListeIncidents.lines();
    ASSERT_FALSE(Lib_Public::PbSDossierLog.isEmpty());
    const QDir logs(platform::win::toNativePath(Lib_Public::PbSDossierLog));
    // Without this check an empty folder would leave no file to search, and the loop below would
    // prove nothing about the log.
    ASSERT_FALSE(logs.entryInfoList(QDir::Files).isEmpty()) << "the report reached the day's log";
    for (const QFileInfo& f : logs.entryInfoList(QDir::Files)) {
        QFile file(f.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Latin-1 maps each byte to one character, so no content can fail to decode, and the ASCII
        // password would be found as it is.
        seen << QString::fromLatin1(file.readAll());
    }
    for (const QString& text : seen) {
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }
    expectCleanEnd();
}

// Five episodes under three shows test the prefix. POD00004 shares "POD0000" with POD00003, while
// POD00010 does not.
TEST_F(GridLoadingTest, EpisodesOfAShowByTitle) {
    addShow(u"POD00003"_s, u"Trois"_s);
    addShow(u"POD00009"_s, u"Sans articles"_s);
    addEpisode(u"ART00001"_s, u"POD00003"_s, u"00001"_s, u"Zèbre"_s);
    addEpisode(u"ART00002"_s, u"POD00003"_s, u"00002"_s, u"abeille"_s);
    addEpisode(u"ART00003"_s, u"POD00003"_s, u"00003"_s, u"Écureuil"_s);
    addEpisode(u"ART00004"_s, u"POD00004"_s, u"00001"_s, u"Autre émission"_s);
    addEpisode(u"ART00005"_s, u"POD00010"_s, u"00001"_s, u"Hors préfixe"_s);
    fill(0);
    const QStringList showsBefore = column(shows, 2);

    fill(1, u"POD00003"_s);
    // The rows follow the titles, not the order of insertion: episode 2, then 3, then 1.
    EXPECT_EQ(column(episodes, 3), (QStringList{u"abeille"_s, u"Écureuil"_s, u"Zèbre"_s}));
    EXPECT_EQ(column(episodes, 2), (QStringList{u"00002"_s, u"00003"_s, u"00001"_s}));

    // The code is the beginning of the key, untrimmed.
    fill(1, u"POD0000"_s);
    // Two shows match the partial code, and their episodes are mixed by title: "Autre émission" of
    // POD00004 falls between two episodes of POD00003.
    EXPECT_EQ(column(episodes, 1),
              (QStringList{u"ART00002"_s, u"ART00004"_s, u"ART00003"_s, u"ART00001"_s}));

    fill(1, u"POD00009"_s);
    // The grid still held four rows from the fill before; a show without episodes must clear them.
    EXPECT_EQ(episodes->rowCount(), 0);
    EXPECT_EQ(column(shows, 2), showsBefore) << "the show grid is untouched";
    EXPECT_TRUE(questions.isEmpty());
    expectCleanEnd();
}

// Three episodes cover the cases of a linked track: one that exists, one whose code is not in file
// 22, and one with a blank code.
TEST_F(GridLoadingTest, EpisodeCellsPublicationDateAndLinkedTrack) {
    // Demo track 00000001 is "La vie en rose" in file 22.
    addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"A lié"_s, [](db::RecordBuffer& b) {
        b.setText(A::IdMorceau, u"00000001"_s);
        b.image().replace(A::DatePublication.offset, A::DatePublication.width,
                          QByteArray(A::DatePublication.width, '\0'));
        b.setText(A::HeurePublication, u"120000"_s);
        b.setInteger(A::IdxType, 2);
        b.setLong(A::TailleFichierSon, 123456);
        b.setText(A::Publier, u"O"_s);
        b.setInteger(A::LienPermanent, 1);
        b.setText(A::GUID, u"  guid-1 "_s);
    });
    addEpisode(u"ART00002"_s, u"POD00001"_s, u"00002"_s, u"B manquant"_s,
               [](db::RecordBuffer& b) { b.setText(A::IdMorceau, u"99999999"_s); });
    addEpisode(u"ART00003"_s, u"POD00001"_s, u"00003"_s, u"C sans titre"_s);

    // Installed without a rule, so it changes no answer and only records the calls counted below.
    testsupport::ForcingEngine engine;
    engine.install();
    fill(1, u"POD00001"_s);
    ASSERT_EQ(episodes->rowCount(), 3);
    EXPECT_EQ(row(episodes, 1, 1, 6), (QStringList{u"ART00001"_s, u"00001"_s, u"A lié"_s, u""_s,
                                                   u"POD00001"_s, u"00000001"_s}));
    EXPECT_EQ(row(episodes, 1, 17, 18), (QStringList{u"1"_s, u"guid-1"_s}));
    EXPECT_EQ(episodes->cellText(22, 1), u"2"_s);
    EXPECT_EQ(row(episodes, 1, 26, 28), (QStringList{u"La vie en rose"_s, u"1"_s, u"123456"_s}));
    // These cells stay empty although a time is stored, since the date of the record is all NUL
    // bytes.
    EXPECT_EQ(row(episodes, 1, 32, 33), (QStringList{u""_s, u""_s}));
    EXPECT_EQ(episodes->cellText(26, 2), QString()) << "a missing track";
    EXPECT_EQ(episodes->cellText(26, 3), QString());
    // The track code is shown as stored, so a blank one gives eight blanks and not an empty text.
    EXPECT_EQ(episodes->cellText(6, 3), u"        "_s);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
    // Two reads are expected for three rows: one finds its track, one finds nothing, and the third
    // is not made. The track that is not found raises neither a question nor an error entry.
    const auto trackReads = std::count_if(engine.calls.begin(), engine.calls.end(),
                                          [](const auto& c) { return onFile(c, 22); });
    EXPECT_EQ(trackReads, 2) << "the blank track code reads nothing";

    // The stored record still holds the never-written date.
    ASSERT_EQ(call(op::GetEqual, 44, u"ART00001"_s), 0);
    // `call` has just read the record into the global buffer, so this looks at the file and not at
    // what the fill left in memory. Blanks in the date would mean the fill had written it back.
    EXPECT_TRUE(db::PbTBtrBuf044.startsWithZeroByte(A::DatePublication));
}

// The selection reads each record once, title, code and cells together: no read of the record
// again by its code. A read failing on the way ends the fill with the rows so far and one report.
TEST_F(GridLoadingTest, EachRecordIsReadOnceAndAFailedReadEndsTheFill) {
    // Titles and codes rise together, so the order by title is also the order by code and the
    // failing read can be picked by title.
    for (int i = 1; i <= 3; ++i) {
        addShow(u"POD0000%1"_s.arg(i), u"Titre %1"_s.arg(i),
                [&](db::RecordBuffer& b) { b.setText(S::Sujet, u"Sujet %1"_s.arg(i)); });
    }
    // Has to be set before the failing run, whose report waits for an answer.
    answer = mb::vbIgnore;
    // POD00002's read (the get next after POD00001's) answers `status`.
    const auto fillWith = [this](std::optional<int16_t> status) {
        // Local to the lambda, so each run counts its own calls from zero.
        testsupport::ForcingEngine engine;
        engine.force = [&](const testsupport::EngineCall& c) -> std::optional<int16_t> {
            // Reads go by title, so the key passed to the get next is still the title of the
            // record read before it. "Titre 1" therefore picks the read that would bring POD00002.
            if (status && onFile(c, 43) && c.operation == op::GetNext &&
                c.key.startsWith("Titre 1")) {
                return status;
            }
            return std::nullopt;
        };
        engine.install();
        // Cleared for each run, so the single question counted after the second run can only come
        // from that run.
        questions.clear();
        testsupport::clearLog();
        fill(0);
        const auto reads = [&](int16_t operation) {
            return std::count_if(engine.calls.begin(), engine.calls.end(), [&](const auto& c) {
                return onFile(c, 43) && c.operation == operation;
            });
        };
        EXPECT_EQ(reads(op::GetEqual), 0) << "no record is read a second time";
        // A fill starts with one get greater or equal and goes on with get nexts, so their sum is
        // the number of record reads.
        return std::pair{column(shows, 1), reads(op::GetGreaterOrEqual) + reads(op::GetNext)};
    };
    const auto [all, reads] = fillWith(std::nullopt);
    EXPECT_EQ(all, (QStringList{u"POD00001"_s, u"POD00002"_s, u"POD00003"_s}));
    // Three records take one positioning read and two get nexts; a third get next meets the end of
    // the range.
    EXPECT_EQ(reads, 4) << "one read per record and the one that meets the end";
    EXPECT_EQ(column(shows, 3), (QStringList{u"Sujet 1"_s, u"Sujet 2"_s, u"Sujet 3"_s}));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());

    EXPECT_EQ(fillWith(platform::btrieve::status::IoError).first, (QStringList{u"POD00001"_s}))
        << "a failed read ends the fill with the rows so far";
    EXPECT_EQ(questions.size(), 1);
    expectCleanEnd();
    // Drawing must be back on after a fill that broke off, or the grid would stay frozen on
    // screen.
    EXPECT_TRUE(shows->redraw());

    // Read in one read of the file, the rows are the same.
    questions.clear();
    // The engine of the lambda is gone by now, so this fill goes through without its hook and must
    // give the same cells.
    fill(0);
    EXPECT_EQ(column(shows, 1), all);
    EXPECT_EQ(column(shows, 3), (QStringList{u"Sujet 1"_s, u"Sujet 2"_s, u"Sujet 3"_s}));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(GridLoadingTest, UnknownIndexesTouchNothingAndTheSplashShowsTheStep) {
    addShow(u"POD00001"_s, u"Alpha"_s);
    fill(0);
    const QStringList before = column(shows, 1);
    testsupport::ForcingEngine engine;
    engine.install();
    // Index 2 belongs to no grid. The empty call list shows that it is turned away before any file
    // is touched, not after a failed read.
    FrmDetailDonnees::instance()->ChargerDonnees(2, 0);
    fill(2);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(column(shows, 1), before);
    expectCleanEnd();

    Lib_Public::PbBMsgInitAffiche = true;
    QStringList splash;
    // The hook serves as a probe here: it notes the splash text at each file call and lets the
    // call through. So the text must be set before the first read of its step.
    engine.force = [&](const testsupport::EngineCall&) -> std::optional<int16_t> {
        splash << FrmMsg::instance()->LabelMsgInit->text();
        return std::nullopt;
    };
    FrmDetailDonnees::instance()->ChargerDonnees(0, 0);
    FrmDetailDonnees::instance()->ChargerDonnees(1, 0);
    // The flag and the splash window are global, so both are put back before the test ends.
    Lib_Public::PbBMsgInitAffiche = false;
    FrmMsg::unload();
    ASSERT_FALSE(splash.isEmpty());
    EXPECT_EQ(splash.first(), u"Feedmill: Init: Emissions"_s);
    EXPECT_EQ(splash.last(), u"Feedmill: Init: Articles"_s);
    EXPECT_EQ(column(shows, 1), before);
}

TEST_F(GridLoadingTest, ArtistsOfBaseZero) {
    const auto lists = [] {
        return mainwindow::mainWindow<Frm_MainPages>().ListeArtisteCodeEtLibelle;
    };
    // With an empty file the scan meets the end at its first read and must not report it as an
    // error.
    Lib_DetailDonnees::InitGeneralArtistes(0);
    EXPECT_TRUE(lists()[0].isEmpty());
    EXPECT_TRUE(lists()[1].isEmpty());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());

    addArtist(u"00001"_s, u"beta"_s);
    addArtist(u"00002"_s, u"Alpha   "_s);
    addArtist(u"00003"_s, u"gamma"_s);
    addArtist(u"00004"_s, QString());
    addArtist(u"00005"_s, u"zz top"_s);
    addArtist(u"006"_s, u"Élodie"_s);
    Lib_DetailDonnees::InitGeneralArtistes(0);
    // The artist without a name gets a placeholder with its code, yet stays first, where its blank
    // key puts it, and not among the L's. "Élodie" is left out: its first byte comes after "z",
    // past the end of the range.
    EXPECT_EQ(lists()[0], (QStringList{u"Libellé artiste vide: 00004"_s, u"Alpha"_s, u"beta"_s,
                                       u"gamma"_s, u"zz top"_s}));
    // The two lists run in parallel: the code at a position belongs to the name at the same
    // position in the other list.
    EXPECT_EQ(lists()[1],
              (QStringList{u"00004"_s, u"00002"_s, u"00001"_s, u"00003"_s, u"00005"_s}));

    // Another base has no lists: one error entry at that base, nothing filled.
    Lib_DetailDonnees::InitGeneralArtistes(1);
    // The call for another base must leave the five entries of base 0 as they were.
    EXPECT_EQ(lists()[1].size(), 5);
    EXPECT_EQ(testsupport::errorEntries(u"Lib_DetailDonnees:InitGeneralArtistes"_s).size(), 1);

    // A read failing again and again ends the scan; a failed read lists the last good record.
    testsupport::ForcingEngine engine;
    // Only get next fails, so the first record is read well and the scan then makes no progress.
    engine.force = [](const testsupport::EngineCall& c) -> std::optional<int16_t> {
        if (c.operation == op::GetNext) {
            return platform::btrieve::status::IoError;
        }
        return std::nullopt;
    };
    engine.install();
    answer = mb::vbIgnore;
    Lib_DetailDonnees::InitGeneralArtistes(0);
    // The failed reads leave 00004 in the buffer, so it is listed again, and the scan gives up
    // with three entries instead of looping for ever.
    EXPECT_EQ(lists()[1], (QStringList{u"00004"_s, u"00004"_s, u"00004"_s}));
}

using DemoSiteStart = testsupport::StartedProgram;

// ffprobe's size of a sound, -1 when it cannot read it.
qint64 probedSize(const QString& path) {
    // Asks ffprobe for bare values, one per line. The format name comes out ahead of the size,
    // although the arguments name the size first.
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=size,format_name"_s,
                           u"-of"_s, u"default=noprint_wrappers=1:nokey=1"_s, path});
    // Covers a missing program, a run longer than 30 seconds and a file that ffprobe refuses.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return -1;
    }
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    // A sound in another format than mp3 counts as unreadable too. The length check protects both
    // indexes when the output is short.
    return out.size() >= 2 && out[0] == u"mp3"_s ? out[1].toLongLong() : -1;
}

TEST_F(DemoSiteStart, FillsTheShowGridAndHoldsThePodcastContent) {
    EXPECT_EQ(column(shows, 2), (QStringList{u"Culture & Société"_s, u"Économie : 5 € par jour"_s,
                                             u"Le Journal de l'Été"_s}));
    // The titles above are in row order, so row 3 is "Le Journal de l'Été", and its image record
    // carries the same name.
    EXPECT_EQ(shows->cellText(22, 3), u"Le Journal de l'Été"_s) << "its image record";
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(mainwindow::mainWindow<Frm_MainPages>().ListeArtisteCodeEtLibelle[0],
              (QStringList{u"Françoise Hardy"_s, u"Jacques Brel"_s, u"Serge Gainsbourg"_s}))
        << "Édith Piaf lies past the end of the range";

    // The records, read back through the engine after the start.
    int stored = 0;
    int linked = 0;
    int neverPublished = 0;
    // Walks file 44 in the order of its first key. Any status other than 0 ends the loop, a
    // failure as well as the end of the file, so the count of 7 below also proves that the walk
    // was complete.
    for (int16_t s = call(op::GetFirst, 44); s == 0; s = call(op::GetNext, 44)) {
        // A reference to the global buffer, which the next call overwrites; values needed later
        // are counted up inside the loop.
        const db::RecordBuffer& b = db::PbTBtrBuf044;
        ++stored;
        SCOPED_TRACE(b.text(A::Id).toStdString());
        linked += b.text(A::IdMorceau) == u"00000001"_s ? 1 : 0;
        neverPublished += b.startsWithZeroByte(A::DatePublication) ? 1 : 0;
        EXPECT_EQ(b.integer(A::IdxType), 2);
        EXPECT_TRUE(b.text(A::URL).startsWith(u"http://radio.example/"_s));
        const QString sound = platform::win::toNativePath(b.text(A::FichierLocal).trimmed());
        // Compares the size stored in the record with the real file. The check for more than 0
        // that follows rules out an empty sound.
        EXPECT_EQ(probedSize(sound), b.longValue(A::TailleFichierSon)) << sound.toStdString();
        EXPECT_GT(b.longValue(A::TailleFichierSon), 0);
    }
    EXPECT_EQ(stored, 7);
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(neverPublished, 1);
    ASSERT_EQ(call(op::GetEqual, 45, u"POD00001"_s), 0);
    const QString image = db::PbTBtrBuf045.text(I::FichierLocal).trimmed();
    // Qt gives a null image of width 0 when the file is absent or cannot be decoded, so a width
    // above 0 means the picture was really read.
    EXPECT_TRUE(QImage(platform::win::toNativePath(image)).width() > 0) << image.toStdString();
    ASSERT_EQ(call(op::GetEqual, 43, u"POD00001"_s), 0);
    EXPECT_EQ(db::PbTBtrBuf043.text(S::FluxStandard), u"O"_s);
    // The demo record must hold no password; the trim removes the blanks that pad the field.
    EXPECT_TRUE(db::PbTBtrBuf043.text(S::FTPPW).trimmed().isEmpty());
    ASSERT_EQ(call(op::GetEqual, 22, u"JIN00001"_s), 0);
    EXPECT_EQ(db::PbTBtrBuf022.text(db::TBtrBuf022::CodeCategorie), u"JIN01"_s);
}

} // namespace
