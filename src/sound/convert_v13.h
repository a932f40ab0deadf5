#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class FrmSetup;

// The command line of the command-line converter.
namespace sound {

// The converter's arguments, one piece each, values without their quotes: the files, the active
// effects of the options window (silence trimming first, numbered from 1), the format ("mp3
// (Lame)" for "mp3"), the sample rate, the bit rate and always two channels.
QStringList argumentsV13(const FrmSetup& setup, const QString& format, int32_t frequence,
                         int32_t bitRate, const QString& source, const QString& cible);

// The single line that the program and its arguments make, each value after its first "=" put
// between double quotes, as the converter's documentation writes it.
QString renderCommandLine(const QString& programme, const QStringList& arguments);

} // namespace sound
