#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace common {

// Where a window whose frame has the size `frame` stands on the free area `room` so that it hides
// least of the rectangles `keepClear` (each counted by the share of it that is hidden, so that a
// button weighs as much as a long box); among equal places, the one nearest `preferred`. All in
// screen pixels; the place is the frame's top-left corner, kept on `room`.
[[nodiscard]] QPoint placeHidingLeast(QSize frame, const QRect& room, QPoint preferred,
                                      const QList<QRect>& keepClear);

// A window that has no place of its own yet (none saved): at its first show it opens centred on
// the main window, until a caller gives it the fields it is not to hide (placeClearOf).
void centerAtFirstShow(QWidget* window);

// Once, for a window that centerAtFirstShow marked and the user has not moved since: moves it
// where it hides least of the visible `fields` that called it, staying near the main window's
// centre. A window with a place of its own, or placed once already, stays where it is.
void placeClearOf(QWidget* window, const QList<const QWidget*>& fields);

} // namespace common
