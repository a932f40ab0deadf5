/*
 * Describes the system and its files as text and plain values: the Windows name and version code,
 * file details and version strings, attribute letters, shares and local forms of network paths.
 * GetOSDisplayString picks its wording from the version numbers and, on the way, sets globals that
 * other code can read. GetFileInfo combines GetFindData, the formatting helpers and SplitInfo; the
 * last reads version data held between calls, so it answers for the file that GetFileInfo handled
 * last. Share lookup feeds the path conversion, which gives back the original path whenever no
 * usable local folder is found.
 */
#include "common/lib_main_systeme.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_config.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "platform/win/paths.h"
#include "platform/win/sysinfo.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {

// Stays 0 until GetOSDisplayString recognises a version. The codes do not rise with the versions
// (Windows 2000 gives 2000, XP gives 5, Windows 7 gives 7), so compare them for equality and not
// by order.
int32_t PbLVersionWindows = 0;
// Set only by the Windows 7 and 8 branches; a 64-bit Vista leaves it false.
bool PbBWindows64 = false;
QString PbSVersionFichier;
bool PbBToucheShift = false;
bool PbBToucheCtrl = false;
bool PbBToucheAlt = false;

namespace {

namespace suite {
// These are bits that can be combined in one suite mask.
inline constexpr uint16_t Enterprise = 2;
inline constexpr uint16_t Datacenter = 128;
inline constexpr uint16_t Personal = 512;
inline constexpr uint16_t Blade = 1024;
inline constexpr uint16_t StorageServer = 8192;
inline constexpr uint16_t ComputeServer = 16384;
} // namespace suite

inline constexpr uint8_t kWorkstation = 1;

// Same values as the Windows file attributes, so that GetStrAtt can turn the result of GetFindData
// into letters.
inline constexpr int32_t kAttrReadOnly = 1;
inline constexpr int32_t kAttrHidden = 2;
inline constexpr int32_t kAttrDirectory = 16;
inline constexpr int32_t kAttrNormal = 128;
inline constexpr int32_t kAttrReparsePoint = 1024;

// The version data that GetFileInfo keeps for the SplitInfo calls that follow it.
std::optional<platform::win::VersionResource> versionData;

// Codes 4 and 10 share one text. An unlisted code gives an empty text, and the caller goes on with
// the bitness.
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
    // The first match wins, so an R2 system is named as such whatever its suite or architecture.
    if (v.serverR2) {
        t = u"Windows Server 2003 R2, "_s;
    } else if (v.suiteMask == suite::StorageServer) {
        t = u"Windows Storage Server 2003"_s;
    } else if (v.productType == kWorkstation && v.architecture == arch::Amd64) {
        t = u"Windows XP Professional x64 Edition"_s;
    } else {
        t = u"Windows Server 2003, "_s;
    }
    // The editions below belong to servers only.
    if (v.productType == kWorkstation) {
        return t;
    }
    const auto has = [&](uint16_t bit) { return (v.suiteMask & bit) != 0; };
    if (v.architecture == arch::Ia64) {
        // Datacenter is tested before Enterprise because a mask may hold both: 130 (128 + 2) must
        // give Datacenter. An Itanium server with neither bit gets no edition text.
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
    // Two digits are left for the minor number: 6.1 becomes 601 and 5.2 becomes 502. Version 10.0
    // becomes 1000, which has no branch.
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
            // Tested ahead of Enterprise for the same reason as in server2003: both bits may be
            // set.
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
    QString out;
    scope.step([&] {
        const std::optional<platform::win::OsVersion> v = platform::win::osVersion();
        // Platform 2 is the NT family. Other platforms, and NT up to version 4, give an empty text
        // and leave the version code alone.
        if (!v || v->platformId != 2 || v->major <= 4) {
            return;
        }
        const std::optional<QString> known = describeKnownVersion(*v);
        if (!known && !v->description.isEmpty()) {
            // A version the branches do not name: describe the system this really is.
            out = v->description;
            return;
        }
        out = u"Microsoft "_s + known.value_or(QString());
        // The cut at the first zero comes before the build number is added; in the other order a
        // zero inside the service pack text would take the build with it. XP Professional with
        // "Service Pack 3" and build 2600 gives "Microsoft Windows XP Professional Service Pack 3
        // (build 2600)".
        out = upToFirstZero(out + u' ' + v->servicePack);
        out += u" (build %1)"_s.arg(v->build);
    });
    return out;
}

QString ComputerName() {
    common::ErrorScope scope(u"Lib_Main:ComputerName"_s);
    return scope.step([] { return platform::win::computerName(); }, QString());
}

void TouchesEnfoncees(int16_t mask) {
    // Every call replaces all three states: mask 5 (1 + 4) means Shift and Alt down, Ctrl up.
    PbBToucheCtrl = (mask & 2) != 0;
    PbBToucheAlt = (mask & 4) != 0;
    PbBToucheShift = (mask & 1) != 0;
}

void VersionDesFichiers(const QString& file) {
    common::ErrorScope scope(u"Lib_Main:VersionDesFichiers"_s);
    // Cleared outside the step, so a file without version data does not keep the text of the file
    // before it.
    PbSVersionFichier.clear();
    scope.step([&] {
        const std::optional<platform::win::VersionResource> v =
            platform::win::versionResource(file);
        if (!v) {
            return;
        }
        PbSVersionFichier = Lib_Public::N2S(v->major, 2, 0, u"0"_s) + u'.' +
                            Lib_Public::N2S(v->minor, 2, 0, u"0"_s) + u'.' +
                            Lib_Public::N2S(v->revision, 3, 0, u"0"_s);
    });
}

TFileInfo GetFileInfo(const QString& file) {
    common::ErrorScope scope(u"Lib_Main:GetFileInfo"_s);
    TFileInfo info;
    scope.step([&] {
        // Dropped before anything can return early; otherwise SplitInfo would go on answering for
        // the previous file when this one is missing.
        versionData.reset();
        info.CheminComplet = file;
        const qsizetype slash = file.lastIndexOf(u'\\');
        info.NomFichier = slash < 0 ? QString() : file.mid(slash + 1);
        const qsizetype dot = file.lastIndexOf(u'.');
        info.Extension = dot < 0 ? QString() : file.mid(dot + 1);
        // Path, name and extension are filled before this test, so a missing file still returns
        // them.
        info.Existe = File_Exist(file, u"Lib_Main:GetFileInfo"_s, false);
        if (!info.Existe) {
            return;
        }
        const TFindData find = GetFindData(file);
        info.Attributs = GetStrAtt(find.Attributs);
        // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32.
        // High 1 and low 0 give 4294967296.
        info.Taille = (static_cast<int64_t>(find.SizeHigh) << 32) + find.SizeLow;
        info.CreeLe = StrFileTime(find.CreeLe);
        info.AccedeLe = StrFileTime(find.AccedeLe);
        info.ModifieLe = StrFileTime(find.ModifieLe);
        // Must be stored before the SplitInfo calls below, which read this variable and not the
        // file. It stays set after the return for later calls.
        versionData = platform::win::versionResource(file);
        if (!versionData) {
            return;
        }
        info.CompanyName = SplitInfo(u"CompanyName"_s);
        info.FileDescription = SplitInfo(u"FileDescription"_s);
        info.FileVersion = SplitInfo(u"FileVersion"_s);
        info.InternalName = SplitInfo(u"InternalName"_s);
        info.LegalCopyright = SplitInfo(u"LegalCopyright"_s);
        info.OriginalFileName = SplitInfo(u"OriginalFileName"_s);
        info.ProductName = SplitInfo(u"ProductName"_s);
        info.ProductVersion = SplitInfo(u"ProductVersion"_s);
    });
    return info;
}

QString SplitInfo(const QString& wantedName) {
    if (!versionData) {
        return {};
    }
    const platform::win::VersionResource& v = *versionData;
    // The table points into the stored version data instead of copying it, so it must not outlive
    // this call.
    const std::array<std::pair<QString, const QString*>, 8> strings{{
        {u"CompanyName"_s, &v.companyName},
        {u"FileDescription"_s, &v.fileDescription},
        {u"FileVersion"_s, &v.fileVersion},
        {u"InternalName"_s, &v.internalName},
        {u"LegalCopyright"_s, &v.legalCopyright},
        {u"OriginalFileName"_s, &v.originalFileName},
        {u"ProductName"_s, &v.productName},
        {u"ProductVersion"_s, &v.productVersion},
    }};
    for (const auto& [name, value] : strings) {
        if (name.compare(wantedName, Qt::CaseInsensitive) == 0) {
            // The work buffer holds 255 characters.
            return upToFirstZero(value->left(255));
        }
    }
    // An unknown name gives the same empty text as a string the file leaves empty.
    return {};
}

QString StrFileTime(const QDateTime& temps) {
    if (!temps.isValid()) {
        return {};
    }
    const QDateTime local = temps.toLocalTime();
    // Rebuilt without milliseconds, so that 00:00:00.400 also counts as midnight and shows the
    // date alone.
    const QTime time(local.time().hour(), local.time().minute(), local.time().second());
    const QString date = local.date().toString(u"dd/MM/yyyy"_s);
    if (time == QTime(0, 0)) {
        return date;
    }
    return date + u' ' + time.toString(u"HH:mm:ss"_s);
}

QString GetStrAtt(int32_t bits) {
    // The values must stay in descending order, because the loop below subtracts each one that
    // still fits. For 1041 it takes 1024, 16 and 1 and returns "R-PDR". The empty text for 8192
    // uses up that bit without showing it.
    static const std::array<std::pair<int32_t, QString>, 13> letters{{
        {32768, u"L"_s},
        {16384, u"E"_s},
        {8192, QString()},
        {4096, u"O"_s},
        {2048, u"C"_s},
        {1024, u"R-P"_s},
        {512, u"s1-F"_s},
        {256, u"T"_s},
        {32, u"A"_s},
        {16, u"D"_s},
        {4, u"s1"_s},
        {2, u"H"_s},
        {1, u"R"_s},
    }};
    // 128 is not in the table, so it is accepted only on its own; combined with other bits, as in
    // 129, it ends in the error text.
    if (bits == 128) {
        return u"N"_s;
    }
    if (bits == 0) {
        return u"None"_s;
    }
    // Widened through uint32_t, so a value with its top bit set stays positive; it leaves a
    // remainder and gives the error text.
    int64_t rest = static_cast<uint32_t>(bits);
    QString out;
    for (const auto& [value, text] : letters) {
        if (rest >= value) {
            rest -= value;
            out += text;
        }
    }
    return rest != 0 ? u"Erreur d'attribut"_s : out;
}

TFindData GetFindData(const QString& file) {
    TFindData find;
    const QFileInfo info(platform::win::toNativePath(file));
    // exists() follows a link to its target, so a link whose target is gone is kept by the second
    // test. Anything else that is missing returns the default record.
    if (!info.exists() && !info.isSymLink()) {
        return find;
    }
    int32_t attributes = 0;
    if (info.isDir()) {
        attributes |= kAttrDirectory;
    }
    // This reflects whether the current user may write to the file, so the result can differ
    // between users.
    if (!info.isWritable()) {
        attributes |= kAttrReadOnly;
    }
    if (info.isHidden()) {
        attributes |= kAttrHidden;
    }
    if (info.isSymLink()) {
        attributes |= kAttrReparsePoint;
    }
    // The normal value stands only when no other attribute does, which is the single form
    // GetStrAtt accepts.
    find.Attributs = attributes == 0 ? kAttrNormal : attributes;
    find.ModifieLe = info.lastModified();
    find.AccedeLe = info.lastRead();
    // Without a birth time, creation is taken as the last change, as the file details do.
    find.CreeLe = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    // Folders count as size 0. The size is split into two 32-bit halves that GetFileInfo joins
    // again: 5368709120 becomes high 1 and low 1073741824.
    const auto size = static_cast<uint64_t>(info.isDir() ? 0 : info.size());
    find.SizeHigh = static_cast<uint32_t>(size >> 32);
    find.SizeLow = static_cast<uint32_t>(size & 0xFFFFFFFFu);
    find.NomFichier = info.fileName();
    return find;
}

int32_t EnumShares(std::vector<TShareInfo>& shares, const QString& server) {
    const std::optional<platform::win::OsVersion> v = platform::win::osVersion();
    // Off the NT family there is nothing to list, and the caller's vector is left untouched.
    if (!v || v->platformId != 2) {
        return 0;
    }
    return EnumSharesNT(shares, server);
}

int32_t EnumSharesNT(std::vector<TShareInfo>& shares, const QString& server) {
    // An empty server name means this computer; host names are compared without regard to case.
    const QString host = server.isEmpty() ? platform::win::computerName() : server;
    std::vector<TShareInfo> found;
    for (const platform::win::ConfiguredShare& s : platform::win::configuredShares()) {
        if (s.host.compare(host, Qt::CaseInsensitive) != 0) {
            continue;
        }
        TShareInfo info;
        info.NetName = s.name;
        // Administrative shares ("C$") carry the special bit, as the system marks them.
        info.ShareType = s.name.endsWith(u'$') ? kShareTypeSpecial : kShareTypeDisk;
        info.Path = s.path;
        found.push_back(info);
    }
    // Collected apart, so that without a match the caller's vector keeps its content; with one,
    // that content is replaced and not added to.
    if (found.empty()) {
        return 0;
    }
    shares = std::move(found);
    return static_cast<int32_t>(shares.size());
}

QString ChangeUNCFolder2LocalFolder(int16_t column, const QString& dossier,
                                    const QString& computer) {
    common::ErrorScope scope(u"Lib_Main:ChangeUNCFolder2LocalFolder"_s);
    return scope.step(
        [&] {
            std::vector<TShareInfo> shares;
            // The shares are those of this computer, whatever name was passed in; that name serves
            // only to build the prefix.
            if (EnumShares(shares, QString()) <= 0) {
                return dossier;
            }
            for (const TShareInfo& partage : shares) {
                if (partage.ShareType != kShareTypeDisk) {
                    continue;
                }
                // With computer PC1 and share Sons at D:\Sons, the path \\PC1\Sons\a becomes
                // D:\Sons\a.
                const QString prefix = u"\\\\"_s + computer + u'\\' + partage.NetName;
                if (!dossier.startsWith(prefix, Qt::CaseInsensitive)) {
                    continue;
                }
                QString local = dossier;
                local.replace(prefix, partage.Path, Qt::CaseInsensitive);
                // A share of a whole drive has a path ending in a backslash, so the replacement
                // yields D:\\a, which is reduced to D:\a.
                local.replace(u":\\\\"_s, u":\\"_s);
                // The first share that matches settles the result: if its local folder is not
                // found, the network path is kept and no later share is tried.
                if (!CheckFolderFound(local, false)) {
                    return dossier;
                }
                Lib_Public::TraceLog(column, -1, -1,
                                     u"UNC: path change: from:'"_s + dossier + u"' to '"_s + local +
                                         u"'"_s,
                                     false, true);
                return local;
            }
            return dossier;
        },
        dossier);
}

// Nothing is set up here, and CloseWinsock has nothing to undo; both report success so that
// callers go on.
bool InitWinsock() {
    return true;
}

bool CloseWinsock() {
    return true;
}

QString FixedHex(int32_t value, int32_t width) {
    // Eight zeros in front guarantee enough digits for the largest width. 255 at width 4 gives
    // "00FF", -1 at width 8 gives "FFFFFFFF", and 4660 at width 2 keeps only the low digits, "34".
    const QString hex = u"00000000"_s + QString::number(static_cast<uint32_t>(value), 16).toUpper();
    return hex.right(std::clamp(width, 0, 8));
}

void SwapByte(uint8_t& a, uint8_t& b) {
    std::swap(a, b);
}

int32_t HIWORD(int32_t value) {
    // Shifting as unsigned keeps the sign bit from spreading: -1 gives 65535, and 65538 gives 1
    // here and 2 in LOWORD.
    return static_cast<int32_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFFu);
}

int32_t LOWORD(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

} // namespace Lib_Main
