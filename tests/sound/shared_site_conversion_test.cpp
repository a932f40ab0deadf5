// Conversions through the converter stand-in in a folder that stations of several users share:
// the target's lock file is for the site's group, so a station of another user of that group
// waits for a conversion under way and converts once it ended, even when it was killed with its
// guard and ffmpeg and left its lock file. A lock file that a station cannot open at all is said
// as another user's conversion. Under the network rule of locks (the tests' shim), a conversion
// and a killed converter's clean-up do what they do without it. A converted sound is the group's:
// another user of the group tags it. Stations are real processes of their own users.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "converter_site.h"
#include "nfs_lock_shim.h"
#include "platform/converter/conversion_job.h"
#include "process_tree.h"
#include "signal_child.h"
#include "site_users.h"
#include "sound_tools.h"
#include "test_site.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;

namespace {

using soundtest::kStandIn;
// The site's group, and its two stations' users: the first makes files for its group too, the
// other under the usual mask.
constexpr gid_t kSiteGroup = testsupport::kNobody - 1;
constexpr testsupport::SiteUsers kUsers{kSiteGroup, 002};
// Long enough for a second station to start while the first converts, on a busy machine too.
constexpr double kLongSeconds = 300;
constexpr double kShortSeconds = 10;

using soundtest::holdsOpen;

class SharedSiteConversion : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        const QString bin = site.root() + u"/bin"_s;
        sounds = site.root() + u"/sons"_s;
        out = site.root() + u"/podcast"_s;
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(QDir().mkpath(sounds));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(testsupport::openFoldersUpTo(bin, site.root()));
        ASSERT_TRUE(testsupport::openFoldersUpTo(sounds, site.root()));
        // The site's sound folder: for its group, giving new files that group.
        ASSERT_EQ(::chown(QFile::encodeName(out).constData(), 0, kSiteGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 02770), 0);
        // The build tree may be closed to other users.
        converter = bin + u"/CoreConverter.exe"_s;
        ASSERT_TRUE(QFile::copy(kStandIn, converter));
        ASSERT_TRUE(QFile::setPermissions(
            converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                           QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    }

    // The sound to convert: `seconds` of a sine, readable by every user.
    void makeSource(double seconds) {
        source = sounds + u"/Long.s48"_s;
        soundtest::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=440:r=48000:d=%1"_s.arg(seconds),
                           u"-ac"_s, u"2"_s, u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s,
                           u"mp2"_s, source});
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0644), 0);
    }

    QStringList arguments(const QString& target) const {
        return {u"-infile="_s + source,
                u"-outfile="_s + target,
                u"-convert_to=mp3 (Lame)"_s,
                u"-freq=44100"_s,
                u"-b=128"_s,
                u"-c=2"_s};
    }

    // Starts the stand-in converting into `target` as the user `become` makes it.
    void start(QProcess& station, const QString& target, const std::function<void()>& become,
               const QList<std::pair<QString, QString>>& environment = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment) {
            env.insert(name, value);
        }
        station.setProcessEnvironment(env);
        if (become) {
            station.setChildProcessModifier(become);
        }
        station.start(converter, arguments(target));
        ASSERT_TRUE(station.waitForStarted());
    }

    // The hidden files in the sound folder: temporary files and lock files.
    QStringList hidden() const {
        return QDir(out).entryList({u".*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    }
    bool writing() const { return !hidden().filter(u".part"_s).isEmpty(); }

    QString sounds;
    QString out;
    QString converter;
    QString source;
};

} // namespace

// A station of the first user converts a long sound; a station of a user that is only in the
// site's group converts the same target once the first began: it waits for the first, and ends
// with 0 once the first ended, by itself or killed with its guard and ffmpeg.
TEST_F(SharedSiteConversion, AStationOfAnotherUserWaitsForTheTargetAndConvertsIt) {
    const struct {
        const char* name;
        QString target;
        bool killFirst;
    } cases[] = {
        {"the first runs to its end", out + u"/Emission.mp3"_s, false},
        {"the first killed whole", out + u"/Tuée.mp3"_s, true},
    };
    makeSource(kLongSeconds);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString lock = platform::converter::targetLockPath(c.target);
        QStringList leftBehind;
        QProcess first;
        start(first, c.target, kUsers.becomeFirst());
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return first.state() == QProcess::NotRunning || writing(); }, 60000));
        ASSERT_EQ(first.state(), QProcess::Running) << testsupport::howItEnded(first).constData();
        const struct stat made = testsupport::statOf(lock);
        EXPECT_EQ(made.st_gid, kSiteGroup);
        EXPECT_EQ(made.st_mode & 07777, 0660u) << "the group reads and writes the lock file";
        if (c.killFirst) {
            // The whole conversion at once: the guard would otherwise clear the lock file. The
            // temporary file is made before ffmpeg starts: wait for both the guard and ffmpeg.
            QList<testsupport::ProcessEntry> below;
            ASSERT_TRUE(testsupport::waitFor(
                [&] {
                    below = testsupport::descendantsOf(static_cast<pid_t>(first.processId()));
                    return below.size() >= 2 || first.state() == QProcess::NotRunning;
                },
                60000));
            ASSERT_GE(below.size(), 2) << testsupport::describe(below);
            for (const testsupport::ProcessEntry& entry : below) {
                ::kill(entry.pid, SIGKILL);
            }
            ASSERT_TRUE(testsupport::signalChild(first.processId(), SIGKILL));
            ASSERT_TRUE(first.waitForFinished(30000));
            ASSERT_TRUE(testsupport::waitFor(
                [&] { return testsupport::stillRunning(below).isEmpty(); }, 30000));
            ASSERT_TRUE(QFileInfo::exists(lock)) << "the killed conversion left its lock file";
            // Its temporary file goes at the program's next clean-up, not the stand-in's.
            leftBehind = hidden().filter(u".part"_s);
        }
        QProcess second;
        start(second, c.target, kUsers.becomeOther());
        if (!c.killFirst) {
            ASSERT_TRUE(testsupport::waitFor(
                [&] {
                    return second.state() == QProcess::NotRunning ||
                           holdsOpen(second.processId(), lock);
                },
                60000));
            EXPECT_EQ(second.state(), QProcess::Running)
                << "the second waits for the first: "
                << testsupport::howItEnded(second).constData();
            ASSERT_TRUE(first.waitForFinished(120000));
            EXPECT_TRUE(testsupport::endedWithCodeZero(first))
                << testsupport::howItEnded(first).constData();
        }
        ASSERT_TRUE(second.waitForFinished(120000));
        EXPECT_TRUE(testsupport::endedWithCodeZero(second))
            << testsupport::howItEnded(second).constData();
        EXPECT_NEAR(soundtest::duration(c.target), kLongSeconds, 0.1);
        EXPECT_TRUE(testsupport::waitFor([&] { return hidden() == leftBehind; }, 10000))
            << hidden().join(u' ').toStdString();
        for (const QString& name : hidden()) {
            QFile::remove(out + u'/' + name);
        }
        QFile::remove(c.target);
    }
}

