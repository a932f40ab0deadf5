// A child that a test runs as another user ends as cleanly as one of the run's own user. The
// sanitizer build's leak checker looks at every process's end; the system libraries' own losses
// that it must pass over are listed in the program itself, where such a child finds them, not
// in a file of a checkout that only its owner may enter.
#include <QDir>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kChildEndMode[] = "FEEDMILL_CHILD_END";

class ChildEnd : public testsupport::TestSiteFixture {};

} // namespace

// Runs only as the child of the test below: it starts the application and ends, as every
// station of the other tests does once its work is done.
TEST(ChildEndChild, Act) {
    if (qgetenv(kChildEndMode).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    testsupport::sayToParent("started");
}

// Fontconfig, whose configuration Qt loads as its application ends, loses two buffers when the
// user's configuration folder is named by more than 92 characters, as it is below a run's
// temporary folder: a leak that the checker finds at the end of every such child. The child is
// given no LSAN_OPTIONS: what it needs to pass over that leak is its own.
TEST_F(ChildEnd, AChildOfAnotherUserWithLongFolderNamesEndsWithCodeZero) {
    const QString home = site.root() + u"/home/"_s + QString(150, u'h');
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(testsupport::openFoldersUpTo(home, site.root()));
    const QString program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
    ASSERT_FALSE(program.isEmpty());

    testsupport::TestChild child(u"ChildEndChild.Act"_s,
                                 {{QString::fromLatin1(kChildEndMode), u"1"_s},
                                  {u"HOME"_s, home},
                                  {u"XDG_CONFIG_HOME"_s, home + u"/.config"_s},
                                  {u"XDG_CACHE_HOME"_s, home + u"/.cache"_s},
                                  {u"XDG_DATA_HOME"_s, home + u"/.local/share"_s},
                                  {u"LSAN_OPTIONS"_s, QString()}},
                                 testsupport::becomeNobody, program);
    EXPECT_EQ(child.next(), "started");
    ASSERT_TRUE(child.process().waitForFinished());
    EXPECT_TRUE(testsupport::endedWithCodeZero(child.process()))
        << testsupport::howItEnded(child.process()).constData();
}
