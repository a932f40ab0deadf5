// The journal of in-place tag saves: a save killed at any step, and a playback killed at any step,
// leave the old file or the new one; a file written since by anyone else is never undone; every
// link of a file finds its journal; an older version's journal is set aside; only the program's
// own hidden files are ever removed; and a failed save leaves both tags old.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_protocol.h"
#include "platform/controls/control_error.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/tags/tag_journal.h"
#include "platform/win/folder_names.h"
#include "platform/win/whole_file.h"
#include "station_child.h"
#include "tag_change.h"
#include "tag_files.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::ChangeStep;
using platform::tags::SettledChange;
using platform::tags::TagComponent;
using tagtest::inChild;
using tagtest::journalOf;
using tagtest::killAt;
using tagtest::killedBySigkill;
using tagtest::overwriteStart;
using tagtest::python;
using tagtest::sameTitle;
using tagtest::setAsideJournals;
using tagtest::tagEnd;
using tagtest::titlesRead;
using tagtest::writeFile;

namespace {

class TagJournalTest : public testsupport::TestSiteFixture {
protected:
    QString path(const QString& name) const { return site.root() + u"/"_s + name; }

    // A sound with both tags titled "Ancien" and a 300 KB cover, room to spare in its tag.
    QString taggedSound(const QString& name, bool withV1 = true) {
        return tagtest::taggedSound(site.root(), name, withV1);
    }

    // A save as the window makes it: the ID3v1 tag, then an ID3v2 tag that fits the old one's
    // room, with a new cover of the same size.
    int save(const QString& file, const QString& title = u"Nouveau"_s) {
        return tagtest::saveNewTitleAndCover(site.root(), file, title);
    }

