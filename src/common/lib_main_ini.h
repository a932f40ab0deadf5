#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

inline constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002u);

// The value of the key, or the default.
QString LectureIni(const QString& fichier, const QString& section, const QString& cle,
                   const QString& defaut);
// True when the value was written.
bool EcritureIni(const QString& fichier, const QString& section, const QString& cle,
                 const QString& valeur);
// Reads one registry value as text into `valeur`; 0 on success.
int32_t GetRegValue(int32_t racine, const QString& cle, const QString& nomValeur, QString& valeur);

} // namespace Lib_Main
