#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtMath>

// Window sizes and positions are designed in twips, the unit of the system's forms; a window
// keeps its design in a table of twips at the top of its .cpp and converts here, once.
namespace common::twips {

inline constexpr int kParPixel = 15;

inline int toPixels(double t) {
    return qRound(t / kParPixel);
}
inline int fromPixels(int pixels) {
    return pixels * kParPixel;
}
inline QPoint toPixels(QPoint t) {
    return {toPixels(t.x()), toPixels(t.y())};
}
inline QSize toPixels(QSize t) {
    return {toPixels(t.width()), toPixels(t.height())};
}
inline QRect toPixels(const QRect& t) {
    return {toPixels(t.topLeft()), toPixels(t.size())};
}

} // namespace common::twips
