// The suite sound folder of a track: its series, its slot and its folder, made sure of once. The
// slot and folder rules run on a test site; the track's recorder table row on the started
// program.
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "database/lib_sons.h"
#include "mainwindow/frm_main_access.h"
#include "recorder_rows.h"
#include "sound/frm_main_sound.h"
#include "sound/lib_public_son.h"
#include "started_program.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

// Checks how a track's sound folder is found: the first three characters of its code give a
// series, CheckDrive turns the slot field into a slot, and DetermineDossierSon gives the folder
// for both. Both fixtures fill the four slots of series 1 in the shared static folder table before
// a test and reset it afterwards. One fixture needs just the test site; the other starts the
// program so that the main sound window can read the slot from a recorder table row.
QString jingleFolder(int slot) {
    return u"C:\\Sons\\Jingles %1\\"_s.arg(slot);
}

// Both resets come before the fill: the first forgets which folders were already made sure of, the
// second empties the table that the loop then writes.
void useJingleFolders() {
    Lib_Public::resetDossiersSonVerifies();
    Lib_Sons::resetSoundFolders();
    for (int slot = 0; slot < 4; ++slot) {
        Lib_Sons::PbSDossierSon[0][1][static_cast<size_t>(slot)] = jingleFolder(slot);
    }
}

void forgetFolders() {
    Lib_Sons::resetSoundFolders();
    Lib_Public::resetDossiersSonVerifies();
}

class DossierSonRulesTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override { useJingleFolders(); }
    void TearDown() override { forgetFolders(); }
};

// The program must be up before the folders are set, and they are forgotten before it is taken
// down, the reverse order.
class DossierSonTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::StartedProgram::SetUp());
        useJingleFolders();
    }
    void TearDown() override {
        forgetFolders();
        testsupport::StartedProgram::TearDown();
    }
};

TEST_F(DossierSonRulesTest, SlotAndFolderFromTheSeriesAndTheRecorderSlot) {
    // Slot 2 is filled and is kept. Slot 7 and the letter C name no filled slot, so the number in
    // the code chooses among the four filled ones: 123 modulo 4 is 3.
    const struct {
        const char* name;
        QString code;
        QString slotField;
        QString slot;
        QString folder;
    } kCases[] = {
        {"slot named", u"JIN00123"_s, u"2"_s, u"2"_s, jingleFolder(2)},
        {"empty slot: code modulo filled", u"JIN00123"_s, u"7"_s, u"3"_s, jingleFolder(3)},
        {"no digit", u"JIN00123"_s, u"C"_s, u"3"_s, jingleFolder(3)},
        {"blank", u"JIN00123"_s, u" "_s, u"0"_s, jingleFolder(0)},
        {"dash", u"JIN00123"_s, u"-"_s, u"-"_s, jingleFolder(0)},
        {"lower case is music, without folders", u"jin00123"_s, u"1"_s, u"0"_s, QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const int16_t series = Lib_Public::SerieDeRepertoire(c.code.left(3));
        const QString slot = Lib_Public::CheckDrive(0, series, c.slotField, c.code);
        EXPECT_EQ(slot, c.slot);
        // A dash comes back from CheckDrive unchanged and is not a number, so the folder is asked
        // for with slot 0.
        const int16_t number = slot == u"-"_s ? 0 : static_cast<int16_t>(slot.toInt());
        EXPECT_EQ(Lib_Public::DetermineDossierSon(0, series, number), c.folder);
    }
    // One lower case letter is enough to miss the jingle series: the result is 0, as for music.
    EXPECT_EQ(Lib_Public::SerieDeRepertoire(u"Jin"_s), 0);
    EXPECT_EQ(Lib_Public::SerieDeRepertoire(u"NUM"_s), 8);
}

TEST_F(DossierSonTest, TrackFolderThroughItsRecorderTableRow) {
    const struct {
        QString code;
        QString slotField;
        QString folder;
    } kCases[] = {
        {u"JIN00123"_s, u"2"_s, jingleFolder(2)},
        {u"JIN00123"_s, u"7"_s, jingleFolder(3)},
        {u"jin00123"_s, u"1"_s, QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code.toStdString() + " " + c.slotField.toStdString());
        ASSERT_NO_FATAL_FAILURE(testsupport::putRecorderRow(c.code, c.slotField));
        // The window receives just the code; the slot has to come from the row put in the line
        // before.
        EXPECT_EQ(mainwindow::mainWindow<Frm_MainSound>().DetermineDossierSonTK(c.code, 0),
                  c.folder);
    }
    // A track that the recorder table does not know: no folder, no message.
    questions.clear();
    EXPECT_EQ(mainwindow::mainWindow<Frm_MainSound>().DetermineDossierSonTK(u"JIN09999"_s, 0),
              QString());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(DossierSonRulesTest, AFolderIsMadeSureOfOncePerRun) {
    const QString native = site.native(jingleFolder(2));
    EXPECT_EQ(Lib_Public::DetermineDossierSon(0, 1, 2), jingleFolder(2));
    EXPECT_TRUE(QFileInfo(native).isDir());
    // Deleting the folder between two equal calls shows the memory at work: the second still
    // returns the path but does not create the folder again.
    QDir(native).removeRecursively();
    EXPECT_EQ(Lib_Public::DetermineDossierSon(0, 1, 2), jingleFolder(2));
    EXPECT_FALSE(QFileInfo(native).exists());

    // A series without folders gives nothing and makes nothing.
    EXPECT_EQ(Lib_Public::DetermineDossierSon(0, 2, 0), QString());
    // With no filled slot in the series, there is nothing to take a modulo of, and the answer is
    // slot 0.
    EXPECT_EQ(Lib_Public::CheckDrive(0, 2, u"5"_s, u"LIN00007"_s), u"0"_s);
}

} // namespace
