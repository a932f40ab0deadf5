/*
 * Turns month and weekday numbers into French names, long or abbreviated. Each public function
 * hands its number to pick with one of four fixed tables, and pick alone does the range check and
 * the shift from counting at 1 to indexing at 0. Table order therefore carries the meaning:
 * January first, Monday first.
 */
#include "platform/win/regional.h"

#include <array>

namespace platform::win::regional {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::array<QString, 12>& months() {
    static const std::array<QString, 12> names = {
        QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
        QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
        QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
        QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};
    return names;
}

// Mars, mai, juin and août stand whole, without a full stop: not each entry ends in one.
const std::array<QString, 12>& monthAbbreviations() {
    static const std::array<QString, 12> names = {
        QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
        QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
        QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
        QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
    return names;
}

const std::array<QString, 7>& days() {
    static const std::array<QString, 7> names = {
        QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
        QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
        QStringLiteral("dimanche")};
    return names;
}

const std::array<QString, 7>& dayAbbreviations() {
    static const std::array<QString, 7> names = {QStringLiteral("lun."), QStringLiteral("mar."),
                                                 QStringLiteral("mer."), QStringLiteral("jeu."),
                                                 QStringLiteral("ven."), QStringLiteral("sam."),
                                                 QStringLiteral("dim.")};
    return names;
}

// N comes from the table passed, so the upper bound is 12 for months and 7 for days. Month 2 reads
// index 1, "février"; 0 or 13 gives an empty string.
template <std::size_t N> QString pick(const std::array<QString, N>& names, int oneBased) {
    if (oneBased < 1 || oneBased > static_cast<int>(N)) {
        return {};
    }
    return names[static_cast<std::size_t>(oneBased - 1)];
}

} // namespace

QString monthName(int month) {
    return pick(months(), month);
}
QString monthAbbreviation(int month) {
    return pick(monthAbbreviations(), month);
}
QString dayName(int dayOfWeek) {
    return pick(days(), dayOfWeek);
}
QString dayAbbreviation(int dayOfWeek) {
    return pick(dayAbbreviations(), dayOfWeek);
}

} // namespace platform::win::regional
