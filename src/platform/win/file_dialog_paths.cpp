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
#include <optional>

#include "platform/win/paths.h"
#include "platform/win/regional.h"

using namespace Qt::StringLiterals;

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

// Texts with which the dialog refuses a name, after the name as the suite writes it.
const QString kLineBreak = u"\r\n"_s;
const QString kFileMissing =
    u"Fichier introuvable."_s + kLineBreak + u"Vérifiez que le nom de fichier est correct."_s;
const QString kPathMissing = u"Le chemin d'accès n'existe pas."_s + kLineBreak +
                             u"Vérifiez que le chemin d'accès est correct."_s;

// Wildcards and quotes: Qt's dialog reads them as a pattern or a list of names.
const QRegularExpression kPattern(QStringLiteral("[*?\"]"));

bool isDrivePath(const QString& text) {
    // A drive letter, its colon and a separator: "C:name" names no folder of the map.
    static const QRegularExpression kDrivePath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return kDrivePath.match(text).hasMatch();
}

// A file as the suite writes it, whatever the drive map made of it.
QString suiteFileText(const QString& native) {
    return fromNativePath(QDir::cleanPath(native));
}

QString refusalText(const QString& native, const QString& why) {
    return suiteFileText(native) + kLineBreak + why;
}

// The native path a typed name stands for when it names folders in the suite's world: a drive
// path, a share, or a path below the folder shown ("Archives\matin.mp3"), read through the drive
// map; "\Sons\x.mp3" is on the drive shown. Nothing for a bare name, a pattern or a native path,
// which Qt's dialog reads as it does.
std::optional<QString> pathOfTypedName(const QString& text, const QString& shownFolder) {
    if (text.isEmpty() || text.contains(kPattern) || text.startsWith(u'/')) {
        return std::nullopt;
    }
    if (isDrivePath(text) || text.startsWith(u"\\\\"_s)) {
        return QDir::cleanPath(toNativePath(text));
    }
    const QString shown = suiteFolderText(shownFolder);
    if (text.startsWith(u'\\')) {
        return QDir::cleanPath(toNativePath(shown.left(2) + text));
    }
    if (!text.contains(u'\\') && !text.contains(u'/')) {
        return std::nullopt;
    }
    const QString base = shown.endsWith(u'\\') ? shown : shown + u'\\';
    return QDir::cleanPath(toNativePath(base + text));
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
    const QString text = typed.trimmed();
    if (!isDrivePath(text)) {
        return typed;
    }
    return toNativePath(text);
}

TypedNameStep weighTypedName(const QString& typed, const QString& shownFolder,
                             DialogPurpose purpose, bool askBeforeReplacing) {
    const QString text = typed.trimmed();
    const std::optional<QString> path = pathOfTypedName(text, shownFolder);
    if (!path) {
        // A bare name: Qt's dialog reads it in the folder shown, and says itself that a file to
        // open is missing, in words of its own; the suite's words say it here.
        const bool bare = !text.isEmpty() && !text.contains(kPattern) && !text.startsWith(u'/') &&
                          !text.startsWith(u'\\');
        const QString native = QDir(shownFolder).filePath(text);
        if (bare && purpose == DialogPurpose::OpenFile && !QFileInfo::exists(native)) {
            return {TypedNameStep::Kind::Refuse, native, refusalText(native, kFileMissing)};
        }
        return {};
    }
    const QString& native = *path;
    const QFileInfo target(native);
    const bool folderThere = target.absoluteDir().exists();
    using Kind = TypedNameStep::Kind;
    switch (purpose) {
    case DialogPurpose::Folder:
        if (target.isDir()) {
            return {Kind::Take, native, {}};
        }
        return {Kind::Refuse, native, refusalText(native, kPathMissing)};
    case DialogPurpose::OpenFile:
        if (target.isDir()) {
            return {Kind::EnterFolder, native, {}};
        }
        if (target.exists()) {
            return {Kind::Take, native, {}};
        }
        return {Kind::Refuse, native,
                refusalText(native, folderThere ? kFileMissing : kPathMissing)};
    case DialogPurpose::SaveFile:
        if (target.isDir()) {
            return {Kind::EnterFolder, native, {}};
        }
        if (!folderThere) {
            return {Kind::Refuse, native, refusalText(native, kPathMissing)};
        }
        if (target.exists() && askBeforeReplacing) {
            return {Kind::AskReplace, native,
                    suiteFileText(native) + u" existe déjà."_s + kLineBreak +
                        u"Voulez-vous le remplacer ?"_s};
        }
        return {Kind::Take, native, {}};
    }
    return {};
}

QString startFolderForDialog(const QString& windowsFolder) {
    QString path = windowsFolder.trimmed();
    path.replace(u'/', u'\\');
    while (path.size() > 3 && path.endsWith(u'\\')) {
        path.chop(1);
    }
    // A folder gone since: the nearest one above it that is still there, its drive's at most.
    while (isDrivePath(path) || path.startsWith(u"\\\\"_s)) {
        const QString native = QDir::cleanPath(toNativePath(path));
        if (native != u"/"_s && QFileInfo(native).isDir()) {
            return native;
        }
        const qsizetype cut = path.lastIndexOf(u'\\');
        if (cut <= 1 || cut + 1 == path.size()) {
            break;
        }
        path = path.left(cut == 2 ? 3 : cut);
    }
    const QString drive = driveFolder(u'C');
    if (!drive.isEmpty() && QFileInfo(drive).isDir()) {
        return drive;
    }
    const QList<QUrl> drives = driveUrls();
    return drives.isEmpty() ? driveFolder(u'Z') : drives.constFirst().toLocalFile();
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
        if (!pathOfTypedName(text.trimmed(), shown->directory().absolutePath())) {
            return;
        }
        QPushButton* accept = buttons->button(shown->acceptMode() == QFileDialog::AcceptSave
                                                  ? QDialogButtonBox::Save
                                                  : QDialogButtonBox::Open);
        if (accept != nullptr) {
            accept->setEnabled(true);
        }
    });
}

} // namespace platform::win