    std::vector<SettledChange> settled;
    void SetUp() override {
        platform::tags::setSettledChangeReporter(
            [this](const SettledChange& s) { settled.push_back(s); });
    }
};

// ---- Kills at each step
// --------------------------------------------------------------------------

TEST_F(TagJournalTest, AKillAtAnyStepOfASaveOrOfItsPlaybackLeavesTheOldFileOrTheNewOne) {
    const struct Case {
        const char* name;
        bool withV1;         // the file has an ID3v1 tag before (else the save adds one)
        ChangeStep killAt;   // the save's step killed
        int count;           // at its count-th report
        qint64 tornCut;      // > 0: the ID3v2 range new only up to there, as a torn write
        ChangeStep replayAt; // the playback's step killed, when replayCount > 0
        int replayCount;
    } kCases[] = {
        {"journal named, nothing written", true, ChangeStep::JournalNamed, 1, 0, {}, 0},
        {"ID3v1 written in place", true, ChangeStep::RangeWritten, 1, 0, {}, 0},
        {"ID3v1 added after the end", false, ChangeStep::RangeWritten, 1, 0, {}, 0},
        {"ID3v2 journalled, not written", true, ChangeStep::RangeJournalled, 1, 0, {}, 0},
        {"ID3v2 torn after one page", true, ChangeStep::RangeJournalled, 1, 4096, {}, 0},
        {"ID3v2 torn after 64 KB, ID3v1 added",
         false,
         ChangeStep::RangeJournalled,
         1,
         65536,
         {},
         0},
        {"ID3v2 written, not synced", true, ChangeStep::RangeWritten, 2, 0, {}, 0},
        {"all on disk, journal still there", false, ChangeStep::ChangeSynced, 1, 0, {}, 0},
        {"playback killed once checked", true, ChangeStep::RangeWritten, 2, 0,
         ChangeStep::PlaybackChecked, 1},
        {"playback killed after one range", false, ChangeStep::RangeWritten, 2, 0,
         ChangeStep::RangePutBack, 1},
        {"playback killed after the size", false, ChangeStep::RangeWritten, 2, 0,
         ChangeStep::SizePutBack, 1},
        {"playback killed once synced", true, ChangeStep::ChangeSynced, 1, 0,
         ChangeStep::PlaybackSynced, 1},
    };
    const QString withV1 = taggedSound(u"avec.mp3"_s, true);
    const QString withoutV1 = taggedSound(u"sans.mp3"_s, false);
    const QByteArray oldWith = tagtest::fileBytes(withV1);
    const QByteArray oldWithout = tagtest::fileBytes(withoutV1);
    // The new files, from whole saves.
    ASSERT_EQ(inChild([&] { return save(withV1); }), 0);
    ASSERT_EQ(inChild([&] { return save(withoutV1); }), 0);
    const QByteArray newWith = tagtest::fileBytes(withV1);
    const QByteArray newWithout = tagtest::fileBytes(withoutV1);
    ASSERT_EQ(newWith.size(), oldWith.size());
    ASSERT_EQ(newWithout.size(), oldWithout.size() + 128);
    ASSERT_NE(newWith.left(tagEnd(newWith)), oldWith.left(tagEnd(oldWith)));
    EXPECT_EQ(titlesRead(withV1), sameTitle(u"Nouveau"_s));

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = c.withV1 ? withV1 : withoutV1;
        const QByteArray& old = c.withV1 ? oldWith : oldWithout;
        const QByteArray& saved = c.withV1 ? newWith : newWithout;
        overwriteStart(file, old);
        ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), old.size()), 0);
        ASSERT_TRUE(killedBySigkill(inChild([&] {
            killAt(c.killAt, c.count);
            return save(file);
        })));
        ASSERT_TRUE(QFileInfo::exists(journalOf(file)));
        if (c.tornCut > 0) {
            ASSERT_LT(c.tornCut, tagEnd(old));
            overwriteStart(file, saved.left(c.tornCut));
        }
        if (c.replayCount > 0) {
            ASSERT_TRUE(killedBySigkill(inChild([&] {
                killAt(c.replayAt, c.replayCount);
                platform::tags::settleInterruptedChange(file);
                return 0;
            })));
            ASSERT_TRUE(QFileInfo::exists(journalOf(file)));
        }
        settled.clear();
        TagComponent reader;
        reader.ReadFile(file, true);
        EXPECT_TRUE(tagtest::fileBytes(file) == old);
        EXPECT_EQ(reader.GetFrame(u"TIT2"_s), u"Ancien"_s);
        EXPECT_FALSE(QFileInfo::exists(journalOf(file)));
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(settled[0].outcome, SettledChange::Outcome::Undone);
    }
    EXPECT_EQ(titlesRead(withV1), sameTitle(u"Ancien"_s));
    EXPECT_EQ(setAsideJournals(site.root()), QStringList());
}

// ---- A file written since
// ------------------------------------------------------------------------

