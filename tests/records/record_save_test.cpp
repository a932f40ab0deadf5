/*
 * Drives the main window's create, duplicate, save and delete commands against the record files
 * and checks what ends up in the files, the grids, the pages and the message boxes. File 43 holds
 * the shows, 44 the episodes and 45 the image records, which share their show's code. A test fills
 * the files, loads a show with showRecord, edits the controls, runs a command and reads the
 * records back. Reads pass through the same global buffers that the program uses, so a read also
 * replaces a buffer's contents. The boxes are answered from `answer` and recorded in `questions`,
 * which must be set or cleared before the step under test.
 */
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "common/log_lists.h"
#include "database/lib_data_btrieve_buffers.h"
#include "local_clock.h"
#include "look/slider.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "podcast_rows.h"
#include "scripted_engine.h"
#include "settings/frm_setup.h"
#include "started_program.h"
#include "test_moment.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;
using platform::controls::FpSpread;
namespace mb = platform::win::mb;

namespace {

using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

using recordstest::addEpisode;
using recordstest::addImage;
using recordstest::addShow;
using recordstest::call;
using recordstest::emptyFile;
using recordstest::onFile;

using recordstest::kNow;
using recordstest::kToday;

// Counts attempts, not successes: a call that was forced to fail is in the list too, which lets a
// test show that a write was tried exactly once.
int countCalls(const testsupport::ForcingEngine& engine, int16_t file, int16_t operation) {
    return static_cast<int>(std::count_if(engine.calls.begin(), engine.calls.end(),
                                          [&](const testsupport::EngineCall& c) {
                                              return onFile(c, file) && c.operation == operation;
                                          }));
}

// The casts give the branches one common type, without which the conditional would not compile. A
// number other than 43 or 44 yields the buffer of file 45.
db::RecordBuffer& bufferOf(int16_t file) {
    return file == 43   ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
           : file == 44 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf044)
                        : static_cast<db::RecordBuffer&>(db::PbTBtrBuf045);
}

// The stored record of `code` in a file of base 0 (its 4000 bytes), empty when there is none.
QByteArray stored(int16_t file, const QString& code) {
    // The look-up moves the file's position and overwrites its global buffer, so a test that has
    // prepared that buffer for an Update must not call this in between. The bytes returned are a
    // copy and stay valid after later calls.
    if (call(op::GetEqual, file, code) != 0) {
        return {};
    }
    return bufferOf(file).image().left(4000);
}

// One field of a stored record, read through a buffer of the record's type.
template <typename Buffer> Buffer as(const QByteArray& image) {
    // The image is laid over the start of a new buffer. An empty image replaces nothing, so a
    // missing record reads as a new buffer instead of failing; tests that depend on the record
    // existing check its size or the code list.
    Buffer b;
    b.image().replace(0, image.size(), image);
    return b;
}

// The key-0 codes of a file, in key order.
QStringList codesOf(int16_t file) {
    // A status other than 0 ends the walk, so a read error looks like the end of the file and
    // gives a shorter list. The first 8 bytes of a record are its code, as in POD00001.
    QStringList codes;
    for (int16_t s = call(op::GetFirst, file); s == 0; s = call(op::GetNext, file)) {
        codes << QString::fromLatin1(bufferOf(file).image().left(8));
    }
    return codes;
}

// Fixture that starts the program on a fixed date and time with empty record files. The window,
// the grids and the box answers come from StartedProgram; the helpers here cover loading, finding
// and saving a record.
class RecordSaveTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // The clock is set before the program starts, so that start-up already sees the fixed
        // moment. The files, log and questions are cleared after it, so that nothing from start-up
        // is counted in a test.
        clock.set(kToday, kNow);
        StartedProgram::SetUp();
        for (const int16_t f : {43, 44, 45}) {
            emptyFile(f);
        }
        testsupport::clearLog();
        questions.clear();
        titles.clear();
        answer = mb::vbYes;
    }

    static FrmDetailDonnees& records() { return *FrmDetailDonnees::instance(); }
    static void fill(int16_t idx, const QString& code = QString()) {
        records().TransfertFile2Grid(idx, 0, code, QString());
    }
    // Grid rows count from 1, so 0 can stand for a code that is not there. The code is the first
    // column; cellText takes the column before the row.
    static int32_t rowOf(const FpSpread* grid, const QString& code) {
        for (int32_t r = 1; r <= grid->rowCount(); ++r) {
            if (grid->cellText(1, r).trimmed() == code) {
                return r;
            }
        }
        return 0;
    }
    // Loads the show grid and shows `show` with its episodes, then episode `episode` if given.
    void showRecord(const QString& show, const QString& episode = QString()) {
        fill(0);
        const int32_t r = rowOf(shows, show);
        // Inside a helper, a failed ASSERT leaves only the helper: the test goes on, with the
        // failure recorded and the page still showing what it did before.
        ASSERT_GT(r, 0) << show.toStdString();
        main->AfficherDetailDonnees(0, r, u"Essai"_s);
        if (!episode.isEmpty()) {
            // The episode can be looked up only now, because showing the show is what fills the
            // episode grid.
            const int32_t e = rowOf(episodes, episode);
            ASSERT_GT(e, 0) << episode.toStdString();
            main->AfficherDetailDonnees(1, e, u"Essai"_s);
        }
        // The flags are lowered so that a test starts from pages counted as unmodified; a flag
        // found raised later then comes from the test's own steps.
        Frm_Main::PbBEmissionModifiee = false;
        Frm_Main::PbBArticleModifie = false;
    }
    bool save(int16_t idx) {
        // MenuSave takes the code by reference and fills it in for a new record. The local copy is
        // dropped here, so a test that needs the new code reads it from the page or calls MenuSave
        // itself. An empty code box is what makes the save a new record.
        QString code = (idx == 0 ? main->TexteEmission[emission::texte::Code]
                                 : main->TexteArticle[article::texte::Code])
                           ->Text();
        return records().MenuSave(0, idx, code);
    }
    // The method shares its name with the namespace `emission`. A name before :: is looked up
    // among namespaces and types only, so emission::texte::Code still finds the namespace inside
    // this class.
    platform::controls::TextBox* emission(int i) const { return main->TexteEmission.at(size_t(i)); }
    platform::controls::TextBox* article(int i) const { return main->TexteArticle.at(size_t(i)); }
    void tab(int i) { main->SftTabsMain->setCurrentIndex(i); }

    // The show with three episodes and an image record, and a second show with one episode.
    static void twoShows() {
        // Only POD00001 gets an image record, and the highest order number in it is 00003. The
        // episode of POD00002 has order 00007, so a number taken from the wrong show would stand
        // out.
        addShow(u"POD00001"_s, u"Alpha"_s);
        addImage(u"POD00001"_s);
        addShow(u"POD00002"_s, u"Bravo"_s);
        for (int k = 1; k <= 3; ++k) {
            addEpisode(u"ART0000%1"_s.arg(k), u"POD00001"_s, u"0000%1"_s.arg(k),
                       u"Épisode %1"_s.arg(k),
                       [](db::RecordBuffer& b) { b.setText(A::Publier, u"O"_s); });
        }
        addEpisode(u"ART00009"_s, u"POD00002"_s, u"00007"_s, u"Autre"_s);
    }

    testsupport::LocalClock clock;
};

