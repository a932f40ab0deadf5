#pragma once

#include <QString>

#include <cstdint>

// What the program runs on and the disk shares of this computer.
namespace Lib_Main {

// This computer's name; empty when it cannot be read.
QString ComputerName();
// The local path of a UNC folder on a disk share of this computer (created when missing), or the
// folder unchanged.
QString ChangeUNCFolder2LocalFolder(int16_t colonne, const QString& dossier,
                                    const QString& ordinateur);

} // namespace Lib_Main