// After a killed save, another writer puts its own bytes into the same inode: the next open leaves
// them exactly, sets the journal aside and says why.
TEST_F(TagJournalTest, AFileWrittenSinceTheKilledSaveIsLeftExactlyAsItIs) {
    const QString other = path(u"autre.mp3"_s);
    tagtest::makeMp3(other, 1);
    python(tagtest::kMutagenTagger, {other, uR"({"TIT2": "Autre"})"_s});
    const struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        const char* why; // a word of the reason given, when it is sure
        QString title;   // what every reader then finds ("" when the file has no tag)
    } kCases[] = {
        {"a new recording by ffmpeg -y",
         [](const QString& f) {
             tagtest::makeSound(f,
                                {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"64k"_s, u"-metadata"_s,
                                 u"title=Enregistrement"_s},
                                2);
         },
         "shorter", u"Enregistrement"_s},
        {"a copy by cp",
         [&](const QString& f) {
             tagtest::runToolApart(u"cp"_s, {other, f});
         },
         "shorter", u"Autre"_s},
        {"cut to its first half",
         [](const QString& f) {
             ASSERT_EQ(::truncate(QFile::encodeName(f).constData(), QFileInfo(f).size() / 2), 0);
         },
         "shorter", u"Nouveau"_s},
        {"another tagger's title in place",
         [](const QString& f) {
             python(tagtest::kMutagenTagger, {f, uR"({"TIT2": "Tiers"})"_s});
         },
         nullptr, u"Tiers"_s},
        {"bytes added after the end",
         [](const QString& f) {
             QFile a(f);
             ASSERT_TRUE(a.open(QIODevice::Append));
             a.write(QByteArray(200000, 'z'));
         },
         "longer", u"Nouveau"_s},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = taggedSound(u"son.mp3"_s);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        ASSERT_TRUE(killedBySigkill(inChild([&] {
            killAt(ChangeStep::RangeWritten, 2);
            return save(file);
        })));
        const QString journal = journalOf(file);
        ASSERT_TRUE(QFileInfo::exists(journal));
        c.write(file);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino) << "the same inode, written anew";
        const QByteArray written = tagtest::fileBytes(file);
        const QStringList asideBefore = setAsideJournals(site.root());

        settled.clear();
        TagComponent reader;
        reader.ReadFile(file, true);
        EXPECT_TRUE(tagtest::fileBytes(file) == written);
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(setAsideJournals(site.root()).size(), asideBefore.size() + 1);
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(settled[0].outcome, SettledChange::Outcome::SetAside);
        EXPECT_TRUE(c.why == nullptr || settled[0].why.contains(QLatin1String(c.why)))
            << settled[0].why.toStdString();
        EXPECT_TRUE(QFileInfo::exists(settled[0].journal));
        // A second open finds nothing more to do.
        settled.clear();
        TagComponent again;
        again.ReadFile(file, true);
        EXPECT_TRUE(settled.empty());
        EXPECT_TRUE(tagtest::fileBytes(file) == written);
        if (std::strcmp(c.name, "cut to its first half") != 0) {
            const QString mutagen = python(tagtest::kMutagenReader, {file});
            EXPECT_TRUE(mutagen.contains(u"TIT2="_s + c.title)) << mutagen.toStdString();
        }
        ASSERT_TRUE(QFile::remove(file));
    }
}

// ---- Two links
// -----------------------------------------------------------------------------------

TEST_F(TagJournalTest, EveryLinkOfTheFileFindsItsJournal) {
    const struct {
        const char* name;
        QString second;
    } kCases[] = {
        {"in the same folder", u"lien.mp3"_s},
        {"in another folder", u"ailleurs/lien.mp3"_s},
    };
    ASSERT_TRUE(QDir().mkpath(path(u"ailleurs"_s)));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString first = taggedSound(u"son.mp3"_s);
        const QString second = path(c.second);
        QFile::remove(second);
        ASSERT_EQ(
            ::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
        ASSERT_TRUE(killedBySigkill(inChild([&] {
            killAt(ChangeStep::RangeWritten, 2);
            return save(first, u"Tue"_s);
        })));
        // A whole save through the second name, with a comment: it starts from the old tag.
        {
            TagComponent tag;
            tag.ReadFile(second, true);
            EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Ancien"_s);
            tag.Comments().Add(u"Un commentaire"_s, u"Note"_s);
            tag.SetFrame(u"TIT2"_s, u"Second"_s);
            tag.setV1Title(u"Second"_s);
            tag.WriteID3v1(second);
            tag.WriteID3v2(second);
        }
        const QByteArray afterSecond = tagtest::fileBytes(second);
        // An open through the first name keeps that save.
        TagComponent reader;
        reader.ReadFile(first, true);
        EXPECT_EQ(reader.GetFrame(u"TIT2"_s), u"Second"_s);
        EXPECT_TRUE(tagtest::fileBytes(first) == afterSecond);
        EXPECT_EQ(titlesRead(first), sameTitle(u"Second"_s));
        EXPECT_TRUE(
            python(tagtest::kMutagenReader, {first}).contains(u"COMM=fre|Note|Un commentaire"_s));
        ASSERT_TRUE(QFile::remove(second));
        ASSERT_TRUE(QFile::remove(first));
    }
}

