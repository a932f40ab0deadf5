// A site whose folder does not give new files its group: the control file of a transaction takes
// the group of the record files it guards, so a station of any user of that group puts back what
// a killed station of another primary group left. A control file that such a station cannot
// read (one an earlier version left for its owner alone) is named with its owner, and a change
// of its mode frees it. The stations are real child processes of their own users.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "txn_pair.h"

using namespace Qt::StringLiterals;
using namespace txntest;

namespace {

constexpr int kMany = 20;
// The site's group; the killed station's user has a primary group of its own and the site's as
// a further group; the other station's user is only in the site's group.
constexpr gid_t kSiteGroup = testsupport::kNobody;
constexpr gid_t kOwnGroup = testsupport::kNobody - 2;
constexpr uid_t kKilledUser = testsupport::kNobody;
constexpr uid_t kOtherUser = testsupport::kNobody - 1;

// Between fork and exec; a child that cannot become the user ends at once.
void becomeKilledUser() {
    ::umask(077);
    const gid_t further[] = {kSiteGroup};
    if (::setgroups(1, further) != 0 || ::setgid(kOwnGroup) != 0 || ::setuid(kKilledUser) != 0) {
        ::_exit(127);
    }
}

void becomeOtherUser() {
    ::umask(022);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kSiteGroup) != 0 || ::setuid(kOtherUser) != 0) {
        ::_exit(127);
    }
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

class SiteGroup : public PairFixture {};

} // namespace

// Each line: the station of the other user starts with the control file as the killed station
// left it, or first narrowed to its owner alone as an earlier version left it.
TEST_F(SiteGroup, AStationOfTheSiteGroupPutsBackWhatAStationOfAnotherPrimaryGroupLeft) {
    struct Case {
        const char* name;
        bool narrowed;
    };
    const Case cases[] = {
        {"as left", false},
        {"left for its owner alone", true},
    };
    const QString shared = site.root() + u"/partage/Data"_s;
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(testsupport::openFoldersUpTo(QFileInfo(shared).absolutePath(), site.root()));
    // No set-group-id bit: a new file would take its maker's group.
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, kSiteGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    const QString program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
    ASSERT_FALSE(program.isEmpty());
    folder = shared;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto [pathA, pathB] = takenPair(u"Groupe%1"_s.arg(i), kMany);
        for (const QString& path : {pathA, pathB}) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kKilledUser, kSiteGroup), 0);
        }
        {
            // Killed once the first file committed.
            Writer killed(u"take-stop-at"_s, pathA, pathB, 2, becomeKilledUser, program);
            ASSERT_EQ(killed.next(), "ready");
            killed.send("go");
            EXPECT_EQ(killed.next(), QByteArray());
            killed.process().waitForFinished();
            EXPECT_EQ(killed.process().exitStatus(), QProcess::CrashExit);
        }
        const QStringList left = controlFiles();
        ASSERT_EQ(left.size(), 1);
        const QString control = QDir(shared).filePath(left.first());
        EXPECT_EQ(statOf(control).st_gid, kSiteGroup) << "the group of the record files";
        EXPECT_EQ(statOf(control).st_mode & 07777, 0660u);
        ASSERT_GT(keptImages(pathA), 0) << "the first file committed";

        if (c.narrowed) {
            ASSERT_EQ(::chmod(QFile::encodeName(control).constData(), 0600), 0);
            Writer blocked(u"station"_s, pathA, pathB, 0, becomeOtherUser, program);
            const QByteArray opened = blocked.next();
            EXPECT_TRUE(opened.startsWith("open 38 ")) << opened.constData();
            EXPECT_TRUE(blocked.process().waitForFinished());
            // Its mode changed, the next station reads it.
            ASSERT_EQ(::chmod(QFile::encodeName(control).constData(), 0660), 0);
        }
        Writer other(u"station"_s, pathA, pathB, 0, becomeOtherUser, program);
        EXPECT_EQ(other.next(), "open 0 0");
        EXPECT_EQ(other.next(), "state " + oldState(kMany) + " | " + oldState(kMany));
        EXPECT_EQ(other.next(), "saved 0");
        EXPECT_EQ(other.next(), "keep 5");
        EXPECT_TRUE(other.process().waitForFinished());
        EXPECT_EQ(other.process().exitCode(), 0);

        EXPECT_EQ(controlFiles(), QStringList()) << "none left once no file needs it";
        EXPECT_EQ(keptImages(pathA), 0);
        btr::resetEngine();
    }
}
