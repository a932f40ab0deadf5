// Two programs meeting on one sound: two saves at once never mix (the second waits for the first
// or is refused whole, the file untouched); a save that copies the sound replaces only the file
// it copied; and a save killed at one station is seen, refused and put back by every other
// station of the site, whose data folder holds no record of it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <csignal>
#include <functional>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_protocol.h"
#include "platform/controls/control_error.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/tags/save_refusal.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_journal.h"
#include "signal_child.h"
#include "site_users.h"
#include "station_child.h"
#include "tag_change.h"
#include "tag_window_fixture.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::ChangeStep;
using platform::tags::TagComponent;
using tagtest::fileBytes;
using tagtest::inChild;
using tagtest::journalOf;
using tagtest::killAt;
using tagtest::writeFile;

namespace {

using tagtest::becomeStation;
using tagtest::Child;
using tagtest::holdAt;
using tagtest::Signal;

const QString kLongTitle = u"Un titre bien plus long que la place du tag "_s.repeated(400);

class TagSaveMeetingTest : public tagtest::TagWindowTest {
protected:
    // A sound of three seconds with both tags titled "Ancien" and a 2 MB cover of distinct bytes,
    // and the MD5 of that cover as mutagen gives it.
    QString bigCoverSound(const QString& name) {
        const QString file = path(name);
        tagtest::makeMp3(file, 3);
        QByteArray cover("\xFF\xD8\xFF\xE0");
        for (quint32 i = 0; cover.size() < 2 * 1024 * 1024; ++i) {
            cover.append(static_cast<char>((i * 2654435761u) >> 24));
        }
        const QString image = path(u"pochette.jpg"_s);
        writeFile(image, cover);
        TagComponent tag;
        tag.setV1Title(u"Ancien"_s);
        tag.WriteID3v1(file);
        tag.SetFrame(u"TIT2"_s, u"Ancien"_s);
        tag.Pictures().Add(image, u"Pochette"_s);
        tag.WriteID3v2(file);
        QFile::remove(image);
        return file;
    }

    // The ID3v2 title and the cover's line as mutagen reads them.
    static QString titleAndCover(const QString& file) {
        QString title;
        QString cover;
        for (const QString& line :
             tagtest::python(tagtest::kTagsAndV1Reader, {file}).split(u'\n')) {
            if (line.startsWith(u"TIT2="_s)) {
                title = line.mid(5);
            }
            if (line.startsWith(u"APIC="_s)) {
                cover = line.mid(5);
            }
        }
        return (title == kLongTitle ? u"<long>"_s : title) + u" | "_s + cover;
    }

    // A short title saved as the window saves it: the ID3v1 tag, then the ID3v2 tag in place.
    static int saveShortTitle(const QString& file) {
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.setV1Title(u"Court"_s);
        tag.WriteID3v1(file);
        tag.SetFrame(u"TIT2"_s, u"Court"_s);
        tag.WriteID3v2(file);
        return 0;
    }

