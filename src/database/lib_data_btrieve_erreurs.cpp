/*
 * Turns the status left in PbIBtrStatus into a message for the user and the log, and acts on the
 * user's answer. ErreurBTrieve and reportUnopenedFile lead to detail::report, which assembles the
 * text with ErreurBTrieveLibelle and the zone's history, logs it, then shows a box or stores it
 * while a HeldReports object exists. The last such object to go shows the stored boxes. The
 * status, and the operation for the restore advice, must therefore still be those of the failed
 * call when a report starts. BTrieveTestCle stands apart and warns about keys that are too short.
 */
#include "database/lib_data_btrieve_erreurs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_libelle.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/program_end.h"
#include "database/lib_data_btrieve.h"
#include "platform/btrieve/control_file_failure.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

namespace {

namespace mb = platform::win::mb;
namespace st = platform::btrieve::status;

// Five minutes. A failure exactly this long after the last logged one is logged again.
constexpr int64_t kNetworkReportQuietMs = 300000;

// Tick count of the last network report written to the log.
std::optional<int64_t> lastNetworkReportTick;

// A report's box kept until the transaction it met ends (see HeldReports).
struct HeldBox {
    // Composed when the failure is met, so a box shown later still carries the time and history of
    // that moment.
    QString message;
    QString title;
    // When true, the box offers no choice and takes the main window's caption, so `title` goes
    // unused.
    bool information = false;
};
// Number of HeldReports objects alive. They may nest, and boxes are held as long as this is above
// zero.
int heldDepth = 0;
std::vector<HeldBox>& heldBoxes() {
    static std::vector<HeldBox> boxes;
    return boxes;
}

// Shows a report's box and gives its answer; Abort is the caller's to act on.
int32_t showReportBox(const HeldBox& box) {
    // An information box has no meaningful answer, so it counts as Ignore and can never end the
    // program.
    if (box.information) {
        platform::win::MsgBox(box.message, mb::vbInformation, detail::mainWindowCaption());
        return mb::vbIgnore;
    }
    return platform::win::MsgBox(box.message, mb::vbCritical + mb::vbAbortRetryIgnore, box.title);
}

// Minimum key lengths of the key test, by file and key number.
struct KeyLengths {
    // Slots of `lengths` beyond keyCount are zero. keyCount keeps them from being taken for real
    // minimums; file 12 is the one that uses all seven.
    int16_t file;
    std::array<int16_t, 7> lengths;
    int16_t keyCount;
};
// A key made of several segments is given as their sum: key 2 of file 7 is 10 + 13 = 23, and key 1
// of file 21 is 5 + 10 = 15. Files without a row, such as 19 or 40 to 45, are not tested at all.
constexpr KeyLengths kMinimumKeyLengths[] = {
    {0, {10}, 1},
    {1, {8, 10}, 2},
    {2, {10, 10}, 2},
    {3, {8, 10}, 2},
    {4, {10, 10}, 2},
    {5, {16, 14, 6}, 3},
    {6, {8, 10}, 2},
    {7, {21, 13, 23, 21}, 4},
    {9, {10}, 1},
    {10, {14}, 1},
    {11, {83}, 1},
    {12, {18, 50, 8, 8, 1, 7, 6}, 7},
    {13, {33, 12, 18, 48, 15}, 5},
    {14, {18, 1, 9}, 3},
    {15, {53, 10}, 2},
    {16, {53, 8}, 2},
    {20, {5, 3, 20, 21}, 4},
    {21, {10, 15}, 2},
    {22, {8, 5, 5, 5, 5, 20}, 6},
    {23, {8, 11, 25}, 3},
    {24, {8, 11, 25}, 3},
    {25, {10}, 1},
    {26, {8, 19, 14, 39}, 4},
    {27, {14, 8}, 2},
    {28, {16, 8, 14}, 3},
    {29, {18, 30, 8}, 3},
    {30, {8}, 1},
    {31, {11}, 1},
    {32, {10}, 1},
    {33, {16, 19, 19}, 3},
    {34, {14, 22, 54, 19, 19, 14}, 6},
    {35, {19, 6, 16}, 3},
    {36, {50, 30, 32, 30, 30, 10}, 6},
    {38, {39, 30, 40}, 3},
};

// No value means "do not test", for an unlisted file as well as for a key number outside the row.
// The lower bound is checked before the cast, since a negative number would turn into a huge
// index.
std::optional<int16_t> minimumKeyLength(int16_t fileNo, int16_t keyNo) {
    for (const auto& entry : kMinimumKeyLengths) {
        if (entry.file == fileNo && keyNo >= 0 && keyNo < entry.keyCount) {
            return entry.lengths[static_cast<size_t>(keyNo)];
        }
    }
    return std::nullopt;
}

// A key that is not found matters only for a delete; for any other operation that status brings no
// advice. The remaining cases count whatever the operation was.
bool needsRestoreAdvice(int16_t status, int16_t operation) {
    switch (status) {
    case st::IoError:
    case st::PreImageOpenError:
    case st::PreImageIoError:
    case st::UnrecoverableError:
    case st::NotABtrieveFile:
        return true;
    case platform::btrieve::status::KeyNotFound:
        return operation == platform::btrieve::op::Delete;
    default:
        return false;
    }
}

// Only the last suffix is dropped: "a.b.exe" gives "a.b".
QString executableName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Guards the per-zone arrays; reports may come with a zone outside them, and then go without label
// and history.
bool inZone(int16_t noZone) {
    return noZone >= 0 && noZone < kNbZones;
}

// What blocks the station and what frees it: the control file of another station, left by a
// station that ended during a save, which this one may not read.
QString unreadableControlFileWords() {
    const platform::btrieve::UnreadableControlFile file =
        platform::btrieve::lastUnreadableControlFile();
    // Path and owner are given in one arg() call, so a path that itself contains "%2" is not
    // altered by the second replacement. The owner appears at each "%2".
    return u"Le fichier de contrôle des transactions « %1 » de l'utilisateur %2 ne peut pas "
           u"être lu par ce poste : il dit si un enregistrement qu'un poste de %2 a laissé "
           u"inachevé doit être remis en place. Il est libéré au démarrage du programme sur un "
           u"poste de %2, ou quand ses droits changent (lecture et écriture pour le groupe du "
           u"site : mode 0660)."_s.arg(file.path, file.owner);
}

} // namespace

