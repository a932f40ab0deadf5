// The main window's "Données" menu and the grids' tool images: each passes its page to the
// record window's commands.
#include <QScopeGuard>

#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/vb_text.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// The page of the current tab: 0 "Emissions", 1 "Articles", 2 "Publication", 3 "Incidents".
int16_t currentTab(const Frm_Main& main) {
    return static_cast<int16_t>(main.SftTabsMain->currentIndex());
}

} // namespace

void Frm_MainRecords::savePage(int16_t Idx) {
    QString code = (Idx == 0 ? self().TexteEmission[emission::texte::Code]
                             : self().TexteArticle[article::texte::Code])
                       ->Text();
    static_cast<void>(FrmDetailDonnees::instance()->MenuSave(self().PvINoZone, Idx, code));
}

void Frm_MainRecords::Mnu05Creer_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu05Creer_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    scope.step([&] { FrmDetailDonnees::instance()->MenuInsert(currentTab(self())); });
}

void Frm_MainRecords::Mnu05Supprimer_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu05Supprimer_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    scope.step([&] { FrmDetailDonnees::instance()->MenuDelete(currentTab(self())); });
}

void Frm_MainRecords::Mnu05Dupliquer_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu05Dupliquer_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    scope.step([&] { FrmDetailDonnees::instance()->MenuDuplicate(currentTab(self())); });
}

void Frm_MainRecords::Mnu05Enregistrer_Click() {
    common::ErrorScope scope(u"Frm_Main:Mnu05Enregistrer_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    const int16_t tab = scope.step([&] { return currentTab(self()); }, int16_t{-1});
    if (tab == 0 || tab == 1) {
        scope.step([&] { savePage(tab); });
    }
}

// Longer than an adapter should be: both pages' pending changes are asked for in turn before
// the new record.
void Frm_MainRecords::ImageAdd_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:ImageAdd_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    // Pending changes of both pages first; a cancel, or a save that wrote nothing, keeps them.
    const struct {
        int16_t idx;
        bool& modified;
        QString question;
    } pages[] = {
        {0, PbBEmissionModifiee, u"Voulez-vous enregistrer les changements sur l'émission ?"_s},
        {1, PbBArticleModifie, u"Voulez-vous enregistrer les changements sur l'article ?"_s},
    };
    for (const auto& page : pages) {
        if (!page.modified) {
            continue;
        }
        const int32_t answer = scope.step(
            [&] {
                return Lib_Public::Question(page.question, &self(),
                                            mb::vbYesNoCancel + mb::vbQuestion,
                                            self().windowTitle());
            },
            int32_t{mb::vbCancel});
        if (answer == mb::vbYes) {
            QString code = (page.idx == 0 ? self().TexteEmission[emission::texte::Code]
                                          : self().TexteArticle[article::texte::Code])
                               ->Text();
            if (!FrmDetailDonnees::instance()->MenuSave(self().PvINoZone, page.idx, code)) {
                return;
            }
        } else if (answer == mb::vbNo) {
            page.modified = false;
        } else {
            return;
        }
    }
    scope.step([&] { FrmDetailDonnees::instance()->MenuInsert(Index); });
}

void Frm_MainRecords::ImageDel_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:ImageDel_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    scope.step([&] { FrmDetailDonnees::instance()->MenuDelete(Index); });
}

void Frm_MainRecords::ImageDuplicate_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:ImageDuplicate_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    scope.step([&] { FrmDetailDonnees::instance()->MenuDuplicate(Index); });
}

void Frm_MainRecords::ImageSave_Click(int16_t Index) {
    Q_UNUSED(Index);
    common::ErrorScope scope(u"Frm_Main:ImageSave_Click"_s);
    // Whatever the command did to the page, the grids point at the record it shows.
    const auto rehighlight = qScopeGuard([this] { highlightPageRecords(); });
    // The tab decides, not the image.
    const int16_t tab = scope.step([&] { return currentTab(self()); }, int16_t{-1});
    if (tab == 1 &&
        common::trimBlanks(self().TexteArticle[article::texte::CodeEmission]->Text()).isEmpty()) {
        static_cast<void>(Lib_Public::Question(u"Vous devez sélectionner une émission"_s, &self(),
                                               mb::vbCritical, self().windowTitle()));
        return;
    }
    if (tab == 0 || tab == 1) {
        scope.step([&] { savePage(tab); });
    }
}
