#include "platform/controls/sft_tabs.h"

#include <QTabBar>

#include "platform/controls/container_fit.h"
#include "platform/controls/control_error.h"
#include "platform/controls/control_properties.h"
#include "platform/controls/twips.h"
#include "platform/controls/win_colour.h"

namespace platform::controls {

namespace {
// How far the system's control moves the controls of a hidden page, in twips.
constexpr int32_t kHiddenOffset = 75000;
} // namespace

SftTabsTabs::SftTabsTabs(SftTabs* owner)
    : QObject(owner)
    , m_owner(owner) {}

int16_t SftTabsTabs::Current() const {
    return static_cast<int16_t>(m_owner->currentPage());
}

void SftTabsTabs::setCurrent(int16_t index) {
    m_owner->setCurrentPage(index);
}

void SftTabsTabs::setBoldActive(bool bold) {
    m_boldActive = bold;
    m_owner->tabBar()->setStyleSheet(
        bold ? QStringLiteral("QTabBar::tab:selected { font-weight: bold; }") : QString());
}

void SftTabsTabs::setFixed(bool fixed) {
    m_fixed = fixed;
    m_owner->tabBar()->setExpanding(fixed);
}

SftTabs::SftTabs(QWidget* parent)
    : QTabWidget(parent)
    , m_tabs(new SftTabsTabs(this))
    , m_backColor(kButtonFace) {
    // What the program lays on the tab control itself (a background behind the pages) keeps
    // within it as it does on a page.
    fitChildrenInside(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int) { emit switched(); });
}

QWidget* SftTabs::addPage(const QString& text) {
    auto* p = new QWidget(this);
    p->setAutoFillBackground(false);
    // The page area is smaller here than the system's (Qt's tabs and frame take more room): the
    // controls of the design keep within it.
    fitChildrenInside(p);
    addTab(p, text);
    return p;
}

void SftTabs::setCurrentPage(int index) {
    if (index < 0 || index >= count()) {
        raiseInvalidPropertyValue();
    }
    setCurrentIndex(index);
}

QObject* SftTabs::Tabs() const {
    return m_tabs;
}

void SftTabs::setTabsStyle(int32_t style) {
    // Qt's own tabs stand for every drawing style of the system's control.
    m_style = style;
}

void SftTabs::setClientAreaBorder(int32_t border) {
    m_clientAreaBorder = border;
    setDocumentMode(border == 0);
}

void SftTabs::setBackColor(int32_t colour) {
    m_backColor = colour;
    paintBackColor(this, colour, true);
}

void SftTabs::setRedraw(bool redraw) {
    if (redraw == m_redraw) {
        return;
    }
    m_redraw = redraw;
    setUpdatesEnabled(redraw);
    if (redraw) {
        update();
    }
}

bool SftTabs::onHiddenPage(const QWidget* control) {
    for (const QWidget* w = control; w != nullptr && w->parentWidget() != nullptr;
         w = w->parentWidget()) {
        // A page sits in the tab widget's stack, whose parent is the tab control.
        const QWidget* stack = w->parentWidget();
        const auto* tabs = qobject_cast<const SftTabs*>(stack->parentWidget());
        if (tabs != nullptr) {
            const int index = tabs->indexOf(const_cast<QWidget*>(w));
            if (index >= 0 && index != tabs->currentIndex()) {
                return true;
            }
        }
    }
    return false;
}

const SftTabs* SftTabs::pageOwner(const QWidget* control) {
    const QWidget* page = control->parentWidget();
    if (page == nullptr || page->parentWidget() == nullptr) {
        return nullptr;
    }
    const auto* tabs = qobject_cast<const SftTabs*>(page->parentWidget()->parentWidget());
    return tabs != nullptr && tabs->indexOf(const_cast<QWidget*>(page)) >= 0 ? tabs : nullptr;
}

void SftTabs::setGeometryTwips(QWidget* control, int32_t left, int32_t top, int32_t width,
                               int32_t height) {
    if (pageOwner(control) != nullptr) {
        left -= kPageLeft;
        top -= kPageTop;
    }
    control->setGeometry(
        qRound(left / double(kTwipsPerPixel)), qRound(top / double(kTwipsPerPixel)),
        qRound(width / double(kTwipsPerPixel)), qRound(height / double(kTwipsPerPixel)));
}

void SftTabs::setGeometryTwips(QWidget* control, const QRect& twips) {
    setGeometryTwips(control, twips.left(), twips.top(), twips.width(), twips.height());
}

int32_t SftTabs::left(const QWidget* control) {
    int32_t twips = control->x() * kTwipsPerPixel;
    if (pageOwner(control) != nullptr) {
        twips += kPageLeft;
    }
    return onHiddenPage(control) ? twips - kHiddenOffset : twips;
}

int32_t SftTabs::top(const QWidget* control) {
    int32_t twips = control->y() * kTwipsPerPixel;
    if (pageOwner(control) != nullptr) {
        twips += kPageTop;
    }
    return onHiddenPage(control) ? twips - kHiddenOffset : twips;
}

} // namespace platform::controls
