/*
 * Looks the main window up afresh at each call, keeping no pointer, and gives its title, or an
 * empty text when no such window exists.
 */
#include "database/lib_site_fenetre.h"

#include <QApplication>
#include <QWidget>

namespace Lib_Site {

QWidget* FenetrePrincipale() {
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
        if (fenetre->objectName() == u"Frm_Main") {
            return fenetre;
        }
    }
    return nullptr;
}

QString TitreFenetrePrincipale() {
    const QWidget* fenetre = FenetrePrincipale();
    return fenetre != nullptr ? fenetre->windowTitle() : QString();
}

} // namespace Lib_Site
