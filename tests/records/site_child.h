#pragma once

#include <QString>
#include <cstdint>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "mainwindow/frm_main.h"
#include "platform/win/clock.h"
#include "seam_guard.h"
#include "test_site.h"

namespace recordstest {

// A test binary run again as a child on its parent's site: the drive map points at the
// parent's files, so both processes work on the same records, while the rest of the child's
// world (home, program folder) is a site of its own; the clock ticks on its own.
struct SiteChild {
    explicit SiteChild(const QString& root) {
        qputenv("TARVIK_ROOT", (root + QStringLiteral("/drives")).toUtf8());
        seams.set(&platform::win::clock::setTickSource, [this] { return tick += 10; });
    }
    SiteChild(const SiteChild&) = delete;
    SiteChild& operator=(const SiteChild&) = delete;

    // Loads the main window as the program's start does; set the box answerer before.
    static Frm_Main* startMainWindow() {
        Lib_Main::resetFolderMemory();
        Lib_Public::PbSDossierProgramme = QStringLiteral("C:\\Tarvik\\");
        Frm_Main* main = Frm_Main::instance();
        main->Form_Initialize();
        main->Form_Load();
        return main;
    }

    testsupport::TestSite own;
    testsupport::SeamGuards seams;
    uint32_t tick = 1000;
};

} // namespace recordstest
