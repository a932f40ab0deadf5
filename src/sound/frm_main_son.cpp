// The episode page's sound panel: the facts of the episode's local sound file.
#include "common/errors.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;

// Reading the facts of a named sound file is not built yet: the panel is emptied as for a page
// that names no file, so no fact of another episode's sound stays on view.
void Frm_Main::InitDetailDonneesSon(int16_t Index, int32_t NoLig, const QString& Code,
                                    const QString& SubAppelant) {
    Q_UNUSED(Index);
    Q_UNUSED(Code);
    common::ErrorScope scope(SubAppelant + u":Frm_Main:InitDetailDonneesSon"_s, -1);
    InitDetailDonneesSonObserver::notify(Index, NoLig, SubAppelant);
    for (size_t k = 0; k <= 3; ++k) {
        scope.step([&] { ComboArticle.at(k)->setListIndex(-1); });
    }
    scope.step([&] { TexteArticleFichierTaille->setText(QString()); });
    scope.step([&] { TexteArticleFichierDuree->setText(QString()); });
    scope.step([&] { PictureBMPCartouche[0]->clear(); });
}
