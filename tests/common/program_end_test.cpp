#include "common/program_end.h"
#include "log_fixture.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
using testsupport::LogTest;

// The child of a death test must see this test's world: fork without a new exec.
class ProgramEndTest : public LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");
    }
};

TEST_F(ProgramEndTest, WritesEveryLoggedLineThenEnds) {
    Lib_Public::TraceLog(-1, -1, -1, u"while loaded"_s);
    Lib_Public::PbBFrmSetupCharge = false; // the options window has unloaded
    Lib_Public::TraceLog(-1, -1, -1, u"after unload"_s);
    EXPECT_EXIT(Lib_Public::endProgramNow(3), testing::ExitedWithCode(3), "");
    EXPECT_EQ(loggedLines(), QStringList({u"14:03:07:042 : : : :while loaded"_s,
                                          u"14:03:07:042 : : : :after unload"_s}));
}

TEST_F(ProgramEndTest, WithoutLogFolderTheLinesGoToStandardError) {
    Lib_Public::PbBFrmSetupCharge = false;
    Lib_Public::PbSDossierLog.clear(); // the base chooser is abandoned before the folders are set
    Lib_Public::TraceLog(-1, -1, -1, u"early line"_s);
    EXPECT_EXIT(Lib_Public::endProgramNow(0), testing::ExitedWithCode(0), "early line");
}

TEST_F(ProgramEndTest, TestReplacementRunsAfterTheLogIsWritten) {
    Lib_Public::TraceLog(-1, -1, -1, u"before the end"_s);
    QStringList whenEnding;
    const testsupport::SeamGuard programEndSeam(&Lib_Public::setEndProgramNowForTests,
                                                [&] { whenEnding = loggedLines(); });
    Lib_Public::endProgramNow(2);
    EXPECT_EQ(whenEnding, QStringList{u"14:03:07:042 : : : :before the end"_s});
    EXPECT_TRUE(common::logControls().ListeLog.isEmpty());
}

// Work that an end at once drops says so: the notes living when the program ends are written to
// the day file before it ends, newest first; the note of work already ended says nothing.
TEST_F(ProgramEndTest, TheLivingNotesReachTheDayFileBeforeTheEnd) {
    const Lib_Public::EndNote first([] { Lib_Public::TraceLog(-1, -1, -1, u"first note"_s); });
    {
        const Lib_Public::EndNote ended([] { Lib_Public::TraceLog(-1, -1, -1, u"ended"_s); });
    }
    const Lib_Public::EndNote second([] { Lib_Public::TraceLog(-1, -1, -1, u"second note"_s); });
    EXPECT_EXIT(Lib_Public::endProgramNow(3), testing::ExitedWithCode(3), "");
    EXPECT_EQ(loggedLines(), QStringList({u"14:03:07:042 : : : :second note"_s,
                                          u"14:03:07:042 : : : :first note"_s}));
}
