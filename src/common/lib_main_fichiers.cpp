/*
 * Tests, copies and deletes files, creates folders, opens the folder picker and formats sizes,
 * with paths in the Windows form. Most functions run their work in a step of an ErrorScope, and
 * file operations log their failures through trace. Two separate memories last for the run: the
 * texts used by CheckAndCreateFolder and the two sets used by CheckFolderFound. CheckFolderFound
 * calls CheckAndCreateFolder for a missing folder, so a fresh look at the disk needs both
 * resetFolderMemory and resetFolderChecks.
 */
#include "common/lib_main_fichiers.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "common/errors.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_libelle.h"
#include "common/lib_public_log.h"
#include "common/refused_writes.h"
#include "common/vb_text.h"
#include "platform/win/file_system.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/regional.h"
#include "platform/win/shell_files.h"
#include "platform/win/site_group.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {

QString PbSDossierSelection;

namespace {

namespace shell = platform::win::shell;
namespace fs = platform::win::fs;

// Folder-creation memory for the whole run: levels found or made, levels that failed, and the
// last folder handled.
QString knownFolders;
// Levels whose creation failed, each followed by a comma; a level found here is passed over
// without a second report.
QString failedFolders;
// Set after a failure as well as after a full walk, so that asking for the same folder twice in a
// row does nothing the second time.
QString lastFolder;

void trace(const QString& text, bool incident) {
    Lib_Public::TraceLog(-1, -1, -1, text, incident, true);
}

// A missing file with ".gpx" anywhere in its name is not logged by File_Delete and File_Copy; they
// still return false.
bool isGpx(const QString& name) {
    return name.contains(u".gpx"_s, Qt::CaseInsensitive);
}

} // namespace

bool File_Exist(const QString& fileName, const QString& caller, bool nonEmpty) {
    Q_UNUSED(caller);
    common::ErrorScope scope(u"Lib_Main:File_Exist"_s);
    return scope.step(
        [&] {
            const QString trimmed = common::trimBlanks(fileName);
            if (trimmed.isEmpty()) {
                return false;
            }
            QString name = trimmed;
            if (name.contains(u' ')) {
                // Repeated because one pass takes away only one blank before a dot: "Titre  .mp3"
                // with two blanks becomes "Titre .mp3", then "Titre.mp3".
                while (name.contains(u" ."_s)) {
                    name.replace(u" ."_s, u"."_s, Qt::CaseInsensitive);
                }
            }
            // The first turn looks for the shortened name, the second for the name as given. When
            // there was no blank to take out, both are the same and the first turn already
            // returns.
            for (int tour = 0; tour < 2; ++tour) {
                bool found = fs::findFirstFile(name);
                // Only a size of exactly 0 counts as empty. TailleDuFichier gives -1 for a folder
                // or a file that cannot be opened, so these still count as found.
                if (found && nonEmpty && TailleDuFichier(name) == 0) {
                    found = false;
                }
                if (found || name == trimmed) {
                    return found;
                }
                name = trimmed;
            }
            return false;
        },
        false);
}

bool File_Delete(const QString& fileName, int32_t requestedFlags, int32_t owner) {
    Q_UNUSED(owner);
    common::ErrorScope scope(u"Lib_Main:File_Delete"_s);
    return scope.step(
        [&] {
            if (fileName.trimmed().isEmpty()) {
                trace(u"Warning: File_Delete: File name null"_s, false);
                return false;
            }
            // An empty file is a file like any other here: it is deleted.
            if (!File_Exist(fileName, u"Lib_Main:File_Delete"_s, false)) {
                if (!isGpx(fileName)) {
                    trace(u"Warning: File_Delete: File not found: "_s + fileName, false);
                }
                return false;
            }
            // Without flags from the caller the sum is 16 + 128 + 1024 = 1168: no confirmation,
            // files only, no error dialog. Other values are cut to their low 16 bits, which leaves
            // 5764 as it is.
            const int32_t flags = requestedFlags == 0
                                      ? FOF_NOCONFIRMATION + FOF_FILESONLY + FOF_NOERRORUI
                                      : static_cast<int32_t>(static_cast<uint16_t>(requestedFlags));
            const int32_t result = shell::deleteFile(fileName, flags);
            switch (result) {
            case shell::kSuccess:
                return true;
            case shell::kInUse:
                trace(u"File_Delete: pb: %1 |File in use: "_s.arg(result) + fileName, false);
                break;
            case shell::kSourceMissing:
                trace(u"File_Delete: Err: %1 |Source file missing: "_s.arg(result) + fileName,
                      false);
                break;
            case shell::kCancelled:
                trace(u"File_Delete: Err: %1 |Cancelled: File: "_s.arg(result) + fileName, false);
                break;
            // Codes not named above are the only ones logged with the incident flag set; a file in
            // use, missing or cancelled is logged without it.
            default:
                trace(u"File_Delete: Err: %1 |"_s.arg(result) + fileName, true);
                break;
            }
            return false;
        },
        false);
}