TEST_F(RecordSaveTest, ANewShowIsInsertedWithItsImageRecordThenUpdated) {
    fill(0);
    ASSERT_EQ(shows->rowCount(), 0);
    tab(0);
    main->Mnu05Creer_Click();
    emission(1)->setText(u"Émission test"_s);
    emission(23)->setText(u"0021"_s);
    main->ComboEmission[emission::combo::Connexion]->setListIndex(1); // "Passive"
    // The save is meant to lower this flag, which proves something only if the edits have raised
    // it first.
    ASSERT_TRUE(Frm_Main::PbBEmissionModifiee);

    // Passed empty for a new record; with no show in the file, the first code given is POD00001.
    QString code;
    EXPECT_TRUE(records().MenuSave(0, 0, code));
    EXPECT_EQ(code, u"POD00001"_s);
    EXPECT_EQ(emission(0)->Text(), code);
    ASSERT_EQ(shows->rowCount(), 1);
    EXPECT_EQ(shows->cellText(1, 1), code);
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);

    const QByteArray b = stored(43, code);
    ASSERT_EQ(b.size(), 4000);
    EXPECT_EQ(b.mid(0, 8), "POD00001");
    // Texts are stored in one byte per character: É is 0xC9 in Latin-1. It takes byte 8, right
    // after the code, and the 12 characters of "mission test" follow from byte 9.
    EXPECT_EQ(static_cast<unsigned char>(b[8]), 0xC9);
    EXPECT_EQ(b.mid(9, 12), "mission test");
    EXPECT_EQ(b[168], 'O');
    // Integers take two bytes, low byte first: 21 00 is 33 and 6C 00 is 108. The length is given
    // to QByteArray because the plain string constructor would stop at the zero byte.
    EXPECT_EQ(b.mid(2726, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(b.mid(2928, 2), QByteArray("\x21\x00", 2));
    EXPECT_EQ(b.mid(2930, 2), QByteArray("\x6C\x00", 2));
    EXPECT_EQ(b.mid(3484, 5), "21   ");
    // The port ends at byte 3489, and the 511 bytes left up to 4000 must be zero, not remains of
    // an earlier record in the buffer.
    EXPECT_EQ(b.mid(3489), QByteArray(511, '\0'));
    EXPECT_EQ(codesOf(45), QStringList{code});
    // The one question comes from the create command; the save itself asks nothing.
    EXPECT_EQ(questions, QStringList{u"Voulez-vous créer une nouvelle émission ?"_s});

    // The second save updates both records and adds no row.
    emission(1)->setText(u"Émission renommée"_s);
    emission(15)->setText(u"Logo"_s);
    EXPECT_TRUE(save(0));
    EXPECT_EQ(shows->rowCount(), 1);
    EXPECT_EQ(codesOf(43), QStringList{code});
    EXPECT_EQ(codesOf(45), QStringList{code});
    EXPECT_EQ(as<S>(stored(43, code)).text(S::Libelle).trimmed(), u"Émission renommée"_s);
    EXPECT_EQ(as<I>(stored(45, code)).text(I::Titre).trimmed(), u"Logo"_s);

    // A page whose row has left the grid: a row is appended for it, the record is updated.
    shows->setRowCount(0);
    emission(1)->setText(u"Sans ligne"_s);
    EXPECT_TRUE(save(0));
    ASSERT_EQ(shows->rowCount(), 1);
    EXPECT_EQ(shows->cellText(1, 1), code);
    EXPECT_EQ(codesOf(43), QStringList{code});
    EXPECT_EQ(as<S>(stored(43, code)).text(S::Libelle).trimmed(), u"Sans ligne"_s);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());

    // An image cell that its field refuses is logged under the image save; the field keeps
    // what it held, the other cells go.
    const int16_t dimension = as<I>(stored(45, code)).integer(I::TypeDimension);
    // The text goes straight into column 27 of row 1, and SaveRecordImage is called on that row
    // directly, so the page's controls play no part in this step.
    shows->setCellText(27, 1, u"40000"_s);
    shows->setCellText(22, 1, u"Logo 2"_s);
    records().SaveRecordImage(0, 1, code, 1);
    EXPECT_EQ(as<I>(stored(45, code)).integer(I::TypeDimension), dimension);
    EXPECT_EQ(as<I>(stored(45, code)).text(I::Titre).trimmed(), u"Logo 2"_s);
    EXPECT_EQ(testsupport::errorEntries(u"FrmDetailDonnees:SaveRecordImage"_s).size(), 1);
}

