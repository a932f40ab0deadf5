/*
 * Decides what accepting the dialog does from the text in the name box. accept() has that text
 * weighed and then enters a folder, refuses, asks, takes the path itself or leaves the work to Qt;
 * chosenFile() afterwards prefers the path taken here over Qt's own selection.
 */
#include "platform/win/suite_file_dialog.h"

#include <QLineEdit>
#include <QStringList>

#include "platform/win/msgbox.h"

namespace platform::win {

SuiteFileDialog::SuiteFileDialog(QWidget* owner, const QString& title, DialogPurpose purpose)
    : QFileDialog(owner, title)
    , m_purpose(purpose) {}

QString SuiteFileDialog::chosenFile() const {
    if (!m_taken.isEmpty()) {
        return m_taken;
    }
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

void SuiteFileDialog::accept() {
    auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (box == nullptr) {
        QFileDialog::accept();
        return;
    }
    const TypedNameStep step =
        weighTypedName(box->text(), directory().absolutePath(), m_purpose,
                       acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite));
    switch (step.kind) {
    case TypedNameStep::Kind::LeaveToDialog:
        QFileDialog::accept();
        return;
    case TypedNameStep::Kind::EnterFolder:
        setDirectory(step.native);
        box->clear();
        return;
    case TypedNameStep::Kind::Refuse:
        static_cast<void>(MsgBox(step.text, mb::vbExclamation, windowTitle(), this));
        box->setFocus();
        return;
    case TypedNameStep::Kind::AskReplace:
        // Anything but Yes leaves the dialog open, with nothing taken.
        if (MsgBox(step.text, mb::vbYesNo + mb::vbExclamation + mb::vbDefaultButton2, windowTitle(),
                   this) != mb::vbYes) {
            return;
        }
        break;
    case TypedNameStep::Kind::Take:
        break;
    }
    // QDialog::accept() closes the dialog without QFileDialog reading the name box again, so the
    // path must be stored first for chosenFile().
    m_taken = step.native;
    QDialog::accept();
}

} // namespace platform::win
