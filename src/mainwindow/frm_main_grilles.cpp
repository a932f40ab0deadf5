// The row choice of the show and episode grids: a click brings the row's record onto the page
// under the grid, after asking whether to save the changes the page holds.
#include "common/errors.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "records/lignes_grille.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// What differs between the two grids; the record kind index is also the grid's index.
struct Grille {
    int16_t idx;
    QString procedure;
    QString question;
    bool& changed;
    platform::controls::FpSpread* grille;
    platform::controls::TextBox* code;
};

const QString kQuitCancelled =
    u"Les changements n'ont pas été enregistrés : le programme reste ouvert."_s;

// What the user answered to the save question of a page with changes.
enum class Settlement { Poursuivre, Cancel, NotSaved };

// Asks whether to save the page's changes: Yes saves, No drops them (the flag is cleared),
// Cancel stops the caller. A save that failed keeps the page, its changes and its flag, and
// stops the caller too: going on would drop changes the user asked to keep. `missingBox`
// is what a box that could not be asked gives.
Settlement settleChanges(Frm_Main& main, const Grille& g, common::ErrorScope& scope,
                         Settlement missingBox) {
    if (!g.changed) {
        return Settlement::Poursuivre;
    }
    const int32_t answer = scope.step(
        [&] {
            return platform::win::MsgBox(g.question, mb::vbYesNoCancel + mb::vbQuestion,
                                         main.windowTitle(), &main);
        },
        platform::win::kNoAnswer);
    if (answer == mb::vbYes) {
        const bool stored = scope.step(
            [&] {
                QString codeId = g.code->text();
                return FrmDetailDonnees::instance()->MenuSave(main.PvINoZone, g.idx, codeId);
            },
            false);
        return stored ? Settlement::Poursuivre : Settlement::NotSaved;
    }
    if (answer == mb::vbNo) {
        g.changed = false;
        return Settlement::Poursuivre;
    }
    if (answer == mb::vbCancel) {
        return Settlement::Cancel;
    }
    return missingBox;
}

Grille grilleEmission(Frm_Main& main) {
    return {0,
            u"fpSpreadEmission_Click"_s,
            u"Voulez-vous enregistrer les changements sur l'émission ?"_s,
            Frm_Main::PbBEmissionModifiee,
            main.fpSpreadEmission,
            main.TexteEmission[emission::texte::Code]};
}

Grille grilleArticle(Frm_Main& main) {
    return {1,
            u"fpSpreadArticle_Click"_s,
            u"Voulez-vous enregistrer les changements sur l'article ?"_s,
            Frm_Main::PbBArticleModifie,
            main.fpSpreadArticle,
            main.TexteArticle[article::texte::Code]};
}

void chooseRow(Frm_Main& main, const Grille& g, int32_t Row) {
    // A running conversion's file goes to the episode on the page: no other record comes.
    if (main.conversionRunning()) {
        return;
    }
    const QString caller = u"Frm_Main:"_s + g.procedure;
    common::ErrorScope scope(caller);
    // The header row and the empty rows below the last record hold no record to show.
    const int32_t lines = scope.step([&] { return g.grille->rowCount(); }, int32_t{0});
    if (Row < 1 || Row > lines) {
        return;
    }
    // The record clicked, found again by its code after the save: a save may remove a row
    // above it (a record deleted elsewhere and left deleted) or add one.
    const QString clicked = scope.step([&] { return g.grille->cellText(1, Row); }, QString());
    // A box that could not be asked lets the row be shown, as a box closed without answer.
    if (settleChanges(main, g, scope, Settlement::Poursuivre) != Settlement::Poursuivre) {
        return;
    }
    const int32_t now = scope.step(
        [&] { return clicked.trimmed().isEmpty() ? Row : records::rowOfCode(*g.grille, clicked); },
        int32_t{0});
    if (now >= 1) {
        scope.step([&] { main.AfficherDetailDonnees(g.idx, now, caller); });
    }
}

} // namespace

void Frm_Main::connectGrids() {
    connect(fpSpreadEmission, &platform::controls::FpSpread::clicked, this,
            &Frm_Main::fpSpreadEmission_Click);
    connect(fpSpreadArticle, &platform::controls::FpSpread::clicked, this,
            &Frm_Main::fpSpreadArticle_Click);
    // A page that takes another record, or none, moves its grid's highlight with it.
    connect(TexteEmission[emission::texte::Code], &platform::controls::TextBox::Change, this,
            [this] { highlightPageRecord(0); });
    connect(TexteArticle[article::texte::Code], &platform::controls::TextBox::Change, this,
            [this] { highlightPageRecord(1); });
}

void Frm_Main::fpSpreadEmission_Click(int32_t Col, int32_t Row) {
    Q_UNUSED(Col);
    chooseRow(*this, grilleEmission(*this), Row);
    // The click moved the highlight; a cancelled choice leaves the page on its record.
    highlightPageRecords();
}

void Frm_Main::fpSpreadArticle_Click(int32_t Col, int32_t Row) {
    Q_UNUSED(Col);
    chooseRow(*this, grilleArticle(*this), Row);
    highlightPageRecords();
}

bool Frm_Main::settlePageChanges(common::ErrorScope& scope) {
    // Leaving the program must not drop a page's edits unasked; a box that could not be asked
    // keeps the program running with them.
    for (const Grille& g : {grilleEmission(*this), grilleArticle(*this)}) {
        const Settlement settled = settleChanges(*this, g, scope, Settlement::Cancel);
        if (settled == Settlement::NotSaved) {
            // The save said why; the user must know the quit did not happen.
            scope.step([&] {
                static_cast<void>(
                    platform::win::MsgBox(kQuitCancelled, mb::vbExclamation, windowTitle(), this));
            });
        }
        if (settled != Settlement::Poursuivre) {
            return false;
        }
    }
    return true;
}
