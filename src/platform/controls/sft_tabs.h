#pragma once

#include <QRect>
#include <QString>
#include <QTabWidget>
#include <cstdint>

namespace platform::controls {

class SftTabs;

// The tabs of a tab control as a whole.
class SftTabsTabs : public QObject {
    Q_OBJECT
    Q_PROPERTY(int16_t Current READ Current WRITE setCurrent)
    Q_PROPERTY(bool BoldActive READ BoldActive WRITE setBoldActive)
    Q_PROPERTY(bool Fixed READ Fixed WRITE setFixed)

public:
    explicit SftTabsTabs(SftTabs* owner);

    // The selected tab; selecting one that is not in the control raises 380.
    int16_t Current() const;
    void setCurrent(int16_t index);
    // The selected tab's text in bold.
    bool BoldActive() const { return m_boldActive; }
    void setBoldActive(bool bold);
    // Every tab as wide as the widest.
    bool Fixed() const { return m_fixed; }
    void setFixed(bool fixed);

private:
    SftTabs* m_owner;
    bool m_boldActive = false;
    bool m_fixed = false;
};

// Stand-in of the tab control: a page container with a current page, tab texts, a switched
// signal and a repaint hold. The system's control moves the controls of the pages it hides out
// of view; Qt hides the page instead and keeps their positions, so `left()` and `top()` give
// the position the system would read.
class SftTabs : public QTabWidget {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "SftTabs")
    Q_PROPERTY(QObject* Tabs READ Tabs CONSTANT)
    Q_PROPERTY(int32_t Style READ tabsStyle WRITE setTabsStyle)
    Q_PROPERTY(bool UseThemes MEMBER m_useThemes)
    Q_PROPERTY(int32_t ClientAreaBorder READ ClientAreaBorder WRITE setClientAreaBorder)
    Q_PROPERTY(int32_t BackColor READ BackColor WRITE setBackColor)

public:
    explicit SftTabs(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("SftTabs"); }

    // Appends a page with its tab text and returns the page, the parent of its controls, which
    // it keeps inside it (`fitChildrenInside`).
    QWidget* addPage(const QString& text);
    QWidget* page(int index) const { return widget(index); }
    int pageCount() const { return count(); }
    int currentPage() const { return currentIndex(); }
    // Selecting a page that is not in the control raises 380.
    void setCurrentPage(int index);

    // The tabs as a whole: "Current", "BoldActive", "Fixed".
    QObject* Tabs() const;
    // The tabs' drawing style (the look sets 22, 36 and 38).
    int32_t tabsStyle() const { return m_style; }
    void setTabsStyle(int32_t style);
    // 1: a border around the page area; 0: none.
    int32_t ClientAreaBorder() const { return m_clientAreaBorder; }
    void setClientAreaBorder(int32_t border);
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t colour);

    // While held, the control does not repaint; releasing it repaints once.
    void setRedraw(bool redraw);
    bool redraw() const { return m_redraw; }

    // Where the page area begins inside the tab control, in twips: the system places the
    // controls of a page relative to the tab control, Qt relative to the page.
    static constexpr int32_t kPageLeft = 60;
    static constexpr int32_t kPageTop = 360;
    // What the control takes of its own width and height around the page area: a page's
    // background shape is the control's size less these.
    static constexpr int32_t kPageWidthMargin = 120;
    static constexpr int32_t kPageHeightMargin = 420;

    // Places a control in twips relative to its container, the tab control for a control on a
    // page.
    static void setGeometryTwips(QWidget* control, int32_t left, int32_t top, int32_t width,
                                 int32_t height);
    static void setGeometryTwips(QWidget* control, const QRect& twips);
    // Where a control lies, in twips, as the system reads it; below 0 (on both axes) while a
    // tab control holds it on a page that is not shown.
    static int32_t left(const QWidget* control);
    static int32_t top(const QWidget* control);
    // The tab control whose page is the control's parent, if any.
    static const SftTabs* pageOwner(const QWidget* control);
    // True when a tab control hides the control's page.
    static bool onHiddenPage(const QWidget* control);

signals:
    // The current page changed, by the user or by code.
    void switched();

private:
    bool m_redraw = true;
    SftTabsTabs* m_tabs;
    int32_t m_style = 0;
    bool m_useThemes = true;
    int32_t m_clientAreaBorder = 1;
    int32_t m_backColor;
};

} // namespace platform::controls