bool File_Copy(const QString& source, const QString& target, int32_t requestedFlags,
               int32_t owner) {
    Q_UNUSED(owner);
    common::ErrorScope scope(u"Lib_Main:File_Copy"_s);
    return scope.step(
        [&] {
            if (source.trimmed().isEmpty()) {
                trace(u"Err: File_Copy: File name null"_s, false);
                return false;
            }
            // The source must not be empty: a file of 0 bytes is refused here as not found, and so
            // never overwrites a good target.
            if (!File_Exist(source, u"Lib_Main:File_Copy"_s, true)) {
                if (!isGpx(source)) {
                    trace(u"Err: File_Copy: File not found: "_s + source, false);
                }
                return false;
            }
            const QString sameFileText =
                u"File_Copy: Source = Target: |Source: "_s + source + u"  Target: "_s + target;
            // An exact comparison of the two texts, done before the shell is called. Other
            // spellings of one file are left to the shell, whose kSameFile answer also counts as
            // success.
            if (target == source) {
                trace(sameFileText, false);
                return true;
            }
            // The flag is added, not combined bit by bit, so requestedFlags must not already hold
            // 16, which would carry into the next bit. 5764 does not hold it and becomes 5780.
            const int32_t result =
                shell::copyFile(source, target, requestedFlags + FOF_NOCONFIRMATION);
            const QString paths = u"Source: "_s + source + u"  Target: "_s + target;
            switch (result) {
            case shell::kSuccess:
                return true;
            case shell::kSameFile:
                trace(sameFileText, false);
                return true;
            case shell::kInUse:
                trace(u"File_Copy: Err: %1 |File in use. "_s.arg(result) + paths, true);
                break;
            case shell::kSourceMissing:
                trace(u"File_Copy: Err: %1 |Source file missing. "_s.arg(result) + paths, true);
                break;
            case shell::kCancelled:
                trace(u"File_Copy: Err: %1 |Cancelled. "_s.arg(result) + paths, true);
                break;
            default:
                trace(u"File_Copy: Err: %1 |"_s.arg(result) + paths, true);
                break;
            }
            // For a target on a drive letter, the first three characters are the root, such as
            // "C:\". The log line then tells whether a full disk may explain the failure; "0,00
            // Ko" can also mean that the free space is unknown.
            const QString racine = target.left(3);
            trace(u"Free space for "_s + racine + u": "_s + LibSize(CheckFreeSpace(racine)), false);
            return false;
        },
        false);
}

// Walks the cleaned path character by character and handles a level each time its closing "\" is
// reached, so text after the last "\" would not be created. For "C:\Musique\Rock\" it passes over
// "C:\", then finds or makes "C:\Musique\" and "C:\Musique\Rock\". It returns nothing: a caller
// that needs the outcome must test the folder afterwards, as CheckFolderFound does.
void CheckAndCreateFolder(const QString& dossier, bool reportFailure) {
    common::ErrorScope scope(u"Lib_Main:CheckAndCreateFolder"_s);
    scope.step([&] {
        QString cleaned = Lib_Public::NettoieNomDeDossier(dossier);
        if (cleaned.trimmed().isEmpty()) {
            return;
        }
        cleaned = Lib_Public::CheckRep(cleaned);
        if (knownFolders.trimmed().isEmpty()) {
            knownFolders = u","_s;
        }
        // A plain text search in the list of levels. A parent is also found inside the entry of
        // its subfolder, which is right, as the subfolder cannot exist without it.
        if (knownFolders.contains(cleaned, Qt::CaseInsensitive) || cleaned == lastFolder) {
            return;
        }
        const bool unc = cleaned.startsWith(u"\\\\"_s);
        int depth = 0;
        QString path;
        for (const QChar c : cleaned) {
            path += c;
            // Leaves out a drive root such as "C:\" and the two leading "\" of a network path,
            // which are not folders to create.
            if (c != u'\\' || path.size() <= 3) {
                continue;
            }
            ++depth;
            // In "\\serveur\partage\dossier\" the first level is the server's name, which is no
            // folder; the work starts at "\\serveur\partage\".
            if (unc && depth == 1) {
                continue;
            }
            int error = 0;
            if (fs::isFolder(path) || fs::makeFolder(path, &error)) {
                knownFolders += path + u',';
                continue;
            }
            // Here the level could not be made. With a "$" in the path, or when the level failed
            // before, nothing is said and the walk goes on to the deeper levels.
            if (path.contains(u'$') || failedFolders.contains(path, Qt::CaseInsensitive)) {
                continue;
            }
            // A folder closed to this user is no missing folder: the refusal is said as such.
            if (reportFailure && platform::win::isRightsRefusal(error)) {
                common::sayFolderRefused(path);
            } else if (reportFailure) {
                Lib_Public::GestErr(1010, path + u"\n("_s + cleaned + u")\n("_s + dossier + u')',
                                    QString(), false, u"Lib_Main:CheckAndCreateFolder"_s);
            }
            // Remembered even when reportFailure is false, so a later call does not report this
            // level either. The return below leaves the deeper levels untried.
            failedFolders += path + u',';
            lastFolder = cleaned;
            return;
        }
        lastFolder = cleaned;
    });
}

