// The record commands of the "Données" menu and the grids' tool images: a new record and a
// duplicate change only the page, a delete acts on the database at once.
#include <QDateTime>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/vb_text.h"
#include "database/lib_data_btrieve.h"
#include "database/record_files.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "records/lignes_grille.h"
#include "records/record_delete.h"
#include "records/record_identity.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace mb = platform::win::mb;
namespace st = platform::btrieve::status;

namespace {

using db::kEpisodesFile;

// A command goes on for the show page (0) or the episode page (1) when its question, with Yes
// and No, is answered Yes.
bool confirmed(int16_t Idx, const QString& emission, const QString& article) {
    if (Idx != 0 && Idx != 1) {
        return false;
    }
    Frm_Main* main = Frm_Main::instance();
    return Lib_Public::Question(Idx == 0 ? emission : article, main, mb::vbYesNo + mb::vbQuestion,
                                main->windowTitle()) == mb::vbYes;
}

// Today in the date picker, the current time in the time picker.
void setPickersToNow(const std::array<platform::controls::DTPicker*, 2>& pickers) {
    const QDateTime now = common::DateVb::now().toQDateTime();
    pickers[0]->setValue(now);
    pickers[1]->setValue(now);
}

} // namespace

void FrmDetailDonnees::MenuInsert(int16_t Idx) {
    program::entryReached(u"FrmDetailDonnees:MenuInsert");
    common::ErrorScope scope(u"FrmDetailDonnees:MenuInsert"_s);
    if (!confirmed(Idx, u"Voulez-vous créer une nouvelle émission ?"_s,
                   u"Voulez-vous créer un nouvel article ?"_s)) {
        return;
    }
    clearPage(Idx);
}

// One step per control, so that a control's refusal leaves the others cleared.
void FrmDetailDonnees::clearPage(int16_t Idx) {
    common::ErrorScope scope(u"FrmDetailDonnees:MenuInsert"_s);
    if (Idx != 0 && Idx != 1) {
        return;
    }
    Frm_Main& main = *Frm_Main::instance();
    if (Idx == 0) {
        for (auto* texte : main.TexteEmission) {
            scope.step([&] { texte->setText(QString()); });
        }
        for (auto* texte : main.RTFEmission) {
            scope.step([&] { texte->setText(QString()); });
        }
        for (auto* coche : main.CheckEmission) {
            scope.step([&] { coche->setValue(0); });
        }
        scope.step([&] { main.CheckEmission[emission::coche::APublier]->setValue(1); });
        scope.step([&] { setPickersToNow(main.DTPickerEmissionPublicationDate); });
        for (auto* combo : main.ComboEmission) {
            scope.step([&] { combo->setListIndex(0); });
        }
        scope.step([&] { main.ComboEmission[emission::combo::Langue]->setListIndex(33); });
        scope.step([&] { main.ComboEmission[emission::combo::Encodage]->setListIndex(108); });
        Frm_Main::PbBEmissionModifiee = false;
        return;
    }
    for (size_t k = 0; k < main.TexteArticle.size(); ++k) {
        if (k != 3) {
            scope.step([&] { main.TexteArticle[k]->setText(QString()); });
        }
    }
    scope.step([&] { main.RTFArticle[article::riche::Description]->setText(QString()); });
    scope.step([&] { main.ComboArticle[article::combo::ModePublication]->setListIndex(2); });
    scope.step([&] { setPickersToNow(main.DTPickerArticlePublicationDate); });
    for (auto* coche : main.CheckArticle) {
        scope.step([&] { coche->setValue(0); });
    }
    scope.step([&] { main.CheckArticle[article::coche::APublier]->setValue(1); });
    Frm_Main::PbBArticleModifie = false;
}

