#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// The value as a text of `largeur` characters, filled on the left with `remplissage`.
QString N2S(double valeur, int16_t largeur, int16_t decimales = 0,
            const QString& remplissage = QStringLiteral("0"));

} // namespace Lib_Public
