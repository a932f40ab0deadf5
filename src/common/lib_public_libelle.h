#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Public {

// The suite's French label of a section and number; option 3 asks "Jour" for the three-letter
// day name. A label the table does not know reads "???:section:number:???".
QString Libelle(const QString& section, int32_t number, int16_t option = 0);
QString Libelle_Fra(const QString& section, int32_t number, int16_t option = 0);

} // namespace Lib_Public
