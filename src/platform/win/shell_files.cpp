/*
 * Copies and deletes files named by Windows paths, answering with Windows error codes. Both
 * operations first turn their paths into native ones and check that the source is there. A copy
 * then checks the target's drive or share, settles the final target name and rules out copying
 * onto itself, before it goes file by file or walks a whole folder. System errors pass through one
 * errno table, so callers see only the codes of the header.
 */
#include "platform/win/shell_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/paths.h"
#include "platform/win/site_group.h"
#include "platform/win/whole_file.h"

using namespace Qt::StringLiterals;

namespace platform::win::shell {
namespace {

// An errno without a case of its own becomes kWriteFault. For example, deleting on a read-only
// file system gives EROFS, which is answered as 5.
int32_t codeOfErrno(int error) {
    switch (error) {
    case 0:
        return kSuccess;
    case EACCES:
    case EPERM:
    case EROFS:
        return kAccessDenied;
    case ENOENT:
    case ENOTDIR:
        return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    case EBUSY:
    case ETXTBSY:
        return kInUse;
    default:
        return kWriteFault;
    }
}

// Compares device and inode, following links, so two spellings of a path or two hard links to one
// file count as the same. A target that does not exist yet gives false, which lets the copy go on.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int32_t copyOneFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        return codeOfErrno(errno);
    }
    if (!makeSiteFolders(QFileInfo(to).absolutePath())) {
        return kPathNotFound;
    }
    // The copy replaces the target only once it is whole.
    WholeFile out(to);
    const auto failed = [&] { return codeOfErrno(out.failure() ? out.failure()->errorNumber : 0); };
    if (!out.open()) {
        return failed();
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        // The buffer is not initialised, so only the first n bytes of each read may be written; 0
        // means the end of the file and a negative count a failed read.
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            out.cancel();
            return kWriteFault;
        }
        if (n == 0) {
            break;
        }
        if (!out.write(QByteArrayView(buffer.constData(), n))) {
            return failed();
        }
    }
    if (!out.commit()) {
        return failed();
    }
    // Like the shell, the copy takes the source's attributes, read-only included.
    QFile::setPermissions(to, in.permissions());
    return kSuccess;
}

int32_t copyFolder(const QString& from, const QString& to) {
    if (!makeSiteFolders(to)) {
        return kPathNotFound;
    }
    // Hidden brings in the dot files, which would otherwise be left out of the copy without an
    // error.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // With from /a/src and to /b/dst, the entry /a/src/x/f.txt goes to /b/dst/x/f.txt.
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        const int32_t code = it.fileInfo().isDir()
                                 ? (makeSiteFolders(target) ? kSuccess : kPathNotFound)
                                 : copyOneFile(path, target);
        // The first failure ends the walk; what was copied before it stays in the target.
        if (code != kSuccess) {
            return code;
        }
    }
    return kSuccess;
}

// The drive or share that a Windows path lies on exists here: the shell makes missing folders of
// a target, never a drive or a share.
bool rootExists(const QString& windowsPath) {
    QString root;
    if (windowsPath.startsWith(u"\\\\"_s)) {
        // \\srv\share\dir\f.txt gives the root \\srv\share\, while \\srv alone names no share and
        // is refused.
        const QStringList parts = windowsPath.mid(2).split(u'\\', Qt::SkipEmptyParts);
        if (parts.size() < 2) {
            return false;
        }
        root = u"\\\\"_s + parts[0] + u'\\' + parts[1] + u'\\';
    } else if (windowsPath.size() >= 2 && windowsPath.at(1) == u':') {
        root = windowsPath.left(2) + u'\\';
    } else {
        return true;
    }
    return QFileInfo(toNativePath(root)).isDir();
}

} // namespace

int32_t copyFile(const QString& source, const QString& target, int32_t flags) {
    Q_UNUSED(flags);
    const QString from = toNativePath(source);
    const QFileInfo fromInfo(from);
    if (from.isEmpty() || !fromInfo.exists()) {
        return kSourceMissing;
    }
    QString to = toNativePath(target);
    // Trimmed because rootExists looks at fixed positions: a leading blank would move the colon
    // and skip the drive check.
    if (to.isEmpty() || !rootExists(target.trimmed())) {
        return kPathNotFound;
    }
    // The name is added before the sameFile test, so copying a file into the folder it already
    // lies in is recognised.
    if (QFileInfo(to).isDir() && !fromInfo.isDir()) {
        to += u'/' + fromInfo.fileName();
    }
    if (sameFile(from, to)) {
        return kSameFile;
    }
    return fromInfo.isDir() ? copyFolder(from, to) : copyOneFile(from, to);
}

int32_t deleteFile(const QString& path, int32_t flags) {
    Q_UNUSED(flags);
    const QString native = toNativePath(path);
    const QFileInfo info(native);
    // exists() follows links, so a link whose target is gone is let through by isSymLink() and can
    // still be deleted.
    if (native.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return kSourceMissing;
    }
    if (info.isDir() && !info.isSymLink()) {
        return kAccessDenied;
    }
    if (::unlink(QFile::encodeName(native).constData()) != 0) {
        return codeOfErrno(errno);
    }
    return kSuccess;
}

} // namespace platform::win::shell
