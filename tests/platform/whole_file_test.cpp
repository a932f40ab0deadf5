#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "backdate.h"
#include "child_protocol.h"
#include "file_size_limit.h"
#include "platform/win/whole_file.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::win::commitWholeFile;
using platform::win::WholeFile;
using platformtest::backdate;

namespace {

constexpr char kChildTarget[] = "FEEDMILL_WHOLE_FILE_TARGET";
constexpr char kWholeFileChildMode[] = "FEEDMILL_WHOLE_FILE_MODE";
constexpr qsizetype kChildContentSize = 256 * 1024;

// What a writer child writes: one letter throughout, so that a file cut or mixed shows.
QByteArray childContent(char letter) {
    return QByteArray(kChildContentSize, letter);
}

class WholeFileTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        TestSiteFixture::SetUp();
        folder = site.root() + u"/out"_s;
        QDir().mkpath(folder);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The folder's entries: a failed commit leaves no temporary file behind.
    QStringList entries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString folder;
};

// Writes that fail in the middle of a buffer, in the buffer Qt's files keep (16 KiB) or in the
// final sync: the old file stays byte for byte, the cause is the system's own, nothing is left
// beside it.
TEST_F(WholeFileTest, AFailedWriteKeepsTheOldFileAndNamesTheCause) {
    const QString path = folder + u"/Flux.xml"_s;
    const QByteArray old = "old content\r\n";
    const struct {
        const char* name;
        qsizetype size;
        rlim_t limit;
    } kCases[] = {
        {"under Qt's 16 KiB buffer", 8 * 1024, 4096},
        {"one byte over the limit", 4097, 4096},
        {"many buffers", 200 * 1024, 64 * 1024},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(path, old);
        const QByteArray content(c.size, 'x');
        const std::optional<QByteArray> cause =
            testsupport::inChildWithFileSizeLimit(c.limit, [&]() -> QByteArray {
                const auto failure = commitWholeFile(path, content);
                return failure ? QByteArray::number(failure->errorNumber) + ' ' +
                                     failure->cause.toUtf8()
                               : QByteArray("committed");
            });
        ASSERT_TRUE(cause.has_value());
        EXPECT_EQ(*cause, QByteArray::number(EFBIG) + " File too large");
        EXPECT_EQ(read(path), old);
        EXPECT_EQ(entries(), QStringList{u"Flux.xml"_s});
    }
}

TEST_F(WholeFileTest, ReplacesWholeKeepsModeAndFollowsLinks) {
    const QString path = folder + u"/a.ini"_s;
    put(path, "[old]\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QByteArray big(100 * 1024, 'y');
    EXPECT_EQ(commitWholeFile(path, big), std::nullopt);
    EXPECT_EQ(read(path), big);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A new file is for its folder's group.
    const mode_t mask = ::umask(022);
    const QString fresh = folder + u"/new.txt"_s;
    EXPECT_EQ(commitWholeFile(fresh, "n"), std::nullopt);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    ::umask(mask);

    // Written piece by piece, in place of the file a link names; the link stays.
    const QString link = folder + u"/link.ini"_s;
    ASSERT_TRUE(QFile::link(path, link));
    WholeFile out(link);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("one,") && out.write("") && out.write("two"));
    EXPECT_EQ(read(path), big) << "nothing replaced before the commit";
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(path), "one,two");
    EXPECT_EQ(entries(), (QStringList{u"a.ini"_s, u"link.ini"_s, u"new.txt"_s}));
}

TEST_F(WholeFileTest, RefusedTargetsLeaveEverythingAsItWas) {
    const QString readOnly = folder + u"/ro.xml"_s;
    put(readOnly, "keep");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString aFolder = folder + u"/sub"_s;
    QDir().mkpath(aFolder);
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        QString path;
        int error;
    } kCases[] = {
        {"missing folder", folder + u"/absent/x.xml"_s, ENOENT},
        {"a folder of that name", aFolder, EISDIR},
        // Root writes into any file: the case proves nothing then.
        {"read-only file", readOnly, root ? 0 : EACCES},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.error == 0) {
            continue;
        }
        const auto failure = commitWholeFile(c.path, "new");
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->errorNumber, c.error);
        EXPECT_FALSE(failure->cause.isEmpty());
    }
    EXPECT_EQ(read(readOnly), "keep");
    EXPECT_TRUE(QFileInfo(aFolder).isDir());
    EXPECT_EQ(entries(), QStringList{u"ro.xml"_s});

    // Cancelled, or dropped without a commit: the old file stays, nothing is left beside it.
    const QString path = folder + u"/c.txt"_s;
    put(path, "before");
    {
        WholeFile out(path);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write("after"));
    }
    WholeFile cancelled(path);
    ASSERT_TRUE(cancelled.open());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.commit());
    EXPECT_EQ(read(path), "before");
    EXPECT_EQ(entries(), (QStringList{u"c.txt"_s, u"ro.xml"_s}));
}