// ---- An older version's journal
// ------------------------------------------------------------------

// The older format kept the old bytes but nothing to check the file against: whatever the file
// holds, it is left as it is and the journal set aside beside it.
TEST_F(TagJournalTest, AnOlderVersionsJournalIsSetAsideAndTheFileKept) {
    const QString file = taggedSound(u"son.mp3"_s);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    const QByteArray before = tagtest::fileBytes(file);
    // Its header: mark, device, inode, size, checksum; one record: offset, length, old bytes.
    const auto u64 = [](quint64 v) {
        QByteArray b;
        for (int i = 0; i < 8; ++i) {
            b.append(static_cast<char>(v >> (8 * i)));
        }
        return b;
    };
    QByteArray older = QByteArray("FMTAGJ1\n") + u64(st.st_dev) + u64(st.st_ino) +
                       u64(static_cast<quint64>(before.size()));
    older += u64(0x1234);
    older += u64(0) + u64(16) + QByteArray(16, 'X') + u64(0x5678);
    const QString beside = path(u".son.mp3.tag-journal"_s);
    writeFile(beside, older);

    settled.clear();
    TagComponent reader;
    reader.ReadFile(file, true);
    EXPECT_TRUE(tagtest::fileBytes(file) == before);
    EXPECT_FALSE(QFileInfo::exists(beside));
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].outcome, SettledChange::Outcome::SetAside);
    EXPECT_TRUE(tagtest::fileBytes(settled[0].journal) == older);
    EXPECT_TRUE(QFileInfo(settled[0].journal).fileName().startsWith(u".son.mp3."_s));
    EXPECT_EQ(titlesRead(file), sameTitle(u"Ancien"_s));
}

// ---- Start of the program
// ------------------------------------------------------------------------

