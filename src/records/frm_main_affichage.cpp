// The row display: a grid row copied into the page under the grid.
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"

// Until the row display is built, a row shows nothing on its page.
void Frm_Main::AfficherDetailDonnees(int16_t Idx, int32_t NoLig, const QString& SubAppelant) {
    program::entryReached(u"Frm_Main:AfficherDetailDonnees");
    AfficherDetailDonneesObserver::notify(Idx, NoLig, SubAppelant);
}
