#include "common/lib_main_systeme.h"

#include <QFileInfo>
#include <array>
#include <optional>

#include "common/errors.h"
#include "platform/win/sysinfo.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {

int32_t PbLVersionWindows = 0;
bool PbBWindows64 = false;
QString PbSVersionFichier;

namespace {

namespace suite {
inline constexpr uint16_t Enterprise = 2;
inline constexpr uint16_t Datacenter = 128;
inline constexpr uint16_t Personal = 512;
inline constexpr uint16_t Blade = 1024;
inline constexpr uint16_t StorageServer = 8192;
inline constexpr uint16_t ComputeServer = 16384;
} // namespace suite

inline constexpr uint8_t kWorkstation = 1;

// The version data that GetFileInfo keeps for the SplitInfo calls that follow it.
std::optional<platform::win::VersionResource> PvVersionData;

QString editionVista(uint32_t productInfo) {
    switch (productInfo) {
    case 1:
        return u"Ultimate Edition"_s;
    case 2:
        return u"Home Basic Edition"_s;
    case 3:
        return u"Home Premium Edition"_s;
    case 4:
    case 10:
        return u"Enterprise Edition"_s;
    case 6:
        return u"Business Edition"_s;
    case 7:
        return u"Standard Edition"_s;
    case 8:
        return u"Datacenter Edition"_s;
    case 9:
        return u"Small Business Server"_s;
    case 11:
        return u"Starter Edition"_s;
    case 12:
        return u"Datacenter Edition (core installation)"_s;
    case 13:
        return u"Standard Edition (core installation)"_s;
    case 14:
        return u"Enterprise Edition (core installation)"_s;
    case 15:
        return u"Enterprise Edition for Itanium-based Systems"_s;
    case 17:
        return u"Web Server Edition"_s;
    case 18:
        return u"Cluster Server Edition"_s;
    case 25:
        return u"Small Business Server Premium Edition"_s;
    default:
        return {};
    }
}

// ", 64-bit" or ", 32-bit" by architecture; the Windows 7 and 8 branches also note 64 bits.
QString bitness(const platform::win::OsVersion& v, bool noteWindows64) {
    if (v.architecture == platform::win::arch::Amd64) {
        if (noteWindows64) {
            PbBWindows64 = true;
        }
        return u", 64-bit"_s;
    }
    if (v.architecture == platform::win::arch::Intel) {
        return u", 32-bit"_s;
    }
    return {};
}

QString server2003(const platform::win::OsVersion& v) {
    namespace arch = platform::win::arch;
    QString t;
    if (v.serverR2) {
        t = u"Windows Server 2003 R2, "_s;
    } else if (v.suiteMask == suite::StorageServer) {
        t = u"Windows Storage Server 2003"_s;
    } else if (v.productType == kWorkstation && v.architecture == arch::Amd64) {
        t = u"Windows XP Professional x64 Edition"_s;
    } else {
        t = u"Windows Server 2003, "_s;
    }
    if (v.productType == kWorkstation) {
        return t;
    }
    const auto has = [&](uint16_t bit) { return (v.suiteMask & bit) != 0; };
    if (v.architecture == arch::Ia64) {
        if (has(suite::Datacenter)) {
            t += u"Datacenter Edition for Itanium-based Systems"_s;
        } else if (has(suite::Enterprise)) {
            t += u"Enterprise Edition for Itanium-based Systems"_s;
        }
    } else if (v.architecture == arch::Amd64) {
        if (has(suite::Datacenter)) {
            t += u"Datacenter x64 Edition"_s;
        } else if (has(suite::Enterprise)) {
            t += u"Enterprise x64 Edition"_s;
        } else {
            t += u"Standard x64 Edition"_s;
        }
    } else if (has(suite::ComputeServer)) {
        t += u"Compute Cluster Edition"_s;
    } else if (has(suite::Datacenter)) {
        t += u"Datacenter Edition"_s;
    } else if (has(suite::Enterprise)) {
        t += u"Enterprise Edition"_s;
    } else if (has(suite::Blade)) {
        t += u"Web Edition"_s;
    } else {
        t += u"Standard Edition"_s;
    }
    return t;
}

// The part after "Microsoft " for the versions the program names, setting the version code;
// nothing for any other version.
std::optional<QString> describeKnownVersion(const platform::win::OsVersion& v) {
    const auto personal = [&] {
        return (v.suiteMask & suite::Personal) != 0 ? u"Home Edition"_s : u"Professional"_s;
    };
    const uint32_t version = v.major * 100 + v.minor;
    switch (version) {
    case 602: {
        QString t = u"Windows 8 "_s + bitness(v, true);
        PbLVersionWindows = 8;
        return t;
    }
    case 601: {
        QString t = u"Windows 7 "_s + personal() + bitness(v, true);
        PbLVersionWindows = 7;
        return t;
    }
    case 600: {
        QString t = v.productType == kWorkstation ? u"Windows Vista "_s : u"Windows Server 2008 "_s;
        t += editionVista(v.productInfo) + bitness(v, false);
        PbLVersionWindows = 6;
        return t;
    }
    case 502: {
        QString t = server2003(v);
        PbLVersionWindows = 2003;
        return t;
    }
    case 501: {
        QString t = u"Windows XP "_s + personal();
        PbLVersionWindows = 5;
        return t;
    }
    case 500: {
        QString t = u"Windows 2000 "_s;
        if (v.productType == kWorkstation) {
            t += u"Professional"_s;
        } else if ((v.suiteMask & suite::Datacenter) != 0) {
            t += u"Datacenter Server"_s;
        } else if ((v.suiteMask & suite::Enterprise) != 0) {
            t += u"Advanced Server"_s;
        } else {
            t += u"Server"_s;
        }
        PbLVersionWindows = 2000;
        return t;
    }
    default:
        return std::nullopt;
    }
}

QString upToFirstZero(const QString& s) {
    const qsizetype zero = s.indexOf(QChar(u'\0'));
    return zero < 0 ? s : s.left(zero);
}

} // namespace

QString GetOSDisplayString() {
    common::ErrorScope scope(u"Lib_Main:GetOSDisplayString"_s);
    QString texte;
    scope.step([&] {
        const std::optional<platform::win::OsVersion> v = platform::win::osVersion();
        if (!v || v->platformId != 2 || v->major <= 4) {
            return;
        }
        const std::optional<QString> known = describeKnownVersion(*v);
        if (!known && !v->description.isEmpty()) {
            // A version the branches do not name: describe the system this really is.
            texte = v->description;
            return;
        }
        texte = u"Microsoft "_s + known.value_or(QString());
        texte = upToFirstZero(texte + u' ' + v->servicePack);
        texte += u" (build %1)"_s.arg(v->build);
    });
    return texte;
}

QString ComputerName() {
    common::ErrorScope scope(u"Lib_Main:ComputerName"_s);
    return scope.step([] { return platform::win::computerName(); }, QString());
}

} // namespace Lib_Main
