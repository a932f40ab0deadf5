// A save killed half-way, its sound then moved to another folder of the drive (a rename within its
// file system). Whoever reads first, another sound of the old folder or the moved sound itself,
// station A (the killed one, before or after its start) or station B (this process and its "Tag
// mp3" window): the original comes back byte for byte at the first reading of the moved sound, and
// no station ever shows a field of the torn tag.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/controls/control_error.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_journal.h"
#include "station_child.h"
#include "tag_change.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;
using platform::tags::TagComponent;
using tagtest::becomeStation;
using tagtest::Child;
using tagtest::fileBytes;

namespace {

// What a station does, in the order a row gives.
enum class MovedSoundStep {
    ReadOldFolderA,  // station A (a process of its own) reads another sound of the old folder
    ReadOldFolderB,  // station B's window opens another sound of the old folder
    StartA,          // station A starts: it settles the saves it was killed in
    OpenMovedSoundA, // station A reads the moved sound
    OpenMovedSoundB, // station B's window opens the moved sound
};

class TornSoundMovedTest : public tagtest::TagWindowTest {
protected:
    // Every journal still waiting and every journal set aside in the site's folders of `folders`
    // and in the user's own folders of both stations.
    static QStringList journalsLeft(const QStringList& folders) {
        QStringList out;
        for (const QString& folder : folders) {
            for (const QString& sub : {QString(), u"/set-aside"_s}) {
                const QDir dir(folder + sub);
                for (const QString& name : dir.entryList({u"*.tag-journal"_s}, QDir::Files)) {
                    out << dir.filePath(name);
                }
            }
        }
        return out;
    }

    // The window of station B opens `file`: the title it shows, and the boxes it showed.
    QString openInWindow(const QString& file) {
        boxes.clear();
        w->TxtMp3File.setText(QString());
        FrmTagMP3::openForFile(file, nullptr);
        for (const auto& box : boxes) {
            ADD_FAILURE() << "a box: " << box.prompt.toStdString();
        }
        return w->TexteTitre->text();
    }
};

TEST_F(TornSoundMovedTest, ATornSoundMovedAwayIsPutBackWhoeverReadsFirst) {
    using Step = MovedSoundStep;
    const struct Case {
        const char* name;
        std::vector<Step> steps;
    } kCases[] = {
        {"A reads the old folder, A starts, B opens the moved sound",
         {Step::ReadOldFolderA, Step::StartA, Step::OpenMovedSoundB, Step::OpenMovedSoundA}},
        {"B reads the old folder, A starts, A opens the moved sound",
         {Step::ReadOldFolderB, Step::StartA, Step::OpenMovedSoundA, Step::OpenMovedSoundB}},
        {"A starts, B reads the old folder, B opens the moved sound",
         {Step::StartA, Step::ReadOldFolderB, Step::OpenMovedSoundB, Step::OpenMovedSoundA}},
        {"B opens the moved sound before anything else",
         {Step::OpenMovedSoundB, Step::ReadOldFolderA, Step::StartA, Step::OpenMovedSoundA}},
        {"B reads the old folder, then A and B open the moved sound, A never started",
         {Step::ReadOldFolderB, Step::ReadOldFolderA, Step::OpenMovedSoundA,
          Step::OpenMovedSoundB}},
    };
    const QString drive = site.native(u"D:\\"_s);
    const QString sons = site.native(u"D:\\Sons"_s);
    const QString oldFolder = site.native(u"D:\\Sons\\Mv1"_s);
    const QString newFolder = site.native(u"D:\\Sons\\Mv2"_s);
    ASSERT_TRUE(QDir().mkpath(oldFolder));
    ASSERT_TRUE(QDir().mkpath(newFolder));
    const QStringList siteFolders{
        platform::tags::siteJournalFolder(drive), platform::tags::siteJournalFolder(sons),
        platform::tags::siteJournalFolder(oldFolder), platform::tags::siteJournalFolder(newFolder)};
    const QString stationA = path(u"poste-a"_s);
    const QString other = oldFolder + u"/autre.mp3"_s;
    tagtest::makeMp3(other, 1);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(stationA).removeRecursively());
        const QString file = tagtest::taggedSound(oldFolder, u"a.mp3"_s);
        const QByteArray original = fileBytes(file);
        Child a = tagtest::saveHeldHalfWay(oldFolder, file, stationA);
        ASSERT_TRUE(a.stopped());
        ASSERT_TRUE(tagtest::killHeld(a));
        ASSERT_NE(fileBytes(file), original);
        ASSERT_EQ(journalsLeft(siteFolders).size(), 1);
        const QString moved = newFolder + u"/a.mp3"_s;
        ASSERT_EQ(
            ::rename(QFile::encodeName(file).constData(), QFile::encodeName(moved).constData()), 0);

        bool movedOpened = false;
        for (const Step step : c.steps) {
            SCOPED_TRACE(static_cast<int>(step));
            switch (step) {
            case Step::ReadOldFolderA:
            case Step::StartA:
            case Step::OpenMovedSoundA: {
                const int status = tagtest::inChild([&] {
                    becomeStation(stationA);
                    if (step == Step::StartA) {
                        static_cast<void>(platform::tags::settleAllInterruptedChanges());
                        return 0;
                    }
                    TagComponent tag;
                    tag.ReadFile(step == Step::OpenMovedSoundA ? moved : other, true);
                    return step == Step::ReadOldFolderA || tag.GetFrame(u"TIT2"_s) == u"Ancien"_s
                               ? 0
                               : 1;
                });
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), 0) << "no field of the torn tag, no refusal";
                break;
            }
            case Step::ReadOldFolderB:
                EXPECT_EQ(openInWindow(other), QString());
                break;
            case Step::OpenMovedSoundB:
                EXPECT_EQ(openInWindow(moved), u"Ancien"_s);
                EXPECT_EQ(w->lstImages->topLevelItemCount(), 1);
                break;
            }
            if (step == Step::OpenMovedSoundA || step == Step::OpenMovedSoundB) {
                movedOpened = true;
            }
            // Until the moved sound is read, its journal waits for it.
            if (!movedOpened) {
                EXPECT_EQ(journalsLeft(siteFolders).size(), 1);
            } else {
                EXPECT_TRUE(fileBytes(moved) == original) << "put back at its first reading";
            }
        }
        EXPECT_TRUE(fileBytes(moved) == original);
        EXPECT_EQ(tagtest::titlesRead(moved), tagtest::sameTitle(u"Ancien"_s));
        EXPECT_EQ(journalsLeft(siteFolders + QStringList{stationA + u"/feedmill/tag-journals"_s,
                                                         platform::tags::journalFolder()}),
                  QStringList());
        w->TxtMp3File.setText(QString());
        ASSERT_TRUE(QFile::remove(moved));
    }
}

} // namespace
