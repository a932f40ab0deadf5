#include "sound/lib_public_son.h"

#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/entry_probe.h"

namespace Lib_Public {

void CloseSoundRessource() {
    program::entryReached(u"Lib_Public:CloseSoundRessource");
}

bool EstCeQueLaCategorieEstActive() {
    namespace db = Lib_Data_BTRieve;
    constexpr qsizetype kMarque = 621;
    const QString donnees = db::PbTBtrBuf021.text(db::TBtrBuf021::Donnees);
    const QChar marque = donnees.size() > kMarque ? donnees.at(kMarque).toUpper() : QChar();
    return marque == u'O' || marque == u'Y';
}

QString ModeAffichageTitreArtiste(int16_t Mode, const QString& Texte) {
    Q_UNUSED(Mode);
    return Texte;
}

} // namespace Lib_Public