TEST_F(RecordSaveTest, OrderNumbersComeFromTheStoredEpisodesOfTheShow) {
    twoShows();
    addShow(u"POD00003"_s, u"Charlie"_s);
    // Another show's higher order numbers do not count.
    addEpisode(u"ART00010"_s, u"POD00004"_s, u"00050"_s, u"Hors"_s);

    // A show without episodes: the first one gets 00001.
    showRecord(u"POD00003"_s);
    tab(1);
    main->Mnu05Creer_Click();
    article(1)->setText(u"Premier"_s);
    ASSERT_TRUE(save(1));
    EXPECT_EQ(article(4)->Text(), u"00001"_s);
    EXPECT_EQ(as<A>(stored(44, article(0)->Text())).text(A::Ordre), u"00001"_s);

    // A new episode, whatever the grid holds.
    showRecord(u"POD00001"_s, u"ART00002"_s);
    // The grid is stretched to nine rows while the file holds three episodes of the show. A number
    // taken from the row count would be 00010; the stored maximum of 3 gives 00004. The save then
    // adds its own row, the tenth.
    episodes->setRowCount(9);
    main->Mnu05Creer_Click();
    article(1)->setText(u"Nouveau"_s);
    ASSERT_TRUE(save(1));
    EXPECT_EQ(as<A>(stored(44, article(0)->Text())).text(A::Ordre), u"00004"_s);
    EXPECT_EQ(episodes->rowCount(), 10);

    // An existing episode whose order box was emptied: the highest stored order plus one.
    showRecord(u"POD00001"_s, u"ART00002"_s);
    // The episode just saved holds 00004, so the emptied box becomes 00005 and the episode does
    // not get its former 00002 back.
    article(4)->setText(QString());
    ASSERT_TRUE(save(1));
    EXPECT_EQ(as<A>(stored(44, u"ART00002"_s)).text(A::Ordre), u"00005"_s);
}

TEST_F(RecordSaveTest, StampsOfANewEpisodeAndOfItsLaterSaves) {
    twoShows();
    // The record is read first because Update writes the whole buffer: only the creation stamp
    // changes and the other fields go back as they were.
    call(op::GetEqual, 44, u"ART00001"_s);
    db::PbTBtrBuf044.setText(A::DateCreation, u"20200101000000"_s);
    ASSERT_EQ(call(op::Update, 44, u"ART00001"_s), 0);
    showRecord(u"POD00001"_s, u"ART00001"_s);
    tab(1);
    main->Mnu05Creer_Click();
    article(1)->setText(u"Neuf"_s);
    main->CheckArticle[article::coche::LienPermanent]->setValue(1);
    // The buffer still holds the episode just read, with its stamp and blank filler.
    ASSERT_EQ(call(op::GetEqual, 44, u"ART00001"_s), 0);
    ASSERT_TRUE(save(1));
    const QString code = article(0)->Text();
    QByteArray b = stored(44, code);
    // The creation stamp takes bytes 3751 to 3764 and the modification stamp 3765 to 3778. From
    // byte 3780 to the end there are 220 bytes, which must be zero although the buffer held blanks
    // there.
    EXPECT_EQ(b.mid(3751, 14), "20261214101520");
    EXPECT_EQ(b.mid(3765, 14), "20261214101520");
    EXPECT_EQ(b.mid(3780), QByteArray(220, '\0'));
    EXPECT_EQ(as<A>(b).integer(A::LienPermanent), 1);

    // 65 seconds later is 10:16:25: the second save may move the modification stamp only.
    clock.set(kToday, kNow.addSecs(65));
    article(1)->setText(u"Neuf, revu"_s);
    article(20)->setText(u"01/03/2026 14:30:00"_s);
    // A greyed box has the value 2, but the field must get 0. It held 1 from the first save, so
    // the 0 shows that the cell was written.
    main->CheckArticle[article::coche::LienPermanent]->setValue(2);
    ASSERT_TRUE(save(1));
    b = stored(44, code);
    EXPECT_EQ(b.mid(3751, 14), "20261214101520");
    EXPECT_EQ(b.mid(3765, 14), "20261214101625");
    // The last publication box and a greyed check box, through their cells.
    EXPECT_EQ(as<A>(b).text(A::DatePublication), u"20260301"_s);
    EXPECT_EQ(as<A>(b).text(A::HeurePublication), u"143000"_s);
    EXPECT_EQ(as<A>(b).integer(A::LienPermanent), 0);
}

TEST_F(RecordSaveTest, ASaveKeepsWhatThePublicationWroteUnlessThePageChangedIt) {
    twoShows();
    showRecord(u"POD00001"_s, u"ART00001"_s);
    ASSERT_EQ(article(0)->Text(), u"ART00001"_s);
    // The publication updates the record behind the page.
    ASSERT_EQ(call(op::GetEqual, 44, u"ART00001"_s), 0);
    // This is the global buffer that the read has just filled, so the fields not set below keep
    // their stored values when Update writes it back.
    db::RecordBuffer& b = db::PbTBtrBuf044;
    b.setText(A::SonPublie, u"O"_s);
    b.setText(A::DatePublication, u"20261213"_s);
    b.setText(A::HeurePublication, u"055600"_s);
    b.setLong(A::FrequenceSon, 44100);
    b.setLong(A::TailleFichierSon, 123456);
    ASSERT_EQ(call(op::Update, 44, u"ART00001"_s), 0);

    // The five values written behind the page. The page still shows the older ones, so a save that
    // copied every cell into the record would undo them.
    const auto expectPublication = [](const A& r) {
        EXPECT_EQ(r.text(A::SonPublie), u"O"_s);
        EXPECT_EQ(r.text(A::DatePublication), u"20261213"_s);
        EXPECT_EQ(r.text(A::HeurePublication), u"055600"_s);
        EXPECT_EQ(r.longValue(A::FrequenceSon), 44100);
        EXPECT_EQ(r.longValue(A::TailleFichierSon), 123456);
    };
    article(1)->setText(u"Titre changé"_s);
    ASSERT_TRUE(save(1));
    A r = as<A>(stored(44, u"ART00001"_s));
    EXPECT_EQ(r.text(A::Libelle).trimmed(), u"Titre changé"_s);
    expectPublication(r);

    // The page is not loaded again between the two saves, so the second one also has to leave
    // alone the values that the page never showed.
    main->CheckArticle[article::coche::APublier]->setValue(0);
    ASSERT_TRUE(save(1));
    r = as<A>(stored(44, u"ART00001"_s));
    EXPECT_EQ(r.text(A::Publier), u"N"_s);
    expectPublication(r);
}

