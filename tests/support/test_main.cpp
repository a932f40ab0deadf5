#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "common/program_hooks.h"

int main(int argc, char** argv) {
    // Test discovery runs the binaries outside the test environment: never open a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    common::installProgramHooks();
    return RUN_ALL_TESTS();
}
