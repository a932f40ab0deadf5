#pragma once

#include <QDialog>
#include <QRect>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "common/form_instance.h"
#include "common/lib_public_fenetres.h"

class QPushButton;
class QTimer;

// What the choice box's layout is computed from; sizes in twips.
struct ChoiceBoxLayoutInput {
    // Widths of the message labels shown, from label 0 up to the first hidden one.
    std::vector<int> labelWidths;
    // Labels filled by this call (places the icon).
    int lineCount = 0;
    bool hasIcon = false;
    // Width of each button caption, one per button.
    std::vector<int> captionWidths;
    int titleWidth = 0;
    // The window's width before this call (the design width on a fresh load).
    int presentWidth = 0;
    double xPos = -1;
    double yPos = -1;
    int screenWidth = 0;
    int screenHeight = 0;
    bool themes = false;
};

// Where the choice box puts everything, in twips; Width and Height are the whole window's.
struct ChoiceBoxLayout {
    std::vector<QPoint> labels;
    QPoint icon;
    int buttonTop = 0;
    int buttonWidth = 0;
    std::vector<int> buttonLefts;
    int width = 0;
    int height = 0;
    double left = 0;
    double top = 0;
};

ChoiceBoxLayout layoutChoiceBox(const ChoiceBoxLayoutInput& in);

// The program's message box with free button captions, a default button and an optional
// time-out.
class FrmMsgBox : public QDialog, public common::FormInstance<FrmMsgBox> {
    Q_OBJECT
    friend common::FormInstance<FrmMsgBox>;

public:
    // Design sizes in twips.
    static constexpr int kDesignWidth = 4500;
    static constexpr int kButtonHeight = 345;
    static constexpr int kIconSize = 480;

    // Lays the box out, logs the question, shows it and waits while every event of the program
    // runs. The number of the button that answered (from 1); 0 when a box is already waiting or
    // when `nowait` is set.
    static int32_t ChoiceBox(const QString& message, const QStringList& TexteBouton,
                             QWidget* FeuillePropritaire, const QString& TitreDeLaFenetre,
                             double xPos, double yPos, int32_t AlignementDuTexte,
                             int32_t defaultButton, int32_t DureeMaximum, int32_t NoIcone,
                             bool nowait, int16_t noZone);

    // Box number of the log lines: raised by every call that is not refused.
    static inline int32_t PbLNoMsgBox = 0;

    std::array<common::AutoSizeLabel*, 10> LabelMsg{};
    std::vector<QPushButton*> BtnMsgBox;
    QLabel* ImageIcone = nullptr;
    QTimer* Timer1 = nullptr;
    common::AutoSizeLabel* LabelTestLargeurBtn = nullptr;
    common::AutoSizeLabel* LabelTestLargeurTitre = nullptr;
    QLabel* LabelNoZone = nullptr;

    // The layout of the last call.
    const ChoiceBoxLayout& layout() const { return m_layout; }
    // The time-out's check, run by Timer1 every second.
    void Timer1_Timer();

signals:
    void answered(int32_t code);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    FrmMsgBox();
    void BtnMsgBox_Click(int index);
    QPushButton* newButton();
    void applyLayout(const ChoiceBoxLayout& l);
    void Form_Unload();

    int64_t m_deadline = 0;
    int32_t m_timerButton = 0;
    ChoiceBoxLayout m_layout;
    static inline bool s_busy = false;
};
