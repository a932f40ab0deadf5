/*
 * Holds log lines and check states, and emits each signal only after the state has changed, so a
 * directly connected slot already reads the new content.
 */
#include "common/log_lists.h"

namespace common {

void HiddenListBox::AddItem(const QString& line) {
    m_lines.append(line);
    emit itemAdded(line);
}

void HiddenListBox::Clear() {
    if (m_lines.isEmpty()) {
        return;
    }
    m_lines.clear();
    emit cleared();
}

void HiddenCheckBox::setValue(bool value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    emit clicked(value);
}

DebugTrace& debugTrace() {
    static DebugTrace trace;
    return trace;
}

LogControls& logControls() {
    static LogControls controls;
    return controls;
}

} // namespace common
