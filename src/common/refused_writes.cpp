#include "common/refused_writes.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <utility>

#include <sys/stat.h>

#include "common/lib_public_log.h"
#include "platform/win/paths.h"
#include "platform/win/site_group.h"

using namespace Qt::StringLiterals;

namespace common {

namespace {

struct RefusalsSaid {
    bool rights = false;
    // The files whose other failures were said, letter case aside, as Windows names them.
    QSet<QString> failedFiles;
};

RefusalsSaid& said() {
    static RefusalsSaid state;
    return state;
}

void sayIncident(const QString& text) {
    Lib_Public::TraceLog(-1, -1, -1, text, true, true);
}

void sayRights(const QString& what, const QString& place) {
    if (std::exchange(said().rights, true)) {
        return;
    }
    sayIncident(u"Droits insuffisants : l'utilisateur %1 ne peut pas %2 « %3 »."_s.arg(
        platform::win::currentUserName(), what, place));
}

} // namespace

void sayFileNotWritten(const QString& place, int error) {
    if (platform::win::isRightsRefusal(error)) {
        sayRights(u"écrire dans le fichier"_s, place);
        return;
    }
    const QString key = place.toCaseFolded();
    if (said().failedFiles.contains(key)) {
        return;
    }
    said().failedFiles.insert(key);
    sayIncident(
        u"Écriture impossible dans le fichier « %1 » : %2."_s.arg(place, qt_error_string(error)));
}

void sayFolderRefused(const QString& place) {
    // A folder that is there, or that this user cannot even look for, is one he may not reach:
    // only a missing folder in a folder he may enter is one he may not make.
    struct stat st {};
    const bool missing =
        ::stat(QFile::encodeName(platform::win::toNativePath(place)).constData(), &st) != 0 &&
        errno == ENOENT;
    sayRights(missing ? u"créer le dossier"_s : u"accéder au dossier"_s, place);
}

void resetRefusedWrites() {
    said() = {};
}

} // namespace common
