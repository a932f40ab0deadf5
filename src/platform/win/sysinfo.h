#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform::win {

// What the version query and the system information of Windows answer, as far as the program
// reads them. This machine reports itself as Windows NT 10.0, a version that no branch of the
// program names, and carries the real system's description beside it.
struct OsVersion {
    uint32_t major = 10;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platformId = 2; // 1 Windows 95/98/Me, 2 NT family
    QString servicePack;     // the 128-character service-pack field, as text
    uint16_t suiteMask = 0;
    uint8_t productType = 1; // 1 workstation
    uint32_t productInfo = 0;
    uint16_t architecture = 9; // 0 x86, 6 Itanium, 9 AMD64, 12 ARM64
    bool serverR2 = false;
    // The real system's one-line description ("Debian GNU/Linux 12 (bookworm), 64-bit (Linux
    // 6.1.0-18-amd64)"); empty for a recorded Windows version.
    QString description;
};

namespace arch {
inline constexpr uint16_t Intel = 0;
inline constexpr uint16_t Ia64 = 6;
inline constexpr uint16_t Amd64 = 9;
inline constexpr uint16_t Arm64 = 12;
} // namespace arch

// The version record of this machine, or nothing when it cannot be read.
std::optional<OsVersion> osVersion();
// Tests replace the source; an empty function restores the real one.
void setOsVersionSource(std::function<std::optional<OsVersion>()> source);

// This computer's name: the host name up to its first dot, empty when it cannot be read.
QString computerName();

} // namespace platform::win

namespace platform::win {

// The version resource that the program carries, compiled in; other files have none.
struct VersionResource {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
    QString companyName;
    QString fileDescription; // build date and time, "dd/MM/yyyy hh:mm:ss"
    QString fileVersion;
    QString internalName;
    QString legalCopyright;
    QString originalFileName;
    QString productName;
    QString productVersion;
    QString translation; // language and code page, "040C04E4"
};
// The program's own resource.
VersionResource ownVersionResource();
// The resource of a file (a Windows path): the program's for the running executable, the audio
// player component's for an existing control file ("amp3dj.ocx", "amp3dj64.ocx"), else the file
// version of the version resource that a program file carries (the converter's), else none.
std::optional<VersionResource> versionResource(const QString& windowsPath);
// Gives the control files the version that `versionText` answers ("04.99.000": major, minor,
// fourth number; empty: no version); nullptr puts the component's back.
void setControlFileVersionForTests(std::function<QString()> versionText);

} // namespace platform::win
