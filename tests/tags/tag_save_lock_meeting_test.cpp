// A tag save meeting another station's put-back of a killed save, and the rule of a network file
// system's locks. Station A is killed half-way through its save; station B puts A's change back
// and is held in the middle of it; station C, which had read the sound, saves it meanwhile. The
// put-back is a change of the sound like any other: C waits for it and then saves the original
// whole, or is refused whole; never does it copy a half put-back sound. And a save made where an
// exclusive lock needs a file open for writing does what it does without that rule.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTreeWidget>
#include <csignal>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "nfs_lock_shim.h"
#include "platform/controls/control_error.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/tags/tag_journal.h"
#include "station_child.h"
#include "tag_change.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::ChangeStep;
using platform::tags::SaveRefusal;
using platform::tags::TagComponent;
using tagtest::becomeStation;
using tagtest::Child;
using tagtest::fileBytes;
using tagtest::holdAt;
using tagtest::Signal;

namespace {

const QString kThirdTitle =
    u"Troisième poste, un titre plus long que la place du tag "_s.repeated(40);

// C's save of what it read: a title longer than the tag's room (the whole file is copied) and a
// new cover. Its code: 0 when both tags were written, else bit 1 (ID3v1) and bit 2 (ID3v2) for a
// refusal because another change is under way, 4 and 8 for any other failure (and in station C,
// 32 when its save never waited for another).
int saveWhatWasRead(TagComponent& tag, const QString& folder, const QString& file) {
    const QString cover = folder + u"/troisieme.jpg"_s;
    tagtest::writeFile(cover, "\xFF\xD8\xFF\xE0" + QByteArray(200 * 1024, 't'));
    int code = 0;
    const auto step = [&](const std::function<void()>& write, int refused, int failed) {
        try {
            write();
        } catch (const ControlError&) {
            code |= tag.lastRefusal() == SaveRefusal::OtherChangeUnderWay ? refused : failed;
        }
    };
    tag.setV1Title(u"Troisieme"_s);
    step([&] { tag.WriteID3v1(file); }, 1, 4);
    tag.SetFrame(u"TIT2"_s, kThirdTitle);
    tag.Pictures().Item(1).ReplaceImage(cover, QString());
    step([&] { tag.WriteID3v2(file); }, 2, 8);
    return code;
}

using TagSaveLockMeetingTest = tagtest::TagWindowTest;

// A killed, B held in its put-back (the sound as A's kill left it, nothing put back yet), C saves
// the sound it read before A's save. B goes on while C waits: C's whole save of the original; B
// held past C's wait: C refused on both tags, then the original byte for byte once B is done.
TEST_F(TagSaveLockMeetingTest, ASaveNeverCopiesASoundAnotherStationIsPuttingBack) {
    const struct Case {
        const char* name;
        bool bGoesOnWhileCWaits;
    } kCases[] = {
        {"B's put-back ends while C waits", true},
        {"B's put-back outlasts C's wait", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = tagtest::taggedSound(site.root(), u"partage.mp3"_s);
        const QByteArray original = fileBytes(file);
        // What C's save makes of the original, made on a copy of it.
        const QString reference = path(u"reference/partage.mp3"_s);
        QDir().mkpath(path(u"reference"_s));
        QFile::remove(reference);
        ASSERT_TRUE(QFile::copy(file, reference));
        {
            TagComponent tag;
            tag.ReadFile(reference, true);
            ASSERT_EQ(saveWhatWasRead(tag, path(u"reference"_s), reference), 0);
        }
        const QByteArray cWhole = fileBytes(reference);

        // C reads the sound first, then waits for the word to save.
        Signal cRead;
        Signal cGo;
        Signal cWaiting;
        Child stationC([&] {
            becomeStation(path(u"poste-c"_s));
            TagComponent tag;
            tag.ReadFile(file, true);
            cRead.send();
            if (!cGo.receive()) {
                return 16;
            }
            bool told = false;
            const platform::tags::SaveLock::WhileWaiting waiting([&] {
                if (!told) {
                    told = true;
                    cWaiting.send();
                }
            });
            const int code = saveWhatWasRead(tag, path(u"poste-c"_s), file);
            if (!told) {
                // Never waited: the test hears of it all the same.
                cWaiting.send();
                return code | 32;
            }
            return code;
        });
        ASSERT_TRUE(cRead.receive());

        Child stationA = tagtest::saveHeldHalfWay(site.root(), file, path(u"poste-a"_s));
        ASSERT_TRUE(stationA.stopped());
        ASSERT_TRUE(tagtest::killHeld(stationA));
        const QByteArray torn = fileBytes(file);
        ASSERT_NE(torn, original);

        Child stationB([&] {
            becomeStation(path(u"poste-b"_s));
            holdAt(ChangeStep::PlaybackChecked, 1);
            const platform::tags::SettledChange settled =
                platform::tags::settleInterruptedChange(file);
            return settled.outcome == platform::tags::SettledChange::Outcome::Undone ? 0 : 1;
        });
        ASSERT_TRUE(stationB.stopped());

        cGo.send();
        ASSERT_TRUE(cWaiting.receive());
        if (c.bGoesOnWhileCWaits) {
            ASSERT_TRUE(stationB.signal(SIGCONT));
            const int b = stationB.end();
            EXPECT_TRUE(WIFEXITED(b) && WEXITSTATUS(b) == 0);
            const int code = stationC.end();
            ASSERT_TRUE(WIFEXITED(code));
            EXPECT_EQ(WEXITSTATUS(code), 0);
            EXPECT_TRUE(fileBytes(file) == cWhole);
        } else {
            const int code = stationC.end();
            ASSERT_TRUE(WIFEXITED(code));
            // Refused whole, both tags, for another change under way: nothing of C was written.
            EXPECT_EQ(WEXITSTATUS(code), 1 | 2);
            EXPECT_TRUE(fileBytes(file) == torn);
            ASSERT_TRUE(stationB.signal(SIGCONT));
            const int b = stationB.end();
            EXPECT_TRUE(WIFEXITED(b) && WEXITSTATUS(b) == 0);
            EXPECT_TRUE(fileBytes(file) == original);
        }
        // mutagen reads the cover whole: the original's or C's.
        const QStringList lines =
            tagtest::python(tagtest::kMutagenReader, {file}).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_TRUE(
            lines.contains(c.bGoesOnWhileCWaits ? u"TIT2="_s + kThirdTitle : u"TIT2=Ancien"_s))
            << lines.join(u'\n').left(400).toStdString();
        EXPECT_TRUE(tagtest::setAsideJournals(site.root()).isEmpty());
        ASSERT_TRUE(QFile::remove(file));
    }
}

// A's in-place save is held after its ID3v1 write; another program (mutagen, which takes no lock
// of ours) sets a new title and adds a second picture in place; A goes on: A is refused with 75 for
// another program's write, and the file is mutagen's byte for byte (A's ID3v1 bytes, which mutagen
// wrote over, are not put back over its own).
TEST_F(TagSaveLockMeetingTest, AnInPlaceSaveLeavesAnotherProgramsWriteAsItFoundIt) {
    const QString file = tagtest::taggedSound(site.root(), u"partage.mp3"_s);
    Child a([&] {
        becomeStation(path(u"poste-a"_s));
        holdAt(ChangeStep::RangeWritten, 1);
        return tagtest::saveNewTitleAndCover(site.root(), file, u"Nouveau"_s);
    });
    ASSERT_TRUE(a.stopped());
    const QString rewrite = uR"(
import sys
from mutagen.id3 import ID3, TIT2, APIC
t = ID3(sys.argv[1])
t.add(TIT2(encoding=3, text='Titre de mutagen'))
t.add(APIC(encoding=3, mime='image/jpeg', type=0, desc='Seconde', data=b'\xff\xd8' + b'm' * 50000))
t.save(sys.argv[1])
print('saved')
)"_s;
    ASSERT_EQ(tagtest::python(rewrite, {file}).trimmed(), u"saved"_s);
    const QByteArray theirs = fileBytes(file);

    ASSERT_TRUE(a.signal(SIGCONT));
    const int code = a.end();
    ASSERT_TRUE(WIFEXITED(code));
    EXPECT_EQ(WEXITSTATUS(code), 75);
    EXPECT_TRUE(fileBytes(file) == theirs);
    EXPECT_FALSE(QFileInfo::exists(tagtest::journalOf(file)));
    EXPECT_TRUE(tagtest::setAsideJournals(site.root()).isEmpty());
    const QStringList lines = tagtest::python(tagtest::kMutagenReader, {file}).split(u'\n');
    EXPECT_TRUE(lines.contains(u"TIT2=Titre de mutagen"_s)) << lines.join(u'\n').toStdString();
}

// A's save is killed half-way; the sound is moved to another folder of the site (a rename in the
// same file system) before any station reads it. Station A, started again or not, reads it at its
// new place: it finds its journal by the sound's device and inode and puts the original back byte
// for byte; station B's "Tag mp3" then shows the original, with no box.
TEST_F(TagSaveLockMeetingTest, ASoundMovedAfterAKilledSaveIsPutBackByTheKilledStation) {
    const struct Case {
        const char* name;
        bool startFirst; // A's start settles its own kills before the reading
    } kCases[] = {
        {"A started again, then reading the sound", true},
        {"A reading the sound at once", false},
    };
    const QString stationA = path(u"poste-a"_s);
    const QString elsewhere = site.root() + u"/ailleurs"_s;
    QDir().mkpath(elsewhere);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = tagtest::taggedSound(site.root(), u"deplace.mp3"_s);
        const QByteArray original = fileBytes(file);
        Child a = tagtest::saveHeldHalfWay(site.root(), file, stationA);
        ASSERT_TRUE(a.stopped());
        ASSERT_TRUE(tagtest::killHeld(a));
        ASSERT_NE(fileBytes(file), original);
        const QString moved = elsewhere + u"/deplace.mp3"_s;
        ASSERT_EQ(
            ::rename(QFile::encodeName(file).constData(), QFile::encodeName(moved).constData()), 0);

        const int code = tagtest::inChild([&] {
            becomeStation(stationA);
            if (c.startFirst) {
                static_cast<void>(platform::tags::settleAllInterruptedChanges());
            }
            return platform::tags::settleInterruptedChange(moved).outcome ==
                           platform::tags::SettledChange::Outcome::Undone
                       ? 0
                       : 1;
        });
        ASSERT_TRUE(WIFEXITED(code));
        EXPECT_EQ(WEXITSTATUS(code), 0);
        EXPECT_TRUE(fileBytes(moved) == original);

        boxes.clear();
        w->TxtMp3File.setText(QString());
        FrmTagMP3::openForFile(moved, nullptr);
        EXPECT_EQ(w->TexteTitre->text(), u"Ancien"_s);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(tagtest::setAsideJournals(site.root()).isEmpty());
        w->TxtMp3File.setText(QString());
        ASSERT_TRUE(QFile::remove(moved));
    }
}

