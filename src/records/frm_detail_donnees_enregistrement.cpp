// The save of a show or episode page: page to grid row, grid row to record, record to the
// database, then the show's image record.
#include <QDateTime>
#include <QRadioButton>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_codes.h"
#include "look/slider.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/carte_detail.h"
#include "records/episode_order.h"
#include "records/frm_detail_donnees.h"
#include "records/lignes_grille.h"
#include "records/page_controls.h"
#include "records/page_values.h"
#include "records/record_from_row.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;
using records::Controle;
using records::Conversion;
using records::LigneCarte;
using records::RowRecord;
namespace db = Lib_Data_BTRieve;
namespace mb = platform::win::mb;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

const QString kMenuSave = u"FrmDetailDonnees:MenuSave"_s;
const QString kTransfert = u"FrmDetailDonnees:TransfertGrid2File"_s;
const QString kOrdre = u"FrmDetailDonnees:DetermineNoOrdreArticle"_s;

constexpr int16_t kFichierEmissions = 43;
constexpr int16_t kFichierArticles = 44;
constexpr int kLongueurCode = 8;

using A = db::TBtrBuf044;

// The cell a page control gives, or nothing when the line writes no cell.
std::optional<QString> celluleDuControle(Frm_Main& main, int16_t page, const LigneCarte& ligne) {
    QWidget* controle = records::controleDe(main, page, ligne);
    switch (ligne.controle) {
    case Controle::Texte:
        if (ligne.conversion == Conversion::DateGmt) {
            return std::nullopt;
        }
        return static_cast<platform::controls::TextBox*>(controle)->Text();
    case Controle::TexteRiche:
        return static_cast<platform::controls::RichTextBox*>(controle)->Text();
    case Controle::Case:
        return records::cellOfCheckValue(
            static_cast<platform::controls::CheckBox*>(controle)->Value());
    case Controle::Liste:
        return QString::number(static_cast<platform::controls::ComboBox*>(controle)->ListIndex());
    case Controle::Date:
        return records::dayCellOf(static_cast<platform::controls::DTPicker*>(controle)->Value(),
                                  common::DateVb::now());
    case Controle::Heure:
        return records::timeCellOf(static_cast<platform::controls::DTPicker*>(controle)->Value(),
                                   common::DateVb::now());
    case Controle::Option:
        for (size_t k = 0; k < main.OptionEmissionImageTaille.size(); ++k) {
            if (main.OptionEmissionImageTaille[k]->isChecked()) {
                return QString::number(k);
            }
        }
        return std::nullopt;
    case Controle::SliderVertical:
    case Controle::SliderHorizontal:
        return QString::number(static_cast<Slider*>(controle)->Value());
    case Controle::Aucun:
        break;
    }
    return std::nullopt;
}

// Copies the page into row `ligne` of its grid; each cell is one step.
void pageVersLigne(common::ErrorScope& scope, Frm_Main& main, int16_t page, FpSpread& grille,
                   int32_t ligne) {
    for (const LigneCarte& l : records::carte(page)) {
        if (l.ordre == 0 || l.colonne == 0) {
            continue;
        }
        if (l.conversion == Conversion::DernierePublication) {
            scope.step([&] {
                grille.setCellText(l.colonne, ligne, QString());
                grille.setCellText(l.colonne + 1, ligne, QString());
                const auto moment = records::lastPublicationCells(
                    static_cast<platform::controls::TextBox*>(records::controleDe(main, page, l))
                        ->Text());
                if (moment) {
                    grille.setCellText(l.colonne, ligne, moment->first);
                    grille.setCellText(l.colonne + 1, ligne, moment->second);
                }
            });
            continue;
        }
        scope.step([&] {
            if (const auto cellule = celluleDuControle(main, page, l)) {
                grille.setCellText(l.colonne, ligne, *cellule);
            }
        });
    }
}

