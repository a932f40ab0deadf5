#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// The suite's French label of a section and number.
QString Libelle(const QString& section, int32_t numero, int16_t option);

} // namespace Lib_Public
