// A tag save killed in the middle whose journal is then damaged, or whose sound cannot be written
// back: the file stays exactly as the kill left it, the journal is kept, and no road of the
// program (the "Tag mp3" window among them) reads the torn tag until a person has seen to it. A
// journal is played back only when it reads whole but for a last record cut short while it was
// being added, and a write cut inside a block of the file is still undone.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_protocol.h"
#include "platform/controls/control_error.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_journal.h"
#include "tag_change.h"
#include "tag_window_fixture.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::ChangeStep;
using platform::tags::SettledChange;
using platform::tags::TagComponent;
using tagtest::fileBytes;
using tagtest::inChild;
using tagtest::journalOf;
using tagtest::killAt;
using tagtest::killedBySigkill;
using tagtest::overwriteStart;
using tagtest::setAsideJournals;
using tagtest::writeFile;

namespace {

// The whole file again, in the same inode.
void rewrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The journal's layout, as its format gives it: a header (mark, device, inode, size, path length,
// path, checksum), then records (offset, old length, new length, old bytes, added bytes, one
// checksum per 512-byte block of the range, checksum).
quint64 u64At(const QByteArray& b, qsizetype at) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    }
    return v;
}

qsizetype headerLength(const QByteArray& journal) {
    return 40 + static_cast<qsizetype>(u64At(journal, 32)) + 8;
}

// Where each record starts.
std::vector<qsizetype> recordStarts(const QByteArray& journal) {
    std::vector<qsizetype> starts;
    qsizetype at = headerLength(journal);
    while (at + 24 <= journal.size()) {
        starts.push_back(at);
        const auto offset = static_cast<qint64>(u64At(journal, at));
        const auto oldLength = static_cast<qint64>(u64At(journal, at + 8));
        const auto newLength = static_cast<qint64>(u64At(journal, at + 16));
        const qint64 blocks =
            oldLength == 0 ? 0 : (offset + oldLength - 1) / 512 - offset / 512 + 1;
        at += 24 + newLength + 8 * blocks + 8;
    }
    return starts;
}

class TornJournalTest : public tagtest::TagWindowTest {
protected:
    std::vector<SettledChange> settled;

    void SetUp() override {
        TagWindowTest::SetUp();
        platform::tags::setSettledChangeReporter(
            [this](const SettledChange& s) { settled.push_back(s); });
    }
    void TearDown() override {
        platform::tags::setSettledChangeReporter({});
        TagWindowTest::TearDown();
    }

    // A tagged sound and the bytes a whole save of it (both tags, or the ID3v2 tag only) leaves;
    // the sound is back to its old bytes.
    struct Sound {
        QString file;
        QByteArray old;
        QByteArray saved;
    };
    Sound soundAndItsSave(const QString& name, bool v1Change) {
        Sound s;
        s.file = tagtest::taggedSound(site.root(), name);
        s.old = fileBytes(s.file);
        EXPECT_EQ(inChild([&] {
                      return tagtest::saveNewTitleAndCover(site.root(), s.file, u"Nouveau"_s,
                                                           v1Change);
                  }),
                  0);
        s.saved = fileBytes(s.file);
        EXPECT_EQ(s.saved.size(), s.old.size());
        EXPECT_NE(s.saved, s.old);
        rewrite(s.file, s.old);
        return s;
    }

    // The save killed at the `count`-th `step`, then, if `tornAt` > 0, the file new only up to
    // byte `tornAt` of the ID3v2 tag, as a write cut short there leaves it.
    void killedSave(const Sound& s, bool v1Change, ChangeStep step, int count, qint64 tornAt) {
        ASSERT_TRUE(killedBySigkill(inChild([&] {
            killAt(step, count);
            return tagtest::saveNewTitleAndCover(site.root(), s.file, u"Nouveau"_s, v1Change);
        })));
        ASSERT_TRUE(QFileInfo::exists(journalOf(s.file)));
        if (tornAt > 0) {
            overwriteStart(s.file, s.saved.left(tornAt));
        }
    }

    // What the window shows once a person opens the sound: the title field, the picture rows,
    // whether "Enregistrer" is enabled.
    QString windowShows(const QString& file) {
        // The window reads a file when its name changes: as another sound was open before.
        w->TxtMp3File.setText(QString());
        FrmTagMP3::openForFile(file, nullptr);
        return w->TexteTitre->text() + u'|' + QString::number(w->lstImages->topLevelItemCount()) +
               u'|' + (w->CommandEnregistrer->isEnabled() ? u"on"_s : u"off"_s);
    }
};

