#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace platform::win {

// What the version query and the system information of Windows answer, as far as the program
// reads them.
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
    QString description;
};

// The version record of this machine, or nothing when it cannot be read.
std::optional<OsVersion> osVersion();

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

} // namespace platform::win