// False when the episode page names a show that is no longer in the file, after telling the
// user, or when the show could not be read; an episode page without a show passes.
bool emissionPresente(common::ErrorScope& scope, Frm_Main& main, int16_t NoZone, int32_t station) {
    const QString emissionId =
        common::trimBlanks(main.TexteArticle[article::texte::CodeEmission]->Text());
    if (emissionId.isEmpty()) {
        return true;
    }
    db::PbSBtrCle = emissionId;
    db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, kFichierEmissions, station, kMenuSave);
    const int16_t status = db::PbIBtrStatus;
    if (status == st::KeyNotFound) {
        scope.step([&] {
            static_cast<void>(Lib_Public::Question(u"L'émission de cet article n'existe plus."_s,
                                                   &main, mb::vbExclamation, main.windowTitle()));
        });
        return false;
    }
    if (status != st::Success) {
        db::reportUnlessReported(NoZone, kFichierEmissions, emissionId, kMenuSave);
        return false;
    }
    return true;
}

// Begins, ends or aborts the transaction of a show's save; a failure is reported.
bool showTransaction(int16_t NoZone, int32_t station, int16_t operation) {
    db::BTRieve(NoZone, operation, db::PbSBtrCle, 0, kFichierEmissions, station, kMenuSave);
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kFichierEmissions, db::PbSBtrCle, kMenuSave);
        return false;
    }
    return true;
}

} // namespace

// Asks whether a record deleted since its page was filled is made again. No: the page and its
// row go, and the page's flag is cleared, as nothing is left to save.
bool FrmDetailDonnees::recreer(Frm_Main& main, int16_t Idx, FpSpread& grille,
                               const QString& CodeId) {
    common::ErrorScope scope(kMenuSave);
    const int32_t reponse = scope.step(
        [&] {
            return Lib_Public::Question(
                u"Cette fiche a été supprimée sur un autre poste. La recréer ?"_s, &main,
                mb::vbYesNo + mb::vbQuestion, main.windowTitle());
        },
        int32_t{mb::vbNo});
    if (reponse == mb::vbYes) {
        return true;
    }
    scope.step([&] { records::retirerLigneDuCode(grille, CodeId); });
    viderPage(Idx);
    return false;
}

// Longer than an adapter should be: each step may end the save, and the page's flag and cells
// change only once the record is written.
bool FrmDetailDonnees::MenuSave(int16_t NoZone, int16_t Idx, QString& CodeId) {
    program::entryReached(u"FrmDetailDonnees:MenuSave");
    if (MenuSaveStub::active()) {
        return MenuSaveStub::call(NoZone, Idx, CodeId);
    }
    if (Idx != 0 && Idx != 1) {
        return false;
    }
    common::ErrorScope scope(kMenuSave);
    Frm_Main& main = *Frm_Main::instance();
    FpSpread& grille = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});
    const bool nouveau = common::trimBlanks(CodeId).isEmpty();
    const int32_t ligne = rowToSave(scope, main, NoZone, station, Idx, CodeId);
    if (ligne == 0) {
        return false;
    }
    // An episode is written only under a show that exists: one deleted since the page was
    // filled would leave it under no show, seen from none.
    if (Idx == 1 && !emissionPresente(scope, main, NoZone, station)) {
        return false;
    }
    // An episode without an order number goes after the show's last one.
    if (Idx == 1 &&
        common::trimBlanks(main.TexteArticle[article::texte::Ordre]->Text()).isEmpty()) {
        scope.step([&] {
            const QString emissionId = Lib_Public::Calibre(
                main.TexteArticle[article::texte::CodeEmission]->Text(), u" "_s, kLongueurCode);
            main.TexteArticle[article::texte::Ordre]->setText(
                DetermineNoOrdreArticle(emissionId, NoZone, station));
        });
    }
    pageVersLigne(scope, main, Idx, grille, ligne);
    // A show and its image record are written together or not at all; inside a transaction
    // already open they are that transaction's, committed with it.
    const bool ownTransaction = Idx == 0 && !db::PbBBtrTransaction;
    if (ownTransaction && !showTransaction(NoZone, station, op::BeginTransaction)) {
        return false;
    }
    const RecordWrite ecriture = writeRecord(NoZone, station, Idx, ligne, nouveau, CodeId);
    bool written = ecriture == RecordWrite::Written;
    if (written && Idx == 0) {
        SaveRecordImage(NoZone, static_cast<int16_t>(station), CodeId, ligne);
        // Its failure was reported: the show's write goes with it.
        written = db::PbIBtrStatus == st::Success;
    }
    if (ownTransaction &&
        !showTransaction(NoZone, station, written ? op::EndTransaction : op::AbortTransaction)) {
        return false;
    }
    if (!written) {
        return ecriture == RecordWrite::LeftDeleted;
    }
    (Idx == 0 ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie) = false;
    scope.step(
        [&] { records::cellulesAffichees(Idx) = records::cellulesDeLaLigne(grille, ligne); });
    return true;
}

