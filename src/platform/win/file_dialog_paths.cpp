#include "platform/win/file_dialog_paths.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "platform/win/paths.h"
#include "platform/win/regional.h"

namespace platform::win {
namespace {

// Where Qt's file dialog keeps the folder of each entry of its folder box and side list.
constexpr int kUrlRole = Qt::UserRole + 1;

QLineEdit* nameBox(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Names each entry of a list of folders by its drive path, now and whenever the dialog names it
// again (it does so as the folders change).
void nameEntriesBySuitePath(QAbstractItemModel* entries) {
    if (entries == nullptr) {
        return;
    }
    const auto rename = [entries] {
        for (int row = 0; row < entries->rowCount(); ++row) {
            const QModelIndex entry = entries->index(row, 0);
            const QUrl url = entry.data(kUrlRole).toUrl();
            if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
                continue;
            }
            const QString text = suiteFolderText(url.toLocalFile());
            // An unchanged text changes nothing, so this never calls itself again.
            if (entry.data(Qt::DisplayRole).toString() != text) {
                entries->setData(entry, text, Qt::DisplayRole);
            }
        }
    };
    QObject::connect(entries, &QAbstractItemModel::dataChanged, entries, rename);
    QObject::connect(entries, &QAbstractItemModel::rowsInserted, entries, rename);
    QObject::connect(entries, &QAbstractItemModel::modelReset, entries, rename);
    rename();
}

// The drives whose folders exist, "Z:" (the machine's root) aside.
QList<QUrl> driveUrls() {
    QList<QUrl> urls;
    for (char16_t letter = u'A'; letter < u'Z'; ++letter) {
        const QString folder = driveFolder(QChar(letter));
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            urls << QUrl::fromLocalFile(folder);
        }
    }
    return urls;
}

} // namespace

QString fileSizeInKo(qint64 bytes) {
    const qint64 kilo = bytes <= 0 ? 0 : (bytes + 1023) / 1024;
    QString digits = QString::number(kilo);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QChar(regional::kThousandsSeparator));
    }
    return digits + QStringLiteral(" Ko");
}

QString suiteFolderText(const QString& nativeFolder) {
    QString text = fromNativePath(QDir::cleanPath(nativeFolder));
    while (text.size() > 3 && text.endsWith(u'\\')) {
        text.chop(1);
    }
    if (text.size() == 2 && text.endsWith(u':')) {
        text += u'\\';
    }
    return text;
}

void showSuitePaths(QFileDialog& dialog) {
    dialog.setSidebarUrls(driveUrls());
    if (auto* folderBox = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
        nameEntriesBySuitePath(folderBox->model());
        QObject::connect(
            &dialog, &QFileDialog::directoryEntered, folderBox,
            [folderBox](const QString& folder) { folderBox->setToolTip(suiteFolderText(folder)); });
        folderBox->setToolTip(suiteFolderText(dialog.directory().absolutePath()));
    }
    if (auto* sides = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"))) {
        nameEntriesBySuitePath(sides->model());
    }
}

QString typedNameForDialog(const QString& typed) {
    // A drive letter, its colon and a separator: "C:name" names no folder of the map.
    static const QRegularExpression kDrivePath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    const QString text = typed.trimmed();
    if (!kDrivePath.match(text).hasMatch()) {
        return typed;
    }
    return toNativePath(text);
}

QString mapTypedDrivePath(QFileDialog& dialog) {
    QLineEdit* box = nameBox(dialog);
    if (box == nullptr) {
        return {};
    }
    const QString typed = box->text();
    const QString native = typedNameForDialog(typed);
    if (native == typed) {
        return {};
    }
    box->setText(native);
    return typed;
}

void restoreTypedName(QFileDialog& dialog, const QString& typed) {
    if (QLineEdit* box = nameBox(dialog); box != nullptr && !typed.isEmpty()) {
        box->setText(typed);
    }
}

void acceptTypedDrivePaths(QFileDialog& dialog) {
    QLineEdit* box = nameBox(dialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (box == nullptr || buttons == nullptr) {
        return;
    }
    QFileDialog* shown = &dialog;
    // Connected after the dialog's own check, so that this one has the last word.
    QObject::connect(box, &QLineEdit::textChanged, buttons, [shown, buttons](const QString& text) {
        const QString native = typedNameForDialog(text);
        if (native == text) {
            return;
        }
        QPushButton* accept = buttons->button(shown->acceptMode() == QFileDialog::AcceptSave
                                                  ? QDialogButtonBox::Save
                                                  : QDialogButtonBox::Open);
        if (accept == nullptr) {
            return;
        }
        const QFileInfo target(native);
        const bool taken = shown->acceptMode() == QFileDialog::AcceptSave
                               ? target.absoluteDir().exists()
                               : target.exists();
        accept->setEnabled(taken);
    });
}

} // namespace platform::win
