#pragma once

#include <QByteArray>
#include <QString>

namespace platform::win {

// The suite's files, record buffers and keys are Windows-1252 ("ANSI"). Every conversion at that
// boundary goes through these two functions.
QString fromAnsi(const QByteArray& bytes);
QString fromAnsi(const char* data, qsizetype size);
// The text without its trailing blanks and NUL characters, which are dropped before decoding.
QString fromAnsiToLength(const char* data, qsizetype size);
// Characters that Windows-1252 cannot hold become "?".
QByteArray toAnsi(const QString& text);
// One character; '?' when it has no Windows-1252 byte.
char toAnsiChar(QChar c);
QChar fromAnsiChar(unsigned char byte);

} // namespace platform::win
