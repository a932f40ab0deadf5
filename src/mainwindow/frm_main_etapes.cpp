// Start-up steps whose subsystems come later: each keeps its place in the sequence and does the
// least its callers rely on until its subsystem is built.

#include <QIcon>
#include <QStyle>
#include <algorithm>

#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/twips.h"
#include "database/lib_site.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;

namespace {

// Report view with columns keyed "A", "B"... in order, first with the provisional width 100 and
// their key as title, as the list view control creates them.
void colonnes(platform::controls::ListView* vue, const QStringList& titres) {
    for (int i = 0; i < titres.size(); ++i) {
        const QString cle(QChar(u'A' + i));
        vue->ColumnHeaderAdd(cle, cle, 100);
    }
    for (int i = 0; i < titres.size(); ++i) {
        vue->setColumnHeaderText(i, titres[i]);
    }
}

// The picture of a grid tool: the desktop's icon theme when it has one, else the style's own
// standard icon, so the tool is seen even without a theme.
void imageOutil(platform::controls::PictureBox* image, const QString& theme,
                QStyle::StandardPixmap standard) {
    if (image == nullptr) {
        return;
    }
    const QIcon icone = QIcon::fromTheme(theme, image->style()->standardIcon(standard));
    const int cote = std::min(image->contentsRect().width(), image->contentsRect().height());
    image->setPixmap(icone.pixmap(QSize(cote, cote) * 3 / 4));
    image->setAlignment(Qt::AlignCenter);
}

int largeurTwips(const QWidget* vue) {
    return common::twips::fromPixels(vue->width());
}

} // namespace

void Frm_Main::InitGeneralLV() {
    common::ErrorScope scope(u"Frm_Main:InitGeneralLV"_s);
    constexpr int kLibelle = 3500;
    constexpr int kMarge = 300;
    const std::array<platform::controls::ListView*, 2> balises{ListViewEmission[0],
                                                               ListViewArticle[0]};
    for (size_t k = 0; k < balises.size(); ++k) {
        scope.step([&] {
            platform::controls::ListView* vue = balises[k];
            colonnes(vue, {u"Libellé"_s, u"Balise"_s});
            vue->setColumnHeaderWidth(0, kLibelle);
            vue->setColumnHeaderWidth(1, largeurTwips(vue) - kLibelle - kMarge);
            for (int row = 0; row < kNbBalises; ++row) {
                if (!PvSLibelleBalise[k][row].trimmed().isEmpty()) {
                    vue->ListItemAdd(PvSLibelleBalise[k][row], {PvSBalise[k][row]});
                }
            }
        });
    }
    scope.step([&] {
        constexpr std::array<int, 3> kLargeurs{1200, 2000, 1500};
        platform::controls::ListView* vue = ListViewPublication[0];
        colonnes(vue, {u"Libellé"_s, u"Taille"_s, u"Dernier accès"_s, u"Attributs"_s});
        for (size_t i = 0; i < kLargeurs.size(); ++i) {
            vue->setColumnHeaderWidth(static_cast<int>(i) + 1, kLargeurs[i]);
        }
        vue->setColumnHeaderWidth(0, largeurTwips(vue) - kLargeurs[0] - kLargeurs[1] -
                                         kLargeurs[2] - kMarge);
    });
}

void Frm_Main::CreationDesObjets() {
    common::ErrorScope scope(u"Frm_Main:CreationDesObjets"_s);
    struct Outil {
        const std::array<platform::controls::PictureBox*, 2>* tableau;
        QString infobulle;
        QString theme;
        QStyle::StandardPixmap standard;
    };
    const std::array<Outil, 4> images{{
        {&ImageAdd, u"Créer"_s, u"document-new"_s, QStyle::SP_FileIcon},
        {&ImageDel, u"Supprimer"_s, u"edit-delete"_s, QStyle::SP_TrashIcon},
        {&ImageDuplicate, u"Dupliquer"_s, u"edit-copy"_s, QStyle::SP_FileLinkIcon},
        {&ImageSave, u"Enregistrer"_s, u"document-save"_s, QStyle::SP_DialogSaveButton},
    }};
    for (const Outil& outil : images) {
        scope.step([&] { Lib_Public::SettingsPointer(*outil.tableau, outil.infobulle, true, -1); });
        scope.step([&] {
            for (platform::controls::PictureBox* image : *outil.tableau) {
                imageOutil(image, outil.theme, outil.standard);
            }
        });
    }
    scope.step([&] { Lib_Public::SettingsPointer(ImageBtnMenu, u"Play"_s, true, 0); });
    scope.step([&] { Lib_Public::SettingsPointer(ImageBtnMenu, u"Stop"_s, true, 1); });
}

void Frm_Main::GenereDateGMT(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:GenereDateGMT"_s, -1);
    scope.step([&] {
        if (Index == 0) {
            CommandEmission_Click(emission::commande::DateGMT);
        } else if (Index == 1) {
            CommandArticle_Click(article::commande::DateGMT);
        }
    });
}

void Frm_Main::InitGeneralDonnees(int16_t NoZone) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralDonnees"_s, NoZone);
    scope.step([&] { Lib_Site::InitGeneralDonnees(NoZone); });
}

void Frm_Main::InitGeneralSettings(int16_t NoZone, bool& Annuler) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralSettings"_s, NoZone);
    scope.step([&] { Lib_Site::InitGeneralSettings(NoZone, Annuler); });
}

void Frm_Main::InitGeneralTableurs() {
    common::ErrorScope scope(u"Frm_Main:InitGeneralTableurs"_s);
    for (int16_t idx = 0; idx <= 1; ++idx) {
        scope.step([&] {
            // Both flags True, the system's True being -1.
            int16_t theme = -1;
            int16_t force = -1;
            FrmDetailDonnees::instance()->InitGeneralTableur(idx, theme, force);
        });
    }
    scope.step([&] { FrmDetailDonnees::instance()->ChargerDonnees(0, PvINoZone); });
}