// At the start every pending journal is settled: those of files still under their name by the
// rule, the others wait; unfinished journals of killed processes go.
TEST_F(TagJournalTest, TheStartSettlesEveryPendingJournal) {
    // Journals in the user's own folder, where an earlier version kept them all and where they
    // still go when the sound's folder takes no folder of journals.
    writeFile(path(u".feedmill-tag-journals"_s), "");
    const QString torn = taggedSound(u"coupe.mp3"_s);
    const QString replaced = taggedSound(u"remplace.mp3"_s);
    const QString moved = taggedSound(u"deplace.mp3"_s);
    const QByteArray tornOld = tagtest::fileBytes(torn);
    for (const QString& f : {torn, replaced, moved}) {
        ASSERT_TRUE(killedBySigkill(inChild([&] {
            killAt(ChangeStep::RangeWritten, 2);
            return save(f);
        })));
    }
    tagtest::makeSound(replaced, {u"-c:a"_s, u"libmp3lame"_s}, 1);
    const QByteArray recording = tagtest::fileBytes(replaced);
    const QString movedTo = path(u"ailleurs.mp3"_s);
    ASSERT_TRUE(QFile::rename(moved, movedTo));
    const QByteArray movedTorn = tagtest::fileBytes(movedTo);
    const QString unfinished = platform::tags::journalFolder() + u"/.1-2.fmtmp-Ab12Cd"_s;
    // Names the program never gives its unfinished journals: someone's, kept.
    const QStringList others{platform::tags::journalFolder() + u"/.1-2.fmtmp-Ab.2Cd"_s,
                             platform::tags::journalFolder() + u"/notes.fmtmp-Ab12Cd"_s};
    const qint64 hourAgo = QDateTime::currentSecsSinceEpoch() - 3600;
    const timeval times[2] = {{hourAgo, 0}, {hourAgo, 0}};
    for (const QString& f : QStringList{unfinished} + others) {
        writeFile(f, "FMTAGJ2\n");
        ASSERT_EQ(::utimes(QFile::encodeName(f).constData(), times), 0);
    }

    ASSERT_EQ(inChild([&] {
                  const auto out = platform::tags::settleAllInterruptedChanges();
                  return out.size() == 2 ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(tagtest::fileBytes(torn) == tornOld);
    EXPECT_TRUE(tagtest::fileBytes(replaced) == recording);
    EXPECT_TRUE(tagtest::fileBytes(movedTo) == movedTorn) << "not found under its name: waits";
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    for (const QString& f : others) {
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    }
    EXPECT_EQ(setAsideJournals(site.root()).size(), 1);
    // The moved file's journal is found from the file itself at its next open.
    ASSERT_TRUE(QFileInfo::exists(journalOf(movedTo)));
    TagComponent reader;
    reader.ReadFile(movedTo, true);
    EXPECT_EQ(reader.GetFrame(u"TIT2"_s), u"Ancien"_s);
    EXPECT_FALSE(QFileInfo::exists(journalOf(movedTo)));
}

// ---- Hidden files beside a sound or a feed
// -------------------------------------------------------

// Only the program's own temporaries go, and only those no write holds and older than the
// process: a user's ".s.mp3.backup" or ".Flux.xml.backup", or an older version's unmarked names,
// stay whatever their age.
TEST_F(TagJournalTest, OnlyTheProgramsOwnHiddenFilesGoAtTheNextWrite) {
    const QString sound = taggedSound(u"s.mp3"_s);
    const QString feed = path(u"Flux.xml"_s);
    ASSERT_EQ(platform::win::commitWholeFile(feed, "<rss/>"), std::nullopt);
    const qint64 hourAgo = QDateTime::currentSecsSinceEpoch() - 3600;
    const auto hourOld = [&](const QString& name, const QByteArray& bytes) {
        const QString p = path(name);
        writeFile(p, bytes);
        const timeval times[2] = {{hourAgo, 0}, {hourAgo, 0}};
        EXPECT_EQ(::utimes(QFile::encodeName(p).constData(), times), 0);
        return p;
    };
    // A write killed after it made its temporary, of each kind.
    ASSERT_TRUE(killedBySigkill(inChild([&] {
        platform::tags::SaveLock lock(sound, sound);
        struct stat asRead {};
        ::stat(QFile::encodeName(sound).constData(), &asRead);
        platform::tags::replaceByChangedCopy(
            sound, sound, asRead, [](const QByteArray&) { ::raise(SIGKILL); }, nullptr, lock);
        return 0;
    })));
    ASSERT_TRUE(killedBySigkill(inChild([&] {
        platform::win::WholeFile out(feed);
        if (out.open() && out.write("<rss>")) {
            ::raise(SIGKILL);
        }
        return 1;
    })));
    QStringList killed = QDir(site.root()).entryList({u".*.fmtmp-*"_s}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(killed.size(), 2) << killed.join(u' ').toStdString();
    for (const QString& k : killed) {
        const timeval times[2] = {{hourAgo, 0}, {hourAgo, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path(k)).constData(), times), 0);
    }
    const struct {
        const char* name;
        bool removed;
    } kCases[] = {
        {".s.mp3.backup", false},
        {".s.mp3.old123", false},
        {".s.mp3.a1B2c3", false},
        {".Flux.xml.backup", false},
        {".Flux.xml.Ab12Cd", false},
        {".s.mp3.fmtmp-backup", true},
        {".Flux.xml.fmtmp-Ab12Cd", true},
        // The mark with characters, or a length, that no temporary of the program holds.
        {".s.mp3.fmtmp-ab.cde", false},
        {".s.mp3.fmtmp-ab-cde", false},
        {".s.mp3.fmtmp-abcde", false},
        {".s.mp3.fmtmp-abcdefg", false},
        {".Flux.xml.fmtmp-ab.cde", false},
        {".Flux.xml.fmtmp-ab cde", false},
    };
    for (const auto& c : kCases) {
        hourOld(QLatin1String(c.name), "a user's own bytes");
    }

    // The next writes: a tag save of the sound, a feed written whole.
    ASSERT_EQ(save(sound), 0);
    ASSERT_EQ(platform::win::commitWholeFile(feed, "<rss></rss>"), std::nullopt);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(path(QLatin1String(c.name))), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(tagtest::fileBytes(path(QLatin1String(c.name))), "a user's own bytes");
        }
    }
    for (const QString& k : killed) {
        EXPECT_FALSE(QFileInfo::exists(path(k))) << k.toStdString();
    }
    EXPECT_EQ(titlesRead(sound), sameTitle(u"Nouveau"_s));
}

// Saves inside a request read the sound's folder through the request's listing: the old,
// unheld temporaries it saw go; a leftover that another program put there after that reading
// stays until a write that reads the folder afresh; one another program holds always stays; and a
// journal of a file made after that reading is left to that file.
TEST_F(TagJournalTest, UnderARequestsListingSavesRemoveOnlyTheStaleTemporariesTheyCanProve) {
    const QString sound = taggedSound(u"s.mp3"_s);
    const QString folder = QFileInfo(site.root()).canonicalFilePath();
    const qint64 hourAgo = QDateTime::currentSecsSinceEpoch() - 3600;
    const auto hourOld = [&](const QString& name) {
        const QString p = path(name);
        writeFile(p, "left by a save");
        const timeval times[2] = {{hourAgo, 0}, {hourAgo, 0}};
        EXPECT_EQ(::utimes(QFile::encodeName(p).constData(), times), 0);
        return p;
    };
    ASSERT_EQ(save(sound), 0); // the folder of journals exists from here on
    const QString seen = hourOld(u".s.mp3.fmtmp-Old123"_s);
    const QString held = hourOld(u".s.mp3.fmtmp-Held12"_s);
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    QString late;
    QString journal;
    {
        const platform::win::RequestListings request;
        ASSERT_FALSE(platform::win::folderNames(folder)->empty());
        late = hourOld(u".s.mp3.fmtmp-Late12"_s);
        const int readsBefore = platform::win::folderReads(folder);
        ASSERT_EQ(save(sound, u"Deux"_s), 0);
        EXPECT_EQ(platform::win::folderReads(folder), readsBefore);
        // A sound made after the reading, and a journal another program's save left for it.
        const QString made = path(u"neuf.mp3"_s);
        writeFile(made, "a new sound");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
        journal = QString::fromLocal8Bit(
            platform::tags::siteJournalPathOf(made, static_cast<quint64>(st.st_ino)));
        // (The saves here made no journal, nor its folder.)
        ASSERT_TRUE(QDir().mkpath(QFileInfo(journal).path()));
        writeFile(journal, "another program's journal");
        settled.clear();
        ASSERT_EQ(save(sound, u"Trois"_s), 0);
        EXPECT_FALSE(QFileInfo::exists(seen));
        EXPECT_EQ(tagtest::fileBytes(late), "left by a save");
        EXPECT_EQ(tagtest::fileBytes(journal), "another program's journal");
        for (const SettledChange& s : settled) {
            EXPECT_NE(s.outcome, SettledChange::Outcome::SetAside) << s.journal.toStdString();
        }
    }
    // The next save reads the folder afresh: the late leftover goes, the held one still stays.
    ASSERT_EQ(save(sound, u"Quatre"_s), 0);
    EXPECT_FALSE(QFileInfo::exists(late));
    EXPECT_EQ(tagtest::fileBytes(held), "left by a save");
    EXPECT_EQ(tagtest::fileBytes(journal), "another program's journal");
    EXPECT_EQ(titlesRead(sound), sameTitle(u"Quatre"_s));
    ::close(holder);
    ASSERT_TRUE(QFile::remove(journal));
}

// A save that rewrites the whole sound (a title longer than the tag's room, the ID3v1 tag written
// in place first) killed once its copy is whole, or while its ID3v1 change goes back before the
// rename: the hidden copy, the size of the sound, goes at the next reading of the folder by a
// station that was already running (this process) or at the killed station's start, while a copy
// that a save still holds stays. The sound is the original byte for byte.
TEST_F(TagJournalTest, AHiddenCopyThatAKilledSaveLeftGoesAtTheNextReadingOfItsFolder) {
    enum class Then { ReadingOfTheFolder, StartOfTheStation, HeldWhileReading };
    const struct Case {
        const char* name;
        ChangeStep step;
        Then then;
    } kCases[] = {
        {"killed with its copy whole", ChangeStep::CopyWhole, Then::ReadingOfTheFolder},
        {"killed putting its ID3v1 change back", ChangeStep::RangePutBack,
         Then::ReadingOfTheFolder},
        {"killed once that change is back on disk", ChangeStep::PlaybackSynced,
         Then::ReadingOfTheFolder},
        {"killed with its copy whole, then the station's start", ChangeStep::CopyWhole,
         Then::StartOfTheStation},
        {"held with its copy whole while the folder is read", ChangeStep::CopyWhole,
         Then::HeldWhileReading},
    };
    const QString other = path(u"autre.mp3"_s);
    tagtest::makeMp3(other, 1);
    const QString station = path(u"poste-a"_s);
    const QString longTitle = u"Un titre bien plus long que la place du tag "_s.repeated(40);
    const auto copies = [&] {
        return QDir(site.root()).entryList({u".*.fmtmp-*"_s}, QDir::Files | QDir::Hidden);
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = taggedSound(u"son.mp3"_s);
        const QByteArray original = tagtest::fileBytes(file);
        tagtest::Child save([&] {
            tagtest::becomeStation(station);
            // The ID3v1 tag in place first, as earlier versions saved (and as a save still does
            // where the sound's folder takes no new file).
            platform::tags::setSavesInPlace(true);
            if (c.then == Then::HeldWhileReading) {
                tagtest::holdAt(c.step, 1);
            } else {
                killAt(c.step, 1);
            }
            TagComponent tag;
            tag.ReadFile(file, true);
            tag.setV1Title(u"Nouveau"_s);
            tag.WriteID3v1(file);
            tag.SetFrame(u"TIT2"_s, longTitle);
            tag.WriteID3v2(file);
            return 0;
        });
        if (c.then == Then::HeldWhileReading) {
            ASSERT_TRUE(save.stopped());
        } else {
            ASSERT_TRUE(killedBySigkill(save.end()));
        }
        const QStringList left = copies();
        ASSERT_EQ(left.size(), 1);
        EXPECT_GE(QFileInfo(path(left[0])).size(), original.size()) << "a whole copy";

        if (c.then == Then::StartOfTheStation) {
            ASSERT_EQ(inChild([&] {
                          tagtest::becomeStation(station);
                          static_cast<void>(platform::tags::settleAllInterruptedChanges());
                          return 0;
                      }),
                      0);
        } else {
            TagComponent reader;
            reader.ReadFile(other, true);
        }
        if (c.then == Then::HeldWhileReading) {
            EXPECT_EQ(copies(), left) << "held by its save";
            ASSERT_TRUE(save.signal(SIGCONT));
            const int status = save.end();
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(copies(), QStringList());
            EXPECT_EQ(titlesRead(file).section(u" | "_s, 1, 1), u"Nouveau"_s);
        } else {
            EXPECT_EQ(copies(), QStringList());
            TagComponent reader;
            reader.ReadFile(file, true);
            EXPECT_TRUE(tagtest::fileBytes(file) == original);
            EXPECT_FALSE(QFileInfo::exists(journalOf(file)));
        }
        EXPECT_EQ(setAsideJournals(site.root()), QStringList());
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir(station).removeRecursively());
    }
}

