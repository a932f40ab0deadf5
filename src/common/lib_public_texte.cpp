#include "common/lib_public_texte.h"

#include <cmath>

namespace Lib_Public {

// TODO(texte): minimal body until the text conversions land (integers, zero fill, cut on the left).
QString N2S(double valeur, int16_t largeur, int16_t decimales, const QString& remplissage) {
    Q_UNUSED(decimales);
    const QString digits = QString::number(static_cast<qint64>(std::nearbyint(valeur)));
    const QChar fill = remplissage.isEmpty() ? QChar(u' ') : remplissage.at(0);
    const QString padded = digits.rightJustified(largeur, fill);
    return padded.right(largeur);
}

} // namespace Lib_Public