// ---- A damaged journal
// ---------------------------------------------------------------------------

// Only a last record cut short while it was being added is dropped: its range was not written
// yet. Any other damage (a changed byte in any record or in the header, a journal cut to its
// header, a last record cut short whose range the file no longer holds as it was) leaves the file
// exactly as the kill left it, keeps the journal aside and refuses the sound until a person acts,
// whether the window or the program's start comes first.
TEST_F(TornJournalTest, ADamagedJournalIsNeverPlayedBackInPartNorDeleted) {
    using Damage = std::function<QByteArray(const QByteArray&)>;
    const auto flipAt = [](std::function<qsizetype(const QByteArray&)> where) -> Damage {
        return [where](QByteArray j) {
            j[where(j)] = static_cast<char>(j[where(j)] ^ 0x5A);
            return j;
        };
    };
    const auto lastRecord = [](const QByteArray& j) { return recordStarts(j).back(); };
    const struct Case {
        const char* name;
        bool v1Change;     // the save writes the ID3v1 tag first (two records) or not (one)
        ChangeStep killAt; // the save's step killed, at its first report
        int count;
        qint64 tornAt; // > 0: the ID3v2 tag new only up to there, on a page of the file
        Damage damage;
        bool undone; // the old file back and the journal gone; else all left as it is
    } kCases[] = {
        {"last record cut short while added", true, ChangeStep::RangeJournalled, 1, 0,
         [](const QByteArray& j) { return j.left(j.size() - 100); }, true},
        {"last record cut inside its offset and lengths", true, ChangeStep::RangeJournalled, 1, 0,
         [&](const QByteArray& j) { return j.left(lastRecord(j) + 10); }, false},
        {"a byte of the last record's old bytes", true, ChangeStep::RangeJournalled, 1, 8192,
         flipAt([&](const QByteArray& j) { return lastRecord(j) + 24 + 2000; }), false},
        {"a byte of the last record's length, which then runs past the end", true,
         ChangeStep::RangeJournalled, 1, 8192,
         flipAt([&](const QByteArray& j) { return lastRecord(j) + 16 + 5; }), false},
        {"a byte of the last record's checksums", true, ChangeStep::RangeJournalled, 1, 8192,
         flipAt([](const QByteArray& j) { return j.size() - 20; }), false},
        {"a byte of the first record", true, ChangeStep::RangeJournalled, 1, 8192,
         flipAt([](const QByteArray& j) { return recordStarts(j).front() + 30; }), false},
        {"a byte of the only record", false, ChangeStep::JournalNamed, 1, 8192,
         flipAt([](const QByteArray& j) { return recordStarts(j).front() + 24 + 100; }), false},
        {"a byte of the header's path", true, ChangeStep::RangeJournalled, 1, 8192,
         flipAt([](const QByteArray&) { return qsizetype{42}; }), false},
        {"the journal cut to its header", true, ChangeStep::RangeJournalled, 1, 8192,
         [](const QByteArray& j) { return j.left(headerLength(j)); }, false},
        {"the only record cut to its header", false, ChangeStep::JournalNamed, 1, 8192,
         [](const QByteArray& j) { return j.left(recordStarts(j).front() + 30); }, false},
        {"last record cut short, its range written since", true, ChangeStep::RangeWritten, 2, 0,
         [](const QByteArray& j) { return j.left(j.size() - 100); }, false},
        // Nothing left to show that range unwritten: the same journal as after a kill before it.
        {"last record cut inside its offset and lengths, its range written since", true,
         ChangeStep::RangeWritten, 2, 0,
         [&](const QByteArray& j) { return j.left(lastRecord(j) + 10); }, false},
        {"last record cut before its first old byte, its range written since", true,
         ChangeStep::RangeWritten, 2, 0,
         [&](const QByteArray& j) { return j.left(lastRecord(j) + 24); }, false},
    };
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const bool startFirst = row % 2 == 1;
        const bool personRestores = row % 4 < 2;
        ++row;
        const Sound s = soundAndItsSave(u"coupe.mp3"_s, c.v1Change);
        ASSERT_NO_FATAL_FAILURE(killedSave(s, c.v1Change, c.killAt, c.count, c.tornAt));
        const QString journal = journalOf(s.file);
        const QByteArray damaged = c.damage(fileBytes(journal));
        writeFile(journal, damaged);
        const QByteArray killed = fileBytes(s.file);
        if (!c.undone) {
            ASSERT_NE(killed, s.old);
        }

        settled.clear();
        boxes.clear();
        QString shown;
        if (startFirst) {
            tags::settleTagChangesAtStart();
            shown = windowShows(s.file);
        } else {
            shown = windowShows(s.file);
            tags::settleTagChangesAtStart();
        }
        if (c.undone) {
            EXPECT_EQ(shown, u"Ancien|1|on"_s);
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(fileBytes(s.file) == s.old);
            EXPECT_FALSE(QFileInfo::exists(journal));
            EXPECT_EQ(setAsideJournals(site.root()), QStringList());
            EXPECT_EQ(tagtest::titlesRead(s.file), tagtest::sameTitle(u"Ancien"_s));
            ASSERT_TRUE(QFile::remove(s.file));
            continue;
        }
        // Nothing of the torn tag is shown, and the box says why.
        EXPECT_EQ(shown, u"|0|off"_s);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].prompt.contains(u"n'est pas lu"_s)) << boxes[0].prompt.toStdString();
        EXPECT_TRUE(boxes[0].prompt.contains(u"illisible"_s)) << boxes[0].prompt.toStdString();
        EXPECT_EQ(boxes[0].title, u"Tag mp3"_s);
        // The file as the kill left it; the journal kept, byte for byte, aside.
        EXPECT_TRUE(fileBytes(s.file) == killed);
        EXPECT_FALSE(QFileInfo::exists(journal));
        const QStringList aside = setAsideJournals(site.root());
        ASSERT_EQ(aside.size(), 1);
        const QString kept = aside[0];
        EXPECT_TRUE(fileBytes(kept) == damaged);
        EXPECT_TRUE(boxes[0].prompt.contains(kept)) << boxes[0].prompt.toStdString();
        ASSERT_FALSE(settled.empty());
        EXPECT_EQ(settled.back().outcome, SettledChange::Outcome::Pending);
        EXPECT_TRUE(settled.back().unreadable);
        // Every road refuses it, again and again; also once the journal bears the name an earlier
        // version gave it, the time it was set aside before its mark.
        QString keptNow = kept;
        for (int again = 0; again < 2; ++again) {
            if (again == 1) {
                QString older = QFileInfo(kept).fileName();
                older.replace(u".unreadable-"_s, u"-20240101-000000.unreadable-"_s);
                keptNow = QFileInfo(kept).path() + u'/' + older;
                ASSERT_TRUE(QFile::rename(kept, keptNow));
            }
            EXPECT_FALSE(tags::settleBeforeReading(-1, s.file));
            TagComponent tag;
            try {
                tag.ReadFile(s.file, true);
                ADD_FAILURE() << "read";
            } catch (const ControlError& e) {
                EXPECT_EQ(e.number(), 75);
                EXPECT_TRUE(e.description().contains(u"torn"_s)) << e.description().toStdString();
            }
            tag.setV1Title(u"Autre"_s);
            EXPECT_THROW(tag.WriteID3v1(s.file), ControlError);
            EXPECT_TRUE(fileBytes(s.file) == killed);
        }
        // A person acts: puts the sound back whole, or removes the journal.
        if (personRestores) {
            rewrite(s.file, s.old);
        } else {
            ASSERT_TRUE(QFile::remove(keptNow));
        }
        EXPECT_TRUE(tags::settleBeforeReading(-1, s.file));
        if (personRestores) {
            EXPECT_EQ(windowShows(s.file), u"Ancien|1|on"_s);
            EXPECT_EQ(tagtest::titlesRead(s.file), tagtest::sameTitle(u"Ancien"_s));
            ASSERT_TRUE(QFile::remove(keptNow));
        }
        ASSERT_TRUE(QFile::remove(s.file));
    }
}

