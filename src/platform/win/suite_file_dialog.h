#pragma once

#include <QFileDialog>
#include <QString>

#include "platform/win/file_dialog_paths.h"

namespace platform::win {

// Qt's file dialog reading the name box as the common dialog does in the suite's world: a drive
// path, or a path with folders, is read through the drive map; a folder typed is entered; a file
// or folder that is missing is said in a box named after the dialog, the name box keeping what
// the user typed. The native path the drive map gives never shows in the name box.
class SuiteFileDialog : public QFileDialog {
public:
    SuiteFileDialog(QWidget* owner, const QString& title, DialogPurpose purpose);

    // The native path chosen, once the dialog was accepted.
    [[nodiscard]] QString chosenFile() const;

protected:
    // Enter in the name box comes here as well as the Open or Save button, even while Qt's
    // dialog has that button off.
    void accept() override;

private:
    DialogPurpose m_purpose;
    QString m_taken;
};

} // namespace platform::win