    // The second program: reads the sound, says so, waits for `go`, then saves a title longer than
    // the tag's room. Its code: 0 when both tags were written; bit 1 (ID3v1) and bit 2 (ID3v2) for
    // a write refused because another change is under way, 4 and 8 for any other failure.
    static int readThenSaveLongTitle(const QString& file, const Signal& read, Signal& go) {
        TagComponent tag;
        tag.ReadFile(file, true);
        read.send();
        if (!go.receive()) {
            return 16;
        }
        int code = 0;
        const auto step = [&](const std::function<void()>& write, int refused, int failed) {
            try {
                write();
            } catch (const ControlError& e) {
                code |=
                    e.number() == 75 && e.description().contains(u"under way"_s) ? refused : failed;
            }
        };
        tag.setV1Title(kLongTitle);
        step([&] { tag.WriteID3v1(file); }, 1, 4);
        tag.SetFrame(u"TIT2"_s, kLongTitle);
        step([&] { tag.WriteID3v2(file); }, 2, 8);
        return code;
    }
};

// ---- Two saves of one sound
// ----------------------------------------------------------------------

// Program B reads the sound; program A saves a short title in place and is held in its change; B
// saves a title longer than the tag's room, which rewrites the whole file. B waits for A's change
// to end, or is refused whole when it waits in vain: the sound ends as A's whole save or as B's
// whole save after A's, every frame and the cover whole, and nothing is left pending.
TEST_F(TagSaveMeetingTest, TwoSavesOfOneSoundLeaveOneWholeSave) {
    const struct Case {
        const char* name;
        ChangeStep holdAt; // A's step held, at its count-th report
        int count;
        bool goesOnWhileBWaits; // A is let go as soon as B saves, else only once B has ended
        bool otherStation;      // B has a data folder of its own
    } kCases[] = {
        {"A held once its ID3v1 is written, B waits in vain", ChangeStep::RangeWritten, 1, false,
         false},
        {"A held half-way through its ID3v2, B of another station waits in vain",
         ChangeStep::RangeWritten, 2, false, true},
        {"A held with its ID3v2 journalled, A goes on while B waits", ChangeStep::RangeJournalled,
         1, true, false},
        {"A held once its ID3v1 is written, A goes on while B of another station waits",
         ChangeStep::RangeWritten, 1, true, true},
    };
    const QString file = bigCoverSound(u"son.mp3"_s);
    const QByteArray original = fileBytes(file);
    const QString coverRead = titleAndCover(file).section(u" | "_s, 1);
    const QString stationB = path(u"poste-b"_s);

    // What each whole save leaves: A's alone, and B's made after A's from B's reading before it.
    const QString reference = path(u"reference.mp3"_s);
    writeFile(reference, original);
    ASSERT_EQ(inChild([&] { return saveShortTitle(reference); }), 0);
    const QByteArray savedByA = fileBytes(reference);
    ASSERT_TRUE(QFile::remove(reference));
    writeFile(reference, original);
    {
        Signal read;
        Signal go;
        Child b([&] { return readThenSaveLongTitle(reference, read, go); });
        ASSERT_TRUE(read.receive());
        ASSERT_EQ(inChild([&] { return saveShortTitle(reference); }), 0);
        go.send();
        ASSERT_EQ(b.end(), 0);
    }
    const QByteArray savedByBAfterA = fileBytes(reference);
    ASSERT_TRUE(QFile::remove(reference));
    ASSERT_GT(savedByBAfterA.size(), original.size()) << "B's save rewrites the whole file";
    ASSERT_NE(savedByA, original);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(file));
        writeFile(file, original);
        Signal read;
        Signal go;
        Child b([&] {
            if (c.otherStation) {
                becomeStation(stationB);
            }
            return readThenSaveLongTitle(file, read, go);
        });
        ASSERT_TRUE(read.receive());
        Child a([&] {
            holdAt(c.holdAt, c.count);
            return saveShortTitle(file);
        });
        ASSERT_TRUE(a.stopped());
        go.send();
        int bStatus = 0;
        if (c.goesOnWhileBWaits) {
            ASSERT_TRUE(a.signal(SIGCONT));
            bStatus = b.end();
        } else {
            bStatus = b.end();
            ASSERT_TRUE(a.signal(SIGCONT));
        }
        const int aStatus = a.end();
        ASSERT_TRUE(WIFEXITED(aStatus));
        EXPECT_EQ(WEXITSTATUS(aStatus), 0) << "A's save goes through whole";
        ASSERT_TRUE(WIFEXITED(bStatus));
        const int bCode = WEXITSTATUS(bStatus);
        // B's save is whole or refused whole, and a refusal says why.
        ASSERT_TRUE(bCode == 0 || bCode == 3) << bCode;
        if (!c.goesOnWhileBWaits) {
            EXPECT_EQ(bCode, 3) << "A held its change all the while";
        }
        const QByteArray now = fileBytes(file);
        if (bCode == 3) {
            EXPECT_TRUE(now == savedByA) << "A's whole save";
            EXPECT_EQ(titleAndCover(file), u"Court | "_s + coverRead);
        } else {
            EXPECT_TRUE(now == savedByBAfterA) << "B's whole save after A's";
            EXPECT_EQ(titleAndCover(file), u"<long> | "_s + coverRead);
        }
        // Nothing pending: no road refuses the sound, no journal or copy is left.
        EXPECT_FALSE(QFileInfo::exists(journalOf(file)));
        EXPECT_TRUE(tags::settleBeforeReading(-1, file));
        EXPECT_EQ(QDir(site.root()).entryList({u".son.mp3*"_s}, QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_TRUE(fileBytes(file) == now);
    }
}

// ---- A save that copies the sound
// ----------------------------------------------------------------

// A save that rewrites the whole file (its ID3v1 tag written in place first) is held once its
// copy is whole; another program meanwhile puts another recording at the name, deletes it, or
// writes the sound in place. The save fails with 75 and says why; the name holds what the other
// program left, byte for byte, and no sound is brought back.
TEST_F(TagSaveMeetingTest, ACopySaveReplacesOnlyTheFileItCopied) {
    const QString file = path(u"copie.mp3"_s);
    const QString other = path(u"autre-enregistrement.mp3"_s);
    const struct Case {
        const char* name;
        std::function<void()> meanwhile;
        const char* why; // words of the failure
    } kCases[] = {
        {"another recording moved onto the name",
         [&] {
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                QFile::encodeName(file).constData()),
                       0);
         },
         "another file took its name"},
        {"the sound deleted", [&] { ASSERT_TRUE(QFile::remove(file)); }, "deleted"},
        {"the sound's audio written in place",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(f.size() / 2));
             ASSERT_EQ(f.write(QByteArray(1000, 'Z')), 1000);
         },
         "another program wrote the file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString made = tagtest::taggedSound(site.root(), u"copie.mp3"_s);
        ASSERT_EQ(made, file);
        const QByteArray original = fileBytes(file);
        tagtest::makeSound(other, {u"-c:a"_s, u"libmp3lame"_s}, 2);
        const QByteArray recording = fileBytes(other);
        Child save([&] {
            TagComponent tag;
            tag.ReadFile(file, true);
            tag.setV1Title(u"Nouveau"_s);
            tag.WriteID3v1(file);
            tag.SetFrame(u"TIT2"_s, kLongTitle);
            holdAt(ChangeStep::CopyWhole, 1);
            try {
                tag.WriteID3v2(file);
            } catch (const ControlError& e) {
                return e.number() == 75 && e.description().contains(QString::fromLatin1(c.why)) ? 0
                                                                                                : 2;
            }
            return 1;
        });
        ASSERT_TRUE(save.stopped());
        ASSERT_NO_FATAL_FAILURE(c.meanwhile());
        // What the other program left.
        QByteArray left;
        if (QFileInfo::exists(file)) {
            left = fileBytes(file);
        }
        ASSERT_TRUE(save.signal(SIGCONT));
        const int status = save.end();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save fails and says why";
        if (left.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(file)) << "no sound brought back";
        } else if (left == recording) {
            EXPECT_TRUE(fileBytes(file) == recording);
        } else {
            // The save's own ID3v1 write goes back; the other program's bytes stay.
            QByteArray expected = original;
            expected.replace(original.size() / 2, 1000, QByteArray(1000, 'Z'));
            EXPECT_TRUE(fileBytes(file) == expected);
        }
        // Neither the copy nor a journal is left beside it.
        EXPECT_EQ(QDir(site.root()).entryList({u".copie.mp3*"_s}, QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_EQ(QDir(platform::tags::siteJournalFolder(site.root()))
                      .entryList({u"*.tag-journal"_s}, QDir::Files),
                  QStringList());
        QFile::remove(file);
        QFile::remove(other);
    }
}

