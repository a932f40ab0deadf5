#pragma once

#include <QListWidget>
#include <QWidget>

#include "common/form_instance.h"

// Where the debug list sits in a window of the given size; sizes in twips.
QRect debugListPlace(QSize window, bool themes);

// The on-screen debug window: one list, newest line on top. Loaded hidden by the first screen
// trace line; nothing in the program shows it.
class FrmDebugEcran : public QWidget, public common::FormInstance<FrmDebugEcran> {
    Q_OBJECT
    friend common::FormInstance<FrmDebugEcran>;

public:
    // Shows each line of the debug trace on top of the list, loading the window on the first.
    static void connectToLog();

    QListWidget* ListeDebug = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    FrmDebugEcran();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void Form_KeyDown(int keyCode, int16_t shift);
    void Form_KeyUp(int keyCode, int16_t shift);

    bool m_unloaded = false;
};