void FrmDetailDonnees::MenuDuplicate(int16_t Idx) {
    program::entryReached(u"FrmDetailDonnees:MenuDuplicate");
    common::ErrorScope scope(u"FrmDetailDonnees:MenuDuplicate"_s);
    if (!confirmed(Idx, u"Voulez-vous dupliquer l'émission ?"_s,
                   u"Voulez-vous dupliquer l'article ?"_s)) {
        return;
    }
    Frm_Main& main = *Frm_Main::instance();
    // Without a code the next save stores the page as a new record.
    if (Idx == 0) {
        scope.step([&] { main.TexteEmission[emission::texte::Code]->setText(QString()); });
    } else {
        scope.step([&] { main.TexteArticle[article::texte::Code]->setText(QString()); });
        scope.step([&] { main.TexteArticle[article::texte::Ordre]->setText(QString()); });
    }
}

void FrmDetailDonnees::MenuDelete(int16_t Idx) {
    program::entryReached(u"FrmDetailDonnees:MenuDelete");
    const QString source = u"FrmDetailDonnees:MenuDelete"_s;
    common::ErrorScope scope(source);
    if (!confirmed(Idx, u"Voulez-vous supprimer l'émission ?"_s,
                   u"Voulez-vous supprimer l'article ?"_s)) {
        return;
    }
    Frm_Main& main = *Frm_Main::instance();
    const QString code = (Idx == 0 ? main.TexteEmission[emission::texte::Code]
                                   : main.TexteArticle[article::texte::Code])
                             ->Text();
    // A page without a code holds no stored record; its episode range would be the whole file.
    if (common::trimBlanks(code).isEmpty()) {
        return;
    }
    const records::DeleteCalls calls{.zone = PvINoZone, .station = PvINoStation, .source = source};
    // The record the page was filled from: one that took its code after it was deleted is
    // another station's, and stays.
    const records::IsMeant isPages = [&] {
        return records::sameRecord(records::pageIdentity(Idx, code),
                                   records::identityOfCurrent(Idx, PvINoZone, PvINoStation));
    };
    // A show whose delete failed stays whole, with its row.
    const records::Deleted deleted =
        Idx == 0
            ? records::deleteShow(
                  calls, code,
                  [&] {
                      RecordImageDelete(PvINoZone, PvINoStation, code);
                      return db::PbIBtrStatus == st::Success || db::PbIBtrStatus == st::KeyNotFound;
                  },
                  isPages)
            : records::deleteByCode(calls, kEpisodesFile, code, isPages);
    // So does an episode: a row without its record would hide it until the grid is filled again.
    if (deleted == records::Deleted::Failed) {
        return;
    }
    platform::controls::FpSpread& grid = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    if (deleted == records::Deleted::AnotherKept) {
        keepChangedRecord(scope, main, Idx, grid, code);
        return;
    }
    scope.step([&] { records::removeRowOfCode(grid, code); });
}

// The record under the page's code is not the one the page shows (deleted and made again, or
// its code given to another record, on another station): nothing was deleted. The user is told,
// and the row, and the page unless it holds changes, show what the file holds now; a delete
// asked again then means that record.
void FrmDetailDonnees::keepChangedRecord(common::ErrorScope& scope, Frm_Main& main, int16_t Idx,
                                         platform::controls::FpSpread& grid, const QString& code) {
    scope.step([&] {
        static_cast<void>(Lib_Public::Question(
            u"Cette fiche a été supprimée puis recréée, ou son code %1 a été donné à une autre "
            u"fiche, sur un autre poste depuis son affichage : rien n'a été supprimé. La fiche "
            u"est maintenant affichée telle qu'elle est enregistrée."_s.arg(
                common::trimBlanks(code)),
            &main, mb::vbExclamation, main.windowTitle()));
    });
    const int32_t row = scope.step([&] { return records::rowOfCode(grid, code); }, int32_t{0});
    if (row == 0) {
        return;
    }
    const RowReadAgain read = ReadRowAgain(Idx, PvINoZone, row);
    const bool modified = Idx == 0 ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie;
    if ((read == RowReadAgain::Another || read == RowReadAgain::Same) && !modified) {
        scope.step([&] { main.AfficherDetailDonnees(Idx, row, u"FrmDetailDonnees:MenuDelete"_s); });
    }
}
