#pragma once

// What the colour picker's tests read back: pixels as the system's colour values, a colour's
// three levels, the log entries of a procedure, the limits of the system's Long.
#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>

#include "log_capture.h"
#include "platform/controls/win_colour.h"

namespace pickertest {

inline constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The pixel at (x, y) of an image as the system's colour value.
inline int32_t at(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return platform::controls::RGB(qRed(p), qGreen(p), qBlue(p));
}

struct Rgb3 {
    int r, g, b;
    bool operator==(const Rgb3&) const = default;
};

inline void PrintTo(const Rgb3& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// How many log entries name `procedure`.
inline int entriesOf(const testsupport::LogCapture& log, const QString& procedure) {
    const QStringList texts = log.texts();
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const QString& t) { return t.contains(procedure); }));
}

} // namespace pickertest
