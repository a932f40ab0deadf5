// Start-up steps whose subsystems come later: each keeps its place in the sequence and does the
// least its callers rely on until its subsystem is built.

#include <QIcon>
#include <QStyle>
#include <algorithm>

#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/twips.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_site.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;

namespace {

// Report view with columns keyed "A", "B"... in order, first with the provisional width 100 and
// their key as title, as the list view control creates them.
void columns(platform::controls::ListView* view, const QStringList& titles) {
    for (int i = 0; i < titles.size(); ++i) {
        const QString key(QChar(u'A' + i));
        view->ColumnHeaderAdd(key, key, 100);
    }
    for (int i = 0; i < titles.size(); ++i) {
        view->setColumnHeaderText(i, titles[i]);
    }
}

// The picture of a grid tool: the desktop's icon theme when it has one, else the style's own
// standard icon, so the tool is seen even without a theme.
void toolImage(platform::controls::PictureBox* image, const QString& theme,
               QStyle::StandardPixmap standard) {
    if (image == nullptr) {
        return;
    }
    const QIcon icon = QIcon::fromTheme(theme, image->style()->standardIcon(standard));
    const int cote = std::min(image->contentsRect().width(), image->contentsRect().height());
    image->setPixmap(icon.pixmap(QSize(cote, cote) * 3 / 4));
    image->setAlignment(Qt::AlignCenter);
}

int widthTwips(const QWidget* view) {
    return common::twips::fromPixels(view->width());
}

} // namespace

void Frm_Main::InitGeneralLV() {
    common::ErrorScope scope(u"Frm_Main:InitGeneralLV"_s);
    constexpr int kLabel = 3500;
    constexpr int kMarge = 300;
    const std::array<platform::controls::ListView*, 2> placeholders{ListViewEmission[0],
                                                                    ListViewArticle[0]};
    for (size_t k = 0; k < placeholders.size(); ++k) {
        scope.step([&] {
            platform::controls::ListView* view = placeholders[k];
            columns(view, {u"Libellé"_s, u"Balise"_s});
            view->setColumnHeaderWidth(0, kLabel);
            view->setColumnHeaderWidth(1, widthTwips(view) - kLabel - kMarge);
            for (int row = 0; row < kPlaceholderRows; ++row) {
                if (!PvSLibelleBalise[k][row].trimmed().isEmpty()) {
                    view->ListItemAdd(PvSLibelleBalise[k][row], {PvSBalise[k][row]});
                }
            }
        });
    }
    scope.step([&] {
        constexpr std::array<int, 3> kWidths{1200, 2000, 1500};
        platform::controls::ListView* view = ListViewPublication[0];
        columns(view, {u"Libellé"_s, u"Taille"_s, u"Dernier accès"_s, u"Attributs"_s});
        for (size_t i = 0; i < kWidths.size(); ++i) {
            view->setColumnHeaderWidth(static_cast<int>(i) + 1, kWidths[i]);
        }
        view->setColumnHeaderWidth(0, widthTwips(view) - kWidths[0] - kWidths[1] - kWidths[2] -
                                          kMarge);
    });
}

void Frm_Main::CreationDesObjets() {
    common::ErrorScope scope(u"Frm_Main:CreationDesObjets"_s);
    struct Tool {
        const std::array<platform::controls::PictureBox*, 2>* tableau;
        QString infobulle;
        QString theme;
        QStyle::StandardPixmap standard;
    };
    const std::array<Tool, 4> images{{
        {&ImageAdd, u"Créer"_s, u"document-new"_s, QStyle::SP_FileIcon},
        {&ImageDel, u"Supprimer"_s, u"edit-delete"_s, QStyle::SP_TrashIcon},
        {&ImageDuplicate, u"Dupliquer"_s, u"edit-copy"_s, QStyle::SP_FileLinkIcon},
        {&ImageSave, u"Enregistrer"_s, u"document-save"_s, QStyle::SP_DialogSaveButton},
    }};
    for (const Tool& outil : images) {
        scope.step([&] { Lib_Public::SettingsPointer(*outil.tableau, outil.infobulle, true, -1); });
        scope.step([&] {
            for (platform::controls::PictureBox* image : *outil.tableau) {
                toolImage(image, outil.theme, outil.standard);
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

void Frm_Main::InitGeneralSettings(int16_t NoZone, bool& Cancel) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralSettings"_s, NoZone);
    scope.step([&] { Lib_Site::InitGeneralSettings(NoZone, Cancel); });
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
    // Files that could not be opened at the start were reported then: nothing to fill from.
    if (Lib_Data_BTRieve::wantedFilesOpen(PvINoZone)) {
        scope.step([&] { FrmDetailDonnees::instance()->ChargerDonnees(0, PvINoZone); });
    }
}
