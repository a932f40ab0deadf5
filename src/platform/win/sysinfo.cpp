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
    if (!file.exists() || file.canonicalFilePath() != self.canonicalFilePath()) {
        return std::nullopt;
    }
    return ownVersionResource();
}

} // namespace platform::win
