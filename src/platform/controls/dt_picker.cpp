/*
 * Maps an optional date-time onto Qt's editor by reserving the lowest permitted value for "no
 * value"; reading, writing and change reporting go through it.
 */
#include "platform/controls/dt_picker.h"

#include <QLineEdit>

namespace platform::controls {

namespace {

// The empty picker sits on its lowest value, which shows as a blank.
const QDateTime kEmpty(QDate(1752, 9, 14), QTime(0, 0));

} // namespace

DTPicker::DTPicker(Format format, QWidget* parent)
    : QDateTimeEdit(parent)
    , m_format(format) {
    setMinimumDateTime(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(format == Format::Date ? QStringLiteral("dd/MM/yyyy")
                                            : QStringLiteral("HH:mm:ss"));
    setCalendarPopup(format == Format::Date);
    setDateTime(kEmpty);
    // Connected after the first setDateTime, so construction raises nothing; m_last starts empty,
    // matching the blank field.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        const std::optional<QDateTime> now = Value();
        if (now != m_last) {
            m_last = now;
            emit Change();
        }
    });
}

std::optional<QDateTime> DTPicker::Value() const {
    const QDateTime value = dateTime();
    if (value == kEmpty) {
        return std::nullopt;
    }
    return value;
}

void DTPicker::setValue(const std::optional<QDateTime>& value) {
    // Values at or below the minimum also empty the picker: 1 January 1700 becomes kEmpty and
    // reads back as nullopt.
    if (value && value->isValid() && *value > kEmpty) {
        setDateTime(*value);
    } else {
        setDateTime(kEmpty);
    }
}

} // namespace platform::controls
