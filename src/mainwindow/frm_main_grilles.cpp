// The row choice of the show and episode grids: a click brings the row's record onto the page
// under the grid, after asking whether to save the changes the page holds.
#include "common/errors.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// What differs between the two grids; the record kind index is also the grid's index.
struct Grille {
    int16_t idx;
    QString procedure;
    QString question;
    bool& modifie;
    platform::controls::FpSpread* grille;
    platform::controls::TextBox* code;
};

void choisirLigne(Frm_Main& main, const Grille& g, int32_t Row) {
    // A running conversion's file goes to the episode on the page: no other record comes.
    if (main.conversionRunning()) {
        return;
    }
    const QString appelant = u"Frm_Main:"_s + g.procedure;
    common::ErrorScope scope(appelant);
    // The header row and the empty rows below the last record hold no record to show.
    const int32_t lignes = scope.step([&] { return g.grille->rowCount(); }, int32_t{0});
    if (Row < 1 || Row > lignes) {
        return;
    }
    if (g.modifie) {
        // A box that could not be asked lets the row be shown, as a box closed without answer.
        const int32_t reponse = scope.step(
            [&] {
                return platform::win::MsgBox(g.question, mb::vbYesNoCancel + mb::vbQuestion,
                                             main.windowTitle(), &main);
            },
            platform::win::kNoAnswer);
        if (reponse == mb::vbCancel) {
            return;
        }
        if (reponse == mb::vbYes) {
            // A save that failed keeps the page, its changes and its flag: showing the row would
            // drop changes the user asked to keep.
            const bool enregistre = scope.step(
                [&] {
                    QString codeId = g.code->text();
                    return FrmDetailDonnees::instance()->MenuSave(main.PvINoZone, g.idx, codeId);
                },
                false);
            if (!enregistre) {
                return;
            }
        } else if (reponse == mb::vbNo) {
            g.modifie = false;
        }
    }
    scope.step([&] { main.AfficherDetailDonnees(g.idx, Row, appelant); });
}

} // namespace

void Frm_Main::connectGrilles() {
    connect(fpSpreadEmission, &platform::controls::FpSpread::clicked, this,
            &Frm_Main::fpSpreadEmission_Click);
    connect(fpSpreadArticle, &platform::controls::FpSpread::clicked, this,
            &Frm_Main::fpSpreadArticle_Click);
}

void Frm_Main::fpSpreadEmission_Click(int32_t Col, int32_t Row) {
    Q_UNUSED(Col);
    choisirLigne(*this,
                 {0, u"fpSpreadEmission_Click"_s,
                  u"Voulez-vous enregistrer les changements sur l'émission ?"_s,
                  PbBEmissionModifiee, fpSpreadEmission, TexteEmission[0]},
                 Row);
}

void Frm_Main::fpSpreadArticle_Click(int32_t Col, int32_t Row) {
    Q_UNUSED(Col);
    choisirLigne(*this,
                 {1, u"fpSpreadArticle_Click"_s,
                  u"Voulez-vous enregistrer les changements sur l'article ?"_s, PbBArticleModifie,
                  fpSpreadArticle, TexteArticle[0]},
                 Row);
}