// ---- A sound that cannot be written back
// -----------------------------------------------------------------

// The killed save's sound made read-only: its journal stays pending, rightly; the window opened
// on it by an ordinary user shows no field of the half-written tag and says why in a box, and the
// sound is left as it is.
TEST_F(TornJournalTest, TheWindowShowsNoFieldOfATornTagItCannotSetRight) {
    const QString journals = platform::tags::journalFolder();
    ASSERT_TRUE(QDir().mkpath(journals));
    ASSERT_TRUE(testsupport::openFoldersUpTo(journals, site.root()));
    ASSERT_EQ(::chmod(QFile::encodeName(journals).constData(), 0777), 0);
    const Sound s = soundAndItsSave(u"lecture.mp3"_s, true);
    ASSERT_TRUE(testsupport::openFoldersUpTo(site.root(), site.root()));
    for (const QString& f : QDir(site.root()).entryList(QDir::Files)) {
        ASSERT_EQ(::chmod(QFile::encodeName(site.root() + u'/' + f).constData(), 0666), 0);
    }
    // The save killed, as the user, once its ID3v2 tag is written halfway through the cover.
    ASSERT_TRUE(killedBySigkill(inChild([&] {
        testsupport::becomeNobody();
        killAt(ChangeStep::RangeJournalled, 1);
        return tagtest::saveNewTitleAndCover(site.root(), s.file, u"Nouveau"_s);
    })));
    const QString journal = journalOf(s.file);
    ASSERT_TRUE(QFileInfo::exists(journal));
    overwriteStart(s.file, s.saved.left(tagtest::tagEnd(s.saved) / 2));
    ASSERT_EQ(::chmod(QFile::encodeName(s.file).constData(), 0444), 0);
    const QByteArray killed = fileBytes(s.file);
    const QByteArray journalBytes = fileBytes(journal);

    // Each check is a bit of the child's status.
    const int status = inChild([&] {
        testsupport::becomeNobody();
        boxes.clear();
        const QString shown = windowShows(s.file);
        int failed = 0;
        failed |= shown == u"|0|off"_s ? 0 : 1;
        failed |= boxes.size() == 1 ? 0 : 2;
        if (boxes.size() == 1) {
            const QString& prompt = boxes[0].prompt;
            failed |= prompt.contains(u"n'est pas lu"_s) ? 0 : 4;
            failed |= prompt.contains(u"lecture seule"_s) ? 0 : 8;
            failed |= prompt.contains(s.file) ? 0 : 16;
        }
        failed |= tags::settleBeforeReading(-1, s.file) ? 32 : 0;
        return failed;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fileBytes(s.file) == killed);
    EXPECT_TRUE(fileBytes(journal) == journalBytes) << "still pending";
    EXPECT_EQ(setAsideJournals(site.root()), QStringList());
    // A journal the user may not read is no journal gone: the sound is still refused.
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0), 0);
    const int unreadable = inChild([&] {
        testsupport::becomeNobody();
        return tags::settleBeforeReading(-1, s.file) ? 1 : 0;
    });
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0600), 0);
    ASSERT_TRUE(WIFEXITED(unreadable));
    EXPECT_EQ(WEXITSTATUS(unreadable), 0);
    EXPECT_TRUE(fileBytes(s.file) == killed);
    EXPECT_TRUE(fileBytes(journal) == journalBytes);
    // Once the sound may be written again, the next open puts the old tag back.
    ASSERT_EQ(::chmod(QFile::encodeName(s.file).constData(), 0644), 0);
    boxes.clear();
    EXPECT_EQ(windowShows(s.file), u"Ancien|1|on"_s);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fileBytes(s.file) == s.old);
    EXPECT_FALSE(QFileInfo::exists(journal));
}