// A write that fails keeps the page; its box, the call layer's or the save's own, opens only
// once the save's transaction has ended, so that no other station waits on the files for it.
TEST_F(RecordSaveTest, FailedWritesKeepThePageAndItsFlag) {
    addShow(u"POD00001"_s, u"Alpha"_s);
    fill(0);
    int boxesInsideATransaction = 0;
    // The usual answerer is replaced by one that also notes whether a transaction is open when a
    // box appears. It still has to record the prompt and return `answer`, as the tests expect of
    // it.
    seams.set(&platform::win::setMsgBoxAnswerer, [&](const platform::win::MsgBoxRequest& r) {
        questions << r.prompt;
        boxesInsideATransaction += db::PbBBtrTransaction ? 1 : 0;
        return answer;
    });
    const struct {
        const char* name;
        int16_t file;
        int16_t operation; // forced to fail; GetFirst stands for every call on the file
        int16_t status;
        bool isNew;
        // A count of -1 leaves the number of boxes unchecked. For a new record the create command
        // leaves the code empty; otherwise row 1 is loaded over the page.
        int boxes;
    } kCases[] = {
        {"duplicate on insert", 43, op::Insert, st::DuplicateKey, true, 1},
        {"look-up failure", 43, op::GetEqual, st::IoError, false, 1},
        {"update failure", 43, op::Update, st::IoError, false, 1},
        {"code search failure", 43, op::GetFirst, st::IoError, true, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The create command asks its question first, so `answer` must be Yes here; that is why it
        // is set back at the end of each round and the questions are cleared only afterwards.
        main->Mnu05Creer_Click();
        if (!c.isNew) {
            main->AfficherDetailDonnees(0, 1, u"Essai"_s);
        }
        // A title of its own: the row keeps the page of the case before.
        emission(1)->setText(u"Essai "_s + QString::fromLatin1(c.name));
        questions.clear();
        boxesInsideATransaction = 0;
        answer = mb::vbIgnore;
        const int32_t rows = shows->rowCount();
        testsupport::ForcingEngine engine;
        engine.force = [&](const testsupport::EngineCall& e) -> std::optional<int16_t> {
            // With GetFirst as the chosen operation, each call on the file fails, so the search
            // for a free code cannot succeed by another kind of read.
            if (onFile(e, c.file) && (c.operation == op::GetFirst || e.operation == c.operation)) {
                return c.status;
            }
            return std::nullopt;
        };
        engine.install();
        QString code = emission(0)->Text();
        EXPECT_FALSE(records().MenuSave(0, 0, code));
        EXPECT_TRUE(Frm_Main::PbBEmissionModifiee);
        // The image record is written only after its show, so a show that fails must leave no
        // write on file 45.
        EXPECT_EQ(countCalls(engine, 45, op::Insert) + countCalls(engine, 45, op::Update), 0);
        if (c.boxes >= 0) {
            EXPECT_EQ(questions.size(), c.boxes) << questions.join(u'\n').toStdString();
        }
        EXPECT_EQ(boxesInsideATransaction, 0);
        // Without a code there is nothing to file the record under, so the grid gets no row and
        // the caller's code stays empty.
        if (c.operation == op::GetFirst) {
            EXPECT_EQ(shows->rowCount(), rows) << "no row for a record without a code";
            EXPECT_TRUE(code.isEmpty());
        }
        // Only the update case may reach Update, and just once: a failed look-up must not be
        // followed by a write, and a failed write is not tried again.
        EXPECT_EQ(countCalls(engine, 43, op::Update), c.operation == op::Update ? 1 : 0);
        // A failed look-up or update must not be taken for a missing record and answered with an
        // Insert, which would add a second show.
        if (c.operation != op::Insert) {
            EXPECT_EQ(countCalls(engine, 43, op::Insert), 0);
        }
        answer = mb::vbYes;
    }
    // After all four failures the file still holds the one show, and no image record has been
    // created for it.
    EXPECT_EQ(codesOf(43), QStringList{u"POD00001"_s});
    EXPECT_TRUE(codesOf(45).isEmpty());
}

// The show and its image record are saved together: an image write that fails is reported
// once and leaves the show as it was, the page with its changes; a later save writes both.
TEST_F(RecordSaveTest, AFailingImageWriteLeavesTheShowAsItWas) {
    twoShows();
    showRecord(u"POD00001"_s);
    // The image save can fail at its write or already at the look-up before it; both must undo the
    // show's write.
    for (const int16_t failing : {op::Update, op::GetEqual}) {
        SCOPED_TRACE(failing);
        emission(1)->setText(u"Renommée"_s);
        emission(15)->setText(u"Logo"_s);
        // In the second round the boxes already hold these texts, so setting them changes nothing;
        // the flag is raised by hand to start both rounds alike.
        Frm_Main::PbBEmissionModifiee = true;
        questions.clear();
        answer = mb::vbIgnore;
        {
            // The block limits the forced failures to this one save, so the save after the loop
            // works on the real files again.
            testsupport::ForcingEngine engine;
            engine.force = [&](const testsupport::EngineCall& e) -> std::optional<int16_t> {
                if (onFile(e, 45) && e.operation == failing) {
                    return st::IoError;
                }
                return std::nullopt;
            };
            engine.install();
            EXPECT_FALSE(save(0));
            // The show's update did go out and was not refused, so the title Alpha found
            // afterwards means that the write was rolled back, not that it was skipped.
            EXPECT_EQ(countCalls(engine, 43, op::Update), 1);
        }
        answer = mb::vbYes;
        EXPECT_EQ(questions.size(), 1) << questions.join(u'\n').toStdString();
        EXPECT_TRUE(Frm_Main::PbBEmissionModifiee);
        EXPECT_EQ(as<S>(stored(43, u"POD00001"_s)).text(S::Libelle).trimmed(), u"Alpha"_s);
        EXPECT_NE(as<I>(stored(45, u"POD00001"_s)).text(I::Titre).trimmed(), u"Logo"_s);
    }
    EXPECT_TRUE(save(0));
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_EQ(as<S>(stored(43, u"POD00001"_s)).text(S::Libelle).trimmed(), u"Renommée"_s);
    EXPECT_EQ(as<I>(stored(45, u"POD00001"_s)).text(I::Titre).trimmed(), u"Logo"_s);
}

TEST_F(RecordSaveTest, NewRecordPagesAndTheAddImageQuestions) {
    twoShows();
    showRecord(u"POD00001"_s, u"ART00001"_s);
    // The free size and both slider positions are set to values of their own, because a new show
    // keeps them while the other controls return to their defaults.
    main->OptionEmissionImageTaille[emission::taille::Libre]->setChecked(true);
    main->SliderEmissionImageHorizontal->LetValue(120);
    main->SliderEmissionImageVertical->LetValue(300);

    // The add image with both pages modified: the show first, Cancel stops everything.
    Frm_Main::PbBEmissionModifiee = true;
    Frm_Main::PbBArticleModifie = true;
    answer = mb::vbCancel;
    // Index 1 is the episode grid's add image, yet the show's changes are asked about first. After
    // Cancel neither the second question nor the create question may appear.
    main->ImageAdd_Click(1);
    EXPECT_EQ(questions,
              QStringList{u"Voulez-vous enregistrer les changements sur l'émission ?"_s});
    EXPECT_EQ(emission(0)->Text(), u"POD00001"_s);
    EXPECT_EQ(article(0)->Text(), u"ART00001"_s);

    // No to both: both questions, then the new show's question.
    questions.clear();
    answer = mb::vbNo;
    main->ImageAdd_Click(0);
    EXPECT_EQ(questions, (QStringList{u"Voulez-vous enregistrer les changements sur l'émission ?"_s,
                                      u"Voulez-vous enregistrer les changements sur l'article ?"_s,
                                      u"Voulez-vous créer une nouvelle émission ?"_s}));
    EXPECT_EQ(emission(0)->Text(), u"POD00001"_s) << "No to the last question changes nothing";

    // "Créer" on "Emissions".
    questions.clear();
    titles.clear();
    answer = mb::vbYes;
    // Moved off its default, so that the 33 expected below must come from the create command.
    main->ComboEmission[emission::combo::Langue]->setListIndex(3);
    tab(0);
    main->Mnu05Creer_Click();
    EXPECT_EQ(questions, QStringList{u"Voulez-vous créer une nouvelle émission ?"_s});
    EXPECT_EQ(titles, QStringList{main->windowTitle()});
    // The GMT text (4) is rebuilt from the pickers, which now hold the current moment.
    for (size_t k = 0; k < main->TexteEmission.size(); ++k) {
        // A text box must be empty exactly when its index is not 4; comparing the two booleans
        // checks both directions.
        EXPECT_EQ(main->TexteEmission[k]->Text().isEmpty(), k != 4) << k;
    }
    EXPECT_EQ(main->CheckEmission[emission::coche::APublier]->Value(), 1);
    for (size_t k = 1; k < main->CheckEmission.size(); ++k) {
        EXPECT_EQ(main->CheckEmission[k]->Value(), 0);
    }
    EXPECT_EQ(main->ComboEmission[emission::combo::Connexion]->ListIndex(), 0);
    EXPECT_EQ(main->ComboEmission[emission::combo::Langue]->ListIndex(), 33);
    EXPECT_EQ(main->ComboEmission[emission::combo::Encodage]->ListIndex(), 108);
    EXPECT_EQ(main->DTPickerEmissionPublicationDate[publication::Date]->Value()->date(), kToday);
    EXPECT_EQ(main->DTPickerEmissionPublicationDate[publication::Heure]->Value()->time(), kNow);
    EXPECT_TRUE(main->OptionEmissionImageTaille[emission::taille::Libre]->isChecked());
    EXPECT_EQ(main->SliderEmissionImageHorizontal->Value(), 120);
    EXPECT_EQ(main->SliderEmissionImageVertical->Value(), 300);
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);

    // "Créer" on "Articles" keeps the show code.
    tab(1);
    // Ticked beforehand, so that a new episode page has to clear it.
    main->CheckArticle[article::coche::SonPublie]->setValue(1);
    main->Mnu05Creer_Click();
    EXPECT_EQ(article(3)->Text(), u"POD00001"_s);
    EXPECT_TRUE(article(0)->Text().isEmpty());
    EXPECT_TRUE(article(1)->Text().isEmpty());
    EXPECT_EQ(main->ComboArticle[article::combo::ModePublication]->ListIndex(), 2);
    EXPECT_EQ(main->CheckArticle[article::coche::APublier]->Value(), 1);
    EXPECT_EQ(main->CheckArticle[article::coche::SonPublie]->Value(), 0);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);

    // The other tabs ask nothing and change nothing, "Enregistrer" included.
    questions.clear();
    // An unsaved edit waits on the episode page: a command that acted from tab 2 or 3 would ask
    // about it, save it or wipe it, and each of these is checked below.
    article(1)->setText(u"En cours"_s);
    for (const int t : {2, 3}) {
        tab(t);
        main->Mnu05Creer_Click();
        main->Mnu05Dupliquer_Click();
        main->Mnu05Supprimer_Click();
        main->Mnu05Enregistrer_Click();
        main->ImageSave_Click(0);
    }
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    EXPECT_EQ(article(1)->Text(), u"En cours"_s);
    EXPECT_TRUE(Frm_Main::PbBArticleModifie);
    EXPECT_EQ(codesOf(44).size(), 4);
}

