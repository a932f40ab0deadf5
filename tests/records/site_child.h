#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <cstdint>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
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
    // Closes the main window and the windows it opened, as the program's end does.
    static void closeMainWindow(Frm_Main* main) {
        main->Unload(1);
        FrmSetup::unload();
        FrmDetailDonnees::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testsupport::TestSite own;
    testsupport::SeamGuards seams;
    uint32_t tick = 1000;
};

// A text box of the main window's show page (page 0) or episode page (page 1).
inline platform::controls::TextBox* pageBox(int page, int index) {
    Frm_Main* main = Frm_Main::instance();
    return page == 0 ? main->TexteEmission.at(static_cast<size_t>(index))
                     : main->TexteArticle.at(static_cast<size_t>(index));
}

// The text of that box, trimmed.
inline QByteArray pageText(int page, int index) {
    return pageBox(page, index)->Text().trimmed().toUtf8();
}

// The row of `code` in a grid; 0 when none holds it.
inline int32_t rowOf(const platform::controls::FpSpread& grid, const QByteArray& code) {
    for (int32_t r = 1; r <= grid.rowCount(); ++r) {
        if (grid.cellText(1, r).trimmed().toUtf8() == code) {
            return r;
        }
    }
    return 0;
}

// Shows the show, then its episode of that code unless it is "-", as clicks on their rows do
// (the show's fills its episodes' grid), the pages' flags cleared; empty when both were shown,
// else what was missing.
inline QByteArray clickRows(const QByteArray& showCode, const QByteArray& episodeCode) {
    Frm_Main* main = Frm_Main::instance();
    Frm_Main::PbBEmissionModifiee = false;
    Frm_Main::PbBArticleModifie = false;
    const int32_t showRow = rowOf(*main->fpSpreadEmission, showCode);
    if (showRow == 0) {
        return "no show row";
    }
    main->AfficherDetailDonnees(0, showRow, QStringLiteral("Essai"));
    if (episodeCode != "-") {
        const int32_t episodeRow = rowOf(*main->fpSpreadArticle, episodeCode);
        if (episodeRow == 0) {
            return "no episode row";
        }
        main->AfficherDetailDonnees(1, episodeRow, QStringLiteral("Essai"));
    }
    Frm_Main::PbBEmissionModifiee = false;
    Frm_Main::PbBArticleModifie = false;
    return {};
}

// The record folder of the demo site under the site's `root`.
inline QString dataFolder(const QString& root) {
    return root + QStringLiteral("/drives/c/TK_Data");
}

// The words of a line of the protocol between the parent and a station.
inline QList<QByteArray> words(const QByteArray& line) {
    return line.split(' ');
}

// The question of a save whose record another station deleted meanwhile.
inline const QString kDeleted = QStringLiteral("Cette fiche a été supprimée. La recréer ?");

// The retries' waits of the stations are this many times shorter than the program's.
inline constexpr int kWaitsShortenedBy = 5;

} // namespace recordstest
