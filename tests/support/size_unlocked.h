#pragma once

#include <QSize>
#include <QWidget>

namespace testsupport {

// Lets a test give a fixed-size window another size, to drive its layout rules (a themed caption
// leaves another client height; a minimised window lays nothing out); the window's own limits
// come back at the end of the scope.
class SizeUnlocked {
public:
    explicit SizeUnlocked(QWidget* window)
        : m_window(window)
        , m_minimum(window->minimumSize())
        , m_maximum(window->maximumSize()) {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    ~SizeUnlocked() {
        m_window->setMinimumSize(m_minimum);
        m_window->setMaximumSize(m_maximum);
    }
    SizeUnlocked(const SizeUnlocked&) = delete;
    SizeUnlocked& operator=(const SizeUnlocked&) = delete;

private:
    QWidget* m_window;
    QSize m_minimum;
    QSize m_maximum;
};

} // namespace testsupport
