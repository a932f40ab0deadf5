// A conversion under way shows by its temporary file beside the target, locked by the process
// that runs the job from the job's first step to its last; a leftover of a job that died, a name
// of another pattern or target, or anything but a regular file does not count.
#include <QDir>
#include <QFile>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outside_tool.h"
#include "platform/converter/conversion_job.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace conv = platform::converter;

namespace {

class ConversionUnderWay : public testsupport::TestSiteFixture {
protected:
    // A folder of its own for each case.
    QString freshFolder(int number) {
        const QString folder = site.root() + u"/case%1"_s.arg(number);
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
    static void put(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("part"), 4);
    }
};

// An open file of this process holding a lock on `path` until it ends.
class HeldLock {
public:
    explicit HeldLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(m_fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_fd;
};

} // namespace

TEST_F(ConversionUnderWay, OnlyATemporaryOfTheTargetLockedByItsJobCounts) {
    enum class Kind { File, Pipe, LinkToLockedFile, Folder };
    const struct {
        const char* what;
        const char* name;
        Kind kind;
        bool locked;
        bool underWay;
    } cases[] = {
        {"the job's temporary, locked", ".Jingle.mp3.Ab12Cd.part", Kind::File, true, true},
        {"a leftover of a job that died", ".Jingle.mp3.Ab12Cd.part", Kind::File, false, false},
        {"five characters", ".Jingle.mp3.Ab12C.part", Kind::File, true, false},
        {"seven characters", ".Jingle.mp3.Ab12Cde.part", Kind::File, true, false},
        {"another target's", ".Other.mp3.Ab12Cd.part", Kind::File, true, false},
        {"no leading point", "Jingle.mp3.Ab12Cd.part", Kind::File, true, false},
        {"another ending", ".Jingle.mp3.Ab12Cd.tmp", Kind::File, true, false},
        {"a pipe, never waited on", ".Jingle.mp3.Ab12Cd.part", Kind::Pipe, false, false},
        {"a link to a locked file", ".Jingle.mp3.Ab12Cd.part", Kind::LinkToLockedFile, true, false},
        {"a folder", ".Jingle.mp3.Ab12Cd.part", Kind::Folder, false, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = freshFolder(++number);
        const QString path = folder + u'/' + QLatin1StringView(c.name);
        std::optional<HeldLock> lock;
        switch (c.kind) {
        case Kind::File:
            ASSERT_NO_FATAL_FAILURE(put(path));
            if (c.locked) {
                lock.emplace(path);
            }
            break;
        case Kind::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Kind::LinkToLockedFile: {
            const QString elsewhere = folder + u"/locked.bin"_s;
            ASSERT_NO_FATAL_FAILURE(put(elsewhere));
            lock.emplace(elsewhere);
            ASSERT_TRUE(QFile::link(elsewhere, path));
            break;
        }
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        }
        EXPECT_EQ(conv::conversionUnderWay(folder + u"/Jingle.mp3"_s), c.underWay);
    }
}

// The job is seen under way at its first look at a stop, whether its first run is the analysis
// or the conversion itself; stopped, it leaves nothing behind and is under way no more.
TEST_F(ConversionUnderWay, AJobIsUnderWayFromItsFirstStepToItsEnd) {
    const QString source = site.root() + u"/long.wav"_s;
    testsupport::runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                       u"sine=frequency=440:sample_rate=44100:duration=300"_s,
                                       u"-ac"_s, u"2"_s, source});
    const struct {
        const char* what;
        QStringList effects;
    } cases[] = {
        {"the analysis first", {u"Volume Normalize= -mode={qt}peak{qt}"_s}},
        {"the conversion alone", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = site.root() + u"/Jingle.mp3"_s;
        std::optional<bool> seen;
        const conv::JobResult result = conv::runConversion({.source = source,
                                                            .target = target,
                                                            .format = u"mp3 (Lame)"_s,
                                                            .frequency = 44100,
                                                            .bitRateKbps = 128,
                                                            .channels = 2,
                                                            .effects = c.effects},
                                                           [&] {
                                                               seen =
                                                                   conv::conversionUnderWay(target);
                                                               return true;
                                                           });
        EXPECT_EQ(result.error, conv::JobError::Stopped) << result.message.toStdString();
        EXPECT_EQ(seen, std::optional(true));
        EXPECT_FALSE(conv::conversionUnderWay(target));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(QDir(site.root()).entryList({u".*.part"_s}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
}