// ---- A save killed at one station
// ----------------------------------------------------------------

// Station A (its own data folder) saves a new title and cover in place and is held, killed, or
// killed and its record then damaged. Station B, this process with another data folder, finds the
// record beside the sound: while A's change is under way or the record cannot be read, the "Tag
// mp3" window shows no field of the torn tag and every road refuses the sound; otherwise, and once
// A is gone, B puts the original back byte for byte.
TEST_F(TagSaveMeetingTest, ASaveKilledAtOneStationIsSeenAndPutBackByAnother) {
    enum class Then { Held, Killed, RecordDamaged };
    const struct Case {
        const char* name;
        Then then;
    } kCases[] = {
        {"A's save held half-way through its ID3v2", Then::Held},
        {"A's save killed half-way through its ID3v2", Then::Killed},
        {"A's save killed, its record then damaged", Then::RecordDamaged},
    };
    const QString stationA = path(u"poste-a"_s);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = tagtest::taggedSound(site.root(), u"partage.mp3"_s);
        const QByteArray original = fileBytes(file);
        Child a = tagtest::saveHeldHalfWay(site.root(), file, stationA);
        ASSERT_TRUE(a.stopped());
        if (c.then != Then::Held) {
            ASSERT_TRUE(tagtest::killHeld(a));
        }
        const QByteArray torn = fileBytes(file);
        ASSERT_NE(torn, original);
        // The record is beside the sound, not in either station's data folder.
        const QString record = journalOf(file);
        ASSERT_TRUE(record.startsWith(platform::tags::siteJournalFolder(site.root())))
            << record.toStdString();
        ASSERT_TRUE(QFileInfo::exists(record));
        EXPECT_TRUE(QDir(stationA + u"/feedmill/tag-journals"_s)
                        .entryList({u"*.tag-journal"_s}, QDir::Files)
                        .isEmpty());
        if (c.then == Then::RecordDamaged) {
            QByteArray bytes = fileBytes(record);
            bytes[60] = static_cast<char>(bytes[60] ^ 0x5A);
            writeFile(record, bytes);
        }

        if (c.then == Then::Killed) {
            // B's first look puts the original back: no field of the torn tag is ever shown.
            boxes.clear();
            w->TxtMp3File.setText(QString());
            FrmTagMP3::openForFile(file, nullptr);
            EXPECT_EQ(w->TexteTitre->text(), u"Ancien"_s);
            EXPECT_TRUE(boxes.empty());
        } else {
            // Every road of B refuses the sound, again and again, and leaves it as it is.
            for (int again = 0; again < 2; ++again) {
                boxes.clear();
                w->TxtMp3File.setText(QString());
                FrmTagMP3::openForFile(file, nullptr);
                EXPECT_EQ(w->TexteTitre->text(), QString());
                EXPECT_EQ(w->lstImages->topLevelItemCount(), 0);
                EXPECT_FALSE(w->CommandEnregistrer->isEnabled());
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_TRUE(boxes[0].prompt.contains(u"n'est pas lu"_s))
                    << boxes[0].prompt.toStdString();
                // A's save held is another save under way, not a torn tag; killed, it is torn.
                EXPECT_EQ(boxes[0].prompt.contains(u"un autre enregistrement de ses tags est en "
                                                   u"cours"_s),
                          c.then == Then::Held)
                    << boxes[0].prompt.toStdString();
                EXPECT_NE(boxes[0].prompt.contains(u"incomplet"_s), c.then == Then::Held);
                EXPECT_FALSE(tags::settleBeforeReading(-1, file));
                TagComponent tag;
                tag.setV1Title(u"Autre"_s);
                EXPECT_THROW(tag.WriteID3v1(file), ControlError);
                EXPECT_TRUE(fileBytes(file) == torn);
            }
            if (c.then == Then::RecordDamaged) {
                // Set aside beside the sound, for every station, and kept byte for byte.
                const QStringList aside = tagtest::setAsideJournals(site.root());
                ASSERT_EQ(aside.size(), 1);
                EXPECT_TRUE(aside[0].startsWith(platform::tags::siteJournalFolder(site.root())));
                ASSERT_TRUE(QFile::remove(aside[0]));
                ASSERT_TRUE(QFile::remove(file));
                continue;
            }
            // A is killed where it was held: B then puts the original back.
            ASSERT_TRUE(a.signal(SIGKILL));
            ASSERT_TRUE(tagtest::killedBySigkill(a.end()));
            boxes.clear();
            w->TxtMp3File.setText(QString());
            FrmTagMP3::openForFile(file, nullptr);
            EXPECT_EQ(w->TexteTitre->text(), u"Ancien"_s);
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_TRUE(fileBytes(file) == original);
        EXPECT_FALSE(QFileInfo::exists(record));
        EXPECT_EQ(tagtest::titlesRead(file), tagtest::sameTitle(u"Ancien"_s));
        ASSERT_TRUE(QFile::remove(file));
    }
}