// The new code and the row are taken together: a failure of either leaves the page's code.
int32_t FrmDetailDonnees::rowToSave(common::ErrorScope& scope, Frm_Main& main, int16_t NoZone,
                                    int32_t station, int16_t Idx, QString& CodeId) {
    // A new row for a record without a code, or for a code that no row holds (the page still
    // shows a record gone from the grid); never the header row.
    FpSpread& grille = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    const QString prefixe = Idx == 0 ? u"POD"_s : u"ART"_s;
    const bool nouveau = common::trimBlanks(CodeId).isEmpty();
    QString code = CodeId;
    if (nouveau) {
        const QString suite = scope.step(
            [&] {
                return db::DetermineNouveauCode(NoZone, station, prefixe, u"00001"_s, u"ZZZZZ"_s,
                                                Idx == 0 ? kFichierEmissions : kFichierArticles);
            },
            QString());
        if (suite.isEmpty()) {
            return 0;
        }
        code = prefixe + suite;
    }
    const int32_t ligne = scope.step(
        [&] {
            const int32_t trouvee = nouveau ? 0 : records::ligneDuCode(grille, code);
            return trouvee != 0 ? trouvee : records::ajouterLigne(grille);
        },
        int32_t{0});
    if (ligne == 0) {
        return 0;
    }
    CodeId = code;
    if (nouveau) {
        scope.step([&] {
            (Idx == 0 ? main.TexteEmission[emission::texte::Code]
                      : main.TexteArticle[article::texte::Code])
                ->setText(CodeId);
        });
    }
    return ligne;
}

