#pragma once

#include <QString>
#include <QTabWidget>
#include <cstdint>

namespace platform::controls {

// Stand-in of the tab control: a page container with a current page, tab texts, a switched
// signal and a repaint hold. The system's control moves the controls of the pages it hides out
// of view; Qt hides the page instead and keeps their positions, so `left()` and `top()` give
// the position the system would read.
class SftTabs : public QTabWidget {
    Q_OBJECT

public:
    explicit SftTabs(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("SftTabs"); }

    // Appends a page with its tab text and returns the page, the parent of its controls.
    QWidget* addPage(const QString& text);
    QWidget* page(int index) const { return widget(index); }
    int pageCount() const { return count(); }
    int currentPage() const { return currentIndex(); }
    // Selecting a page that is not in the control raises 380.
    void setCurrentPage(int index);

    // While held, the control does not repaint; releasing it repaints once.
    void setRedraw(bool redraw);
    bool redraw() const { return m_redraw; }

    // Where a control lies, in twips, relative to its parent; below 0 (on both axes) while a
    // tab control holds it on a page that is not shown.
    static int32_t left(const QWidget* control);
    static int32_t top(const QWidget* control);
    // True when a tab control hides the control's page.
    static bool onHiddenPage(const QWidget* control);

signals:
    // The current page changed, by the user or by code.
    void switched();

private:
    bool m_redraw = true;
};

} // namespace platform::controls
