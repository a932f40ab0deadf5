// The lock of the files that stations share, and the places that take it, under the rule of a
// network file system's locks (an exclusive lock on a file open for reading only fails with
// EBADF), applied by the tests' own shim loaded into child processes: every place does under it
// what it does without it. A process that may only read a file cannot tell whether its lock is
// held there, and leaves the file.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backdate.h"
#include "child_protocol.h"
#include "nfs_lock_shim.h"
#include "platform/converter/conversion_job.h"
#include "platform/win/file_lock.h"
#include "platform/win/profile.h"
#include "platform/win/whole_file.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::win::FileLock;
using platformtest::backdate;

namespace {

constexpr char kAction[] = "FEEDMILL_FILE_LOCK_ACTION";
constexpr char kPath[] = "FEEDMILL_FILE_LOCK_PATH";
constexpr gid_t kSiteGroup = testsupport::kNobody - 1;

const char* nameOf(FileLock::State state) {
    switch (state) {
    case FileLock::State::Taken:
        return "taken";
    case FileLock::State::Held:
        return "held";
    case FileLock::State::NoLocks:
        return "no locks";
    case FileLock::State::CannotTell:
        return "cannot tell";
    case FileLock::State::Stopped:
        return "stopped";
    case FileLock::State::Failed:
        return "failed";
    }
    return "?";
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

class FileLockTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        TestSiteFixture::SetUp();
        folder = site.root() + u"/partage"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString folder;
};

} // namespace