// A lock file that the station may not open at all (one that an earlier version made for its
// owner alone) is said as another user's conversion of the target, not as a folder that cannot
// be written; the target is left as it was.
TEST_F(SharedSiteConversion, ALockFileTheStationCannotOpenIsSaidAsAnotherUsersConversion) {
    makeSource(kShortSeconds);
    const QString target = out + u"/Emission.mp3"_s;
    const QString lock = platform::converter::targetLockPath(target);
    site.writeFile(lock, {});
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), kUsers.firstUser, kUsers.ownGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0600), 0);
    QProcess station;
    start(station, target, kUsers.becomeOther());
    ASSERT_TRUE(station.waitForFinished(60000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 6);
    const QString said = QString::fromLocal8Bit(station.readAllStandardError()).trimmed();
    EXPECT_EQ(said, u"Une conversion d'un autre utilisateur tient ce fichier: "_s + target);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// Under the network rule of locks a conversion ends with 0 and leaves nothing beside its target,
// as without it. (The guard that a killed converter leaves runs with an environment of its own,
// out of the shim's reach; its clean-up takes the same lock as the whole-file writes' clean-up.)
TEST_F(SharedSiteConversion, AConversionUnderTheNetworkRuleAsWithoutIt) {
    makeSource(kShortSeconds);
    for (const bool underShim : {false, true}) {
        SCOPED_TRACE(underShim ? "under the shim" : "without it");
        const QString target = out + u"/Emission.mp3"_s;
        QProcess converting;
        start(converting, target, {},
              underShim ? testsupport::nfsLockShimEnvironment()
                        : QList<std::pair<QString, QString>>{});
        ASSERT_TRUE(converting.waitForFinished(120000));
        EXPECT_TRUE(testsupport::endedWithCodeZero(converting))
            << testsupport::howItEnded(converting).constData();
        EXPECT_NEAR(soundtest::duration(target), kShortSeconds, 0.1);
        EXPECT_TRUE(hidden().isEmpty()) << hidden().join(u' ').toStdString();
        QFile::remove(target);
    }
}

// A conversion by one user under the usual mask and under an owner-only one, in a folder of the
// site's group that does not give new files its group: the target is the group's, read and
// written by it, and a station of another user of the group tags it (mutagen writes its tag in
// place); no user outside the group may write it.
TEST_F(SharedSiteConversion, AnotherUserOfTheSiteTagsTheTarget) {
    makeSource(kShortSeconds);
    const QString plain = site.root() + u"/plain"_s;
    ASSERT_TRUE(QDir().mkpath(plain));
    ASSERT_EQ(::chown(QFile::encodeName(plain).constData(), 0, kSiteGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(plain).constData(), 0770), 0);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{000}}) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask);
        const testsupport::SiteUsers users{kSiteGroup, mask};
        const QString target = plain + u"/Emission.mp3"_s;
        QFile::remove(target);
        QProcess converting;
        start(converting, target, users.becomeFirst());
        ASSERT_TRUE(converting.waitForFinished(120000));
        ASSERT_TRUE(testsupport::endedWithCodeZero(converting))
            << testsupport::howItEnded(converting).constData();
        const struct stat made = testsupport::statOf(target);
        EXPECT_EQ(made.st_uid, testsupport::SiteUsers::firstUser);
        EXPECT_EQ(made.st_gid, kSiteGroup);
        EXPECT_EQ(made.st_mode & 0070, 0060u) << "read and written by the group";
        EXPECT_EQ(made.st_mode & 0002, 0u) << "never written by others";

        QProcess tagging;
        tagging.setChildProcessModifier(users.becomeOther());
        tagging.start(u"/usr/bin/python3"_s,
                      {u"-c"_s,
                       u"import sys, mutagen.id3 as i\n"
                       "t = i.ID3()\n"
                       "t.add(i.TIT2(encoding=3, text='Tagged by another user'))\n"
                       "t.save(sys.argv[1])\n"_s,
                       target});
        ASSERT_TRUE(tagging.waitForFinished(60000));
        EXPECT_TRUE(testsupport::endedWithCodeZero(tagging))
            << testsupport::howItEnded(tagging).constData()
            << tagging.readAllStandardError().constData();
        QFile tagged(target);
        ASSERT_TRUE(tagged.open(QIODevice::ReadOnly));
        EXPECT_TRUE(tagged.readAll().contains("Tagged by another user"));
    }
}
