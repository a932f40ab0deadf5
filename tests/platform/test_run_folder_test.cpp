// The test binaries leave the temporary folder as they found it, also when a child they started
// is killed with its own test site still in place.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "test_run_folder.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kRunFolderChildMode[] = "FEEDMILL_RUN_FOLDER_CHILD";

} // namespace

// Runs only as the child of the test below. "run" plays a test binary started from the command
// line: it starts a "site" child, which makes its test site and a file in it and waits, and
// kills it there.
TEST(RunFolderChild, Act) {
    const QByteArray mode = qgetenv(kRunFolderChildMode);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    if (mode == "site") {
        testsupport::TestSite site;
        site.writeFile(u"C:\\Left\\behind.txt"_s, "x");
        testsupport::sayToParent("site " + QFile::encodeName(site.root()));
        for (;;) {
            ::pause();
        }
    }
    testsupport::TestChild killed(u"RunFolderChild.Act"_s,
                                  {{QString::fromLatin1(kRunFolderChildMode), u"site"_s}});
    const QByteArray site = killed.next();
    killed.process().kill();
    killed.process().waitForFinished();
    ASSERT_TRUE(site.startsWith("site "));
    ASSERT_TRUE(QDir(QFile::decodeName(site.mid(5))).exists());
    testsupport::sayToParent(site + " in " + QFile::encodeName(QDir::tempPath()));
}

TEST(TestRunFolder, AKilledChildsSiteGoesWithTheRun) {
    const testsupport::TestSite site;
    const QString temp = site.root() + u"/tmp"_s;
    ASSERT_TRUE(QDir().mkpath(temp));
    QByteArray said;
    {
        // Started as from the command line: its temporary folder is `temp`, with no run above.
        testsupport::TestChild run(u"RunFolderChild.Act"_s,
                                   {{QString::fromLatin1(kRunFolderChildMode), u"run"_s},
                                    {u"TMPDIR"_s, temp},
                                    {u"FEEDMILL_TEST_RUN_FOLDER"_s, QString()}});
        said = run.next();
        ASSERT_TRUE(run.process().waitForFinished());
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process().exitCode(), 0);
    }
    // The child's site lay in the run's folder, inside `temp`.
    const QList<QByteArray> words = said.split(' ');
    ASSERT_EQ(words.size(), 4) << said.constData();
    const QString runFolder = QFile::decodeName(words[3]);
    EXPECT_EQ(QFileInfo(runFolder).absolutePath(), temp);
    EXPECT_TRUE(QFile::decodeName(words[1]).startsWith(runFolder + u'/'));
    EXPECT_EQ(
        QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

// The run's folder goes whatever its tests left in it, folders closed to their owner included.
TEST(TestRunFolder, RemovesFoldersClosedToTheirOwner) {
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString tree = top.path() + u"/tree"_s;
    ASSERT_TRUE(QDir().mkpath(tree + u"/closed/inner"_s));
    for (const QString& file : {tree + u"/closed/inner/f"_s, tree + u"/closed/g"_s}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(u"/"_s, tree + u"/root-link"_s));
    ASSERT_EQ(::chmod(QFile::encodeName(tree + u"/closed/inner"_s).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree + u"/closed"_s).constData(), 0500), 0);
    EXPECT_TRUE(testsupport::removeTree(QFile::encodeName(tree)));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(u"/"_s));
}