namespace detail {

// Falls back to the application's name while there is no main window, so a box always has a
// caption source.
QString mainWindowCaption() {
    if (const QWidget* w = common::mainWindow()) {
        return w->windowTitle();
    }
    return QCoreApplication::applicationName();
}

// Two causes that can be cleared without restarting get a text of their own; any other status goes
// through the general report. Which one applies is read from PbIBtrStatus, so no engine call may
// come between the failed opening and this one.
void reportUnopenedFile(int16_t noZone, int16_t fileNo, const QString& key, const QString& folder) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:ErreurBTrieve"_s, -1);
    QString cause;
    if (PbIBtrStatus == st::DiskFull) {
        cause = u"Le disque du dossier « %1 » est plein : libérez de la place sur ce disque."_s.arg(
            folder);
    } else if (PbIBtrStatus == st::TransactionControlFileIoError &&
               platform::btrieve::lastControlFileFailure() ==
                   platform::btrieve::ControlFileFailure::Read) {
        cause = unreadableControlFileWords();
    } else {
        // The answer is dropped because report itself acts on Abort, and Retry or Ignore change
        // nothing here. With these arguments a Conflict status shows no box.
        static_cast<void>(report(noZone, fileNo, key, u"Lib_Data_Pervasive:BTRieve"_s, false, false,
                                 false, false));
        return;
    }
    const QString message = u"Les fichiers de la base n'ont pas pu être ouverts.\n"_s + cause +
                            u"\nRecommencez ensuite : ils seront ouverts à ce moment-là, sans "
                            u"redémarrer le programme."_s;
    scope.step([&] {
        // An unattended station never reads the box: its text goes to the log too.
        Lib_Public::TraceLog(noZone, -1, -1, message.split(u'\n').join(u" |"_s), true, true);
        // Shown at once even while a HeldReports object exists: this box does not pass through the
        // held list.
        platform::win::MsgBox(message, mb::vbExclamation, mainWindowCaption());
    });
}

// After this the next network failure is logged in its frame however recent the last one was.
void resetNetworkReport() {
    lastNetworkReportTick.reset();
}