TEST_F(RecordSaveTest, MenuItemsAndToolImagesReachTheirCommands) {
    twoShows();
    showRecord(u"POD00001"_s, u"ART00001"_s);
    QStringList saves;
    // While the guard lives, MenuSave is replaced by this function, which notes the kind and code
    // it was given and reports success without writing.
    const FrmDetailDonnees::MenuSaveStub::Guard stub(
        [&](int16_t, int16_t idx, const QString& code) {
            saves << u"%1 %2"_s.arg(idx).arg(code);
            return true;
        });
    // With No as the answer each command stops at its question, so the list of questions shows
    // which command was reached and the files stay as they were.
    answer = mb::vbNo;
    tab(0);
    for (QAction* item :
         {main->Mnu05Creer, main->Mnu05Supprimer, main->Mnu05Dupliquer, main->Mnu05Enregistrer}) {
        item->trigger();
    }
    // The images work on their grid's page; the save image follows the tab.
    for (const auto& images :
         {main->ImageAdd, main->ImageDel, main->ImageDuplicate, main->ImageSave}) {
        QTest::mouseClick(images[1], Qt::LeftButton);
    }
    EXPECT_EQ(questions, (QStringList{u"Voulez-vous créer une nouvelle émission ?"_s,
                                      u"Voulez-vous supprimer l'émission ?"_s,
                                      u"Voulez-vous dupliquer l'émission ?"_s,
                                      u"Voulez-vous créer un nouvel article ?"_s,
                                      u"Voulez-vous supprimer l'article ?"_s,
                                      u"Voulez-vous dupliquer l'article ?"_s}));
    // One entry is from the menu item and one from the save image. The image clicked has index 1,
    // but the show tab is in front, so it too saves kind 0, the show.
    EXPECT_EQ(saves, (QStringList{u"0 POD00001"_s, u"0 POD00001"_s}));
    EXPECT_EQ(codesOf(43).size(), 2);
}