// ---- The rule of a network file system's locks
// -----------------------------------------------

constexpr char kChildFile[] = "FEEDMILL_TAG_SAVE_CHILD_FILE";
constexpr char kChildTitle[] = "FEEDMILL_TAG_SAVE_CHILD_TITLE";

// The child: puts back what a killed save left, if anything, and saves the title given (a long one
// copies the whole file); says whether the shim is loaded in it, then its result.
TEST(TagSaveChild, Act) {
    const QString file = qEnvironmentVariable(kChildFile);
    if (file.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    QFile maps(u"/proc/self/maps"_s);
    const bool shim = maps.open(QIODevice::ReadOnly) &&
                      maps.readAll().contains(QFile::encodeName(testsupport::nfsLockShimPath()));
    testsupport::sayToParent(shim ? "shim" : "plain");
    int code = 0;
    try {
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.setV1Title(u"Partout"_s);
        tag.WriteID3v1(file);
        tag.SetFrame(u"TIT2"_s, qEnvironmentVariable(kChildTitle));
        tag.WriteID3v2(file);
    } catch (const ControlError& e) {
        code = e.number();
    }
    testsupport::sayToParent("saved " + QByteArray::number(code));
}

using TagSaveUnderNetworkLocks = tagtest::TagWindowTest;

// The same save, in a station that meets the network rule (flock(LOCK_EX) on a file open for
// reading only fails with EBADF) and in one that does not, on two copies of one sound: the same
// bytes, and no exclusive lock was ever asked on a file open for reading only.
TEST_F(TagSaveUnderNetworkLocks, ASaveDoesWhatItDoesWithoutTheRule) {
    const struct Case {
        const char* name;
        QString title;
        bool killedBefore; // a save killed half-way, put back by the reading
    } kCases[] = {
        {"a title that fits, written in place", u"Court"_s, false},
        {"a title longer than the room, the whole file copied", u"Long "_s.repeated(4000), false},
        {"a killed save put back, then a save in place", u"Court"_s, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QByteArray result[2];
        for (const bool underRule : {false, true}) {
            const QString folder = path(underRule ? u"nfs"_s : u"local"_s);
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            const QString file = tagtest::taggedSound(folder, u"son.mp3"_s);
            const QByteArray original = fileBytes(file);
            if (c.killedBefore) {
                Child a = tagtest::saveHeldHalfWay(folder, file);
                ASSERT_TRUE(a.stopped());
                ASSERT_TRUE(tagtest::killHeld(a));
                ASSERT_NE(fileBytes(file), original);
            }
            const QString refusals = folder + u"/../refus-"_s + (underRule ? u"nfs"_s : u"local"_s);
            QFile::remove(refusals);
            QList<std::pair<QString, QString>> env{{QString::fromLatin1(kChildFile), file},
                                                   {QString::fromLatin1(kChildTitle), c.title}};
            if (underRule) {
                env += testsupport::nfsLockShimEnvironment(refusals);
            }
            testsupport::TestChild child(u"TagSaveChild.Act"_s, env);
            EXPECT_EQ(child.next(), underRule ? "shim" : "plain");
            EXPECT_EQ(child.next(), "saved 0");
            ASSERT_TRUE(child.process().waitForFinished());
            EXPECT_TRUE(testsupport::endedWithCodeZero(child.process()))
                << testsupport::howItEnded(child.process()).toStdString();
            EXPECT_FALSE(QFile::exists(refusals)) << "an exclusive lock asked on a read-only file";
            result[underRule ? 1 : 0] = fileBytes(file);
            EXPECT_TRUE(tagtest::python(tagtest::kMutagenReader, {file})
                            .split(u'\n')
                            .contains(u"TIT2="_s + c.title));
        }
        EXPECT_TRUE(result[0] == result[1]);
    }
}

} // namespace
