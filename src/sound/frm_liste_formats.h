#pragma once

#include <QWidget>
#include <cstdint>

#include "common/form_instance.h"

class QPushButton;

namespace platform::controls {
class MyFrame;
}

// The help window of the file-name patterns: which fields a pattern may hold, with examples of
// date fields. Loaded on demand, modeless, one instance.
class FrmListeFormats : public QWidget, public common::FormInstance<FrmListeFormats> {
    Q_OBJECT
    friend common::FormInstance<FrmListeFormats>;

public:
    // Loads the window owned by `owner` (or brings the loaded one forward) and shows it modeless.
    static void showOwnedBy(QWidget* owner);

    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    void Form_KeyUp(int16_t KeyCode, int16_t Shift);
    void CommandFermer_Click();

    platform::controls::MyFrame* MyFrameExplications = nullptr;
    QPushButton* CommandFermer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FrmListeFormats();
    void Form_Load();
    void Form_Unload();
};