TEST_F(RecordSaveTest, DuplicateThenSaveMakesASecondRecord) {
    twoShows();
    showRecord(u"POD00001"_s, u"ART00002"_s);
    tab(0);
    main->Mnu05Dupliquer_Click();
    EXPECT_TRUE(emission(0)->Text().isEmpty());
    EXPECT_TRUE(Frm_Main::PbBEmissionModifiee);
    main->Mnu05Enregistrer_Click();
    EXPECT_EQ(codesOf(43), (QStringList{u"POD00001"_s, u"POD00002"_s, u"POD00003"_s}));
    EXPECT_EQ(as<S>(stored(43, u"POD00003"_s)).text(S::Libelle).trimmed(), u"Alpha"_s);
    // POD00002 never had an image record, so the list goes from POD00001 to the copy, POD00003.
    EXPECT_EQ(codesOf(45), (QStringList{u"POD00001"_s, u"POD00003"_s}));
    // The copy is the current show now, without episodes of its own.
    EXPECT_EQ(article(3)->Text(), u"POD00003"_s);
    EXPECT_EQ(episodes->rowCount(), 0);

    showRecord(u"POD00001"_s, u"ART00002"_s);
    tab(1);
    main->ImageDuplicate_Click(1);
    EXPECT_TRUE(article(0)->Text().isEmpty());
    // The order number is cleared along with the code. The save therefore gives the copy 00004,
    // one above the three stored, and the source episode keeps 00002.
    EXPECT_TRUE(article(4)->Text().isEmpty());
    main->ImageSave_Click(1);
    const QString copiedCode = article(0)->Text();
    ASSERT_FALSE(copiedCode.isEmpty());
    EXPECT_NE(copiedCode, u"ART00002"_s);
    const A r = as<A>(stored(44, copiedCode));
    EXPECT_EQ(r.text(A::Libelle).trimmed(), u"Épisode 2"_s);
    EXPECT_EQ(r.text(A::Ordre), u"00004"_s);
    // The copy is a record of its own, so its creation stamp is the current moment.
    EXPECT_EQ(r.text(A::DateCreation), u"20261214101520"_s);
    EXPECT_EQ(as<A>(stored(44, u"ART00002"_s)).text(A::Ordre), u"00002"_s);
}