// The same record healed by a station of another user of the site's group: station A, root with
// the strictest umask, is killed in its save of a sound of the group's shared folder; station B,
// an ordinary user of that group with its own data folder, puts the original back.
TEST_F(TagSaveMeetingTest, AStationOfAnotherUserOfTheGroupPutsTheOriginalBack) {
    ASSERT_EQ(::geteuid(), 0u) << "the stations run as two users";
    constexpr uid_t kUserB = 65533;
    constexpr gid_t kGroup = 65533;
    const QString shared = path(u"partage"_s);
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(testsupport::openFoldersUpTo(shared, site.root()));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    const QString file = tagtest::taggedSound(shared, u"son.mp3"_s);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    const QByteArray original = fileBytes(file);

    ASSERT_TRUE(tagtest::killedBySigkill(inChild([&] {
        ::umask(077);
        becomeStation(path(u"poste-a"_s));
        killAt(ChangeStep::RangeWritten, 2);
        return tagtest::saveNewTitleAndCover(shared, file, u"Nouveau"_s);
    })));
    const QString record = journalOf(file);
    ASSERT_TRUE(record.startsWith(platform::tags::siteJournalFolder(shared)))
        << record.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(record).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 0060, 0060u) << "the group reads and writes the record";
    ASSERT_NE(fileBytes(file), original);

    const QString stationB = path(u"poste-b"_s);
    ASSERT_TRUE(QDir().mkpath(stationB));
    ASSERT_EQ(::chown(QFile::encodeName(stationB).constData(), kUserB, kGroup), 0);
    const int status = inChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kGroup) != 0 || ::setuid(kUserB) != 0) {
            return 126;
        }
        becomeStation(stationB);
        return tags::settleBeforeReading(-1, file) ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fileBytes(file) == original);
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_EQ(tagtest::titlesRead(file), tagtest::sameTitle(u"Ancien"_s));
}

