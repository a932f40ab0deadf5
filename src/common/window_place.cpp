#include "common/window_place.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/win/msgbox.h"

namespace common {
namespace {

// The room left between a window and the fields it keeps clear, in pixels.
constexpr int kGap = 8;

// The share of `field` that a frame at `frame` hides.
double hiddenShare(const QRect& frame, const QRect& field) {
    const QRect hidden = frame.intersected(field);
    if (hidden.isEmpty() || field.isEmpty()) {
        return 0.0;
    }
    return static_cast<double>(hidden.width()) * hidden.height() /
           (static_cast<double>(field.width()) * field.height());
}

// The frame's size of a window: its own once the window system framed it, else the owner's
// frame around its own size (it is about to get the same).
QSize frameSizeOf(const QWidget* window, const QWidget* owner) {
    if (window->isVisible() && window->frameGeometry().size() != window->size()) {
        return window->frameGeometry().size();
    }
    if (owner == nullptr) {
        return window->size();
    }
    const QWidget* frame = owner->window();
    return window->size() + (frame->frameGeometry().size() - frame->size());
}

// Marks a window whose place is still the program's choice; goes once the window has its own.
class FirstPlace : public QObject {
public:
    explicit FirstPlace(QWidget* window)
        : QObject(window)
        , m_window(window) {
        window->installEventFilter(this);
    }

    // Whether the window still stands where the program put it.
    [[nodiscard]] bool unmoved() const { return !m_place || m_window->pos() == *m_place; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Show && !m_place) {
            QWidget* main = platform::win::mainBoxOwner();
            if (main != nullptr && main != m_window) {
                platform::win::centerOnOwner(m_window, main);
            }
            m_place = m_window->pos();
        }
        return false;
    }

private:
    QWidget* m_window;
    std::optional<QPoint> m_place;
};

// The mark of `window`, when it has one. (The mark has no meta-object of its own: it is told
// from the window's other children by its C++ type.)
FirstPlace* firstPlaceOf(const QWidget* window) {
    for (QObject* child : window->children()) {
        if (auto* mark = dynamic_cast<FirstPlace*>(child)) {
            return mark;
        }
    }
    return nullptr;
}

} // namespace

QPoint placeHidingLeast(QSize frame, const QRect& room, QPoint preferred,
                        const QList<QRect>& keepClear) {
    const auto clampX = [&](int x) {
        return std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - frame.width()));
    };
    const auto clampY = [&](int y) {
        return std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
    };
    // Beside each field and beside all of them, at the room's edges, or where it was preferred.
    QList<int> xs{preferred.x(), room.left(), room.right() + 1 - frame.width()};
    QList<int> ys{preferred.y(), room.top(), room.bottom() + 1 - frame.height()};
    QRect all;
    for (const QRect& field : keepClear) {
        all |= field;
    }
    QList<QRect> edges = keepClear;
    edges << all;
    for (const QRect& r : edges) {
        xs << r.right() + 1 + kGap << r.left() - kGap - frame.width();
        ys << r.bottom() + 1 + kGap << r.top() - kGap - frame.height();
    }
    QPoint best = QPoint(clampX(preferred.x()), clampY(preferred.y()));
    double bestHidden = std::numeric_limits<double>::max();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const int x : xs) {
        for (const int y : ys) {
            const QPoint place(clampX(x), clampY(y));
            double hidden = 0.0;
            for (const QRect& field : keepClear) {
                hidden += hiddenShare(QRect(place, frame), field);
            }
            const QPoint off = place - preferred;
            const qint64 distance =
                static_cast<qint64>(off.x()) * off.x() + static_cast<qint64>(off.y()) * off.y();
            if (hidden < bestHidden || (hidden == bestHidden && distance < bestDistance)) {
                best = place;
                bestHidden = hidden;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void centerAtFirstShow(QWidget* window) {
    if (window != nullptr && firstPlaceOf(window) == nullptr) {
        new FirstPlace(window);
    }
}

void placeClearOf(QWidget* window, const QList<const QWidget*>& fields) {
    if (window == nullptr) {
        return;
    }
    FirstPlace* first = firstPlaceOf(window);
    if (first == nullptr) {
        return;
    }
    // Whatever comes of it, the window's place is its own from now on.
    const bool unmoved = first->unmoved();
    delete first;
    if (!unmoved) {
        return;
    }
    QWidget* main = platform::win::mainBoxOwner();
    // Where the window stands by the first rule: centred on the main window.
    if (main != nullptr && main != window) {
        platform::win::centerOnOwner(window, main);
    }
    QList<QRect> keepClear;
    for (const QWidget* field : fields) {
        if (field != nullptr && field->isVisible()) {
            keepClear << QRect(field->mapToGlobal(QPoint(0, 0)), field->size());
        }
    }
    const QScreen* screen = main != nullptr ? main->screen() : window->screen();
    if (keepClear.isEmpty() || screen == nullptr) {
        return;
    }
    window->move(placeHidingLeast(frameSizeOf(window, main), screen->availableGeometry(),
                                  window->pos(), keepClear));
}

} // namespace common
