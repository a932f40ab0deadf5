#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "common/form_instance.h"

class QFrame;
class QLabel;
class QPushButton;

// The about box: the program's title and version, and a button that starts the system
// information program. Modeless, one at a time, unloaded when closed.
class FrmAbout : public QDialog, public common::FormInstance<FrmAbout> {
    Q_OBJECT
    friend common::FormInstance<FrmAbout>;

public:
    // Loads the box, or brings the loaded one forward, owned by the main window.
    static void showModeless();

    void cmdOk_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();
    // Reads a text value of the registry without changing it: true with its text, else false
    // with an empty text.
    static bool GetKeyValue(int32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                            QString& KeyVal);
    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    void Form_KeyUp(int16_t KeyCode, int16_t Shift);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    std::array<QFrame*, 2> Line1{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape: the cancel button "OK".
    void reject() override;

private:
    FrmAbout();
    void Form_Load();
};
