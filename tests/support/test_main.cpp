#include <QApplication>
#include <QTime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

// The tests that start the program compare what it names by the day (a sound, a day file, a
// feed's picture) with the day as the test reads it afterwards: a test begun in the last minutes
// of a day would read the next one. Such a test waits for the new day first.
class DayTurn : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        constexpr int kMarginSeconds = 5 * 60;
        const int left = QTime::currentTime().secsTo(QTime(23, 59, 59)) + 1;
        if (left <= kMarginSeconds) {
            std::fprintf(stderr, "test: %d s before midnight: waiting for the new day\n", left);
            std::this_thread::sleep_for(std::chrono::seconds(left + 1));
        }
    }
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
    // Only the run's own process waits: a child that a test started plays its part at once.
    if (runFolder.owned()) {
        testing::UnitTest::GetInstance()->listeners().Append(new DayTurn);
    }
    return RUN_ALL_TESTS();
}
