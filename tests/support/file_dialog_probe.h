#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

namespace testsupport {

// Runs `open`, which shows a real modal file dialog (no answerer installed), and hands the dialog
// to `look` every 10 ms while it is shown. `look` reads it, waiting for a state by returning, and
// closes it when done; a look that failed a fatal check closes it, so that `open` returns.
inline void lookAtRealFileDialog(const std::function<void()>& open,
                                 const std::function<void(QFileDialog*)>& look) {
    QTimer poll; // of this call only: it can never fire in a later test
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        // Not again while it looks: a look may run the event loop.
        poll.stop();
        look(dialog);
        if (::testing::Test::HasFatalFailure()) {
            dialog->reject();
        }
        if (dialog->isVisible()) {
            poll.start();
        }
    });
    poll.start();
    open();
}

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
    lookAtRealFileDialog(open, [&](QFileDialog* dialog) {
        seen.shown = true;
        seen.nameFilter = dialog->selectedNameFilter();
        if (const auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            seen.fileName = box->text();
        }
        seen.folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    return seen;
}

// What became of a name typed in a real file dialog.
struct TypedFileDialog {
    bool shown = false;
    // The text of the box with which the dialog refused the name; it was then cancelled.
    QString refusal;
    // The dialog's name box while that box was shown.
    QString nameBoxAtRefusal;
};

// How the user hands the typed name to the dialog.
enum class TypedNamePress { Button, Enter };

// Runs `open`, which shows a real modal file dialog (no answerer installed); once it is open,
// types `name` in its name box and presses its Open or Save button, as the user does.
inline TypedFileDialog typeInRealFileDialog(const std::function<void()>& open, const QString& name,
                                            TypedNamePress press = TypedNamePress::Button) {
    TypedFileDialog seen;
    QPointer<QFileDialog> typedIn;
    // Looks since the press: the press runs at the first pass of the event loop after it was
    // posted, so a dialog still open many looks later took no notice of it.
    int looksSincePress = 0;
    constexpr int kLooksForAnIgnoredPress = 50;
    QTimer poll; // of this call only: it can never fire in a later test
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* refused = qobject_cast<QMessageBox*>(modal); refused != nullptr && typedIn) {
            seen.refusal = refused->text();
            if (const auto* box = typedIn->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                seen.nameBoxAtRefusal = box->text();
            }
            refused->reject();
            typedIn->reject();
            poll.stop();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog != nullptr && typedIn == dialog && ++looksSincePress > kLooksForAnIgnoredPress) {
            seen.refusal = QStringLiteral("<the dialog took no notice of the press>");
            dialog->reject();
            poll.stop();
            return;
        }
        if (dialog == nullptr || !dialog->isVisible() || typedIn == dialog) {
            return;
        }
        seen.shown = true;
        typedIn = dialog;
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* accept = buttons == nullptr
                                  ? nullptr
                                  : buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                        ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Open);
        if (box == nullptr || accept == nullptr) {
            dialog->reject();
            return;
        }
        box->setFocus();
        box->setText(name);
        // Pressed from the event loop: a refusal's box then shows to the next look. Enter goes
        // to the name box as a key, whatever state Qt gave the button.
        if (press == TypedNamePress::Enter) {
            QMetaObject::invokeMethod(
                box,
                [box] {
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(box, &enter);
                },
                Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(accept, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    poll.start();
    open();
    return seen;
}

} // namespace testsupport
