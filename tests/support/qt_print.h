#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

// Lets GoogleTest show texts and byte images in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << "QByteArray(" << bytes.size() << ") \"" << bytes.toHex(' ').toStdString() << '"';
}
QT_END_NAMESPACE
