// The day file and the records of kept lines are files of the site's group: a station of another
// user of that group writes its lines to the day file that a station under a narrow mask made.
// On a network file system, where an exclusive lock needs a file open for writing (the tests'
// shim applies that rule to a child), a day-log line and the look at ended runs' records do
// what they do without it. Stations are real child processes of their own users.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "log_capture.h"
#include "log_fixture.h"
#include "nfs_lock_shim.h"
#include "site_users.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kFolderVariable[] = "FEEDMILL_SHARED_LOG_FOLDER";
constexpr char kTextVariable[] = "FEEDMILL_SHARED_LOG_TEXT";
// The site's group, and its two stations' users; both make files under the usual mask.
constexpr gid_t kSiteGroup = testsupport::kNobody - 1;
constexpr testsupport::SiteUsers kUsers{kSiteGroup, 022};
const QString kDayFileName = u"20240315.Log"_s;

class SharedDayFile : public testsupport::LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        folder = site.root() + u"/journal"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::openFoldersUpTo(site.root(), site.root()));
        program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
        ASSERT_FALSE(program.isEmpty());
    }

    // A station that logs `text` and writes it out; its word ("written", or "kept" when the line
    // stayed in memory).
    QByteArray logInChild(const QString& text, const std::function<void()>& becomeUser,
                          const QList<std::pair<QString, QString>>& more = {}) const {
        testsupport::TestChild child(
            u"SharedDayFileChild.Log"_s,
            QList<std::pair<QString, QString>>{{QString::fromLatin1(kFolderVariable), folder},
                                               {QString::fromLatin1(kTextVariable), text}} +
                more,
            becomeUser, program);
        const QByteArray said = child.next();
        EXPECT_TRUE(child.process().waitForFinished(60000));
        EXPECT_TRUE(testsupport::endedWithCodeZero(child.process()))
            << testsupport::howItEnded(child.process()).constData();
        return said;
    }

    QStringList dayFileTexts() const {
        QFile file(folder + u'/' + kDayFileName);
        QStringList texts;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QByteArray trimmed = line.trimmed();
                if (!trimmed.isEmpty() && !trimmed.startsWith("==:")) {
                    texts << testsupport::logText(QString::fromLatin1(trimmed));
                }
            }
        }
        return texts;
    }

    QStringList records() const {
        return QDir(folder).entryList({u".feedmill-kept*"_s},
                                      QDir::Files | QDir::Hidden | QDir::System);
    }

    QString folder;
    QString program;
};

} // namespace

// The child's side: a station whose log folder is the test's, at the test clock's day.
TEST(SharedDayFileChild, Log) {
    const QString folder = QFile::decodeName(qgetenv(kFolderVariable));
    if (folder.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    testsupport::SeamGuards seams;
    seams.set(&platform::win::clock::setNowSource,
              [] { return QDateTime(QDate(2024, 3, 15), QTime(14, 3, 7, 42)); });
    Lib_Public::PbSDossierLog = folder + u'/';
    Lib_Public::PbBFrmSetupCharge = true;
    Lib_Public::TraceLog(-1, -1, -1, QString::fromUtf8(qgetenv(kTextVariable)));
    QString date;
    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
    testsupport::sayToParent(common::keptLogLines().isEmpty() ? "written" : "kept");
}

// The first station makes the day file under a mask that takes the group's writing away, in a
// folder of the site's group that gives new files its group or not; the other station's lines
// reach that file.
TEST_F(SharedDayFile, AStationOfAnotherUserOfTheGroupWritesToTheDayFileAnotherMade) {
    const struct {
        const char* name;
        mode_t folderMode;
    } cases[] = {
        {"a folder that gives new files its group", 02770},
        {"a folder that does not", 0770},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + u'/' + kDayFileName);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kSiteGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        EXPECT_EQ(logInChild(u"first station"_s, kUsers.becomeFirst()), "written");
        const struct stat made = testsupport::statOf(folder + u'/' + kDayFileName);
        EXPECT_EQ(made.st_uid, kUsers.firstUser);
        EXPECT_EQ(made.st_gid, kSiteGroup);
        EXPECT_EQ(made.st_mode & 0060, 0060u) << "read and write for the group";
        EXPECT_EQ(logInChild(u"other station 1"_s, kUsers.becomeOther()), "written");
        EXPECT_EQ(logInChild(u"other station 2"_s, kUsers.becomeOther()), "written");
        EXPECT_EQ(dayFileTexts(),
                  (QStringList{u"first station"_s, u"other station 1"_s, u"other station 2"_s}));
    }
}

// The lines of a station that another process keeps out of the day file are counted in a record
// of the site's group, so that the next start of any station of the group says them.
TEST_F(SharedDayFile, TheRecordOfKeptLinesIsForTheSiteGroup) {
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kSiteGroup), 0);
    const mode_t mask = ::umask(077);
    Lib_Public::PbSDossierLog = folder + u'/';
    const QByteArray dayFile = QFile::encodeName(folder + u'/' + kDayFileName);
    const int holder = ::open(dayFile.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    Lib_Public::TraceLog(-1, -1, -1, u"kept"_s);
    QString date;
    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
    ::umask(mask);
    EXPECT_EQ(common::keptLogLines().size(), 1);
    const QStringList made = records();
    ASSERT_EQ(made.size(), 1);
    const struct stat record = testsupport::statOf(folder + u'/' + made.first());
    EXPECT_EQ(record.st_gid, kSiteGroup);
    EXPECT_EQ(record.st_mode & 07777, 0660u);
    ::close(holder);
}

// A line, and the look at a record that an ended run left, under the network rule and without:
// the line is in the day file, the record said and removed.
TEST_F(SharedDayFile, ALineAndAnEndedRunsRecordUnderTheNetworkRuleAsWithoutIt) {
    for (const bool underShim : {false, true}) {
        SCOPED_TRACE(underShim ? "under the shim" : "without it");
        QFile::remove(folder + u'/' + kDayFileName);
        const QString record = folder + u"/.feedmill-kept-4242-1710511387000000000"_s;
        site.writeFile(record, "5 0\n");
        EXPECT_EQ(logInChild(u"a line"_s, {},
                             underShim ? testsupport::nfsLockShimEnvironment()
                                       : QList<std::pair<QString, QString>>{}),
                  "written");
        EXPECT_EQ(dayFileTexts(),
                  (QStringList{u"Log: 5 lines of an earlier run did not reach the day file"_s,
                               u"a line"_s}));
        EXPECT_EQ(records(), QStringList()) << "said once, then gone";
    }
}
