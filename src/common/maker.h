#pragma once

#include <QStringView>

namespace common {

// The program maker's web address: named by the feed generator lines and opened where a page
// has no web address of its own.
inline constexpr QStringView kMakerWebAddress = u"http://www.tarvik.example/";

} // namespace common
