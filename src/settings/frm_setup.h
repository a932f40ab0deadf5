#pragma once

#include <QWidget>
#include <cstdint>

// The options window: loaded once at start-up, hidden for the program's life, it holds every
// setting in its controls.
class FrmSetup : public QWidget {
    Q_OBJECT

public:
    // Loads the window on first use (its Form_Load runs then).
    static FrmSetup* instance();
    static bool isLoaded();
    // Runs Form_Unload and destroys the window.
    static void unload();

    void Form_Load();
    void Form_Unload();
    // The configuration folder of the zone's base, then the value lists.
    void InitGeneral(int16_t NoZone);
    // The working folders of the zone's base.
    void InitGeneralDossiers(int16_t NoZone);

private:
    FrmSetup();
};
