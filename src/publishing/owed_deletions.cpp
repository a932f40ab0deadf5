#include "publishing/owed_deletions.h"

#include <QFile>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "platform/win/paths.h"
#include "platform/win/whole_file.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

const QString kCaller = u"Frm_Main:TimerDelete_Timer"_s;

bool samePath(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool write(const QStringList& paths) {
    QByteArray bytes;
    for (const QString& path : paths) {
        bytes += path.toUtf8() + "\r\n";
    }
    const QString native = platform::win::toNativePath(owedDeletionsFile());
    if (paths.isEmpty()) {
        return !QFile::exists(native) || QFile::remove(native);
    }
    // Replaced whole, not synced: a power cut that loses the last change only leaves a file
    // for the user to delete, and a run does not wait on the disk for it.
    if (platform::win::commitWholeFile(native, bytes, {.durable = false, .refuseReadOnly = true})) {
        Lib_Public::TraceLog(0, -1, -1, u"Err: Unable to write: "_s + owedDeletionsFile());
        return false;
    }
    return true;
}

} // namespace

QString owedDeletionsFile() {
    return Lib_Public::NomFichierSettings(u"_Deletions"_s, u".txt"_s);
}

QStringList owedDeletions() {
    QFile file(platform::win::toNativePath(owedDeletionsFile()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList paths;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.trimmed());
        if (!path.isEmpty()) {
            paths << path;
        }
    }
    return paths;
}

bool owesDeletion(const QString& path) {
    const QStringList paths = owedDeletions();
    return std::ranges::any_of(paths, [&](const QString& p) { return samePath(p, path); });
}

bool oweDeletion(const QString& path) {
    QStringList paths = owedDeletions();
    if (std::ranges::any_of(paths, [&](const QString& p) { return samePath(p, path); })) {
        return true;
    }
    paths << path;
    return write(paths);
}

bool forgetDeletion(const QString& path) {
    QStringList paths = owedDeletions();
    if (paths.removeIf([&](const QString& p) { return samePath(p, path); }) == 0) {
        return true;
    }
    return write(paths);
}

void settleOwedDeletions(const std::function<bool(const QString&)>& keep) {
    const QStringList paths = owedDeletions();
    if (paths.isEmpty()) {
        return;
    }
    QStringList left;
    for (const QString& path : paths) {
        if (keep(path)) {
            left << path;
            continue;
        }
        if (Lib_Main::File_Exist(path, kCaller, false)) {
            Lib_Public::TraceLog(-1, -1, -1, u"Leftover file deleted: "_s + path, false, true);
            static_cast<void>(Lib_Main::File_Delete(path, 0, 0));
        }
        if (Lib_Main::File_Exist(path, kCaller, false)) {
            left << path;
        }
    }
    if (left != paths) {
        static_cast<void>(write(left));
    }
}

} // namespace publishing
