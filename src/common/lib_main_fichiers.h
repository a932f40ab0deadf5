#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace Lib_Main {

// The folder on which the folder picker opens.
extern QString PbSDossierSelection;

// Shell file-operation flags that callers combine (0 or 5764 in practice).
inline constexpr int32_t FOF_SILENT = 4;
inline constexpr int32_t FOF_NOCONFIRMATION = 16;
inline constexpr int32_t FOF_FILESONLY = 128;
inline constexpr int32_t FOF_NOCONFIRMMKDIR = 512;
inline constexpr int32_t FOF_NOERRORUI = 1024;
inline constexpr int32_t FOF_NORECURSION = 4096;

// Special folders: 7 the start-up folder, 38 the programs folder.
inline constexpr int32_t CSIDL_STARTUP = 7;
inline constexpr int32_t CSIDL_PROGRAM_FILES = 38;

// Does the file (or folder) exist; with `nonEmpty`, an empty file counts as missing. A name with
// a blank before its dot ("Titre .mp3") is also looked for without that blank.
[[nodiscard]] bool File_Exist(const QString& fileName, const QString& caller, bool nonEmpty);
// Deletes one file for good; every failure is logged in words. The owner window handle is
// accepted for the callers' sake: no dialog is ever shown.
[[nodiscard]] bool File_Delete(const QString& fileName, int32_t flags = 0, int32_t owner = 0);
// Copies one file, overwriting the target; True also when source and target are the same file.
[[nodiscard]] bool File_Copy(const QString& source, const QString& target, int32_t flags = 0,
                             int32_t owner = 0);
// Makes sure that the folder exists, creating it level by level; a level that cannot be made is
// reported once per run when `reportFailure` is set.
void CheckAndCreateFolder(const QString& dossier, bool reportFailure);
// Free bytes of the drive of a root such as "C:\"; 0 when unknown.
double CheckFreeSpace(const QString& racine);
// A byte count as a French size text: "1 024,00 Ko", "1,00 Mo".
QString LibSize(double octets);
// The folder picker opened on the start path's folder: the chosen folder with its trailing "\",
// or "*" when the user cancels.
QString SelectionDossier(QWidget* form, const QString& startPath, const QString& title);
// Path of a special folder without trailing "\", or an empty text.
QString GetSpecialFolderLocation(int32_t csidl);
// The Windows folder and its system folder, without trailing "\".
QString GetWinDir();
QString GetWinSysDir();

// True when the folder exists at the end of the call; a missing folder is created. With
// `replace` a missing local folder is first replaced, in the caller's variable, by the suite's
// configuration folder. Each folder's answer is remembered for the rest of the run.
[[nodiscard]] bool CheckFolderFound(QString& dossier, bool replace);

// Forgets the folders found, made and failed in this run, as at start.
void resetFolderMemory();
// Forgets the answers of CheckFolderFound, as at start.
void resetFolderChecks();

} // namespace Lib_Main
