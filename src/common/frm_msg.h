#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

#include "common/lib_public_fenetres.h"

// The start-up splash "Patientez S.V.P.": borderless, rounded, always on top at the top of the
// screen. Callers show it, write the current step into LabelMsgInit, let events run so that it is
// drawn, and unload it when done.
class FrmMsg : public QWidget {
    Q_OBJECT
public:
    static FrmMsg* instance();
    static bool isLoaded();
    static void unload();

    common::AutoSizeLabel* LabelMsgInit = nullptr;
    std::array<QLabel*, 2> LabelPatientez{};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrmMsg();
    void Form_Load();

    static QPointer<FrmMsg> s_instance;
};
