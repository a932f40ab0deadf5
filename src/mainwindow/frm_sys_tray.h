#pragma once

#include <QStringList>
#include <QWidget>

#include "common/form_instance.h"

class QAction;
class QMenu;

// The hidden window of the standby: the notification-area icon's menu and the list of the
// windows that the standby hid. Loaded the first time standby is entered; never shown.
class FrmSysTray : public QWidget, public common::FormInstance<FrmSysTray> {
    Q_OBJECT
    friend common::FormInstance<FrmSysTray>;

public:
    void SysTrayMouseEventHandler();
    void MnuAfficher_Click();
    void MnuAbout_Click();
    // Shows the hidden windows again, the main window first, and leaves standby.
    void AfficherFeuille();

    // The names of the windows that the standby hid, in the order they were hidden.
    QStringList ListeFrm;
    QMenu* MnuFlottant = nullptr;
    QAction* MnuAfficher = nullptr;
    QAction* MnuSep01 = nullptr;
    QAction* MnuAbout = nullptr;

private:
    FrmSysTray();
    ~FrmSysTray() override;
    void Form_Unload();
};

// The window that owns the notification-area icon once an incident came during standby. It has
// no code and is never shown.
class FrmError : public QWidget, public common::FormInstance<FrmError> {
    Q_OBJECT
    friend common::FormInstance<FrmError>;

private:
    FrmError();
};
