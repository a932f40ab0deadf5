// The automatic podcast of an on-air track.
#include "publishing/frm_main_publishing.h"

void Frm_MainPublishing::GestionPodCastVantorel(int16_t NoZone, const QString& FichierIni) {
    if (GestionPodCastVantorelObserver::observed()) {
        GestionPodCastVantorelObserver::notify(NoZone, FichierIni);
        return;
    }
    // TODO(publishing): the conversion, tags, one-item feed and uploads of the track.
}
