#include "platform/win/sysinfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "platform/win/paths.h"

namespace platform::win {
namespace {

std::function<std::optional<OsVersion>()>& osVersionSource() {
    static std::function<std::optional<OsVersion>()> source;
    return source;
}

uint16_t architectureCode(const QString& cpu) {
    if (cpu == QStringLiteral("x86_64")) {
        return arch::Amd64;
    }
    if (cpu == QStringLiteral("arm64")) {
        return arch::Arm64;
    }
    if (cpu == QStringLiteral("ia64")) {
        return arch::Ia64;
    }
    return arch::Intel;
}

OsVersion realOsVersion() {
    OsVersion v;
    v.architecture = architectureCode(QSysInfo::currentCpuArchitecture());
    const QString bits =
        QSysInfo::WordSize == 64 ? QStringLiteral("64-bit") : QStringLiteral("32-bit");
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty()) {
        name = QSysInfo::productType();
    }
    v.description = QStringLiteral("%1, %2 (%3 %4)")
                        .arg(name, bits, QSysInfo::kernelType(), QSysInfo::kernelVersion());
    return v;
}

} // namespace

std::optional<OsVersion> osVersion() {
    if (osVersionSource()) {
        return osVersionSource()();
    }
    return realOsVersion();
}

void setOsVersionSource(std::function<std::optional<OsVersion>()> source) {
    osVersionSource() = std::move(source);
}

QString computerName() {
    const QString host = QSysInfo::machineHostName();
    return host.section(u'.', 0, 0);
}

} // namespace platform::win

namespace platform::win {
namespace {

// __DATE__ is "Mmm dd yyyy", __TIME__ "hh:mm:ss", both fixed by the compiler in English.
QString buildDateText() {
    const QDate date =
        QDate::fromString(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    const QTime time = QTime::fromString(QString::fromLatin1(__TIME__), QStringLiteral("hh:mm:ss"));
    return QDateTime(date, time).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

VersionResource ownVersionResource() {
    VersionResource r;
    r.major = FEEDMILL_VERSION_MAJOR;
    r.minor = FEEDMILL_VERSION_MINOR;
    // The suite numbers its programs major.minor.0.revision.
    r.build = 0;
    r.revision = FEEDMILL_VERSION_PATCH;
    const QString version =
        QStringLiteral("%1.%2.%3.%4").arg(r.major).arg(r.minor).arg(r.build).arg(r.revision);
    r.companyName = QStringLiteral("Brennick");
    r.fileDescription = buildDateText();
    r.fileVersion = version;
    r.internalName = executableTitle();
    r.originalFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    r.productName = QStringLiteral("Feedmill");
    r.productVersion = version;
    r.translation = QStringLiteral("040C04E4");
    return r;
}

namespace {

// The version of our audio player component, which its control file answers: 7.00, so the
// version-7 members are used.
constexpr uint16_t kComponentMajor = 7;
std::function<QString()> controlFileVersionForTests;

bool isControlFile(const QFileInfo& file) {
    const QString name = file.fileName().toLower();
    return name == QStringLiteral("amp3dj.ocx") || name == QStringLiteral("amp3dj64.ocx");
}

// The fixed part of a version resource, thirteen little-endian double words: its signature and
// structure version 1.0, the file version (major and minor, build and revision), the product
// version, the mask of the flags (always 0x3F), the flags, the system, the file's type (1 to 7)...
constexpr char kFixedInfoMark[] = "\xBD\x04\xEF\xFE\x00\x00\x01\x00";
constexpr qsizetype kFixedInfoMarkSize = sizeof kFixedInfoMark - 1;
constexpr qsizetype kFixedInfoSize = 13 * 4;
constexpr qsizetype kFileVersionAt = 8;
constexpr qsizetype kFlagsMaskAt = 24;
constexpr qsizetype kFileTypeAt = 36;
constexpr uint32_t kFlagsMask = 0x3F;
constexpr uint32_t kLastFileType = 7;
// A program file larger than this is not searched.
constexpr qint64 kVersionSearchLimit = 64 * 1024 * 1024;

uint32_t littleEndian32(const QByteArray& bytes, qsizetype at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// The file version that a program file carries in its version resource, if it carries one.
std::optional<VersionResource> fixedFileVersion(const QFileInfo& info) {
    if (!info.isFile() || info.size() > kVersionSearchLimit) {
        return std::nullopt;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The signature alone may also stand in a program's constants: the whole part must hold.
    const QByteArrayView mark(kFixedInfoMark, kFixedInfoMarkSize);
    qsizetype at = bytes.indexOf(mark);
    while (at >= 0 && at + kFixedInfoSize <= bytes.size()) {
        const uint32_t type = littleEndian32(bytes, at + kFileTypeAt);
        if (littleEndian32(bytes, at + kFlagsMaskAt) == kFlagsMask && type >= 1 &&
            type <= kLastFileType) {
            break;
        }
        at = bytes.indexOf(mark, at + 1);
    }
    if (at < 0 || at + kFixedInfoSize > bytes.size()) {
        return std::nullopt;
    }
    const uint32_t high = littleEndian32(bytes, at + kFileVersionAt);
    const uint32_t low = littleEndian32(bytes, at + kFileVersionAt + 4);
    VersionResource r;
    r.major = static_cast<uint16_t>(high >> 16);
    r.minor = static_cast<uint16_t>(high & 0xFFFFU);
    r.build = static_cast<uint16_t>(low >> 16);
    r.revision = static_cast<uint16_t>(low & 0xFFFFU);
    r.fileVersion =
        QStringLiteral("%1.%2.%3.%4").arg(r.major).arg(r.minor).arg(r.build).arg(r.revision);
    r.originalFileName = info.fileName();
    return r;
}

} // namespace

void setControlFileVersionForTests(std::function<QString()> versionText) {
    controlFileVersionForTests = std::move(versionText);
}

std::optional<VersionResource> versionResource(const QString& windowsPath) {
    const QFileInfo file(toNativePath(windowsPath));
    if (file.exists() && isControlFile(file)) {
        VersionResource r;
        r.major = kComponentMajor;
        if (controlFileVersionForTests) {
            const QStringList parts = controlFileVersionForTests().split(u'.');
            if (parts.size() < 2) {
                return std::nullopt;
            }
            r.major = parts[0].toUShort();
            r.minor = parts[1].toUShort();
            r.revision = parts.size() > 2 ? parts[2].toUShort() : 0;
        }
        r.fileVersion = QStringLiteral("%1.%2.0.%3").arg(r.major).arg(r.minor).arg(r.revision);
        r.originalFileName = file.fileName();
        return r;
    }
    const QFileInfo self(QCoreApplication::applicationFilePath());
    if (file.exists() && file.canonicalFilePath() == self.canonicalFilePath()) {
        return ownVersionResource();
    }
    return fixedFileVersion(file);
}

} // namespace platform::win
