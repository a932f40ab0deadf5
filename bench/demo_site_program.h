#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "common/program_hooks.h"
#include "demo_site.h"
#include "mainwindow/frm_main_access.h"
#include "platform/win/msgbox.h"

namespace bench {

// Runs the benchmarks on the program started on a fresh demo site in a temporary world, after
// `prepare` has added what they read. No box waits for a user.
inline int runOnDemoSite(int argc, char** argv, const std::function<void()>& prepare) {
    QTemporaryDir dir;
    const QString r = dir.path();
    pointEnvironmentAt(r);
    qputenv("XDG_RUNTIME_DIR", (r + QStringLiteral("/run")).toUtf8());
    qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    common::installProgramHooks();
    platform::win::setMsgBoxAnswerer(
        [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbIgnore; });
    if (const QString error = demosite::build(); !error.isEmpty()) {
        std::fprintf(stderr, "demo site: %s\n", error.toUtf8().constData());
        return 1;
    }
    mainwindow::startMainWindow();
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
