#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Data_BTRieve {

// Shows the report of PbIBtrStatus for a file (negative: none) with the zone's latest calls, and
// ends the program when the user answers Abort. `title` is the caller's "Module:Procedure".
void ErreurBTrieve(int16_t noZone, int16_t fileNo, const QString& key, const QString& title,
                   bool& noHistory, bool& information);
// "Err:" and the English text of a status, ended by a line feed.
[[nodiscard]] QString ErreurBTrieveLibelle(int16_t status, const QString& key);
// Development mode: a box when the key is shorter than the key asked for.
void BTrieveTestCle(int16_t operation, const QString& key, int16_t keyNo, int16_t fileNo,
                    const QString& source);

// While one lives, a report's log line is written at once and its box waits until the holder
// ends, so that a caller that holds them across a transaction, and no longer, leaves no box open
// while the transaction keeps the files from every other station. A box whose answer the call
// waits on (a locked file's "Réessayer" tries the call again) is never held. Holders nest; the
// outermost shows the boxes held, in the order of their reports, when it ends.
class HeldReports {
public:
    HeldReports();
    ~HeldReports();
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;
};

namespace detail {
// The report as the call layer makes it: `showFinal80` shows the box for a final status 80 that
// retrying did not clear; `asks` when the call waits on the answer, which no HeldReports holds
// back. Returns the box's answer (vbIgnore when no box was shown or it was held).
int32_t report(int16_t noZone, int16_t fileNo, const QString& key, const QString& title,
               bool noHistory, bool information, bool showFinal80, bool asks = false);
// The one box of a call on a file that the start left unopened and that cannot be opened now
// either (PbIBtrStatus): what to do, in French, when the cause passes without the program (no
// room on the disk in `folder`, another station's control file); the report of any other.
void reportUnopenedFile(int16_t noZone, int16_t fileNo, const QString& key, const QString& folder);
// Forgets the last network report, as at program start.
void resetNetworkReport();
// The main window's caption, the title of the information report and the key test box.
QString mainWindowCaption();
} // namespace detail

} // namespace Lib_Data_BTRieve
