#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "common/form_instance.h"
#include "common/observer_seam.h"

namespace platform::controls {
class TextBox;
}

// The FTP test window: the connection under test, from a row of the options window or from the
// show page (index -1).
class FrmSetupFTPTest : public QWidget, public common::FormInstance<FrmSetupFTPTest> {
    Q_OBJECT
    friend common::FormInstance<FrmSetupFTPTest>;

public:
    // Fills the window with the connection and keeps `Index`; a blank server stops there.
    void TesterCnx(const QString& Serveur, int32_t NoPort, const QString& User, const QString& PW,
                   const QString& Dossier, int16_t Index);
    // Tests see each connection handed to the window.
    struct TesterCnxTag;
    using TesterCnxObserver =
        common::ObserverSeam<TesterCnxTag, const QString&, int32_t, const QString&, const QString&,
                             const QString&, int16_t>;

    platform::controls::TextBox* serverBox = nullptr;
    platform::controls::TextBox* portBox = nullptr;
    platform::controls::TextBox* userBox = nullptr;
    platform::controls::TextBox* passwordBox = nullptr;
    platform::controls::TextBox* folderBox = nullptr;
    int16_t PvIIndex = -1;

private:
    FrmSetupFTPTest();
};
