#include "database/btr_creation.h"

namespace Lib_Data_BTRieve {
namespace {

void ecrit16(QByteArray& buffer, int offset, int16_t valeur)
{
    const auto v = static_cast<uint16_t>(valeur);
    buffer[offset] = static_cast<char>(v & 0xFF);
    buffer[offset + 1] = static_cast<char>(v >> 8);
}

} // namespace

// TODO(engine): the record engine issue's create buffer.
QByteArray BufferCreation(int16_t lngEnregistrement, int16_t lngPage, int16_t nbCle,
                          const std::array<std::optional<SpecCle>, 8>& cles)
{
    QByteArray buffer(160, '\0');
    ecrit16(buffer, 0, lngEnregistrement);
    ecrit16(buffer, 2, lngPage);
    ecrit16(buffer, 4, nbCle);
    ecrit16(buffer, 10, 8);
    for (std::size_t k = 0; k < cles.size(); ++k) {
        if (cles[k]) {
            const int base = 16 + 16 * static_cast<int>(k);
            ecrit16(buffer, base, cles[k]->position);
            ecrit16(buffer, base + 2, cles[k]->longueur);
            ecrit16(buffer, base + 4, cles[k]->flags);
        }
    }
    return buffer;
}

} // namespace Lib_Data_BTRieve
