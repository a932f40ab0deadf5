#include "records/frm_detail_donnees.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
QPointer<FrmDetailDonnees> PvFrmDetailDonnees;
}

FrmDetailDonnees::FrmDetailDonnees() {
    setObjectName(u"FrmDetailDonnees"_s);
}

FrmDetailDonnees* FrmDetailDonnees::instance() {
    if (PvFrmDetailDonnees.isNull()) {
        PvFrmDetailDonnees = new FrmDetailDonnees();
    }
    return PvFrmDetailDonnees.data();
}

bool FrmDetailDonnees::isLoaded() {
    return !PvFrmDetailDonnees.isNull();
}

void FrmDetailDonnees::unload() {
    if (PvFrmDetailDonnees.isNull()) {
        return;
    }
    PvFrmDetailDonnees->hide();
    PvFrmDetailDonnees->deleteLater();
    PvFrmDetailDonnees = nullptr;
}

void FrmDetailDonnees::InitGeneralTableur(int16_t Idx, int16_t& NoIdxTheme,
                                          int16_t& ForceWidth2ColsWidth) {
    Q_UNUSED(Idx);
    Q_UNUSED(NoIdxTheme);
    Q_UNUSED(ForceWidth2ColsWidth);
}

void FrmDetailDonnees::ChargerDonnees(int16_t Idx, int16_t NoZone) {
    Q_UNUSED(Idx);
    Q_UNUSED(NoZone);
}