// Returns the button chosen, or Ignore when no box was shown: on success, on a Conflict that is
// not to be shown, and when the box is held for later. Abort does not wait for the caller; the
// program's end is requested here.
int32_t report(int16_t noZone, int16_t fileNo, const QString& key, const QString& title,
               bool noHistory, bool information, bool showFinal80, bool asks) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:ErreurBTrieve"_s, -1);
    // Copied once, so that the message, the history mark and the tests below all speak of the same
    // failure even if a later engine call changes the global.
    const int16_t status = PbIBtrStatus;
    if (status == st::Success) {
        return mb::vbIgnore;
    }
    // Early returns inside the step leave this value in place, so a report without a box reads as
    // Ignore.
    int32_t answer = mb::vbIgnore;
    scope.step([&] {
        QString message;
        const QString nowText = Lib_Public::Date2StringEx(
            common::DateVb::now(), Lib_Public::PbSFormatDate + u' ' + Lib_Public::PbSFormatHeure);
        if (fileNo >= 0) {
            // Zone and file must both be in range before the label is read; otherwise the line
            // shows an empty label but still names the program and the time.
            const QString label = inZone(noZone) && fileNo < kFileCount
                                      ? PbSBtrLibelleFichier[noZone][fileNo]
                                      : QString();
            message = Lib_Public::Libelle(u"Internet"_s, 8) + u" :"_s + label + u" |"_s +
                      executableName() + u" |"_s + nowText;
        } else {
            message = nowText;
        }
        message += u'\n';
        message += ErreurBTrieveLibelle(status, key) + u'\n';

        if (!noHistory && inZone(noZone)) {
            auto& history = PbSBtrHistorique[noZone];
            if (status != st::LicenceLimit) {
                if (!history[0].startsWith(u"S:")) {
                    history[0] = u"S:%1 "_s.arg(status) + history[0];
                }
                for (int i = 0; i < kHistoryLineCount; ++i) {
                    if (!history[i].trimmed().isEmpty()) {
                        message += u" %1>%2\n"_s.arg(i).arg(history[i]);
                    }
                }
            }
            // Sits inside the history block, so noHistory or a zone out of range suppresses the
            // advice as well.
            if (needsRestoreAdvice(status, PbIBtrOperation)) {
                message += u'\n' + Lib_Public::Libelle(u"Divers00"_s, 34) + u'\n';
            }
        }

        if (status == st::Conflict && !showFinal80) {
            return;
        }
        if (status >= st::FirstNetworkStatus && status <= st::LastNetworkStatus) {
            // Only the log line is held back for a repeated network failure: the user still
            // gets the box and its answer counts.
            const int64_t tick = Lib_Main::GetTickCount64();
            // An empty tick means no network failure was logged yet, so the first one always is.
            // The tick moves only when a line is written: failures at 0, 200000 and 310000 ms log
            // the first and the third, and a steady stream cannot postpone the next line for ever.
            if (!lastNetworkReportTick || tick - *lastNetworkReportTick >= kNetworkReportQuietMs) {
                Lib_Public::TraceLogEncadre(noZone, -1, -1,
                                            u"Err: Network Pervasive errors: %1"_s.arg(status),
                                            u"="_s, true);
                lastNetworkReportTick = tick;
            }
            // Replaces the whole text, history included, so the status number of a network failure
            // appears only in the framed log line above.
            message = u"Le programme a rencontré un problème de connexion au serveur.\n\n"
                      u"Veuillez vérifier la connectique de votre réseau."_s;
        }
        // An unattended station never reads the box: its text goes to the log first, as one
        // incident line, written at once.
        Lib_Public::TraceLog(noZone, -1, -1, message.split(u'\n', Qt::SkipEmptyParts).join(u" |"_s),
                             true, true);
        // `asks` marks a caller that needs the user's answer now; its box is not held. For the
        // others the caller goes on with Ignore, and the text is already in the log by this point.
        if (heldDepth > 0 && !asks) {
            heldBoxes().push_back({message, title, information});
            return;
        }
        answer = showReportBox({message, title, information});
    });
    // Acted on once the step is over, for an answer given just now. Held boxes get the same
    // treatment in the HeldReports destructor.
    if (answer == mb::vbAbort) {
        Lib_Public::endProgramNow();
    }
    return answer;
}

} // namespace detail

// The answer is not handed back, so Retry and Ignore are the same to this caller. Neither
// reference is changed here.
void ErreurBTrieve(int16_t noZone, int16_t fileNo, const QString& key, const QString& title,
                   bool& noHistory, bool& information) {
    detail::report(noZone, fileNo, key, title, noHistory, information, false);
}

// Meant to live as a local object around the work whose reports must not interrupt it; its end of
// scope releases the boxes.
HeldReports::HeldReports() {
    ++heldDepth;
}

// Only the outermost object shows the boxes, in the order they were met. The depth is already zero
// then, so a report raised while a box is open is shown directly. Of the answers only Abort has an
// effect, as the operations concerned are long past a retry.
HeldReports::~HeldReports() {
    --heldDepth;
    if (heldDepth > 0) {
        return;
    }
    common::ErrorScope scope(u"Lib_Data_Pervasive:ErreurBTrieve"_s, -1);
    // Taken first: a box's own loop may meet another report.
    const std::vector<HeldBox> boxes = std::exchange(heldBoxes(), {});
    for (const HeldBox& box : boxes) {
        if (scope.step([&] { return showReportBox(box); }, int32_t{mb::vbIgnore}) == mb::vbAbort) {
            Lib_Public::endProgramNow();
        }
    }
}

