#include "records/lignes_grille.h"

#include "platform/controls/fp_spread.h"

using platform::controls::FpSpread;

namespace records {

int32_t ajouterLigne(FpSpread& grille) {
    const int32_t ligne = grille.rowCount() + 1;
    grille.setRowCount(ligne);
    grille.setRow(ligne);
    return ligne;
}

int32_t ligneDuCode(const FpSpread& grille, const QString& code) {
    const int32_t lignes = grille.rowCount();
    for (int32_t ligne = 1; ligne <= lignes; ++ligne) {
        if (grille.cellText(1, ligne) == code) {
            return ligne;
        }
    }
    return 0;
}

bool retirerLigneDuCode(FpSpread& grille, const QString& code) {
    const int32_t ligne = ligneDuCode(grille, code);
    if (ligne == 0) {
        return false;
    }
    grille.deleteRows(ligne, 1);
    grille.setRowCount(grille.rowCount() - 1);
    return true;
}

QStringList cellulesDeLaLigne(const FpSpread& grille, int32_t ligne) {
    QStringList cellules;
    for (int32_t colonne = 1; colonne <= grille.columnCount(); ++colonne) {
        cellules << grille.cellText(colonne, ligne);
    }
    return cellules;
}

void writeChangedCells(FpSpread& grille, int32_t ligne, const QStringList& before,
                       const QStringList& after) {
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (i >= before.size() || before.at(i) != after.at(i)) {
            grille.setCellText(static_cast<int32_t>(i + 1), ligne, after.at(i));
        }
    }
}

} // namespace records
