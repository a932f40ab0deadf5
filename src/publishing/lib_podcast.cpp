/*
 * Fills the publication page's list with the remote current folder and makes the permission and
 * size texts of its rows. ListDir opens the folder, reads entry after entry until the control
 * returns a code other than 0, then closes it. Each entry goes to listingRow, which calls back
 * LibFilePerms and LeftPad for two of its cells. Every request to the control is traced before it
 * is made.
 */
#include "publishing/lib_podcast.h"

#include <array>

#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/list_view.h"
#include "platform/win/clock.h"
#include "publishing/file_transfer.h"
#include "publishing/listing_row.h"
#include "publishing/log_safe_text.h"

using namespace Qt::StringLiterals;

namespace Lib_Podcast {
namespace {

// The other code of a listing's end that the control may give.
constexpr int32_t kNoMoreFiles = 12269;
// The masks stand in the order of the text, three each for owner, group and others, so the
// position modulo 3 picks the letter. Attributes 0x644 give "rw-r--r--" after the type letter.
constexpr std::array<int32_t, 9> kPermissionBits{0x400, 0x200, 0x100, 0x40, 0x20, 0x10, 4, 2, 1};

void trace(const QString& text, bool incident = false) {
    Lib_Public::TraceLog(-1, -1, -1, text, incident, true);
}

using common::trueFalse;

} // namespace

QString LibFilePerms(const int32_t& Attributes, const bool& IsFolder) {
    // The link is tested first, so an entry that is both a link and a folder shows "l".
    QString text = (Attributes & platform::ftp::kAttributeLink) != 0 ? u"l"_s
                   : IsFolder                                        ? u"d"_s
                                                                     : u"-"_s;
    for (size_t i = 0; i < kPermissionBits.size(); ++i) {
        text +=
            (Attributes & kPermissionBits[i]) != 0 ? QLatin1Char("rwx"[i % 3]) : QLatin1Char('-');
    }
    return text;
}

QString LeftPad(const int64_t& Value, const int16_t& Width) {
    // A value of 1234 at width 9 gets five spaces before it; a number of ten digits keeps them all
    // and is wider than the column.
    return QString::number(Value).rightJustified(Width, u' ');
}

void ListDir(int16_t NoUL) {
    Frm_Main& main = *Frm_Main::instance();
    publishing::FileTransfer* control = main.FileTransferUL.at(static_cast<size_t>(NoUL));
    platform::controls::ListView* list = main.ListViewPublication[0];
    constexpr bool kDetails = true;
    trace(u"UL: OpenDirectory |NoUL: %1 |Parameters: %2"_s.arg(NoUL).arg(trueFalse(kDetails)));
    // A folder that cannot be opened ends the work before the list is cleared, so the rows of the
    // last listing stay on the page, and there is nothing to close.
    if (control->OpenDirectory(QString(), kDetails) != 0) {
        trace(u"Err:  UL: FTP: OpenDirectory error: "_s + control->ErrorText());
        return;
    }
    list->clear();
    // The time is taken once, so the years missing from recent dates are worked out from the same
    // moment for all rows.
    const QDateTime now = platform::win::clock::now();
    QString lastName;
    for (;;) {
        trace(u"UL: ReadDirectory |NoUL: %1 |Parameters: "_s.arg(NoUL) +
              publishing::logSafeText(lastName));
        platform::ftp::FtpEntry entry;
        const int32_t code = control->ReadDirectory(entry);
        if (code != 0) {
            // Two codes mean the normal end of the listing; another one is logged as an incident.
            // Either way the loop stops, the rows read so far stay in the list, and the folder is
            // closed below.
            if (code != publishing::FileTransfer::kNoMoreEntries && code != kNoMoreFiles) {
                trace(u"Err:  UL: FTP: Reading Folder: "_s + control->ErrorText(), true);
            }
            break;
        }
        // Kept for the next trace line, which names the entry read before; the first one has an
        // empty name.
        lastName = entry.name;
        const QStringList row = publishing::listingRow(entry, now);
        list->ListItemAdd(row.first(), row.mid(1));
    }
    trace(u"UL: CloseDirectory |NoUL: %1"_s.arg(NoUL));
    control->CloseDirectory();
}

} // namespace Lib_Podcast