// `key` is used by statuses 11 and 12 alone, where it names the file. The result ends with a line
// break and report adds another, which leaves an empty line in the box; the log drops it. An
// unlisted status gives just its number, as in "Err:99".
QString ErreurBTrieveLibelle(int16_t status, const QString& key) {
    QString text;
    switch (status) {
    case 1:
        text = u"1: The operation parameter is invalid"_s;
        break;
    case 2:
        text = u"2: The application encountered an I/O error"_s;
        break;
    case 3:
        text = u"3: The file is not open"_s;
        break;
    case 4:
        text = u"4: The application cannot find the key value"_s;
        break;
    case 5:
        text = u"5: The record has a key field containing a duplicate key value"_s;
        break;
    case 6:
        text = u"6: The key number parameter is invalid"_s;
        break;
    case 7:
        text = u"7: The key number has changed"_s;
        break;
    case 8:
        text = u"8: The current positioning is invalid"_s;
        break;
    case 11:
        text = u"11: The specified filename is invalid |"_s + key;
        break;
    case 12:
        text = u"12: The MicroKernel cannot find the specified file |"_s + key;
        break;
    case 18:
        text = u"18: The disk is full"_s;
        break;
    case 19:
        text = u"19: The application encountered an unrecoverable error"_s;
        break;
    case 30:
        text = u"30: The file specified is not a MicroKernel file"_s;
        break;
    // The statuses of a transaction's end that failed, which the report names in words too.
    // 38 tells a control file that could not be read (another station's, which says whether
    // what it left goes back) from this station's own that could not be written.
    case 38:
        // Status 38 alone does not tell the cause, so the platform layer's last control file
        // failure is consulted. It describes the latest failure, so the text has to be built
        // before another one occurs.
        text = platform::btrieve::lastControlFileFailure() ==
                       platform::btrieve::ControlFileFailure::Read
                   ? u"38: The transaction control file could not be read\n"_s +
                         unreadableControlFileWords()
                   : u"38: The transaction control file could not be written"_s;
        break;
    case 39:
        text = u"39: No transaction is open (an End or Abort Transaction needs a Begin)"_s;
        break;
    case 46:
        text = u"46: Access to the requested file is denied (File locked ?)"_s;
        break;
    // The lock statuses, which the call layer reports once its wait on them is over.
    case 81:
        text = u"81: The lock could not be taken (Lock error)"_s;
        break;
    case 84:
        text = u"84: The record is in use by another station (Record locked)"_s;
        break;
    case 85:
        text = u"85: The file is in use by another station (File locked)"_s;
        break;
    case 161:
        text = u"161: The maximum number of user count licenses has been reached"_s;
        break;
    case 2007:
        text = u"2007: A pointer parameter is invalid"_s;
        break;
    default:
        // The range is written as numbers here while report tests it through named bounds; a
        // change to one has to take the other into account.
        text = status >= 3103 && status <= 3132 ? u"%1: Network error"_s.arg(status)
                                                : QString::number(status);
        break;
    }
    return u"Err:"_s + text + u'\n';
}

// Only warns: nothing is returned and the key is not altered, so the caller's operation is not
// stopped by it.
void BTrieveTestCle(int16_t operation, const QString& key, int16_t keyNo, int16_t fileNo,
                    const QString& source) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:BTrieveTestCle"_s, -1);
    scope.step([&] {
        namespace op = platform::btrieve::op;
        // Transaction operations do not use a key, so an empty one must not raise the warning.
        if (operation == op::BeginTransaction || operation == op::EndTransaction ||
            operation == op::AbortTransaction || operation == op::BeginConcurrentTransaction) {
            return;
        }
        const auto minimum = minimumKeyLength(fileNo, keyNo);
        // Longer keys pass, only shorter ones are reported. File 5, key 0 asks for 16 characters:
        // a key of 14 brings up the box, one of 16 does not.
        if (!minimum || key.size() >= *minimum) {
            return;
        }
        // Key and source are filled in together by the last arg() call, so a key that contains
        // "%6" is shown as it is. The numbers before them cannot introduce a marker.
        const QString text = u"Key too short: Fichier:%1 N° Clé:%2 Longueur Clé:%3 Opération:%4\n"
                             u"Key:%5\n |Source:%6"_s.arg(fileNo)
                                 .arg(keyNo)
                                 .arg(key.size())
                                 .arg(operation)
                                 .arg(key, source);
        platform::win::MsgBox(text, mb::vbCritical, detail::mainWindowCaption());
    });
}

} // namespace Lib_Data_BTRieve
