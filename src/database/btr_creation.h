#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace Lib_Data_BTRieve {

// One key specification of the create buffer.
struct SpecCle {
    int16_t position = 0; // 1-based
    int16_t longueur = 0;
    int16_t flags = 0;
};

// The engine's 160-byte create buffer: a 16-byte file specification (data compression flag 8)
// and nine 16-byte key specifications, little-endian; unset keys and the ninth are zero.
[[nodiscard]] QByteArray BufferCreation(int16_t lngEnregistrement, int16_t lngPage, int16_t nbCle,
                                        const std::array<std::optional<SpecCle>, 8>& cles);

} // namespace Lib_Data_BTRieve
