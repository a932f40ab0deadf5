#pragma once

#include <QString>
#include <cstdio>

#include "common/program_hooks.h"
#include "demo_site.h"
#include "mainwindow/frm_main.h"
#include "platform/win/msgbox.h"

// The program started on a fresh demo site, as the benchmarks of whole windows need it.
namespace bench {

// Points the suite's and the user's folders into `root` (a temporary folder) and draws offscreen
// unless another platform is asked for. Runs before the application object exists.
inline void demoEnvironment(const QString& root) {
    qputenv("TARVIK_ROOT", (root + QStringLiteral("/drives")).toUtf8());
    qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/home/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/home/.config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toUtf8());
    qputenv("TARVIK_PROGRAM_FOLDER", "C:\\Tarvik\\");
    qputenv("TARVIK_AUDIO_NULL_ONLY", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Builds the demo site and starts the program on it, with no box waiting for a user; false,
// said on the error output, when the site cannot be built.
inline bool startOnDemoSite() {
    common::installProgramHooks();
    platform::win::setMsgBoxAnswerer(
        [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbIgnore; });
    if (const QString error = demosite::build(); !error.isEmpty()) {
        std::fprintf(stderr, "demo site: %s\n", error.toUtf8().constData());
        return false;
    }
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();
    return true;
}

} // namespace bench
