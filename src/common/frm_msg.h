#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

#include "common/form_instance.h"
#include "common/lib_public_fenetres.h"

// The splash's step label: its text centred across the window, at most as wide as the window
// within its rounded corners; a longer text (a file's path) is drawn with its middle left out,
// and text() keeps it whole.
class SplashStepLabel : public QLabel {
public:
    explicit SplashStepLabel(QWidget* parent);
    void setText(const QString& text);
    // The text as drawn.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The start-up splash "Patientez S.V.P.": borderless, rounded, always on top at the top of the
// screen. Callers show it, write the current step into LabelMsgInit, let events run so that it is
// drawn, and unload it when done.
class FrmMsg : public QWidget, public common::FormInstance<FrmMsg> {
    Q_OBJECT
    friend common::FormInstance<FrmMsg>;

public:
    SplashStepLabel* LabelMsgInit = nullptr;
    std::array<QLabel*, 2> LabelPatientez{};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrmMsg();
    void Form_Load();
};
