#pragma once

#include <QWidget>

class QLabel;

// The start-up splash "Patientez S.V.P.": one program-wide instance, shown modeless.
class FrmMsg : public QWidget {
    Q_OBJECT
public:
    static FrmMsg* instance();
    static bool isLoaded();
    static void unload();

    QLabel* LabelMsgInit = nullptr;

private:
    FrmMsg();
};
