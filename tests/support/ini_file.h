#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// One section of a fixture INI file, keys in order.
struct IniSection {
    QString name;
    std::vector<std::pair<QString, QString>> keys;
};

// The bytes of an INI file as the suite writes it (Windows-1252, CR LF), built with the
// platform's own INI document.
QByteArray iniBytes(const std::vector<IniSection>& sections);

// A key's value in INI bytes, read as the profile functions read it; nothing when absent.
std::optional<QString> iniValue(const QByteArray& bytes, const QString& section,
                                const QString& key);

} // namespace testsupport
