// The save of a show or episode page into its grid row and record.
#include "mainwindow/entry_probe.h"
#include "records/frm_detail_donnees.h"

// Until the page save is built, nothing is saved and the save reports so.
bool FrmDetailDonnees::MenuSave(int16_t NoZone, int16_t Idx, QString& CodeId) {
    program::entryReached(u"FrmDetailDonnees:MenuSave");
    bool enregistre = false;
    MenuSaveObserver::notify(NoZone, Idx, CodeId, enregistre);
    return enregistre;
}
