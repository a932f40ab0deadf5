#pragma once

#include <QString>
#include <cstdint>

// The record of a base slot, read from its TK7_Systeme.ini.
namespace Lib_Site {

// "Base_" and the base number on two digits.
[[nodiscard]] QString baseSection(int32_t noBase);

// Fills PbTBase of `slot` from its TK7_Systeme.ini, creating its folders and testing that the
// database is in its data folder. The sections are named after the slot ([Base_01] for slot
// 0); when the file has no such section they are named after `noBase`, the base's own number.
// False when the user asked to stop the program.
[[nodiscard]] bool loadBase(int16_t slot, int16_t noBase);

} // namespace Lib_Site
