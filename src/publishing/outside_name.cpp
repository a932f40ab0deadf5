/*
 * Cleans a value by the sound names' rule, then strips the leading points left; points alone give
 * an empty name.
 */
#include "publishing/outside_name.h"

#include "sound/nom_fichier_son.h"

namespace publishing {

QString fileNameFromOutside(const QString& value) {
    QString name = sound::cleanInsertedValue(value);
    qsizetype points = 0;
    while (points < name.size() && name.at(points) == u'.') {
        ++points;
    }
    name.remove(0, points);
    return name;
}

} // namespace publishing
