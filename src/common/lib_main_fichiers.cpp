#include "common/lib_main_fichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/win/paths.h"

namespace Lib_Main {

// TODO(ini): minimal bodies until the file operations land.
bool File_Exist(const QString& fichier, const QString& appelant, bool nonVide) {
    Q_UNUSED(appelant);
    if (fichier.trimmed().isEmpty()) {
        return false;
    }
    const QFileInfo info(platform::win::toNativePath(fichier.trimmed()));
    return info.isFile() && (!nonVide || info.size() > 0);
}

bool File_Delete(const QString& fichier, int32_t flags, int32_t proprietaire) {
    Q_UNUSED(flags);
    Q_UNUSED(proprietaire);
    return QFile::remove(platform::win::toNativePath(fichier));
}

void CheckAndCreateFolder(const QString& dossier, bool signalerEchec) {
    Q_UNUSED(signalerEchec);
    if (!dossier.trimmed().isEmpty()) {
        QDir().mkpath(platform::win::toNativePath(dossier));
    }
}

QString GetWinDir() {
    return QStringLiteral("C:\\Windows");
}

QString GetSpecialFolderLocation(int32_t csidl) {
    if (csidl != 7) {
        return {};
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    QString folder = platform::win::fromNativePath(config + QStringLiteral("/autostart"));
    while (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    return folder;
}

} // namespace Lib_Main
