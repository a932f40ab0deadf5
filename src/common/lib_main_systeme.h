#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// What the program runs on, the key flags, what the system keeps about files, and the disk shares
// of this computer.
namespace Lib_Main {

// Windows version code: 5 XP, 6 Vista/Server 2008, 7, 8, 2000, 2003 (Server 2003, XP x64);
// left as it is for any other version. Written only by GetOSDisplayString.
extern int32_t PbLVersionWindows;
// Set by the Windows 7 and 8 branches on a 64-bit processor; never set back.
extern bool PbBWindows64;
// Shift, Ctrl and Alt as held at the last key-up event that recorded them.
extern bool PbBToucheShift;
extern bool PbBToucheCtrl;
extern bool PbBToucheAlt;
// File version ("07.01.048") of the last file given to VersionDesFichiers, empty without one.
extern QString PbSVersionFichier;

// Facts about one file.
struct TFileInfo {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    bool Existe = false;
    QString InternalName;
    QString LegalCopyright;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString NomFichier;    // text after the last "\" of the path
    QString CheminComplet; // the path as given
    QString Extension;     // text after the last "." of the whole path, without the dot
    int64_t Taille = 0;    // bytes, whole: sizes of 2 GiB and more are not cut
    QString CreeLe;
    QString AccedeLe;
    QString ModifieLe;
    QString Attributs;
};

// The find record of one file: what a directory search tells about it.
struct TFindData {
    int32_t Attributs = 0; // FILE_ATTRIBUTE_* bits
    QDateTime CreeLe;
    QDateTime AccedeLe;
    QDateTime ModifieLe;
    uint32_t SizeHigh = 0;
    uint32_t SizeLow = 0;
    QString NomFichier;
};

// One network share, as the level-2 share enumeration gives it.
struct TShareInfo {
    QString NetName;
    int32_t ShareType = 0; // 0 disk; administrative shares carry the special bit
    QString Remark;
    int32_t Permissions = 0;
    int32_t MaxUses = 0;
    int32_t CurrentUses = 0;
    QString Path;
    QString Password;
};

inline constexpr int32_t kStillActive = 259;
inline constexpr int32_t kShareTypeDisk = 0;
inline constexpr int32_t kShareTypeSpecial = static_cast<int32_t>(0x80000000u);

// One-line description of the system; sets PbLVersionWindows and PbBWindows64.
QString GetOSDisplayString();
// This computer's name; empty when it cannot be read.
QString ComputerName();
// Records Shift (1), Ctrl (2) and Alt (4) of a key event's shift mask.
void TouchesEnfoncees(int16_t mask);

// Fills PbSVersionFichier with the file's version, or leaves it empty.
void VersionDesFichiers(const QString& file);
TFileInfo GetFileInfo(const QString& file);
// One version string ("CompanyName") of the file last read by GetFileInfo.
QString SplitInfo(const QString& name);
// A file time as local date and time in the regional general format.
QString StrFileTime(const QDateTime& temps);
// Attribute letters ("AHR"), "N", "None" or "Erreur d'attribut".
QString GetStrAtt(int32_t bits);
TFindData GetFindData(const QString& file);

// The shares of `server` (empty: this computer) in `shares`; the count read, 0 when none.
[[nodiscard]] int32_t EnumShares(std::vector<TShareInfo>& shares, const QString& server);
[[nodiscard]] int32_t EnumSharesNT(std::vector<TShareInfo>& shares, const QString& server);
// The local path of a UNC folder on a disk share of this computer (created when missing), or the
// folder unchanged.
QString ChangeUNCFolder2LocalFolder(int16_t column, const QString& dossier,
                                    const QString& computer);

// Network sockets need no start or release here; both answer success.
[[nodiscard]] bool InitWinsock();
[[nodiscard]] bool CloseWinsock();

// Hexadecimal text of the value, zero-padded and cut to its `width` rightmost digits.
QString FixedHex(int32_t value, int32_t width);
void SwapByte(uint8_t& a, uint8_t& b);
int32_t HIWORD(int32_t value);
int32_t LOWORD(int32_t value);

} // namespace Lib_Main
