#pragma once

#include <QStringList>

namespace common {

// The options window's and main window's log controls.
struct LogControls {
    // FrmSetup.ListeLog: the lines not yet written to the day file, in the order logged.
    QStringList ListeLog;
    // Frm_Main.ListeLogTemp: the lines logged while the options window is not loaded.
    QStringList ListeLogTemp;
};

LogControls& logControls();

} // namespace common
