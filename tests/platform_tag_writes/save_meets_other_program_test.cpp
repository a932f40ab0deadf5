// An in-place save meeting another program (mutagen, eyeD3, id3v2), which takes no lock of ours,
// at the moments a save is slowest: once a range's old bytes are journalled and before the range
// is written. And a save whose sound is moved, renamed or replaced between its ID3v1 and its ID3v2
// write. Either way the other program's file stays as it left it, the save takes back the bytes it
// wrote, and it is refused with 75 in the words of a sound changed, moved or deleted meanwhile.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/tags/save_refusal.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_journal.h"
#include "station_child.h"
#include "tag_change.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;
using platform::tags::ChangeStep;
using tagtest::Child;
using tagtest::fileBytes;

namespace {

// Another program that writes the sound: its title, and its write.
struct OtherTagger {
    const char* name;
    QString title;
    std::function<void(const QString&)> write;
};

const OtherTagger kMutagen{"mutagen", u"Titre de mutagen"_s, [](const QString& file) {
                               // A new title and a second picture, in place.
                               EXPECT_EQ(tagtest::python(uR"(
import sys
from mutagen.id3 import ID3, TIT2, APIC
t = ID3(sys.argv[1])
t.add(TIT2(encoding=3, text='Titre de mutagen'))
t.add(APIC(encoding=3, mime='image/jpeg', type=0, desc='Seconde', data=b'\xff\xd8' + b'm' * 50000))
t.save(sys.argv[1])
print('saved')
)"_s,
                                                         {file}),
                                         u"saved"_s);
                           }};
const OtherTagger kEyeD3{"eyeD3", u"Titre d'eyeD3"_s, [](const QString& file) {
                             const testsupport::ToolRun run = testsupport::runToolApart(
                                 u"eyeD3"_s, {u"--no-color"_s, u"-t"_s, u"Titre d'eyeD3"_s, file});
                             EXPECT_EQ(run.code, 0) << run.err.toStdString();
                         }};
const OtherTagger kId3v2{"id3v2", u"Titre d'id3v2"_s, [](const QString& file) {
                             const testsupport::ToolRun run = testsupport::runToolApart(
                                 u"id3v2"_s, {u"-t"_s, u"Titre d'id3v2"_s, file});
                             EXPECT_EQ(run.code, 0) << run.err.toStdString();
                         }};

struct stat fileStat(const QString& file) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
    return st;
}

// What a save that wrote `ours` into the ID3v1 tag at `v1` and took its bytes back leaves once
// another program left `theirs`: the other program's bytes, and the old ID3v1 tag where the same
// file still held the save's own there.
QByteArray afterTakingBack(const QByteArray& original, const QByteArray& ours, qint64 v1,
                           const QByteArray& theirs, bool sameFile) {
    QByteArray expected = theirs;
    if (sameFile && !ours.isEmpty() && theirs.mid(v1, ours.size()) == ours) {
        expected.replace(v1, ours.size(), original.mid(v1, ours.size()));
    }
    return expected;
}

// The title mutagen reads.
QString mutagenTitleOf(const QString& file) {
    for (const QString& line : tagtest::python(tagtest::kMutagenReader, {file}).split(u'\n')) {
        if (line.startsWith(u"TIT2="_s)) {
            return line.mid(5);
        }
    }
    return {};
}

// The program's leftovers beside `file`: journals of its folder and hidden copies.
QStringList leftoversBeside(const QString& folder) {
    return QDir(platform::tags::siteJournalFolder(folder))
               .entryList({u"*.tag-journal"_s}, QDir::Files) +
           QDir(folder).entryList({u".*.fmtmp-*"_s}, QDir::Files | QDir::Hidden);
}

using SaveMeetsOtherProgramTest = tagtest::TagWindowTest;

// Station A saves a new title and cover in place and is held once a range's old bytes are in its
// journal: the first range (the ID3v1 tag), or the ID3v2 tag's after the ID3v1 tag is written.
// Another program writes the sound meanwhile. A goes on: it is refused with 75, the file is the
// other program's byte for byte (but for A's own ID3v1 bytes where they are still A's, which go
// back), and no journal or copy is left.
TEST_F(SaveMeetsOtherProgramTest, AnInPlaceSaveLooksForAnotherProgramsWriteJustBeforeEachRange) {
    const struct Hold {
        const char* name;
        ChangeStep step;
        bool v1Written;
    } kHolds[] = {
        {"held once its journal is named, before its first range", ChangeStep::JournalNamed, false},
        {"held once its ID3v2 range is journalled, its ID3v1 written", ChangeStep::RangeJournalled,
         true},
    };
    const QString folder = path(u"partage"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Hold& hold : kHolds) {
        for (const OtherTagger* other : {&kMutagen, &kEyeD3, &kId3v2}) {
            SCOPED_TRACE(std::string(hold.name) + ", " + other->name);
            const QString file = tagtest::taggedSound(folder, u"son.mp3"_s);
            const QByteArray original = fileBytes(file);
            const qint64 v1 = original.size() - 128;
            Child a([&] {
                tagtest::holdAt(hold.step, 1);
                return tagtest::saveNewTitleAndCover(folder, file, u"Nouveau"_s);
            });
            ASSERT_TRUE(a.stopped());
            const QByteArray atHold = fileBytes(file);
            ASSERT_EQ(atHold.mid(v1) != original.mid(v1), hold.v1Written);
            const struct stat before = fileStat(file);

            other->write(file);
            const QByteArray theirs = fileBytes(file);
            const struct stat after = fileStat(file);
            ASSERT_NE(theirs, atHold) << "the other program wrote the sound";

            ASSERT_TRUE(a.signal(SIGCONT));
            const int status = a.end();
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 75);
            EXPECT_TRUE(fileBytes(file) ==
                        afterTakingBack(original, hold.v1Written ? atHold.mid(v1) : QByteArray(),
                                        v1, theirs, after.st_ino == before.st_ino))
                << "the other program's file";
            EXPECT_EQ(mutagenTitleOf(file), other->title);
            EXPECT_EQ(leftoversBeside(folder), QStringList());
            ASSERT_TRUE(QFile::remove(file));
        }
    }
}