// ---- A save that fails
// ---------------------------------------------------------------------------

// A full disk (here the process's file size limit, which fails a write as a full disk does) while
// a longer title moves the cover: the ID3v2 write fails and the ID3v1 change already made goes
// back with it, so every reader finds both titles old.
TEST_F(TagJournalTest, AFailedSaveThatMovesTheCoverLeavesBothTagsOld) {
    for (const bool withV1 : {true, false}) {
        SCOPED_TRACE(withV1 ? "ID3v1 there before" : "ID3v1 added by the save");
        const QString file = taggedSound(withV1 ? u"avec.mp3"_s : u"sans.mp3"_s, withV1);
        const QByteArray old = tagtest::fileBytes(file);
        const QString longTitle = u"Un titre bien plus long que la place du tag "_s.repeated(40);
        const int status = inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(old.size() + 128),
                               static_cast<rlim_t>(old.size() + 128)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            TagComponent tag;
            tag.ReadFile(file, true);
            tag.setV1Title(u"Nouveau"_s);
            tag.WriteID3v1(file);
            tag.SetFrame(u"TIT2"_s, longTitle);
            try {
                tag.WriteID3v2(file);
            } catch (const ControlError& e) {
                return e.number() == 75 && e.description().contains(u"File too large"_s) ? 75 : 2;
            }
            return 1;
        });
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 75);
        EXPECT_TRUE(tagtest::fileBytes(file) == old);
        EXPECT_EQ(titlesRead(file),
                  withV1 ? sameTitle(u"Ancien"_s) : u"Ancien |  | Ancien | Ancien | Ancien"_s);
        EXPECT_FALSE(QFileInfo::exists(journalOf(file)));
        EXPECT_EQ(QDir(site.root()).entryList({u".*"_s}, QDir::Files | QDir::Hidden),
                  QStringList());
        // Without the limit the same save goes through, both tags new.
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.setV1Title(u"Nouveau"_s);
        tag.WriteID3v1(file);
        tag.SetFrame(u"TIT2"_s, u"Nouveau"_s);
        tag.WriteID3v2(file);
        EXPECT_EQ(titlesRead(file), sameTitle(u"Nouveau"_s));
    }
}

