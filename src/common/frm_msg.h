#pragma once

#include <QWidget>
#include <array>

#include "common/form_instance.h"
#include "common/lib_public_fenetres.h"

// The start-up splash "Patientez S.V.P.": borderless, rounded, always on top at the top of the
// screen. Callers show it, write the current step into LabelMsgInit, let events run so that it is
// drawn, and unload it when done.
class FrmMsg : public QWidget, public common::FormInstance<FrmMsg> {
    Q_OBJECT
    friend common::FormInstance<FrmMsg>;

public:
    common::AutoSizeLabel* LabelMsgInit = nullptr;
    std::array<QLabel*, 2> LabelPatientez{};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrmMsg();
    void Form_Load();
};
