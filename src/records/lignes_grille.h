#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform::controls {
class FpSpread;
}

// Rows of the show and episode grids as the save and the record commands use them.
namespace records {

// Adds a blank row after the last one; its number.
int32_t ajouterLigne(platform::controls::FpSpread& grille);
// The first row whose column 1 holds exactly `code` (case and trailing blanks count); 0 when
// none does.
int32_t ligneDuCode(const platform::controls::FpSpread& grille, const QString& code);
// Removes the first row whose column 1 holds exactly `code`, the rows below moving up; false
// when no row holds it.
bool retirerLigneDuCode(platform::controls::FpSpread& grille, const QString& code);
// The cell texts of row `ligne`, column 1 first.
QStringList cellulesDeLaLigne(const platform::controls::FpSpread& grille, int32_t ligne);
// Writes into row `ligne` the cells of `after` that differ from `before` (both column 1 first).
void writeChangedCells(platform::controls::FpSpread& grille, int32_t ligne,
                       const QStringList& before, const QStringList& after);

} // namespace records
