#pragma once

#include <QWidget>

#include "common/form_instance.h"

// The track picker: chooses a track of the radio database for an episode. Loaded at start-up,
// hidden until asked for.
class FrmSelectData : public QWidget, public common::FormInstance<FrmSelectData> {
    Q_OBJECT
    friend common::FormInstance<FrmSelectData>;

private:
    FrmSelectData();
    void Form_Load();
};