// ---- A folder that takes no new files
// ------------------------------------------------------------

// A writable sound in a folder where no file can be made: a save that fits in place goes through
// (its journal lives in the program's own folder); one that needs the new file beside it fails
// with 75 and says why in words, the sound untouched.
TEST_F(TagJournalTest, ASoundInAFolderThatTakesNoNewFiles) {
    const QString folder = path(u"verrouille"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = taggedSound(u"verrouille/son.mp3"_s);
    const QByteArray old = tagtest::fileBytes(file);
    const QString journals = platform::tags::journalFolder();
    ASSERT_TRUE(QDir().mkpath(journals));
    // The checks run as an ordinary user: root may make files in any folder.
    ASSERT_TRUE(testsupport::openFoldersUpTo(journals, site.root()));
    ASSERT_TRUE(testsupport::openFoldersUpTo(folder, site.root()));
    ASSERT_EQ(::chmod(QFile::encodeName(journals).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    writeFile(path(u"nouvelle.jpg"_s), "\xFF\xD8\xFF\xE0" + QByteArray(300 * 1024, 'n'));
    const auto asUser = [&](const std::function<int()>& work) {
        return inChild([&] {
            testsupport::becomeNobody();
            return work();
        });
    };
    int status = asUser([&] { return save(file); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(titlesRead(file), sameTitle(u"Nouveau"_s));
    const QByteArray saved = tagtest::fileBytes(file);
    ASSERT_EQ(saved.size(), old.size());

    status = asUser([&] {
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.SetFrame(u"TIT2"_s, u"Un titre bien plus long que la place du tag "_s.repeated(40));
        try {
            tag.WriteID3v2(file);
        } catch (const ControlError& e) {
            return e.number() == 75 && e.description().contains(u"does not accept new files"_s) &&
                           e.description().contains(folder)
                       ? 75
                       : 2;
        }
        return 1;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 75);
    EXPECT_TRUE(tagtest::fileBytes(file) == saved);
    EXPECT_EQ(QDir(journals).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
