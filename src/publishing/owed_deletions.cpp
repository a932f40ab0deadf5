#include "publishing/owed_deletions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "platform/converter/conversion_job.h"
#include "platform/win/paths.h"
#include "platform/win/whole_file.h"
#include "publishing/publication_settings.h"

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

enum class Entry { Gone, File, Link, NotOurs };

// What lies under `native`, the link itself rather than what it points to; NotOurs for anything
// but a regular file or a link.
Entry entryType(const QString& native) {
    struct stat info {};
    if (::lstat(QFile::encodeName(native).constData(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? Entry::Gone : Entry::NotOurs;
    }
    if (S_ISLNK(info.st_mode)) {
        return Entry::Link;
    }
    return S_ISREG(info.st_mode) ? Entry::File : Entry::NotOurs;
}

// True when `resolved` (a native folder, links followed) is the root of a drive ("C:\"),
// wherever the drive map puts it; "Z:\" is "/".
bool isDriveRoot(const QString& resolved) {
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        if (QFileInfo(platform::win::driveFolder(QChar(letter))).canonicalFilePath() == resolved) {
            return true;
        }
    }
    return false;
}

// The folder with its links followed, as a native path; empty when it is blank, missing, the
// root of the file system or of a drive: a blank option must not stand for every file, nor a
// root for the files the suite and the system keep there ("C:\rootfile.ini").
QString resolvedFolder(const QString& folder) {
    if (folder.trimmed().size() < 3) {
        return {};
    }
    const QString resolved = QFileInfo(platform::win::toNativePath(folder)).canonicalFilePath();
    return resolved == u"/"_s || isDriveRoot(resolved) ? QString() : resolved;
}

// True when the folder of `native`, links followed, is one of `ours`.
bool inOurFolder(const QString& native, const QStringList& ours) {
    const QString folder = QFileInfo(QFileInfo(native).absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && ours.contains(folder);
}

// A recorded line is one of our files when it names, without a "." or ".." part, a regular file
// or a link whose folder, links followed, is one of `ours`.
Entry classify(const QString& path, const QString& native, const QStringList& ours) {
    static const QRegularExpression separators(uR"([\\/])"_s);
    const QStringList parts = path.split(separators);
    if (std::ranges::any_of(parts, [](const QString& p) { return p == u"."_s || p == u".."_s; })) {
        return Entry::NotOurs;
    }
    const Entry type = entryType(native);
    if (type == Entry::Gone) {
        return type;
    }
    return inOurFolder(native, ours) ? type : Entry::NotOurs;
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

QStringList owedDeletionFolders() {
    common::ErrorScope scope(kCaller);
    QStringList folders{readPublicationSettings(scope).uploadFolder};
    for (const QString& folder : Lib_Public::PbSDossierSonLocal) {
        folders << folder;
    }
    return folders;
}

void settleOwedDeletions(const QStringList& folders,
                         const std::function<bool(const QString&)>& keep) {
    const QStringList paths = owedDeletions();
    if (paths.isEmpty()) {
        return;
    }
    QStringList ours;
    for (const QString& folder : folders) {
        if (const QString resolved = resolvedFolder(folder); !resolved.isEmpty()) {
            ours << resolved;
        }
    }
    QStringList left;
    for (const QString& path : paths) {
        if (keep(path)) {
            left << path;
            continue;
        }
        const QString native = platform::win::toNativePath(path);
        // A converter that outlived the run which recorded the file may still write it: the line
        // stays until the file is gone with no conversion of it left. Asked before the file is
        // looked at: a converter that renames its finished file in between would leave it
        // unlisted.
        const bool underWay =
            inOurFolder(native, ours) && platform::converter::conversionUnderWay(native);
        switch (classify(path, native, ours)) {
        case Entry::Gone:
            break;
        case Entry::NotOurs:
            Lib_Public::TraceLog(-1, -1, -1,
                                 u"Leftover not deleted, not made by this program: "_s + path,
                                 false, true);
            continue;
        case Entry::Link:
            // The link itself goes; what it points to is not ours.
            static_cast<void>(::unlink(QFile::encodeName(native).constData()));
            [[fallthrough]];
        case Entry::File:
            if (entryType(native) == Entry::File) {
                static_cast<void>(Lib_Main::File_Delete(path, 0, 0));
            }
            if (entryType(native) != Entry::Gone) {
                left << path;
                continue;
            }
            Lib_Public::TraceLog(-1, -1, -1, u"Leftover file deleted: "_s + path, false, true);
            break;
        }
        if (underWay) {
            left << path;
        }
    }
    if (left != paths) {
        static_cast<void>(write(left));
    }
}

} // namespace publishing
