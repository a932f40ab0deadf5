#pragma once

#include <QWidget>

#include "common/form_instance.h"

class QPushButton;

// The help window of the sound file-name patterns: the fields a pattern may hold.
class FrmListeFormats : public QWidget, public common::FormInstance<FrmListeFormats> {
    Q_OBJECT
    friend common::FormInstance<FrmListeFormats>;

public:
    // Loads the window owned by `owner` (or brings the loaded one forward) and shows it modeless.
    static void showOwnedBy(QWidget* owner);

    QPushButton* CommandFermer = nullptr;

private:
    FrmListeFormats();
};
