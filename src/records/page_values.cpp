/*
 * Each conversion works from its arguments alone and keeps no state. Cells are fixed-pattern
 * strings, and the caller passes `now` as the fallback for a missing day or picker value, so one
 * save can use one moment throughout.
 */
#include "records/page_values.h"

#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "records/carte_detail.h"

using namespace Qt::StringLiterals;

namespace records {

namespace {

QString twoDigits(int value) {
    return Lib_Public::N2S(value, 2, 0, u"0"_s);
}

} // namespace

bool tickedByCell(const QString& cell) {
    return cell == u"1"_s;
}

int32_t numberOfCell(const QString& cell) {
    return common::toInt32(common::leadingNumber(cell));
}

common::DateVb dayOfCell(const QString& cell, const common::DateVb& now) {
    return cell.isEmpty() ? now : Lib_Public::S2D(cell);
}

common::DateVb timeOfDayOfCell(const QString& cell, const common::DateVb& now) {
    // The time of `now` is dropped first; otherwise the cell's seconds would be added on top of
    // it.
    return now.dateOnly().addSeconds(timeCellSeconds(cell));
}

QString lastPublicationText(const QString& dayCell, const QString& timeCell,
                            const DateTimePictures& pictures) {
    if (common::trimBlanks(dayCell).isEmpty()) {
        return {};
    }
    const auto timeOfDay = common::DateVb::fromSeconds(timeCellSeconds(timeCell));
    // When the seconds give no valid time, a default DateVb stands in, so the text still has a
    // time part.
    return Lib_Public::Date2StringEx(Lib_Public::S2D(dayCell), pictures.date) + u' ' +
           Lib_Public::Date2StringEx(timeOfDay.value_or(common::DateVb()), pictures.time);
}

QString cellOfCheckValue(int32_t value) {
    return value == 1 ? u"1"_s : u"0"_s;
}

QString dayCellOf(const std::optional<QDateTime>& value, const common::DateVb& now) {
    return Lib_Public::D2S(value ? common::DateVb::fromQDateTime(*value) : now);
}

QString timeCellOf(const std::optional<QDateTime>& value, const common::DateVb& now) {
    const QTime t = value ? value->time() : now.toQTime();
    return twoDigits(t.hour()) + twoDigits(t.minute()) + twoDigits(t.second());
}

std::optional<std::pair<QString, QString>> lastPublicationCells(const QString& text) {
    const QString t = common::trimBlanks(text);
    // A format must match the whole text, so "5/3/2024 14:7" fails the first, matches the second
    // and gives "20240305" and "140700". A date alone gives the time "000000".
    for (const QString& format : {u"d/M/yyyy H:m:s"_s, u"d/M/yyyy H:m"_s, u"d/M/yyyy"_s}) {
        const QDateTime moment = QDateTime::fromString(t, format);
        if (moment.isValid()) {
            return std::pair{moment.toString(u"yyyyMMdd"_s), moment.toString(u"HHmmss"_s)};
        }
    }
    return std::nullopt;
}

} // namespace records
