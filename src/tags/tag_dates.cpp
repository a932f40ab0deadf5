#include "tags/tag_dates.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tagdates {

std::optional<QDateTime> dateOfTdat(const QString& tdat, const QString& tyer) {
    const QString texte = tdat.trimmed();
    if (texte.size() == 4 &&
        std::all_of(texte.begin(), texte.end(), [](QChar c) { return c.isDigit(); })) {
        bool anneeLue = false;
        const int annee = tyer.trimmed().toInt(&anneeLue);
        const QDate date(annee, texte.mid(2, 2).toInt(), texte.left(2).toInt());
        if (anneeLue && date.isValid()) {
            return QDateTime(date, QTime(0, 0));
        }
        return std::nullopt;
    }
    for (const QString& format :
         {u"dd/MM/yyyy HH:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s, u"dd/MM/yyyy"_s, u"d/M/yyyy"_s}) {
        const QDateTime lu = QDateTime::fromString(texte, format);
        if (lu.isValid()) {
            return lu;
        }
    }
    return std::nullopt;
}

QString tdatOfDate(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) {
        return {};
    }
    const QString jour = date->date().toString(u"dd/MM/yyyy"_s);
    const QTime heure = date->time();
    if (heure.hour() == 0 && heure.minute() == 0 && heure.second() == 0) {
        return jour;
    }
    return jour + u' ' + heure.toString(u"HH:mm:ss"_s);
}

} // namespace tagdates
