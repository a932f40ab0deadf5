#include "platform/controls/win_colour.h"

#include <QGuiApplication>
#include <QPalette>
#include <optional>

namespace platform::controls {

namespace {

// Windows' system colour indexes (COLOR_SCROLLBAR = 0 ... COLOR_INFOBK = 24) as palette roles.
std::optional<QPalette::ColorRole> roleOf(uint32_t index) {
    switch (index) {
    case 0:  // scroll bar
    case 4:  // menu
    case 15: // button face
        return QPalette::Button;
    case 1:  // desktop
    case 12: // application workspace
        return QPalette::Dark;
    case 2:  // active caption
    case 13: // highlight
        return QPalette::Highlight;
    case 3:  // inactive caption
    case 10: // active border
    case 11: // inactive border
        return QPalette::Mid;
    case 5: // window background
        return QPalette::Base;
    case 6:  // window frame
    case 21: // 3D dark shadow
        return QPalette::Shadow;
    case 7: // menu text
    case 8: // window text
        return QPalette::Text;
    case 9:  // caption text
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 16: // button shadow
        return QPalette::Dark;
    case 17: // grey text
        return QPalette::PlaceholderText;
    case 18: // button text
        return QPalette::ButtonText;
    case 19: // inactive caption text
        return QPalette::WindowText;
    case 20: // button highlight
        return QPalette::Light;
    case 22: // 3D light
        return QPalette::Midlight;
    case 23: // tooltip text
        return QPalette::ToolTipText;
    case 24: // tooltip background
        return QPalette::ToolTipBase;
    default:
        return std::nullopt;
    }
}

} // namespace

bool isKnownSystemColour(int32_t colour) {
    const auto value = static_cast<uint32_t>(colour);
    return (value >> 24) == 0x80u && roleOf(value & 0xFFFFFFu).has_value();
}

QColor toQColor(int32_t colour) {
    return toQColor(colour, QGuiApplication::palette());
}

QColor toQColor(int32_t colour, const QPalette& palette) {
    const auto value = static_cast<uint32_t>(colour);
    if (isSystemColour(colour)) {
        const std::optional<QPalette::ColorRole> role = roleOf(value & 0xFFu);
        return role ? palette.color(QPalette::Active, *role) : QColor(Qt::black);
    }
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

} // namespace platform::controls
