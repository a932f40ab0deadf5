/*
 * Answers questions about files and folders named by Windows paths, and makes folders or changes
 * their write rights. The path functions keep nothing between calls: they turn the path into a
 * native one with toNativePath and ask the disk again. The file numbers are separate, a set of
 * bits shared by the whole process: a caller looks for the lowest free number, claims it, and
 * releases it when done.
 */
#include "platform/win/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <bitset>
#include <cerrno>

#include "platform/win/paths.h"
#include "platform/win/site_group.h"

namespace platform::win::fs {
namespace {

// Bit n stands for number n; bit 0 stays unused, since 0 is the answer for "none free".
std::bitset<256>& fileNumbers() {
    static std::bitset<256> used;
    return used;
}

} // namespace

bool findFirstFile(const QString& path) {
    if (path.isEmpty() || path.endsWith(u'\\') || path.endsWith(u'/')) {
        return false;
    }
    // "C:\Sons\*.wav" splits after its last separator into the folder "C:\Sons\" and the pattern
    // "*.wav"; with no separator, slash is -1 and the whole text is the pattern, looked for in the
    // current folder.
    const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString pattern = path.mid(slash + 1);
    if (!pattern.contains(u'*') && !pattern.contains(u'?')) {
        return QFileInfo::exists(toNativePath(path));
    }
    const QString folder = slash >= 0 ? toNativePath(path.left(slash + 1)) : QDir::currentPath();
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    pattern, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    // The pattern must cover the whole name: unanchored, "*.wav" would also match "a.wav.bak".
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()),
                                      re.patternOptions());
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (anchored.match(entry).hasMatch()) {
            return true;
        }
    }
    return false;
}

std::optional<uint32_t> attributes(const QString& windowsPath) {
    const QFileInfo info(toNativePath(windowsPath));
    if (!info.exists()) {
        return std::nullopt;
    }
    // A writable file "a.wav" gives 32, and a folder ".x" its owner may not write gives 1 + 2 + 16
    // = 19.
    uint32_t a = 0;
    if (!info.permission(QFileDevice::WriteOwner)) {
        a |= kAttributeReadOnly;
    }
    if (info.fileName().startsWith(u'.')) {
        a |= kAttributeHidden;
    }
    a |= info.isDir() ? kAttributeDirectory : kAttributeArchive;
    return a;
}

bool setAttributes(const QString& windowsPath, uint32_t attributes) {
    const QString native = toNativePath(windowsPath);
    QFileInfo info(native);
    if (!info.exists()) {
        return false;
    }
    QFileDevice::Permissions permissions = info.permissions();
    if ((attributes & kAttributeReadOnly) != 0) {
        permissions &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                         QFileDevice::WriteGroup | QFileDevice::WriteOther);
    } else {
        // Only the owner's right comes back: 0664 made read-only is 0444, then 0644.
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    }
    // Rights that are already as asked count as success, without a call that could be refused.
    return permissions == info.permissions() || QFile::setPermissions(native, permissions);
}

bool isFolder(const QString& windowsPath) {
    return QFileInfo(toNativePath(windowsPath)).isDir();
}

bool makeFolder(const QString& windowsPath, int* error) {
    if (makeSiteFolder(toNativePath(windowsPath))) {
        return true;
    }
    // Read straight after the failure, before another call can change errno; on success the
    // caller's variable is left as it was.
    if (error != nullptr) {
        *error = errno;
    }
    return false;
}

std::optional<double> freeBytes(const QString& windowsPath) {
    const QString native = toNativePath(windowsPath);
    if (native.isEmpty() || !QFileInfo::exists(native)) {
        return std::nullopt;
    }
    const QStorageInfo storage(native);
    if (!storage.isValid()) {
        return std::nullopt;
    }
    return static_cast<double>(storage.bytesAvailable());
}

// Only looks: until the caller claims the number, the next call returns the same one.
int16_t lowestFreeFileNumber() {
    for (int16_t n = 1; n <= 255; ++n) {
        if (!fileNumbers().test(static_cast<size_t>(n))) {
            return n;
        }
    }
    return 0;
}

void claimFileNumber(int16_t number) {
    // Numbers outside 1 to 255 are ignored, so the 0 of a full set can be passed on harmlessly.
    if (number >= 1 && number <= 255) {
        fileNumbers().set(static_cast<size_t>(number));
    }
}

void releaseFileNumber(int16_t number) {
    if (number >= 1 && number <= 255) {
        fileNumbers().reset(static_cast<size_t>(number));
    }
}

void resetFileNumbers() {
    fileNumbers().reset();
}

} // namespace platform::win::fs