// A show saved under a new code while another was current becomes the current show: the
// episode grid and page follow its row as a click on it does, an episode made next goes under
// it, and its page shows the default pattern the names of its sounds are built from.
TEST_F(RecordSaveTest, ANewShowSavedBecomesTheCurrentShow) {
    const QString defaultPattern = FrmSetup::instance()->TexteEmissionFormatSon->Text();
    ASSERT_FALSE(defaultPattern.trimmed().isEmpty()) << "the options hold a default pattern";
    const QString episodeQuestion = u"Voulez-vous enregistrer les changements sur l'article ?"_s;
    // `newShow` brings up the unsaved show and `save` stores it. `answerAtSave` answers the
    // question about an edited episode, and `follows` tells whether the episode page moves to the
    // new show: after Yes or No it does, after Cancel it does not.
    const struct {
        const char* name;
        std::function<void()> newShow;
        std::function<void()> save;
        bool episodeEdited;
        int32_t answerAtSave;
        bool follows;
    } kCases[] = {
        {"\"Créer\" then \"Enregistrer\"",
         [&] {
             tab(0);
             main->Mnu05Creer_Click();
         },
         [&] { main->Mnu05Enregistrer_Click(); }, false, mb::vbYes, true},
        {"the add image then the save image",
         [&] {
             tab(0);
             main->ImageAdd_Click(0);
         },
         [&] { main->ImageSave_Click(0); }, false, mb::vbYes, true},
        {"a duplicate",
         [&] {
             tab(0);
             main->Mnu05Dupliquer_Click();
         },
         [&] { main->Mnu05Enregistrer_Click(); }, false, mb::vbYes, true},
        {"an edited episode saved first",
         [&] {
             tab(0);
             main->Mnu05Creer_Click();
         },
         [&] { main->Mnu05Enregistrer_Click(); }, true, mb::vbYes, true},
        {"an edited episode dropped",
         [&] {
             tab(0);
             main->Mnu05Creer_Click();
         },
         [&] { main->Mnu05Enregistrer_Click(); }, true, mb::vbNo, true},
        {"an edited episode kept on its page",
         [&] {
             tab(0);
             main->Mnu05Creer_Click();
         },
         [&] { main->Mnu05Enregistrer_Click(); }, true, mb::vbCancel, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same two shows, so the new one is POD00003 every time.
        for (const int16_t f : {43, 44, 45}) {
            emptyFile(f);
        }
        twoShows();
        showRecord(u"POD00002"_s, u"ART00009"_s);
        // Creating needs a Yes of its own; the answer under test is put in place only once the new
        // show is on the page.
        answer = mb::vbYes;
        c.newShow();
        emission(1)->setText(u"Culture & Société"_s);
        // The sound pattern is emptied so that the default found in the box later must have been
        // put there by the save or the display after it.
        emission(22)->setText(QString());
        if (c.episodeEdited) {
            article(1)->setText(u"Autre, revu"_s);
        }
        questions.clear();
        answer = c.answerAtSave;
        c.save();
        EXPECT_EQ(questions.contains(episodeQuestion), c.episodeEdited);
        EXPECT_EQ(emission(0)->Text(), u"POD00003"_s);
        EXPECT_EQ(shows->highlightedRow(), rowOf(shows, u"POD00003"_s));
        // The edited title reaches the file only when the answer was Yes; No drops it and Cancel
        // leaves it on the page, so in both cases the stored title is still Autre.
        EXPECT_EQ(as<A>(stored(44, u"ART00009"_s)).text(A::Libelle).trimmed(),
                  c.episodeEdited && c.answerAtSave == mb::vbYes ? u"Autre, revu"_s : u"Autre"_s);
        if (!c.follows) {
            // Cancel stops only the move to the new show. The show itself is stored and
            // highlighted, while the episode stays on its page under POD00002 with its edit still
            // flagged.
            EXPECT_EQ(article(3)->Text(), u"POD00002"_s);
            EXPECT_EQ(article(1)->Text(), u"Autre, revu"_s);
            EXPECT_TRUE(Frm_Main::PbBArticleModifie);
            continue;
        }
        EXPECT_EQ(episodes->rowCount(), 0) << "the new show has no episodes";
        EXPECT_EQ(article(3)->Text(), u"POD00003"_s);
        EXPECT_TRUE(article(0)->Text().isEmpty());
        EXPECT_EQ(main->LabelArticleLibEmission->text(), u"Culture & Société"_s);
        EXPECT_EQ(emission(22)->Text(), defaultPattern);
        EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
        EXPECT_FALSE(Frm_Main::PbBArticleModifie);

        // "Créer" on "Articles", then a save: the episode is filed under the new show.
        tab(1);
        answer = mb::vbYes;
        main->Mnu05Creer_Click();
        EXPECT_EQ(article(3)->Text(), u"POD00003"_s);
        article(1)->setText(u"Premier"_s);
        main->ImageSave_Click(1);
        const QString saved = article(0)->Text();
        ASSERT_FALSE(saved.trimmed().isEmpty());
        EXPECT_EQ(as<A>(stored(44, saved)).text(A::IdEmission), u"POD00003"_s);
        // Row 1 is expected because the new show had no episodes before this one.
        EXPECT_EQ(rowOf(episodes, saved), 1);
    }
}

TEST_F(RecordSaveTest, DeletingAShowTakesItsEpisodesAndImageRecord) {
    twoShows();
    showRecord(u"POD00001"_s);
    const int32_t rows = shows->rowCount();
    tab(0);
    main->Mnu05Supprimer_Click();
    EXPECT_EQ(questions, QStringList{u"Voulez-vous supprimer l'émission ?"_s});
    EXPECT_EQ(codesOf(43), QStringList{u"POD00002"_s});
    // The three episodes of the deleted show go with it; the episode of the other show must stay.
    EXPECT_EQ(codesOf(44), QStringList{u"ART00009"_s});
    EXPECT_TRUE(codesOf(45).isEmpty());
    EXPECT_EQ(shows->rowCount(), rows - 1);
    EXPECT_EQ(rowOf(shows, u"POD00001"_s), 0);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());

    // No again: nothing more.
    questions.clear();
    answer = mb::vbNo;
    main->ImageDel_Click(0);
    EXPECT_EQ(questions.size(), 1);

    // A record in the grid but no longer in the file: the row goes, without a report.
    answer = mb::vbYes;
    showRecord(u"POD00002"_s, u"ART00009"_s);
    // Delete takes no code and removes the record the file is positioned on, so this read has to
    // come right before it. The grid keeps its row for the episode, which is the state under test.
    ASSERT_EQ(call(op::GetEqual, 44, u"ART00009"_s), 0);
    ASSERT_EQ(call(op::Delete, 44), 0);
    questions.clear();
    main->ImageDel_Click(1);
    EXPECT_EQ(questions, QStringList{u"Voulez-vous supprimer l'article ?"_s});
    EXPECT_EQ(episodes->rowCount(), 0);

    // A page without a show code deletes nothing.
    emission(0)->setText(QString());
    main->ImageDel_Click(0);
    EXPECT_EQ(codesOf(43), QStringList{u"POD00002"_s});
    EXPECT_TRUE(codesOf(44).isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty());
}

