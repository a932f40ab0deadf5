#include "platform/win/msgbox.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/win/paths.h"

namespace platform::win {
namespace {

MsgBoxAnswerer& msgBoxAnswerer() {
    static MsgBoxAnswerer answerer;
    return answerer;
}

FileDialogAnswerer& fileDialogAnswerer() {
    static FileDialogAnswerer answerer;
    return answerer;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int32_t answer;
};

QList<ButtonSpec> buttonsOf(int32_t buttons) {
    switch (buttons & 7) {
    case mb::vbOKCancel:
        return {{QMessageBox::Ok, mb::vbOK}, {QMessageBox::Cancel, mb::vbCancel}};
    case mb::vbAbortRetryIgnore:
        return {{QMessageBox::Abort, mb::vbAbort},
                {QMessageBox::Retry, mb::vbRetry},
                {QMessageBox::Ignore, mb::vbIgnore}};
    case mb::vbYesNoCancel:
        return {{QMessageBox::Yes, mb::vbYes},
                {QMessageBox::No, mb::vbNo},
                {QMessageBox::Cancel, mb::vbCancel}};
    case mb::vbYesNo:
        return {{QMessageBox::Yes, mb::vbYes}, {QMessageBox::No, mb::vbNo}};
    case mb::vbRetryCancel:
        return {{QMessageBox::Retry, mb::vbRetry}, {QMessageBox::Cancel, mb::vbCancel}};
    default:
        return {{QMessageBox::Ok, mb::vbOK}};
    }
}

QMessageBox::Icon iconOf(int32_t buttons) {
    switch (buttons & 0x70) {
    case mb::vbCritical:
        return QMessageBox::Critical;
    case mb::vbQuestion:
        return QMessageBox::Question;
    case mb::vbExclamation:
        return QMessageBox::Warning;
    case mb::vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Qt's own captions are English; the users read French.
QString frenchCaption(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    case QMessageBox::Cancel:
        return QStringLiteral("Annuler");
    case QMessageBox::Abort:
        return QStringLiteral("Abandonner");
    case QMessageBox::Retry:
        return QStringLiteral("Réessayer");
    case QMessageBox::Ignore:
        return QStringLiteral("Ignorer");
    case QMessageBox::Yes:
        return QStringLiteral("Oui");
    case QMessageBox::No:
        return QStringLiteral("Non");
    default:
        return {};
    }
}

// "Texte|*.txt|Tous|*.*" becomes Qt's "Texte (*.txt);;Tous (*.*)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace

int32_t MsgBox(const QString& prompt, int32_t buttons, const QString& title, QWidget* owner) {
    if (msgBoxAnswerer()) {
        return msgBoxAnswerer()({.prompt = prompt, .buttons = buttons, .title = title});
    }
    QMessageBox box(iconOf(buttons), title, prompt, QMessageBox::NoButton, owner);
    const QList<ButtonSpec> specs = buttonsOf(buttons);
    const qsizetype defaultIndex = ((buttons >> 8) & 3);
    for (qsizetype i = 0; i < specs.size(); ++i) {
        QPushButton* b = box.addButton(specs[i].button);
        b->setText(frenchCaption(specs[i].button));
        if (i == defaultIndex) {
            box.setDefaultButton(b);
        }
    }
    if (buttons & (mb::vbSystemModal | mb::vbMsgBoxSetForeground)) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonSpec& s : specs) {
        if (s.button == clicked) {
            return s.answer;
        }
    }
    // Closed by the close box: Windows answers Cancel where there is one, else the only button.
    for (const ButtonSpec& s : specs) {
        if (s.answer == mb::vbCancel) {
            return s.answer;
        }
    }
    return specs.size() == 1 ? specs.front().answer : mb::vbCancel;
}

void setMsgBoxAnswerer(MsgBoxAnswerer answerer) {
    msgBoxAnswerer() = std::move(answerer);
}
bool hasMsgBoxAnswerer() {
    return static_cast<bool>(msgBoxAnswerer());
}

std::optional<QString> showFileDialog(const FileDialogRequest& request, QWidget* owner) {
    if (fileDialogAnswerer()) {
        return fileDialogAnswerer()(request);
    }
    const QString folder = toNativePath(request.initialFolder);
    QString chosen;
    switch (request.kind) {
    case FileDialogRequest::Kind::Folder:
        chosen = QFileDialog::getExistingDirectory(owner, request.title, folder);
        break;
    case FileDialogRequest::Kind::SaveFile:
        chosen = QFileDialog::getSaveFileName(
            owner, request.title,
            request.fileName.isEmpty() ? folder : toNativePath(request.fileName),
            qtFilter(request.filter));
        break;
    case FileDialogRequest::Kind::OpenFile:
        chosen =
            QFileDialog::getOpenFileName(owner, request.title, folder, qtFilter(request.filter));
        break;
    }
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return fromNativePath(chosen);
}

void setFileDialogAnswerer(FileDialogAnswerer answerer) {
    fileDialogAnswerer() = std::move(answerer);
}

} // namespace platform::win
