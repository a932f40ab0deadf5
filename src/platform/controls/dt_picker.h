#pragma once

#include <QDateTime>
#include <QDateTimeEdit>
#include <optional>

namespace platform::controls {

// Stand-in of the date picker: a date or a time of day, or no value at all (the picker then
// shows an empty field). The value is a whole date and time whatever the picker shows. Every
// change of the value, by the user or by code, raises Change once.
class DTPicker : public QDateTimeEdit {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "DTPicker")

public:
    enum class Format { Date, Time };

    explicit DTPicker(Format format, QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("DTPicker"); }

    Format format() const { return m_format; }
    // The value, none when the picker is empty.
    std::optional<QDateTime> Value() const;
    // An empty optional or an invalid date-time empties the picker.
    void setValue(const std::optional<QDateTime>& value);

signals:
    void Change();

private:
    Format m_format;
    std::optional<QDateTime> m_last;
};

} // namespace platform::controls