// The child's side: one place under test, run on the file the test names; it says what it found.
TEST(FileLockChild, Act) {
    const QByteArray action = qgetenv(kAction);
    const QString path = QFile::decodeName(qgetenv(kPath));
    if (action.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    if (action == "probe") {
        // The rule itself, on a file open for reading only.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool refused = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EBADF;
        testsupport::sayToParent(refused ? "EBADF" : "locked");
    } else if (action == "lock") {
        FileLock lock;
        if (!lock.open(path)) {
            testsupport::sayToParent("not opened");
            return;
        }
        const FileLock::State state = lock.tryLock();
        testsupport::sayToParent(QByteArray(lock.readOnly() ? "read only, " : "written, ") +
                                 nameOf(state));
    } else if (action == "settings") {
        const bool written =
            static_cast<bool>(platform::win::profile::update(path, [](auto& document) {
                document.setValue(u"Positions"_s, u"Gauche"_s, u"120"_s);
                document.setValue(u"Positions"_s, u"Haut"_s, u"80"_s);
            }));
        testsupport::sayToParent(written ? "written" : "refused");
    } else if (action == "whole file") {
        const bool written = !platform::win::commitWholeFile(path, "new content").has_value();
        testsupport::sayToParent(written ? "written" : "refused");
    } else if (action == "conversion leftovers") {
        const int removed =
            platform::converter::removeLeftovers(path, QDateTime::currentDateTime().addSecs(-60));
        testsupport::sayToParent("removed " + QByteArray::number(removed));
    } else {
        testsupport::sayToParent("unknown action");
    }
}

namespace {

// Runs the child's `action` on `path`, under the shim or not, as root or as nobody; its word.
QByteArray actInChild(const QByteArray& action, const QString& path, bool underShim,
                      bool asNobody = false, const QString& program = {}) {
    QList<std::pair<QString, QString>> environment{
        {QString::fromLatin1(kAction), QString::fromLatin1(action)},
        {QString::fromLatin1(kPath), path}};
    if (underShim) {
        environment += testsupport::nfsLockShimEnvironment();
        if (!program.isEmpty()) {
            // The copy beside the program's, which nobody may read.
            const QString shim = QFileInfo(program).absolutePath() + u"/nfs_lock_shim.so"_s;
            if (!QFileInfo::exists(shim)) {
                EXPECT_TRUE(QFile::copy(testsupport::nfsLockShimPath(), shim));
                EXPECT_TRUE(QFile::setPermissions(shim, QFileDevice::ReadOwner |
                                                            QFileDevice::ReadGroup |
                                                            QFileDevice::ReadOther));
            }
            for (auto& [name, value] : environment) {
                if (name == u"LD_PRELOAD"_s) {
                    value.replace(testsupport::nfsLockShimPath(), shim);
                }
            }
        }
    }
    testsupport::TestChild child(u"FileLockChild.Act"_s, environment,
                                 asNobody ? std::function<void()>(testsupport::becomeNobody)
                                          : std::function<void()>(),
                                 program);
    const QByteArray said = child.next();
    EXPECT_TRUE(child.process().waitForFinished(60000));
    EXPECT_TRUE(testsupport::endedWithCodeZero(child.process()))
        << testsupport::howItEnded(child.process()).constData();
    return said;
}

} // namespace

TEST_F(FileLockTest, TellsWhatARefusedLockMeans) {
    const QString path = folder + u"/.cible.lock"_s;
    site.writeFile(path, {});
    struct Case {
        const char* name;
        int otherOperation; // 0: no other holder
        FileLock::Kind kind;
        FileLock::State expected;
    };
    const Case cases[] = {
        {"free", 0, FileLock::Kind::Exclusive, FileLock::State::Taken},
        {"held by another open file", LOCK_EX, FileLock::Kind::Exclusive, FileLock::State::Held},
        {"shared by another, asked exclusive", LOCK_SH, FileLock::Kind::Exclusive,
         FileLock::State::Held},
        {"shared by another, asked shared", LOCK_SH, FileLock::Kind::Shared,
         FileLock::State::Taken},
        {"held by another, asked shared", LOCK_EX, FileLock::Kind::Shared, FileLock::State::Held},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (c.otherOperation != 0) {
            ASSERT_EQ(::flock(other, c.otherOperation | LOCK_NB), 0);
        }
        FileLock lock;
        ASSERT_TRUE(lock.open(path));
        EXPECT_FALSE(lock.readOnly()) << "opened for writing where it may be";
        EXPECT_EQ(lock.tryLock(c.kind), c.expected);
        EXPECT_TRUE(lock.stillNamed());
        ::close(other);
    }
}

// A bounded wait ends once the holder lets go, or as `Held` once the bound has passed; the
// caller's word ends it at once.
TEST_F(FileLockTest, AWaitEndsWithTheHoldersReleaseItsBoundOrTheCallersWord) {
    const QString path = folder + u"/.cible.lock"_s;
    site.writeFile(path, {});
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    FileLock lock;
    ASSERT_TRUE(lock.open(path));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(lock.lockWithin(std::chrono::milliseconds(200)), FileLock::State::Held);
    EXPECT_GE(waited.elapsed(), 200) << "the whole bound";
    int calls = 0;
    EXPECT_EQ(
        lock.lockWithin(FileLock::kNoBound, FileLock::Kind::Exclusive, [&] { return ++calls < 3; }),
        FileLock::State::Stopped);
    EXPECT_EQ(calls, 3);
    // Let go while it waits (the third pause's call): taken on the next try.
    calls = 0;
    EXPECT_EQ(lock.lockWithin(FileLock::kNoBound, FileLock::Kind::Exclusive,
                              [&] {
                                  if (++calls == 3) {
                                      ::close(other);
                                  }
                                  return true;
                              }),
              FileLock::State::Taken);
}

// A lock file that this process makes is for the site's group, whatever the process's mask and
// group: the group of the file it guards, else of its folder; an existing one is left as it is.
// A path that names another file once the lock is taken is told.
TEST_F(FileLockTest, MadeForTheSiteGroupAndToldWhenReplaced) {
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kSiteGroup), 0);
    const QString guarded = folder + u"/Son.mp3"_s;
    site.writeFile(guarded, "sound");
    ASSERT_EQ(::chown(QFile::encodeName(guarded).constData(), 0, kSiteGroup - 1), 0);
    const mode_t mask = ::umask(077);
    struct Case {
        const char* name;
        QString groupOf;
        gid_t group;
    };
    const Case cases[] = {
        {"beside its folder's files", {}, kSiteGroup},
        {"guarding a file of another group", guarded, kSiteGroup - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + u"/.Son.mp3.lock"_s;
        FileLock lock;
        ASSERT_TRUE(lock.open(path, {.create = true, .groupOf = c.groupOf}));
        EXPECT_TRUE(lock.created());
        EXPECT_EQ(statOf(path).st_mode & 07777, 0660u);
        EXPECT_EQ(statOf(path).st_gid, c.group);
        ASSERT_EQ(lock.tryLock(), FileLock::State::Taken);
        EXPECT_TRUE(lock.stillNamed());
        // Another holder's file renamed over it: the lock is of a file gone from its name.
        const QString newer = folder + u"/.newer"_s;
        site.writeFile(newer, {});
        ASSERT_EQ(
            ::rename(QFile::encodeName(newer).constData(), QFile::encodeName(path).constData()), 0);
        EXPECT_FALSE(lock.stillNamed());
        FileLock again;
        ASSERT_TRUE(again.open(path, {.create = true, .groupOf = c.groupOf}));
        EXPECT_FALSE(again.created());
        EXPECT_EQ(statOf(path).st_mode & 0077, 0u) << "an existing file keeps its mode";
        again.removeAndClose();
        EXPECT_FALSE(QFileInfo::exists(path));
        lock.removeAndClose();
        EXPECT_FALSE(QFileInfo::exists(newer));
    }
    ::umask(mask);
}

