#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/ftp/ftp_entry.h"

namespace publishing {

// A listing's date text as "YYYY-MM-DD HH:MM:SS" when it reads as a date: "Mmm dd HH:MM" (this
// year, or the year before when that date would lie more than a day after `now`), "Mmm dd  YYYY"
// (midnight) and "MM-DD-YY  HH:MMAM/PM"; month names in English. Any other text stays.
[[nodiscard]] QString rewriteListingDate(const QString& text, const QDateTime& now);

// The columns of the publication page's list for one entry: name, size padded to 9 characters,
// date as rewriteListingDate gives it, permission text. The owner and the group are not shown.
[[nodiscard]] QStringList listingRow(const platform::ftp::FtpEntry& entry, const QDateTime& now);

// The width the size column is padded to.
inline constexpr int16_t kListingSizeWidth = 9;

// Columns of that row.
inline constexpr int kColumnName = 0;
inline constexpr int kColumnSize = 1;
inline constexpr int kColumnDate = 2;
inline constexpr int kColumnPermissions = 3;

} // namespace publishing