// A user outside the site's group who may still write a sound of the group's (its owner, an
// account set up wrong) saves a title longer than the tag's room: the new file could not be given
// the group, so the other stations of the group could no longer read the sound. The save is
// refused as a file this user may not change, and the sound stays the group's, byte for byte.
TEST_F(TagSaveMeetingTest, ASaveThatCannotKeepTheSoundsGroupIsRefusedWhole) {
    ASSERT_EQ(::geteuid(), 0u) << "the station runs as another user";
    constexpr uid_t kOutsider = testsupport::SiteUsers::outsideUser;
    constexpr gid_t kOutsiderGroup = testsupport::SiteUsers::outsideGroup;
    constexpr gid_t kGroup = 65533;
    const QString shared = path(u"partage"_s);
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(testsupport::openFoldersUpTo(shared, site.root()));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kOutsider, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    const QString file = tagtest::taggedSound(shared, u"son.mp3"_s);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOutsider, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    // Root's journal folder of the sound's drive, which this user outside the group cannot open
    // (a reading would then refuse the sound as one whose journal it cannot tell): none yet.
    const QString journals = platform::tags::siteJournalFolder(shared);
    ASSERT_TRUE(QDir(journals).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_TRUE(QDir(journals).removeRecursively());
    const QByteArray original = fileBytes(file);
    const QString station = path(u"poste-c"_s);
    ASSERT_TRUE(QDir().mkpath(station));
    ASSERT_EQ(::chown(QFile::encodeName(station).constData(), kOutsider, kOutsiderGroup), 0);

    const int status = inChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOutsiderGroup) != 0 ||
            ::setuid(kOutsider) != 0) {
            return 126;
        }
        becomeStation(station);
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.SetFrame(u"TIT2"_s, kLongTitle);
        try {
            tag.WriteID3v2(file);
        } catch (const ControlError& e) {
            const bool said =
                platform::tags::refusalOf(e) == platform::tags::SaveRefusal::FileNotWritable &&
                e.description().contains(u"cannot be kept"_s);
            return said ? 3 : 4;
        }
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "0: saved, 4: refused for another cause";
    EXPECT_TRUE(fileBytes(file) == original);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(QDir(shared).entryList({u".son.mp3.fmtmp-*"_s}, QDir::Files | QDir::Hidden),
              QStringList())
        << "no copy left";
    EXPECT_EQ(tagtest::titlesRead(file), tagtest::sameTitle(u"Ancien"_s));
}

} // namespace
