/*
 * Maps Qt's three check states to 0, 1 and 2 and back, and passes Qt's change signal on as Click,
 * so setting the value already held raises nothing.
 */
#include "platform/controls/check_box.h"

#include "platform/controls/control_error.h"

namespace platform::controls {

CheckBox::CheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent) {
    connect(this, &QCheckBox::stateChanged, this, [this](int) { emit Click(); });
}

int16_t CheckBox::Value() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void CheckBox::setValue(int32_t value) {
    switch (value) {
    case 0:
        setCheckState(Qt::Unchecked);
        break;
    case 1:
        setCheckState(Qt::Checked);
        break;
    case 2:
        setCheckState(Qt::PartiallyChecked);
        break;
    default:
        raiseInvalidPropertyValue();
    }
}

// Setting 2 puts Qt in tristate mode, whose own cycle includes greyed; here a click on a greyed
// box ticks it.
void CheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace platform::controls
