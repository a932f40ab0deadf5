#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "common/program_hooks.h"
#include "program_state.h"
#include "test_run_folder.h"

namespace {

// Each test starts and ends on the program's state at start, fixture or not.
class StateReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testsupport::resetProgramState(); }
    void OnTestEnd(const testing::TestInfo&) override { testsupport::resetProgramState(); }
};

} // namespace

int main(int argc, char** argv) {
    // Test discovery runs the binaries outside the test environment: never open a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Before anything reads the temporary folder; removed once everything else has ended.
    const testsupport::TestRunFolder runFolder(argv[0]);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    common::installProgramHooks();
    testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
    return RUN_ALL_TESTS();
}
