#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

namespace testsupport {

// What a real file dialog showed once it was open.
struct ShownFileDialog {
    bool shown = false;
    QString nameFilter; // the selected name filter
    QString fileName;   // the text of the name box
    QString folder;     // native
};

// Runs `open`, which shows a real modal file dialog (no answerer installed); reads the dialog
// once it is open, then cancels it.
inline ShownFileDialog cancelRealFileDialog(const std::function<void()>& open) {
    ShownFileDialog seen;
    QTimer poll; // of this call only: it can never fire in a later test
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        poll.stop();
        seen.shown = true;
        seen.nameFilter = dialog->selectedNameFilter();
        if (const auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            seen.fileName = box->text();
        }
        seen.folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    poll.start();
    open();
    return seen;
}

} // namespace testsupport