double CheckFreeSpace(const QString& racine) {
    if (racine.trimmed().isEmpty()) {
        return 0;
    }
    return fs::freeBytes(racine).value_or(0);
}

QString LibSize(double octets) {
    common::ErrorScope scope(u"Lib_Main:LibSize"_s);
    return scope.step(
        [&] {
            static const std::array<QString, 4> kUnites = {u" Ko"_s, u" Mo"_s, u" Go"_s, u" To"_s};
            // The smallest unit is the Ko, so 512 bytes give "0,50 Ko".
            double value = octets / 1024;
            size_t unite = 0;
            // Stops at To, the last unit, however large the value. The unit is chosen before
            // rounding: 1 048 575 bytes are just under 1024 Ko, stay in Ko and show as "1 024,00
            // Ko", while one byte more gives "1,00 Mo".
            while (unite + 1 < kUnites.size() && value >= 1024) {
                value /= 1024;
                ++unite;
            }
            // "###,###,##0.00" with the French regional separators.
            const QString fixed = QString::number(std::abs(value), 'f', 2);
            const qsizetype point = fixed.indexOf(u'.');
            QString integerPart = fixed.left(point);
            // Goes from right to left, so an inserted separator does not shift the places still to
            // come: "1234567" gets one at 4, then one at 1.
            for (qsizetype i = integerPart.size() - 3; i > 0; i -= 3) {
                integerPart.insert(i, QChar(platform::win::regional::kThousandsSeparator));
            }
            return (value < 0 ? u"-"_s : QString()) + integerPart +
                   QChar(platform::win::regional::kDecimalSeparator) + fixed.mid(point + 1) +
                   kUnites[unite];
        },
        QString());
}

QString SelectionDossier(QWidget* form, const QString& startPath, const QString& title) {
    common::ErrorScope scope(u"Lib_Main:SelectionDossier"_s);
    // Stays "*" unless a folder is picked.
    QString result = u"*"_s;
    scope.step([&] {
        Lib_Public::EclateRepFicExt(startPath);
        // EclateRepFicExt leaves its parts in the shared PbTRepFicExt, so the folder is taken from
        // there before any other call can fill it again.
        PbSDossierSelection = Lib_Public::PbTRepFicExt.Rep;
        if (PbSDossierSelection.trimmed().isEmpty()) {
            PbSDossierSelection = platform::win::programFolder();
        }
        // The picker is opened on the folder without its trailing "\" (C:\ becomes C:).
        QString preselected = PbSDossierSelection;
        if (preselected.endsWith(u'\\')) {
            preselected.chop(1);
        }
        const std::optional<QString> choice = platform::win::showFileDialog(
            {.kind = platform::win::FileDialogRequest::Kind::Folder,
             .title = title.isEmpty() ? Lib_Public::Libelle(u"Divers00"_s, 36, 0) : title,
             .initialFolder = preselected,
             .filter = {},
             .filterIndex = 1,
             .fileName = {}},
            form);
        if (!choice || choice->trimmed().isEmpty()) {
            return;
        }
        result = Lib_Public::CheckRep(*choice);
        // CheckFolderFound takes its folder by reference, so it works on a copy and result stays
        // the folder picked.
        QString dossier = result;
        if (!CheckFolderFound(dossier, false)) {
            CheckAndCreateFolder(result, true);
        }
    });
    return result;
}