// ---- A write cut inside a block
// --------------------------------------------------------------------------

// A write cut off the 512-byte grid leaves one block new up to the cut and old after it: that is
// still the interrupted change, and the open gives the old file back. Another byte changed
// anywhere else makes it someone else's file, left as it is.
TEST_F(TornJournalTest, AWriteCutInsideABlockIsUndone) {
    const Sound s = soundAndItsSave(u"coupe.mp3"_s, true);
    qsizetype first = 0;
    while (s.old[first] == s.saved[first]) {
        ++first;
    }
    const qint64 end = tagtest::tagEnd(s.old);
    ASSERT_GT(end, 17 + 5 * 4096);
    const struct Case {
        const char* name;
        qint64 cut;
        qint64 otherByte; // > 0: a byte there changed as well
        bool undone;
    } kCases[] = {
        {"one byte into the change", first + 1, 0, true},
        {"a page from byte 17", 17 + 4096, 0, true},
        {"five pages from byte 17", 17 + 5 * 4096, 0, true},
        {"one byte before a block's end", 3 * 512 - 1, 0, true},
        {"on a page of the file", 4096, 0, true},
        {"inside a block, a byte after it changed", 17 + 4096, 17 + 3 * 4096, false},
        {"inside a block, a byte before it changed", 17 + 3 * 4096, 100, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.cut, first);
        ASSERT_LT(c.cut, end);
        rewrite(s.file, s.old);
        ASSERT_NO_FATAL_FAILURE(killedSave(s, true, ChangeStep::RangeJournalled, 1, c.cut));
        if (c.otherByte > 0) {
            QByteArray b = fileBytes(s.file).mid(c.otherByte, 1);
            b[0] = static_cast<char>(b[0] ^ 0x01);
            QFile f(s.file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(c.otherByte));
            ASSERT_EQ(f.write(b), 1);
        }
        const QByteArray torn = fileBytes(s.file);
        settled.clear();
        TagComponent reader;
        reader.ReadFile(s.file, true);
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(journalOf(s.file)));
        if (c.undone) {
            EXPECT_EQ(settled[0].outcome, SettledChange::Outcome::Undone);
            EXPECT_TRUE(fileBytes(s.file) == s.old);
            EXPECT_EQ(reader.GetFrame(u"TIT2"_s), u"Ancien"_s);
            EXPECT_EQ(tagtest::titlesRead(s.file), tagtest::sameTitle(u"Ancien"_s));
        } else {
            EXPECT_EQ(settled[0].outcome, SettledChange::Outcome::SetAside);
            EXPECT_TRUE(settled[0].why.contains(u"neither the old nor the new"_s))
                << settled[0].why.toStdString();
            EXPECT_TRUE(fileBytes(s.file) == torn);
            ASSERT_TRUE(QFile::remove(settled[0].journal));
        }
    }
}

