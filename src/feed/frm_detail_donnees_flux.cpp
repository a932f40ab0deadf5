// The loader of the feed record: a show, its image and its episodes.
#include "mainwindow/entry_probe.h"
#include "records/frm_detail_donnees.h"

// Until the feed record is built, nothing is loaded.
void FrmDetailDonnees::TransfertFile2Structure(int16_t NoZone, const QString& EmissionId,
                                               const QString& ArticleId) {
    program::entryReached(u"FrmDetailDonnees:TransfertFile2Structure");
    TransfertFile2StructureObserver::notify(NoZone, EmissionId, ArticleId);
}