QString GetSpecialFolderLocation(int32_t csidl) {
    common::ErrorScope scope(u"Lib_Main:GetSpecialFolderLocation"_s);
    return scope.step(
        [&] {
            switch (csidl) {
            case CSIDL_STARTUP: {
                // The start-up folder is the desktop's autostart folder: under XDG_CONFIG_HOME, or
                // under ".config" in the home folder when that variable is unset or empty. It is
                // returned in the Windows form.
                QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
                if (config.isEmpty()) {
                    config = QDir::homePath() + u"/.config"_s;
                }
                return platform::win::fromNativePath(QDir::cleanPath(config + u"/autostart"_s));
            }
            case CSIDL_PROGRAM_FILES:
                return u"C:\\Program Files"_s;
            default:
                return QString();
            }
        },
        QString());
}

QString GetWinDir() {
    return u"C:\\Windows"_s;
}

QString GetWinSysDir() {
    return u"C:\\Windows\\System32"_s;
}

// All three go together: a lastFolder left behind would make the next call for that folder return
// before it looks at the disk.
void resetFolderMemory() {
    knownFolders.clear();
    failedFolders.clear();
    lastFolder.clear();
}

namespace {

// Folders already answered, by normalised path: a folder is never taken for another whose text
// merely contains it.
QSet<QString> PvSDossiersTrouves;
// A folder noted here is answered as missing without a look at the disk, even if it has been
// created since, until resetFolderChecks.
QSet<QString> PvSDossiersNonTrouves;

// Brings the spellings of one folder to one key: "C:/Musique/" and "c:\musique" both give
// "c:\musique". The final "\" of a drive root such as "C:\" is kept, and so is a bare "\\".
QString folderKey(const QString& dossier) {
    QString k = dossier.trimmed();
    k.replace(u'/', u'\\');
    while (k.endsWith(u'\\') && !(k.size() == 3 && k.at(1) == u':') && k.size() > 2) {
        k.chop(1);
    }
    return k.toCaseFolded();
}

bool folderExists(const QString& dossier) {
    return QFileInfo(platform::win::toNativePath(dossier)).isDir();
}

// Takes the launcher's path from the registry first, then a fixed folder in development mode, then
// the program's own folder. A launcher in "D:\Suite\" is cut just before its name and gives
// "D:\Suite\Config\".
QString suiteConfigFolder() {
    QString launcher;
    static_cast<void>(
        GetRegValue(HKEY_LOCAL_MACHINE,
                    u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TK7_Menu.exe"_s,
                    QString(), launcher));
    if (!launcher.isEmpty()) {
        const qsizetype at = launcher.indexOf(u"TK7_Menu"_s, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            launcher.truncate(at);
        }
        return launcher + u"Config\\"_s;
    }
    if (Lib_Public::PbBModeDeveloppement) {
        return u"C:\\Brennick\\Tarvik\\Config\\"_s;
    }
    return Lib_Public::CheckRep(Lib_Public::PbSDossierProgramme) + u"Config\\"_s;
}

} // namespace

bool CheckFolderFound(QString& dossier, bool replace) {
    common::ErrorScope scope(u"Lib_Main:CheckFolderFound"_s);
    return scope.step(
        [&] {
            if (dossier.trimmed().isEmpty()) {
                return false;
            }
            const QString key = folderKey(dossier);
            if (PvSDossiersTrouves.contains(key)) {
                return true;
            }
            // This comes before the replacement below, so a folder already known as missing is
            // left unchanged in the caller's variable even with replace set.
            if (PvSDossiersNonTrouves.contains(key)) {
                return false;
            }
            if (folderExists(dossier)) {
                PvSDossiersTrouves.insert(key);
                return true;
            }
            // Network paths are never replaced; for them only the creation below is tried.
            if (replace && !dossier.startsWith(u"\\\\"_s)) {
                dossier = suiteConfigFolder();
                if (!folderExists(dossier)) {
                    Lib_Public::GestErr(1015, dossier, QString(), false,
                                        u"Lib_Main:CheckFolderFound"_s);
                }
            }
            CheckAndCreateFolder(dossier, true);
            // The key is taken again because dossier may now be the configuration folder. The
            // folder first asked for is not noted as found, so a later call with it is replaced
            // again instead of keeping a missing path.
            const QString finalKey = folderKey(dossier);
            if (folderExists(dossier)) {
                PvSDossiersTrouves.insert(finalKey);
                return true;
            }
            PvSDossiersNonTrouves.insert(finalKey);
            return false;
        },
        false);
}

void resetFolderChecks() {
    PvSDossiersTrouves.clear();
    PvSDossiersNonTrouves.clear();
}

} // namespace Lib_Main