// A show's delete is one transaction: a failing episode delete is reported once and leaves the
// show, its image record, every one of its episodes and its row, so no episode is ever left
// without its show.
TEST_F(RecordSaveTest, AFailingEpisodeDeleteIsReportedOnceAndKeepsTheShowWhole) {
    twoShows();
    showRecord(u"POD00001"_s);
    answer = mb::vbYes;
    int deletes = 0;
    testsupport::ForcingEngine engine;
    engine.force = [&](const testsupport::EngineCall& c) -> std::optional<int16_t> {
        // The counter comes last in the condition, so it rises only for deletes on the episode
        // file. The second delete fails, after a first one has gone through, which leaves
        // something to roll back.
        if (onFile(c, 44) && c.operation == op::Delete && ++deletes == 2) {
            return st::IoError;
        }
        return std::nullopt;
    };
    engine.install();
    main->ImageDel_Click(0);
    // The work stops at the failure: the third episode is not tried.
    EXPECT_EQ(countCalls(engine, 44, op::Delete), 2);
    // The question, then the one report (answered Yes, which is no Abort).
    EXPECT_EQ(questions.size(), 2) << questions.join(u'\n').toStdString();
    EXPECT_EQ(codesOf(44),
              (QStringList{u"ART00001"_s, u"ART00002"_s, u"ART00003"_s, u"ART00009"_s}));
    EXPECT_EQ(codesOf(43), (QStringList{u"POD00001"_s, u"POD00002"_s}));
    EXPECT_EQ(codesOf(45), QStringList{u"POD00001"_s});
    EXPECT_GT(rowOf(shows, u"POD00001"_s), 0);
    // The transaction must be closed after the failure too, or the next delete would start inside
    // it.
    EXPECT_FALSE(db::PbBBtrTransaction);

    // The next delete finishes the work.
    engine.force = {};
    questions.clear();
    main->ImageDel_Click(0);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(codesOf(44), QStringList{u"ART00009"_s});
    EXPECT_EQ(codesOf(43), QStringList{u"POD00002"_s});
    EXPECT_TRUE(codesOf(45).isEmpty());
    EXPECT_EQ(rowOf(shows, u"POD00001"_s), 0);
}

TEST_F(RecordSaveTest, TheSaveImageNeedsAShowOnTheEpisodePage) {
    twoShows();
    showRecord(u"POD00002"_s, u"ART00009"_s);
    tab(1);
    article(1)->setText(u"Changé"_s);
    // Signals are held back so that blanking the show code does not set off the page's own
    // reaction to a change. The two blanks also check that a code of spaces counts as none.
    main->TexteArticle[article::texte::CodeEmission]->blockSignals(true);
    article(3)->setText(u"  "_s);
    main->TexteArticle[article::texte::CodeEmission]->blockSignals(false);
    main->ImageSave_Click(1);
    EXPECT_EQ(questions, QStringList{u"Vous devez sélectionner une émission"_s});
    EXPECT_EQ(as<A>(stored(44, u"ART00009"_s)).text(A::Libelle).trimmed(), u"Autre"_s);
    EXPECT_TRUE(Frm_Main::PbBArticleModifie);
}

TEST_F(RecordSaveTest, ThePasswordReachesNoLogAndNoBox) {
    const QString password = u"s3cr3t!"_s;
    addShow(u"POD00001"_s, u"Alpha"_s, [&](db::RecordBuffer& b) { b.setText(S::FTPPW, password); });
    addEpisode(u"ART00001"_s, u"POD00001"_s, u"00001"_s, u"Un"_s);
    showRecord(u"POD00001"_s);
    // The password really is on the page, so the search at the end has something that could have
    // leaked.
    EXPECT_EQ(emission(7)->Text(), password);
    answer = mb::vbIgnore;
    {
        // A failing image write and a failing episode delete: reports are made.
        testsupport::ForcingEngine engine;
        engine.force = [&](const testsupport::EngineCall& c) -> std::optional<int16_t> {
            // The show has no image record yet, so its save has to insert one; that Insert fails,
            // and so does the episode delete that follows later.
            if ((onFile(c, 45) && c.operation == op::Insert) ||
                (onFile(c, 44) && c.operation == op::Delete)) {
                return st::IoError;
            }
            return std::nullopt;
        };
        engine.install();
        emission(1)->setText(u"Alpha bis"_s);
        // The show's write goes with its image's.
        EXPECT_FALSE(save(0));
        // The delete must be confirmed with Yes to get as far as the failing episode.
        answer = mb::vbYes;
        tab(0);
        main->Mnu05Supprimer_Click();
    }
    // At least the image report, the delete question and the delete report.
    EXPECT_GE(questions.size(), 3);
    QStringList seen = questions + common::logControls().ListeLog +
                       common::logControls().ListeLogTemp +
                       common::logControls().ListeIncidents.lines();
    const QDir logs(platform::win::toNativePath(Lib_Public::PbSDossierLog));
    // Without a log file the loop below would check nothing and the test would pass for no reason.
    ASSERT_FALSE(logs.entryInfoList(QDir::Files).isEmpty());
    for (const QFileInfo& f : logs.entryInfoList(QDir::Files)) {
        QFile file(f.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte into one character and rejects none, so a password in plain
        // ASCII is found whatever else the log holds.
        seen << QString::fromLatin1(file.readAll());
    }
    for (const QString& text : seen) {
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }
}

} // namespace
