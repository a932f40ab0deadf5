#pragma once

#include <QList>
#include <cstdint>

class QWidget;

namespace publishing {

// The fields that call the FTP test window for a request of `index` (-1: the show page's FTP
// boxes and its "Serveur..." button; 0 to 11: that connection row of the options window and its
// "..." button), which the window, opening, hides as little as it can. Empty for any other index
// or a window not loaded.
[[nodiscard]] QList<const QWidget*> ftpTestCallers(int16_t index);

} // namespace publishing
