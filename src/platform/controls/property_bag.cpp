/*
 * Stores named values sparsely: one equal to its default is removed, and reading a missing name
 * returns the default passed by the reader.
 */
#include "platform/controls/property_bag.h"

namespace platform::controls {

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    return m_values.value(name, defaultValue);
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    // Removing also drops an earlier, different value, which would otherwise still be read.
    if (value == defaultValue) {
        m_values.remove(name);
    } else {
        m_values.insert(name, value);
    }
}

} // namespace platform::controls