class Writer : public testsupport::TestChild {
public:
    Writer(const QString& mode, const QString& target)
        : TestChild(u"WholeFileChild.Act"_s, {{QString::fromLatin1(kWholeFileChildMode), mode},
                                              {QString::fromLatin1(kChildTarget), target}}) {}
};

} // namespace

// Runs only as the child of the tests below: "hold" writes half of its content and waits for
// "commit"; "once" writes the whole file at once.
TEST(WholeFileChild, Act) {
    const QByteArray mode = qgetenv(kWholeFileChildMode);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const QString target = QString::fromLocal8Bit(qgetenv(kChildTarget));
    if (mode == "once") {
        ASSERT_EQ(commitWholeFile(target, childContent('o')), std::nullopt);
        testsupport::sayToParent("done");
        return;
    }
    const QByteArray content = childContent('h');
    WholeFile out(target);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write(QByteArrayView(content).first(content.size() / 2)));
    testsupport::sayToParent("writing");
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof line, stdin), nullptr);
    ASSERT_TRUE(out.write(QByteArrayView(content).sliced(content.size() / 2)) && out.commit());
    testsupport::sayToParent("committed");
}

// A new file is for the group of its folder (the site's), read and write for it whatever the
// process's mask, which still gives the others' rights; a replaced file keeps its group and
// mode, whatever the mask and the folder's group.
TEST_F(WholeFileTest, NewFilesAreForTheirFoldersGroupReplacedOnesKeepTheirs) {
    constexpr gid_t kFolderGroup = testsupport::kNobody - 1;
    constexpr gid_t kOtherGroup = testsupport::kNobody - 2;
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kFolderGroup), 0);
    const struct {
        mode_t mask;
        mode_t expected;
    } kCases[] = {{077, 0660}, {002, 0664}, {022, 0664}, {027, 0660}};
    const mode_t saved = ::umask(022);
    const auto restore = qScopeGuard([saved] { ::umask(saved); });
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.mask);
        ::umask(c.mask);
        const QString path = folder + u"/Flux-%1.xml"_s.arg(c.mask, 0, 8);
        EXPECT_EQ(commitWholeFile(path, "<rss/>"), std::nullopt);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(st.st_gid, kFolderGroup);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), testsupport::kNobody, kOtherGroup),
                  0);
        EXPECT_EQ(commitWholeFile(path, "<rss></rss>"), std::nullopt);
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(st.st_gid, kOtherGroup);
        EXPECT_EQ(st.st_uid, testsupport::kNobody) << "root gives the file back to its owner";
    }
}

// A write removes the temporary files of its own target that earlier writes left beside it,
// and only those, which carry the program's mark: of another target, of another name (a user's
// ".Flux.xml.backup", the unmarked names of older versions), written since this process started,
// a folder, or held by a writer still at work stay.
TEST_F(WholeFileTest, AWriteRemovesTheLeftoversOfEarlierWritesOfItsTarget) {
    const QString path = folder + u"/Flux.xml"_s;
    put(path, "old");
    const struct {
        const char* name;
        bool old;
        bool removed;
    } kCases[] = {
        {".Flux.xml.fmtmp-Ab12Cd", true, true},   {".Flux.xml.fmtmp-zzzzzz", true, true},
        {".Flux.xml.fmtmp-Ab12Ce", false, false}, {".Flux.xml.fmtmp-Ab12", true, false},
        {".Flux.xml.fmtmp-Ab12Cd7", true, false}, {".Flux.xml.fmtmp-Ab-2Cd", true, false},
        {".Other.xml.fmtmp-Ab12Cd", true, false}, {"Flux.xml.fmtmp-Ab12Cd", true, false},
        {".Flux.xmlfmtmp-Ab12Cd", true, false},   {".Flux.xml.backup", true, false},
        {".Flux.xml.Ab12Cd", true, false},        {".Flux.xml.old123", true, false},
        {".Flux.xml.fmtmpAb12Cd", true, false},
    };
    for (const auto& c : kCases) {
        put(folder + u'/' + QLatin1StringView(c.name), "left");
        if (c.old) {
            ASSERT_TRUE(backdate(folder + u'/' + QLatin1StringView(c.name)));
        }
    }
    const QString aFolder = folder + u"/.Flux.xml.Folder"_s;
    ASSERT_TRUE(QDir().mkdir(aFolder));
    ASSERT_TRUE(backdate(aFolder));
    WholeFile live(path);
    ASSERT_TRUE(live.open());
    ASSERT_TRUE(live.write("live"));
    QStringList before = entries();
    before.removeAll(u"Flux.xml"_s);
    QString liveTemporary;
    for (const QString& name : std::as_const(before)) {
        if (!std::any_of(std::begin(kCases), std::end(kCases),
                         [&](const auto& c) { return name == QLatin1StringView(c.name); })) {
            liveTemporary = name;
        }
    }
    ASSERT_FALSE(liveTemporary.isEmpty());
    ASSERT_TRUE(backdate(folder + u'/' + liveTemporary));

    EXPECT_EQ(commitWholeFile(path, "new"), std::nullopt);
    EXPECT_EQ(read(path), "new");
    const QStringList after = entries();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!after.contains(QLatin1StringView(c.name)), c.removed);
    }
    EXPECT_TRUE(QFileInfo(aFolder).isDir());
    EXPECT_TRUE(after.contains(liveTemporary)) << "a writer at work keeps its file";
    ASSERT_TRUE(live.commit());
    EXPECT_EQ(read(path), "live");
}