// Each place that locks a shared file, in a child, with and without the shim: the same outcome.
// The probe shows the shim applies the rule; a process that may only read a file cannot tell
// under it whether the lock is held.
TEST_F(FileLockTest, EveryPlaceDoesUnderTheNetworkRuleWhatItDoesWithoutIt) {
    ASSERT_TRUE(testsupport::openFoldersUpTo(folder, site.root()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
    ASSERT_FALSE(program.isEmpty());
    const QString ini = folder + u"/TK7_Feedmill_Positions.Ini"_s;
    const QString target = folder + u"/Cible.txt"_s;
    const QString leftover = folder + u"/.Cible.txt.fmtmp-Ab12Cd"_s;
    const QString sound = folder + u"/Emission.mp3"_s;
    const QString part = folder + u"/.Emission.mp3.x1Y2z3.part"_s;
    const QString readOnly = folder + u"/.lu.lock"_s;
    struct Case {
        const char* name;
        QByteArray action;
        QString path;
        std::function<void()> prepare;
        QByteArray said;
        QByteArray saidUnderShim; // empty: as without it
        std::function<void()> check;
        bool asNobody = false;
    };
    const Case cases[] = {
        {"the rule itself", "probe", readOnly, [&] { site.writeFile(readOnly, {}); }, "locked",
         "EBADF", [] {}},
        {"a settings write",
         "settings",
         ini,
         [&] {
             QFile::remove(ini);
             site.writeFile(ini, "[Positions]\r\nLargeur=640\r\n");
         },
         "written",
         {},
         [&] {
             const QByteArray bytes = site.readFile(ini);
             EXPECT_TRUE(bytes.contains("Gauche=120")) << bytes.constData();
             EXPECT_TRUE(bytes.contains("Haut=80")) << bytes.constData();
             EXPECT_TRUE(bytes.contains("Largeur=640")) << bytes.constData();
         }},
        {"a new settings file",
         "settings",
         ini,
         [&] { QFile::remove(ini); },
         "written",
         {},
         [&] { EXPECT_TRUE(site.readFile(ini).contains("Haut=80")); }},
        {"a whole-file write removes a killed writer's leftover",
         "whole file",
         target,
         [&] {
             site.writeFile(target, "old");
             site.writeFile(leftover, "half");
             ASSERT_TRUE(backdate(leftover));
         },
         "written",
         {},
         [&] {
             EXPECT_EQ(site.readFile(target), "new content");
             EXPECT_FALSE(QFileInfo::exists(leftover));
         }},
        {"the conversion's leftovers",
         "conversion leftovers",
         sound,
         [&] { site.writeFile(part, "half a sound"); },
         "removed 1",
         {},
         [&] { EXPECT_FALSE(QFileInfo::exists(part)); }},
        {"a lock file this user may only read", "lock", readOnly,
         [&] {
             site.writeFile(readOnly, {});
             ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0644), 0);
         },
         "read only, taken", "read only, cannot tell", [] {}, true},
    };
    for (const Case& c : cases) {
        for (const bool underShim : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (underShim ? ", under the shim" : ", without it"));
            c.prepare();
            const QByteArray expected =
                underShim && !c.saidUnderShim.isEmpty() ? c.saidUnderShim : c.said;
            EXPECT_EQ(actInChild(c.action, c.path, underShim, c.asNobody, program), expected);
            c.check();
        }
    }
}
