#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "common/form_instance.h"
#include "common/lib_public_fenetres.h"

class QLineEdit;
class QPushButton;

// Replies in place of the input box, without a window (tests of the box's callers).
struct InputBoxRequest {
    QString initialText;
    QString title;
    QString prompt;
    bool masked = false;
};
using InputBoxAnswerer = std::function<QString(const InputBoxRequest&)>;

// The program's own input box: up to three prompt lines, one entry field, "OK" and "Annuler".
class FrmInputBox : public QDialog, public common::FormInstance<FrmInputBox> {
    Q_OBJECT
    friend common::FormInstance<FrmInputBox>;

public:
    // Shows the box and waits, while every event of the program runs, for "OK" (the text typed)
    // or "Annuler" and the close box (an empty text).
    static QString InputBox(const QString& TexteASaisir, const QString& Titre,
                            const QString& Chaine, const QString& passWordCar);
    static void setAnswerer(InputBoxAnswerer answerer);

    std::array<common::AutoSizeLabel*, 3> LabelInputBox{};
    QLineEdit* TexteSaisie = nullptr;
    QPushButton* CmdValider = nullptr;
    QPushButton* CmdAbandonner = nullptr;

signals:
    void answered(int32_t code);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    FrmInputBox();
    void CmdValider_Click();
    void CmdAbandonner_Click();
    void setMask(const QString& passWordCar);

    int32_t m_answer = 0;
};