// Longer than an adapter should be: the update, the insert of a record gone meanwhile and the
// merge of a record saved elsewhere share one status and one report.
FrmDetailDonnees::RecordWrite FrmDetailDonnees::writeRecord(int16_t NoZone, int32_t station,
                                                            int16_t Idx, int32_t ligne,
                                                            bool nouveau, const QString& CodeId) {
    Frm_Main& main = *Frm_Main::instance();
    FpSpread& grille = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    const int16_t fichier = Idx == 0 ? kFichierEmissions : kFichierArticles;
    db::RecordBuffer& tampon = Idx == 0 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                        : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
    // Only the columns changed on the page since it was filled go over the record as stored,
    // so what the publication wrote meanwhile stays. When another process saved the record
    // between the read and the write, the same columns go over its record as it now is; a page
    // not filled from this record cannot say what it changed, and writes nothing then.
    const QStringList& avant = records::cellulesAffichees(Idx);
    const QStringList colonnesAvant =
        !avant.isEmpty() && avant.first() == CodeId ? avant : QStringList();
    db::ReapplyChanges reappliquer;
    if (!colonnesAvant.isEmpty()) {
        reappliquer = [&] { TransfertGrid2File(Idx, ligne, colonnesAvant); };
    }
    db::PbSBtrCle = CodeId;
    db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, fichier, station, kMenuSave);
    int16_t recherche = db::PbIBtrStatus;
    if (recherche == st::Success) {
        TransfertGrid2File(Idx, ligne, colonnesAvant);
        db::PbSBtrCle = CodeId;
        db::BTRieve(NoZone, op::Update, db::PbSBtrCle, 0, fichier, station, kMenuSave, reappliquer);
        // Deleted between the read and the write: as if the read had not found it.
        if (db::PbIBtrStatus == st::KeyNotFound) {
            recherche = st::KeyNotFound;
        }
    }
    if (recherche == st::KeyNotFound) {
        // A code that is no longer in the file: the record was deleted since the page showed
        // it, here or on another station. It is made again only when the user says so.
        if (!nouveau && !recreer(main, Idx, grille, CodeId)) {
            return RecordWrite::LeftDeleted;
        }
        tampon.clear();
        TransfertGrid2File(Idx, ligne);
        db::PbSBtrCle = QString(kLongueurCode, u' ');
        db::BTRieve(NoZone, op::Insert, db::PbSBtrCle, 0, fichier, station, kMenuSave);
    } else if (recherche != st::Success) {
        db::reportUnlessReported(NoZone, fichier, db::PbSBtrCle, kMenuSave);
        return RecordWrite::Failed;
    }
    if (db::PbIBtrStatus != st::Success) {
        // Nothing was written: the page keeps its changes and its flag.
        db::reportUnlessReported(NoZone, fichier, db::PbSBtrCle, kMenuSave);
        return RecordWrite::Failed;
    }
    return RecordWrite::Written;
}

void FrmDetailDonnees::TransfertGrid2File(int16_t Idx, int32_t NoLig, const QStringList& Avant) {
    common::ErrorScope scope(kTransfert);
    if (Idx != 0 && Idx != 1) {
        return;
    }
    Frm_Main& main = *Frm_Main::instance();
    FpSpread& grille = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    db::RecordBuffer& b = Idx == 0 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                   : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
    const RowRecord kind = Idx == 0 ? RowRecord::Show : RowRecord::Episode;
    scope.step([&] { grille.setRow(NoLig); });
    const QStringList cellules =
        scope.step([&] { return records::cellulesDeLaLigne(grille, NoLig); }, QStringList());
    const records::RowIntoRecord resultat =
        records::recordFromRow(kind, cellules, Avant, b, common::DateVb::now());
    scope.step([&] { records::writeChangedCells(grille, NoLig, cellules, resultat.cells); });
    for (const common::Error& e : resultat.errors) {
        scope.report(e);
    }
    scope.step([&] { grille.setColumn(records::lastColumnRead(kind)); });
}

QString FrmDetailDonnees::DetermineNoOrdreArticle(const QString& EmissionId, int16_t NoZone,
                                                  int32_t NoStation) {
    common::ErrorScope scope(kOrdre);
    const records::ShowEpisodeKeys cles = records::showEpisodeKeys(EmissionId);
    db::PbSBtrCle = cles.last;
    scope.step([&] {
        db::BTRieve(NoZone, op::GetLessOrEqual, db::PbSBtrCle, 1, kFichierArticles, NoStation,
                    kOrdre);
    });
    const int16_t status = db::PbIBtrStatus;
    std::optional<QString> dernier;
    // Not below the show's first possible key: the show's last episode.
    if (status == st::Success && !db::keyPastEnd(cles.first, db::PbSBtrCle)) {
        dernier = db::PbTBtrBuf044.text(A::Ordre);
    } else if (status != st::Success && status != st::EndOfFile) {
        // This report carries the record window's caption as its caller.
        db::reportUnlessReported(NoZone, kFichierArticles, db::PbSBtrCle, windowTitle());
    }
    return scope.step([&] { return records::nextEpisodeOrder(dernier); }, u"00001"_s);
}
