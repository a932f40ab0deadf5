#include "platform/controls/container_fit.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace platform::controls {

namespace {

// Kept on each child: the geometry the program gave it, and the one the fit gave it last.
constexpr char kOwnGeometry[] = "fitOwnGeometry";
constexpr char kFittedGeometry[] = "fitFittedGeometry";
// Kept on a control that keeps the geometry the program gives it.
constexpr char kKeepsOwnGeometry[] = "fitKeepsOwnGeometry";
// Kept on a container that fits its children.
constexpr char kFitsChildren[] = "fitsChildrenInside";

// One axis of a child's own geometry, from where it lies now (`now`), where the fit put it last
// (`fitted`) and what it was then (`own`), each as a first and an end edge. Both edges moved by
// as much: the program moved the child, which keeps its own size (a window reads a size and
// writes it back at a new place). Otherwise an edge the program moved is its own, one still
// where the fit put it keeps the child's own place.
std::pair<int, int> ownAxis(std::pair<int, int> now, std::pair<int, int> fitted,
                            std::pair<int, int> own) {
    const int shift = now.first - fitted.first;
    if (shift == now.second - fitted.second) {
        return {own.first + shift, own.second + shift};
    }
    return {now.first == fitted.first ? own.first : now.first,
            now.second == fitted.second ? own.second : now.second};
}

std::pair<int, int> horizontal(const QRect& r) {
    return {r.x(), r.x() + r.width()};
}
std::pair<int, int> vertical(const QRect& r) {
    return {r.y(), r.y() + r.height()};
}

QRect ownGeometry(const QWidget* child) {
    const QRect now = child->geometry();
    const QVariant fittedValue = child->property(kFittedGeometry);
    if (!fittedValue.isValid()) {
        return now;
    }
    const QRect fitted = fittedValue.toRect();
    const QRect own = child->property(kOwnGeometry).toRect();
    const auto [left, right] = ownAxis(horizontal(now), horizontal(fitted), horizontal(own));
    const auto [top, bottom] = ownAxis(vertical(now), vertical(fitted), vertical(own));
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// The part of `own` that lies inside `area` (whose corner is 0,0); a control wholly outside keeps
// no width or height, at the edge it lies beyond.
QRect insidePart(const QRect& own, const QSize& area) {
    const int left = std::clamp(own.x(), 0, area.width());
    const int top = std::clamp(own.y(), 0, area.height());
    const int right = std::clamp(own.x() + own.width(), left, area.width());
    const int bottom = std::clamp(own.y() + own.height(), top, area.height());
    return {left, top, right - left, bottom - top};
}

class ContainerFit : public QObject {
public:
    // `window`: the window whose resize handler lays the container out, or none.
    ContainerFit(QWidget* container, QWidget* window)
        : QObject(container)
        , m_container(container)
        , m_window(window) {
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->installEventFilter(this);
        }
        container->installEventFilter(this);
        if (window != nullptr && window != container) {
            window->installEventFilter(this);
        }
        fitAll();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Resize) {
            if (m_windowResizing) {
                return false;
            }
            // The window lays its controls out for its new size first (a control it moves keeps
            // its size); what it leaves outside is fitted then.
            m_windowResizing = true;
            QCoreApplication::sendEvent(m_window, event);
            m_windowResizing = false;
            fitAll();
            return true;
        }
        if (watched == m_container) {
            switch (event->type()) {
            case QEvent::ChildAdded:
                if (QObject* child = static_cast<QChildEvent*>(event)->child();
                    child->isWidgetType()) {
                    child->installEventFilter(this);
                }
                break;
            case QEvent::Resize:
                if (m_window == nullptr) {
                    fitAll();
                }
                break;
            case QEvent::Show:
                fitAll();
                break;
            default:
                break;
            }
            return false;
        }
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            watched->isWidgetType()) {
            auto* child = static_cast<QWidget*>(watched);
            const QRect before = child->geometry();
            fit(child);
            // A child moved or resized here has had the event of its fitted geometry already:
            // the one being delivered is out of date.
            return event->type() == QEvent::Move ? child->pos() != before.topLeft()
                                                 : child->size() != before.size();
        }
        return false;
    }

private:
    void fitAll() {
        for (QWidget* child : m_container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            fit(child);
        }
    }

    void fit(QWidget* child) {
        // A container never given a size (a page its tab control has not laid out yet) has none
        // to fit to, and a minimised window lays nothing out: its size is not the one it shows
        // again. Qt's own parts of a control lie where Qt puts them.
        if (m_fitting || child->isWindow() || child->parentWidget() != m_container ||
            child->objectName().startsWith(QStringLiteral("qt_")) ||
            child->property(kKeepsOwnGeometry).toBool() || !m_container->isVisible() ||
            !m_container->testAttribute(Qt::WA_Resized) || m_container->window()->isMinimized()) {
            return;
        }
        const QRect now = child->geometry();
        const QRect own = ownGeometry(child);
        const QRect fitted = insidePart(own, m_container->size());
        child->setProperty(kOwnGeometry, own);
        child->setProperty(kFittedGeometry, fitted);
        if (fitted != now) {
            m_fitting = true;
            child->setGeometry(fitted);
            m_fitting = false;
        }
    }

    QWidget* m_container;
    QWidget* m_window;
    bool m_fitting = false;
    bool m_windowResizing = false;
};

} // namespace

void fitChildrenInside(QWidget* container) {
    if (!container->property(kFitsChildren).toBool()) {
        container->setProperty(kFitsChildren, true);
        new ContainerFit(container, nullptr);
    }
}

void fitClientArea(QWidget* window, QWidget* area) {
    if (!area->property(kFitsChildren).toBool()) {
        area->setProperty(kFitsChildren, true);
        new ContainerFit(area, window);
    }
}

void keepOwnGeometry(QWidget* control) {
    control->setProperty(kKeepsOwnGeometry, true);
}

} // namespace platform::controls
