#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace tagdates {

// The publication date that a TDAT text gives: the short date ("31/01/2024", with a time of day
// "31/01/2024 14:05:09" or "31/01/2024 14:05") that the program writes, or ID3v2.3's day and
// month ("3101") with the year of `tyer`. Nothing for any other text.
std::optional<QDateTime> dateOfTdat(const QString& tdat, const QString& tyer);

// The TDAT text of a publication date: the regional short date ("31/01/2024"), then a blank and
// the time ("14:05:09") when the time of day is not midnight. Empty for no date.
QString tdatOfDate(const std::optional<QDateTime>& date);

} // namespace tagdates