// Station B's window saves a new title; between its ID3v1 write and its ID3v2 write the sound is
// moved to another folder, renamed, or replaced (a copy moved onto its name, id3v2's rewrite). The
// save is refused whole and its box says the sound was moved or changed meanwhile; the sound is
// as the other action left it, with no half of the save in it, wherever it now lies.
TEST_F(SaveMeetsOtherProgramTest, ASoundMovedOrReplacedBetweenItsTwoTagsIsOneRefusedChange) {
    const QString folder = path(u"emissions"_s);
    const QString elsewhere = path(u"ailleurs"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString file = folder + u"/son.mp3"_s;
    const QString backup = path(u"copie-de-son.mp3"_s);
    const struct Case {
        const char* name;
        QString movedTo;           // where the sound the save read lies after
        std::function<void()> act; // the other action, between the two writes
    } kCases[] = {
        {"moved to another folder by mv", elsewhere + u"/son.mp3"_s,
         [&] {
             EXPECT_EQ(testsupport::runToolApart(u"mv"_s, {file, elsewhere + u"/son.mp3"_s}).code,
                       0);
         }},
        {"renamed in its folder", folder + u"/renomme.mp3"_s,
         [&] {
             EXPECT_EQ(::rename(QFile::encodeName(file).constData(),
                                QFile::encodeName(folder + u"/renomme.mp3"_s).constData()),
                       0);
         }},
        {"replaced by a copy moved onto its name", QString(),
         [&] {
             const QString copy = folder + u"/copie.tmp"_s;
             EXPECT_EQ(testsupport::runToolApart(u"cp"_s, {backup, copy}).code, 0);
             EXPECT_EQ(testsupport::runToolApart(u"mv"_s, {copy, file}).code, 0);
         }},
        {"rewritten by id3v2", QString(), [&] { kId3v2.write(file); }},
    };
    // In place where the folder takes no new file (the ID3v1 tag written, under its journal), and
    // in a new version of the sound elsewhere (the ID3v1 tag kept for it, nothing written yet).
    for (const bool inPlace : {true, false})
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(inPlace ? "in place" : "a new version beside the sound");
            platform::tags::setSavesInPlace(inPlace);
            ASSERT_EQ(tagtest::taggedSound(folder, u"son.mp3"_s), file);
            const QByteArray original = fileBytes(file);
            const qint64 v1 = original.size() - 128;
            tagtest::writeFile(backup, original);
            boxes.clear();
            w->TxtMp3File.setText(QString());
            FrmTagMP3::openForFile(file, nullptr);
            ASSERT_EQ(w->TexteTitre->text(), u"Ancien"_s);
            w->TexteTitre->setText(u"Nouveau"_s);

            // The other action runs once the ID3v1 tag is written, before the ID3v2 write begins.
            QByteArray ours;
            struct stat before {};
            QByteArray theirs;
            bool sameFile = false;
            const ChangeStep between = inPlace ? ChangeStep::RangeWritten : ChangeStep::ID3v1Kept;
            platform::tags::setChangeStepWatcher([&, acted = false](ChangeStep step) mutable {
                if (step != between || acted) {
                    return;
                }
                acted = true;
                ours = fileBytes(file).mid(v1);
                before = fileStat(file);
                c.act();
                if (c.movedTo.isEmpty()) {
                    theirs = fileBytes(file);
                    sameFile = fileStat(file).st_ino == before.st_ino;
                }
            });
            w->CommandEnregistrer->click();
            platform::tags::setChangeStepWatcher({});
            ASSERT_FALSE(ours.isEmpty()) << "the other action ran between the two writes";
            // In place the ID3v1 tag was written; beside, nothing is until the ID3v2 write.
            ASSERT_EQ(ours != original.mid(v1), inPlace);

            EXPECT_EQ(tag().lastRefusal(), platform::tags::SaveRefusal::ChangedMeanwhile);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].prompt.contains(u"déplacé"_s)) << boxes[0].prompt.toStdString();
            if (!c.movedTo.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(file));
                EXPECT_TRUE(fileBytes(c.movedTo) == original) << "no half of the save";
                EXPECT_EQ(tagtest::titlesRead(c.movedTo), tagtest::sameTitle(u"Ancien"_s));
                ASSERT_TRUE(QFile::remove(c.movedTo));
            } else {
                EXPECT_TRUE(fileBytes(file) ==
                            afterTakingBack(original, ours, v1, theirs, sameFile))
                    << "as the other action left it";
                EXPECT_NE(mutagenTitleOf(file), u"Nouveau"_s);
                ASSERT_TRUE(QFile::remove(file));
            }
            EXPECT_EQ(leftoversBeside(folder), QStringList());
            w->TxtMp3File.setText(QString());
        }
}

} // namespace
