#include "records/frm_detail_donnees.h"

#include "mainwindow/entry_probe.h"

using namespace Qt::StringLiterals;

FrmDetailDonnees::FrmDetailDonnees() {
    setObjectName(u"FrmDetailDonnees"_s);
}

void FrmDetailDonnees::Form_Load() {
    program::entryReached(u"FrmDetailDonnees:Form_Load");
}

void FrmDetailDonnees::InitGeneralTableur(int16_t Idx, int16_t& NoIdxTheme,
                                          int16_t& ForceWidth2ColsWidth) {
    program::entryReached(u"FrmDetailDonnees:InitGeneralTableur");
    Q_UNUSED(Idx);
    Q_UNUSED(NoIdxTheme);
    Q_UNUSED(ForceWidth2ColsWidth);
}

void FrmDetailDonnees::ChargerDonnees(int16_t Idx, int16_t NoZone) {
    program::entryReached(u"FrmDetailDonnees:ChargerDonnees");
    Q_UNUSED(Idx);
    Q_UNUSED(NoZone);
}
