#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "common/form_instance.h"

class QLabel;
class QPushButton;
class QTimer;

namespace platform::controls {
class ComboBox;
class FpSpread;
class TextBox;
} // namespace platform::controls

// The track picker: chooses a track of the radio database for an episode. Loaded at start-up,
// hidden between uses; its caller prepares it with InitMorceau, shows it with showModal and reads
// the results.
class FrmSelectData : public QDialog, public common::FormInstance<FrmSelectData> {
    Q_OBJECT
    friend common::FormInstance<FrmSelectData>;

public:
    // Runs while the dialog is shown modally, in place of the user (tests). A dialog the hook
    // leaves on screen is abandoned, so nothing waits for a user.
    using ShownHook = std::function<void(FrmSelectData&)>;
    static void setShownHookForTests(ShownHook hook);

    // The nature (1 to 4) that the first three characters of a category or track code name
    // ("JIN", "LIN", "RUB", "INF"); 0 for any other beginning.
    static int namedNature(const QString& code);

    void InitMorceau(const QString& IdMorceau, const QString& CodeCategorie, int16_t NoBase);
    void AfficherComboMorceau(bool visible);
    // Shows the dialog modally over `owner` and waits, while the program's events run, until the
    // dialog hides itself.
    void showModal(QWidget* owner);

    void ComboNature_Change();
    void CommandAfficherMorceau_Click();
    void TexteRecherche_Change();
    void fpSpreadSelection_Click(int32_t Col, int32_t Row);
    void fpSpreadSelection_DblClick(int32_t Col, int32_t Row);
    void CommandFermer_Click(int16_t Index);
    void TimerSelectData_Timer();

    // Controls.
    platform::controls::FpSpread* fpSpreadSelection = nullptr;
    platform::controls::ComboBox* ComboNature = nullptr;
    // Category labels (0) and, hidden, their codes (1), item for item.
    std::array<platform::controls::ComboBox*, 2> ComboCategorie{};
    QPushButton* CommandAfficherMorceau = nullptr;
    QLabel* Label = nullptr;
    platform::controls::TextBox* TexteRecherche = nullptr;
    // 0 "Valider", 1 "Abandonner".
    std::array<QPushButton*, 2> CommandFermer{};
    QTimer* TimerSelectData = nullptr;

    // Results of the last use, never cleared: 1 a track was chosen, 2 none.
    int32_t PbIUserResponse = 0;
    QString IdSelectionne;
    QString LibSelectionne;

signals:
    void hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FrmSelectData();
    void Form_Load();
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode);
    void Form_Unload();
    void InitTableur();
    void fillTitleGrid(const QString& IdMorceau, const QString& CodeCategorie);

    int16_t PvINoBase = 0;
    int32_t PvLLigneSelectionnee = 0;
    // The focus timer waits for the first display asleep: ticking every 10 ms while the window
    // stays hidden would keep the program busy for nothing.
    bool m_focusTimerAsleep = false;
};
