#include "platform/win/file_dialog_paths.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QUrl>

#include "platform/win/paths.h"
#include "platform/win/regional.h"

namespace platform::win {
namespace {

// Where Qt's file dialog keeps the folder of each entry of its folder box and side list.
constexpr int kUrlRole = Qt::UserRole + 1;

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

} // namespace platform::win
