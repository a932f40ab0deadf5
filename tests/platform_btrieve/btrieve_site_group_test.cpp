// A site whose folder does not give new files its group: the control file of a transaction takes
// the group of the record files it guards, so a station of any user of that group puts back what
// a killed station of another primary group left. A control file that such a station cannot
// read (one an earlier version left for its owner alone) is named with its owner, and a change
// of its mode frees it. The stations are real child processes of their own users.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "site_users.h"
#include "txn_pair.h"

using namespace Qt::StringLiterals;
namespace txntest {

namespace {

constexpr int kSiteGroupRecords = 20;
// The site's group, and its two stations' users: the first is the killed station's, whose mask
// leaves its files to itself alone; the other makes files under the usual mask.
constexpr testsupport::SiteUsers kUsers{kSiteGroup, 077};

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
        const auto [pathA, pathB] = takenPair(u"Groupe%1"_s.arg(i), kSiteGroupRecords);
        for (const QString& path : {pathA, pathB}) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kUsers.firstUser, kSiteGroup),
                      0);
        }
        {
            // Killed once the first file committed.
            Writer killed(u"take-stop-at"_s, pathA, pathB, 2, kUsers.becomeFirst(), program);
            ASSERT_EQ(killed.next(), "ready");
            killed.send("go");
            EXPECT_EQ(killed.next(), QByteArray());
            killed.process().waitForFinished();
            EXPECT_EQ(killed.process().exitStatus(), QProcess::CrashExit);
        }
        const QStringList left = controlFiles();
        ASSERT_EQ(left.size(), 1);
        const QString control = QDir(shared).filePath(left.first());
        EXPECT_EQ(testsupport::statOf(control).st_gid, kSiteGroup)
            << "the group of the record files";
        EXPECT_EQ(testsupport::statOf(control).st_mode & 07777, 0660u);
        ASSERT_GT(keptImages(pathA), 0) << "the first file committed";

        if (c.narrowed) {
            ASSERT_EQ(::chmod(QFile::encodeName(control).constData(), 0600), 0);
            Writer blocked(u"station"_s, pathA, pathB, 0, kUsers.becomeOther(), program);
            const QByteArray opened = blocked.next();
            EXPECT_TRUE(opened.startsWith("open 38 ")) << opened.constData();
            EXPECT_TRUE(blocked.process().waitForFinished());
            // Its mode changed, the next station reads it.
            ASSERT_EQ(::chmod(QFile::encodeName(control).constData(), 0660), 0);
        }
        Writer other(u"station"_s, pathA, pathB, 0, kUsers.becomeOther(), program);
        EXPECT_EQ(other.next(), "open 0 0");
        EXPECT_EQ(other.next(),
                  "state " + oldState(kSiteGroupRecords) + " | " + oldState(kSiteGroupRecords));
        EXPECT_EQ(other.next(), "saved 0");
        EXPECT_EQ(other.next(), "keep 5");
        EXPECT_TRUE(other.process().waitForFinished());
        EXPECT_EQ(other.process().exitCode(), 0);

        EXPECT_EQ(controlFiles(), QStringList()) << "none left once no file needs it";
        EXPECT_EQ(keptImages(pathA), 0);
        btr::resetEngine();
    }
}

} // namespace txntest
