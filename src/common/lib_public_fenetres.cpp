#include "common/lib_public_fenetres.h"

namespace Lib_Public {

// TODO(windows): minimal bodies until the window helpers land.
void PositionFeuille(QWidget* feuille, const QString& prefixe) {
    Q_UNUSED(feuille);
    Q_UNUSED(prefixe);
}

void PositionFeuilleSauvegarde(QWidget* feuille, const QString& prefixe) {
    Q_UNUSED(feuille);
    Q_UNUSED(prefixe);
}

void AfficherMessageBoxOuInputBox(bool afficher) {
    Q_UNUSED(afficher);
}

} // namespace Lib_Public
