/*
 * Turns a list of sections into INI bytes and reads single values back, both through the
 * platform's own IniDocument.
 */
#include "ini_file.h"

#include "platform/win/profile.h"

namespace testsupport {

QByteArray iniBytes(const std::vector<IniSection>& sections) {
    platform::win::profile::IniDocument document;
    for (const IniSection& s : sections) {
        // Without this call a section with no keys would never reach the document, since the loop
        // below would not run.
        document.ensureSection(s.name);
        for (const auto& [key, value] : s.keys) {
            document.setValue(s.name, key, value);
        }
    }
    return document.bytes();
}

std::optional<QString> iniValue(const QByteArray& bytes, const QString& section,
                                const QString& key) {
    return platform::win::profile::IniDocument(bytes).rawValue(section, key);
}

} // namespace testsupport
