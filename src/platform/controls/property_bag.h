#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QVariant>

namespace platform::controls {

// The host's store of one user control's saved properties: a key is kept only when its value
// differs from its default, and a missing key reads as the default.
class PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);

    bool contains(const QString& name) const { return m_values.contains(name); }
    QStringList keys() const { return m_values.keys(); }

    // The control's saved size, applied by the host after the properties.
    QSize extent() const { return m_extent; }
    void setExtent(QSize extent) { m_extent = extent; }

private:
    QMap<QString, QVariant> m_values;
    QSize m_extent;
};

} // namespace platform::controls