// ---- A journal whose sound has no name in its folder
// --------------------------------------------

// A save killed half-way; the torn sound is moved to another folder of its file system, and
// another recording put at its name. The journal (in the user's own folder, or beside the sound)
// now names an inode without a name there: neither the start, nor a reading of the new file at
// the name, nor one of another sound of the folder drops it or checks the new file against it,
// and nothing is said; the killed station's next reading of the moved sound puts the original back
// byte for byte.
TEST_F(TornJournalTest, AJournalWhoseSoundHasNoNameInItsFolderWaitsForIt) {
    const struct {
        const char* name;
        bool inUserFolder; // the sound's folder takes no folder of journals
    } kCases[] = {{"in the user's folder", true}, {"beside the sound", false}};
    const QString elsewhere = path(u"ailleurs"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString other = path(u"autre.mp3"_s);
    tagtest::makeMp3(other, 1);
    const QString recording = path(u"enregistrement.mp3"_s);
    tagtest::makeSound(recording, {u"-c:a"_s, u"libmp3lame"_s}, 2);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString blocker = site.root() + u"/.feedmill-tag-journals"_s;
        if (c.inUserFolder) {
            writeFile(blocker, "");
        }
        const QString file = tagtest::taggedSound(site.root(), u"deplace.mp3"_s);
        const QByteArray original = fileBytes(file);
        ASSERT_TRUE(killedBySigkill(inChild([&] {
            killAt(ChangeStep::RangeWritten, 2);
            return tagtest::saveNewTitleAndCover(site.root(), file, u"Nouveau"_s);
        })));
        const QString journal = journalOf(file);
        ASSERT_TRUE(QFileInfo::exists(journal));
        ASSERT_EQ(journal.startsWith(platform::tags::journalFolder()), c.inUserFolder);
        const QByteArray journalBytes = fileBytes(journal);
        const QByteArray torn = fileBytes(file);
        const QString moved = elsewhere + u"/deplace.mp3"_s;
        ASSERT_TRUE(QFile::rename(file, moved));
        ASSERT_EQ(tagtest::runToolApart(u"cp"_s, {recording, file}).code, 0);
        const QByteArray replaced = fileBytes(file);

        settled.clear();
        EXPECT_TRUE(platform::tags::settleAllInterruptedChanges().empty());
        EXPECT_TRUE(tags::settleBeforeReading(-1, file));
        EXPECT_TRUE(tags::settleBeforeReading(-1, other));
        EXPECT_EQ(windowShows(other), u"|0|on"_s);
        EXPECT_TRUE(settled.empty()) << settled[0].why.toStdString();
        EXPECT_TRUE(fileBytes(file) == replaced);
        EXPECT_TRUE(fileBytes(journal) == journalBytes) << "kept where it was";
        EXPECT_TRUE(fileBytes(moved) == torn);
        EXPECT_EQ(setAsideJournals(site.root()), QStringList());

        EXPECT_EQ(windowShows(moved), u"Ancien|1|on"_s);
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(settled[0].outcome, SettledChange::Outcome::Undone);
        EXPECT_TRUE(fileBytes(moved) == original);
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(fileBytes(file) == replaced);
        w->TxtMp3File.setText(QString());
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::remove(moved));
        QFile::remove(blocker);
    }
}

} // namespace
