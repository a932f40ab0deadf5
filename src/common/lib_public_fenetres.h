#pragma once

#include <QString>

class QWidget;

namespace Lib_Public {

// Places a window where it was last left.
void PositionFeuille(QWidget* feuille, const QString& prefixe);
// Keeps a window's position for its next load.
void PositionFeuilleSauvegarde(QWidget* feuille, const QString& prefixe);
// Withdraws (true, a box opens) and gives back (false) the topmost state of the other windows.
void AfficherMessageBoxOuInputBox(bool afficher);

} // namespace Lib_Public
