#pragma once

#include <QWidget>
#include <cstdint>

#include "common/form_instance.h"

// The options window: loaded once at start-up, hidden for the program's life, it holds every
// setting in its controls.
class FrmSetup : public QWidget, public common::FormInstance<FrmSetup> {
    Q_OBJECT
    friend common::FormInstance<FrmSetup>;

public:
    void Form_Load();
    void Form_Unload();
    // The configuration folder of the zone's base, then the value lists.
    void InitGeneral(int16_t NoZone);
    // The working folders of the zone's base.
    void InitGeneralDossiers(int16_t NoZone);

private:
    FrmSetup();
};