// A writer killed in the middle of its write leaves its temporary file; the next write of the
// same target, in a later process, removes it, but not the one of a writer still at work, which
// then commits as usual.
TEST_F(WholeFileTest, KilledWritersLeaveNothingOnceTheNextOneWrote) {
    const QString path = folder + u"/Flux.xml"_s;
    put(path, "old");
    constexpr int kKills = 3;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        Writer killed(u"hold"_s, path);
        ASSERT_EQ(killed.next(), "writing");
        killed.process().kill();
        killed.process().waitForFinished();
        // Its own file stays; the one killed before went with its write.
        EXPECT_EQ(entries().size(), 2);
    }
    Writer live(u"hold"_s, path);
    ASSERT_EQ(live.next(), "writing");
    {
        Writer next(u"once"_s, path);
        ASSERT_EQ(next.next(), "done");
        next.process().waitForFinished();
    }
    EXPECT_EQ(read(path), childContent('o'));
    EXPECT_EQ(entries().size(), 2) << "the target and the live writer's file";
    live.send("commit");
    EXPECT_EQ(live.next(), "committed");
    live.process().waitForFinished();
    EXPECT_EQ(read(path), childContent('h'));
    EXPECT_EQ(entries(), QStringList{u"Flux.xml"_s});
}

// A writer between the close of its temporary and the rename: the temporary is whole and no longer
// written, but still its own, so a sweep of leftovers (which takes only unlocked ones) leaves it.
// The writer is held in its rename by strace, which delays that call.
TEST_F(WholeFileTest, AWriterHoldsItsTemporarysLockUntilTheRename) {
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    ASSERT_FALSE(strace.isEmpty()) << "strace is missing (scripts/deps.sh installs it)";
    const QString target = folder + u"/Flux.xml"_s;
    put(target, "old content");
    QProcess traced;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWholeFileChildMode), u"once"_s);
    env.insert(QString::fromLatin1(kChildTarget), target);
    traced.setProcessEnvironment(env);
    traced.start(strace,
                 {u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace=rename,renameat2"_s,
                  u"-e"_s, u"inject=rename,renameat2:delay_enter=60000000"_s,
                  QCoreApplication::applicationFilePath(), u"--gtest_filter=WholeFileChild.Act"_s});
    ASSERT_TRUE(traced.waitForStarted());
    pid_t writer = 0;
    // The writer ends killed (strace would keep it in its call to the end of the delay), and
    // strace with it.
    const auto stop = qScopeGuard([&] {
        if (writer > 0) {
            ::kill(writer, SIGKILL);
        }
        traced.kill();
        traced.waitForFinished();
    });
    // The writer: strace's child, once it is in its rename (the call's number first in its
    // /proc syscall file) with its temporary whole beside the target.
    const auto inRename = [&]() -> QString {
        QFile children(u"/proc/%1/task/%1/children"_s.arg(traced.processId()));
        if (!children.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray pid = children.readAll().trimmed();
        QFile call(u"/proc/"_s + QString::fromLatin1(pid) + u"/syscall"_s);
        if (pid.isEmpty() || !call.open(QIODevice::ReadOnly)) {
            return {};
        }
        writer = static_cast<pid_t>(pid.toLong());
        const QByteArray number = call.readAll().split(' ').value(0);
        if (number != QByteArray::number(SYS_rename) &&
            number != QByteArray::number(SYS_renameat2)) {
            return {};
        }
        for (const QString& entry : entries()) {
            if (entry.startsWith(u".Flux.xml.fmtmp-"_s) &&
                QFileInfo(folder + u'/' + entry).size() == kChildContentSize) {
                return folder + u'/' + entry;
            }
        }
        return {};
    };
    QString temporary;
    for (int tries = 0; tries < 6000 && temporary.isEmpty(); ++tries) {
        ASSERT_EQ(traced.state(), QProcess::Running) << testsupport::howItEnded(traced).constData();
        traced.waitForFinished(10);
        temporary = inRename();
    }
    ASSERT_FALSE(temporary.isEmpty()) << "the writer never reached its rename";
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), -1) << "the temporary is unlocked before its rename";
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(fd);
}
