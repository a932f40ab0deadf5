#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/form_instance.h"

class QComboBox;
class QLabel;
class QPushButton;

// The base chooser "Choix de la base": a borderless modal window listing the site's bases. Its
// answer goes to Lib_Site::PbINoBase: the chosen base's number minus 1, -1 when abandoned.
class FrmSelectBase : public QDialog, public common::FormInstance<FrmSelectBase> {
    Q_OBJECT
    friend common::FormInstance<FrmSelectBase>;

public:
    // Shows the chooser modally over `owner`; with an answerer installed (tests), the answerer
    // acts on the window instead and no window is shown.
    void showModal(QWidget* owner);
    using Answerer = std::function<void(FrmSelectBase&)>;
    static void setAnswererForTests(Answerer answerer);
    // The window look, applied at load (mode 1); the program installs the look's procedure.
    using Look = std::function<void(QWidget*, int16_t)>;
    static void setWindowLook(Look look);

    void CommandFermer_Click(int16_t index);
    void ComboBase_Click();

    QComboBox* ComboBase = nullptr;
    std::array<QPushButton*, 2> CommandFermer{};
    std::array<QLabel*, 3> Label{};
    // Base number of each list position: a base with a blank folder has no entry.
    std::vector<int16_t> baseByPosition;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    FrmSelectBase();
    void Form_Load();
    bool m_closedByButton = false;
};
