/*
 * Wraps QComboBox so that Qt's index signal becomes Click, except while m_filling is set by
 * AddItem or Clear. The lock is enforced at the popup, the keys and the wheel, so setListIndex
 * still works on a locked list.
 */
#include "platform/controls/combo_box.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include "platform/controls/control_error.h"

namespace platform::controls {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling) {
            emit Click();
        }
    });
}

void ComboBox::AddItem(const QString& item) {
    const int before = currentIndex();
    m_filling = true;
    addItem(item);
    // Undoes only a choice that Qt made itself: on an empty list the index goes from -1 to 0 and
    // back to -1. Both changes must happen before m_filling is cleared, or each would raise Click.
    if (before < 0 && currentIndex() >= 0) {
        setCurrentIndex(-1);
    }
    m_filling = false;
}

void ComboBox::Clear() {
    // Emptying the list is no choice: it raises nothing.
    m_filling = true;
    clear();
    m_filling = false;
}

QString ComboBox::List(int index) const {
    if (index < 0 || index >= count()) {
        raiseInvalidPropertyValue();
    }
    return itemText(index);
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= count()) {
        raiseInvalidPropertyValue();
    }
    setCurrentIndex(index);
}

void ComboBox::showPopup() {
    if (!m_locked) {
        QComboBox::showPopup();
    }
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    if (m_locked) {
        // Tab and the like still move the focus on.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    if (m_locked) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace platform::controls
