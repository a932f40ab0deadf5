#pragma once

#include <QString>

class QWidget;

namespace Lib_Site {

// The main window ("Frm_Main"), owner of the site's dialogs; nullptr before it exists. Found
// among the application's top-level windows, since this layer sits below the main window's.
[[nodiscard]] QWidget* FenetrePrincipale();
// The main window's caption: the title of the site's and database's message boxes.
[[nodiscard]] QString TitreFenetrePrincipale();

} // namespace Lib_Site
