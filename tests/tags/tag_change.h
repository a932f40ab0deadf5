#pragma once

// What the tests of in-place tag changes share: a file written whole, where its ID3v2 tag ends, a
// change run in a forked child, and the journal a change of a file keeps.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/controls/control_error.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/tags/tag_journal.h"
#include "signal_child.h"
#include "tag_files.h"

namespace tagtest {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline qint64 tagEnd(const QByteArray& b) {
    if (!b.startsWith("ID3")) {
        return 0;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    return 10 + ((u[6] & 0x7F) << 21 | (u[7] & 0x7F) << 14 | (u[8] & 0x7F) << 7 | (u[9] & 0x7F));
}

// In a forked child: runs `work` and ends the child with its result, or with the number of the
// ControlError it threw.
[[noreturn]] inline void endWithResultOf(const std::function<int()>& work) {
    int code = 99;
    try {
        code = work();
    } catch (const platform::controls::ControlError& e) {
        code = e.number();
    }
    ::_exit(code);
}

// Runs `work` in a forked child; its exit status as waitpid gives it, a ControlError ending the
// child with its number. `killAfterUs` > 0 kills the child with SIGKILL that many microseconds
// after its start.
inline int inChild(const std::function<int()>& work, int killAfterUs = 0) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        endWithResultOf(work);
    }
    if (killAfterUs > 0) {
        ::usleep(static_cast<useconds_t>(killAfterUs));
        EXPECT_TRUE(testsupport::signalChild(pid, SIGKILL));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

inline bool killedBySigkill(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A step of a change under a journal, or of its playback: a save reaches it only in place, as
// earlier versions saved wherever the sound lay (and as a save does still where its folder takes no
// new file). A test that stops a save there stands for such a save: the journals their kills left
// are still put back.
inline void savedInPlaceFor(platform::tags::ChangeStep step) {
    using platform::tags::ChangeStep;
    if (step != ChangeStep::ID3v1Kept && step != ChangeStep::CopyBegun &&
        step != ChangeStep::CopyWhole && step != ChangeStep::CopyRenamed) {
        platform::tags::setSavesInPlace(true);
    }
}

// In the child: a SIGKILL at the `count`-th report of `step`, as a kill at that moment leaves.
inline void killAt(platform::tags::ChangeStep step, int count) {
    savedInPlaceFor(step);
    platform::tags::setChangeStepWatcher(
        [step, count, seen = 0](platform::tags::ChangeStep now) mutable {
            if (now == step && ++seen == count) {
                ::raise(SIGKILL);
            }
        });
}

// Overwrites the file's first bytes in place, as a torn write leaves them (same inode).
inline void overwriteStart(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The journals set aside, in the user's own folder and in the site's folder beside the sounds of
// `soundFolder`, by path.
inline QStringList setAsideJournals(const QString& soundFolder) {
    QStringList out;
    for (const QString& folder :
         {platform::tags::journalFolder() + QStringLiteral("/set-aside"),
          platform::tags::siteJournalFolder(soundFolder) + QStringLiteral("/set-aside")}) {
        for (const QString& name :
             QDir(folder).entryList({QStringLiteral("*.tag-journal")}, QDir::Files)) {
            out.append(folder + u'/' + name);
        }
    }
    return out;
}

// The journal that an in-place change of `file` keeps while it is under way: beside it, in the
// site's folder (named by its inode), or in the user's own folder when that one is there (named by
// its device and inode).
inline QString journalOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
        return {};
    }
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QString site = QString::fromLocal8Bit(
        platform::tags::siteJournalPathOf(canonical, static_cast<quint64>(st.st_ino)));
    const QString user = QString::fromLocal8Bit(platform::tags::journalPathOf(
        static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)));
    return !QFileInfo::exists(site) && QFileInfo::exists(user) ? user : site;
}

// A sound of three seconds in `folder` with both tags titled "Ancien" (or the ID3v2 tag only)
// and a 300 KB cover, room to spare in its tag.
inline QString taggedSound(const QString& folder, const QString& name, bool withV1 = true) {
    const QString file = folder + QStringLiteral("/") + name;
    makeMp3(file, 3);
    const QString cover = folder + QStringLiteral("/ancienne.jpg");
    writeFile(cover, "\xFF\xD8\xFF\xE0" + QByteArray(300 * 1024, 'a'));
    platform::tags::TagComponent first;
    if (withV1) {
        first.setV1Title(QStringLiteral("Ancien"));
        first.WriteID3v1(file);
    }
    first.SetFrame(QStringLiteral("TIT2"), QStringLiteral("Ancien"));
    first.Pictures().Add(cover, QStringLiteral("Pochette"));
    first.WriteID3v2(file);
    return file;
}

// A save as the window makes it: the ID3v1 tag (unless `withV1` is false), then an ID3v2 tag that
// fits the old one's room, with a new cover of the same size from `folder`.
inline int saveNewTitleAndCover(const QString& folder, const QString& file, const QString& title,
                                bool withV1 = true) {
    const QString cover = folder + QStringLiteral("/nouvelle.jpg");
    if (!QFile::exists(cover)) {
        writeFile(cover, "\xFF\xD8\xFF\xE0" + QByteArray(300 * 1024, 'n'));
    }
    platform::tags::TagComponent tag;
    tag.ReadFile(file, true);
    if (withV1) {
        tag.setV1Title(title);
        tag.WriteID3v1(file);
    }
    tag.SetFrame(QStringLiteral("TIT2"), title);
    tag.Pictures().Item(1).ReplaceImage(cover, QString());
    tag.WriteID3v2(file);
    return 0;
}

// The title as each outside reader finds it: mutagen's TIT2 and ID3v1 title, eyeD3, `id3v2 -l`
// and ffprobe, joined by " | ".
inline QString titlesRead(const QString& file) {
    QString mutagen;
    QString v1;
    for (const QString& line : python(kTagsAndV1Reader, {file}).split(u'\n')) {
        if (line.startsWith(u"TIT2="_s)) {
            mutagen = line.mid(5);
        }
        if (line.startsWith(u"v1="_s)) {
            v1 = line.mid(3).section(u'|', 0, 0);
        }
    }
    const ToolRun eyed3 = runToolApart(u"eyeD3"_s, {u"--no-color"_s, file});
    const QRegularExpressionMatch e = QRegularExpression(u"title: ([^\\t\\n]*)"_s).match(eyed3.out);
    const ToolRun id3v2 = runToolApart(u"id3v2"_s, {u"-l"_s, file});
    const QRegularExpressionMatch i =
        QRegularExpression(u"TIT2 \\([^)]*\\): ([^\\n]*)"_s).match(id3v2.out);
    const ToolRun ffprobe =
        runToolApart(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format_tags=title"_s,
                                    u"-of"_s, u"default=nw=1:nk=1"_s, file});
    return QStringList{mutagen, v1, e.captured(1).trimmed(), i.captured(1).trimmed(),
                       ffprobe.out.trimmed()}
        .join(u" | "_s);
}

inline QString sameTitle(const QString& title) {
    return QStringList{title, title, title, title, title}.join(u" | "_s);
}

} // namespace tagtest
