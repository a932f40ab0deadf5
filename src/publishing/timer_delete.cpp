// The main window's TimerDelete tick: the automatic podcast's converted sounds that are due go.
#include <QTimer>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main.h"
#include "publishing/owed_deletions.h"

using namespace Qt::StringLiterals;

void Frm_MainPublishing::TimerDelete_Timer() {
    common::ErrorScope scope(u"Frm_Main:TimerDelete_Timer"_s);
    scope.step([&] {
        for (const QString& path : PvDeletions.takeDue(common::DateVb::now())) {
            if (Lib_Main::File_Exist(path, u"Frm_Main:TimerDelete_Timer"_s, true)) {
                Lib_Public::TraceLog(-1, -1, -1, u"UDP: Delete file: "_s + path, false, true);
                static_cast<void>(Lib_Main::File_Delete(path, 0, 0));
            }
            // Owed no more once it is gone; one the deletion missed waits for the next run.
            if (!Lib_Main::File_Exist(path, u"Frm_Main:TimerDelete_Timer"_s, false)) {
                publishing::forgetDeletion(path);
            }
        }
    });
    if (PvDeletions.empty()) {
        self().TimerDelete->stop();
    }
}
