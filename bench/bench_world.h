#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <functional>

#include <benchmark/benchmark.h>

// Points the drive map, the program folder, HOME and the XDG folders into a benchmark's own
// temporary folder, so that a run never touches the user's files.
inline void pointEnvironmentAt(const QString& root) {
    qputenv("TARVIK_ROOT", (root + QStringLiteral("/drives")).toUtf8());
    qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/home/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/home/.config")).toUtf8());
    qputenv("TARVIK_PROGRAM_FOLDER", "C:\\Tarvik\\");
}

// Runs the benchmarks of a program that loads windows: offscreen unless a platform is set.
// `beforeExit` runs while the application still exists (windows kept across benchmarks go then).
inline int runWidgetBenchmarks(int argc, char** argv,
                               const std::function<void()>& beforeExit = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) {
        beforeExit();
    }
    return 0;
}
