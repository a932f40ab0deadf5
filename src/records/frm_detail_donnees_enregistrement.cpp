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
#include "records/frm_detail_donnees.h"
#include "records/grid_cells.h"
#include "records/lignes_grille.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;
using records::Controle;
using records::Conversion;
using records::LigneCarte;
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
// Key 1 of the episodes is 21 characters: show code, order and track code.
constexpr int kSuiteCleArticle = 13;

// How a cell becomes its field.
// Two columns are prepared first: the port keeps only its number, a blank day is today.
enum class Preparation : uint8_t { Rien, Port, DateOuAujourdhui };
using Vers = records::VersChamp;
struct Colonne {
    int32_t colonne;
    const db::Field* champ;
    Vers vers;
    Preparation avant = Preparation::Rien;
};

using S = db::TBtrBuf043;
const Colonne kEmission[] = {
    {1, &S::Id, Vers::Texte},
    {2, &S::Libelle, Vers::Texte},
    {3, &S::Sujet, Vers::Texte},
    {4, &S::Publier, Vers::Coche},
    {5, &S::Description, Vers::Texte},
    {6, &S::Lien, Vers::Texte},
    {7, &S::DateAPublier, Vers::Texte},
    {8, &S::HeureAPublier, Vers::Texte},
    {9, &S::FTPServeur, Vers::Texte},
    {10, &S::FTPUser, Vers::Texte},
    {11, &S::FTPPW, Vers::Texte},
    {12, &S::FTPDossier, Vers::Texte},
    {13, &S::FTPCnx, Vers::Nombre},
    {14, &S::WebMaster, Vers::Texte},
    {15, &S::Copyright, Vers::Texte},
    {16, &S::Editeur, Vers::Texte},
    {17, &S::Categorie, Vers::Texte},
    {18, &S::Domaine, Vers::Texte},
    {19, &S::IdxLangue, Vers::Nombre},
    {20, &S::IdxEncodage, Vers::Nombre},
    {21, &S::Journaliste, Vers::Texte},
    {34, &S::FluxStandard, Vers::Coche},
    {35, &S::FluxSpecifique, Vers::Texte},
    {36, &S::PublierSon, Vers::Coche},
    {37, &S::FormatFichierSon, Vers::Texte},
    {38, &S::FTPNoPort, Vers::Texte, Preparation::Port},
};

using A = db::TBtrBuf044;
const Colonne kArticle[] = {
    {1, &A::Id, Vers::Texte},
    {5, &A::IdEmission, Vers::Texte},
    {2, &A::Ordre, Vers::Texte},
    {6, &A::IdMorceau, Vers::Texte},
    {3, &A::Libelle, Vers::Texte},
    {4, &A::Sujet, Vers::Texte},
    {7, &A::Description, Vers::Texte},
    {8, &A::Lien, Vers::Texte},
    {9, &A::DateAPublier, Vers::Texte, Preparation::DateOuAujourdhui},
    {10, &A::HeureAPublier, Vers::Texte},
    {20, &A::FichierLocal, Vers::Texte},
    {21, &A::NomURL, Vers::Texte},
    {22, &A::IdxType, Vers::Nombre},
    {23, &A::FormatSon, Vers::Texte},
    {24, &A::FrequenceSon, Vers::Nombre},
    {25, &A::BitRate, Vers::Nombre},
    {11, &A::Auteur, Vers::Texte},
    {13, &A::URL, Vers::Texte},
    {14, &A::Commentaires, Vers::Texte},
    {12, &A::Source, Vers::Texte},
    {15, &A::Categorie, Vers::Texte},
    {16, &A::Domaine, Vers::Texte},
    {17, &A::LienPermanent, Vers::Nombre},
    {18, &A::GUID, Vers::Texte},
    {19, &A::Journaliste, Vers::Texte},
    {27, &A::Publier, Vers::Coche},
    {34, &A::SonPublie, Vers::Coche},
    {28, &A::TailleFichierSon, Vers::Nombre},
    {29, &A::FluxStandard, Vers::Coche},
    {30, &A::FluxSpecifique, Vers::Texte},
    {31, &A::Publication, Vers::Texte},
    {32, &A::DatePublication, Vers::Texte},
    {33, &A::HeurePublication, Vers::Texte},
};

// The current moment as a record stamp.
QString horodatage() {
    return Lib_Public::Date2StringEx(common::DateVb::now(), u"YYYYMMDDhhmmss"_s);
}

QString deuxChiffres(int valeur) {
    return Lib_Public::N2S(valeur, 2, 0, u"0"_s);
}

// A picker's day as "YYYYMMDD", today when it holds none.
QString jourDe(const platform::controls::DTPicker& picker) {
    const auto valeur = picker.Value();
    return Lib_Public::D2S(valeur ? common::DateVb::fromQDateTime(*valeur) : common::DateVb::now());
}

// A picker's time of day as "HHMMSS", the current time when it holds none.
QString heureDe(const platform::controls::DTPicker& picker) {
    const auto valeur = picker.Value();
    const QTime t = valeur ? valeur->time() : common::DateVb::now().toQTime();
    return deuxChiffres(t.hour()) + deuxChiffres(t.minute()) + deuxChiffres(t.second());
}

// The episode page's last publication ("dd/MM/yyyy HH:MM:SS", the time optional) as its day
// and time cells; nothing when the text is not a date.
std::optional<std::pair<QString, QString>> dernierePublication(const QString& texte) {
    const QString t = common::trimBlanks(texte);
    for (const QString& format : {u"d/M/yyyy H:m:s"_s, u"d/M/yyyy H:m"_s, u"d/M/yyyy"_s}) {
        const QDateTime moment = QDateTime::fromString(t, format);
        if (moment.isValid()) {
            return std::pair{moment.toString(u"yyyyMMdd"_s), moment.toString(u"HHmmss"_s)};
        }
    }
    return std::nullopt;
}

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
        return static_cast<platform::controls::CheckBox*>(controle)->Value() == 1 ? u"1"_s : u"0"_s;
    case Controle::Liste:
        return QString::number(static_cast<platform::controls::ComboBox*>(controle)->ListIndex());
    case Controle::Date:
        return jourDe(*static_cast<platform::controls::DTPicker*>(controle));
    case Controle::Heure:
        return heureDe(*static_cast<platform::controls::DTPicker*>(controle));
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
                const auto moment = dernierePublication(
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

void versChamp(db::RecordBuffer& b, const Colonne& c, const QString& cellule) {
    records::setField(b, *c.champ, c.vers,
                      c.avant == Preparation::Port
                          ? QString::number(common::toInt32(common::leadingNumber(cellule)))
                          : cellule);
}

// False when the episode page names a show that is no longer in the file, after telling the
// user, or when the show could not be read; an episode page without a show passes.
bool emissionPresente(common::ErrorScope& scope, Frm_Main& main, int16_t NoZone, int32_t station) {
    const QString emissionId = common::trimBlanks(main.TexteArticle[3]->Text());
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
    const bool emission = Idx == 0;
    FpSpread& grille = *(emission ? main.fpSpreadEmission : main.fpSpreadArticle);
    const int16_t fichier = emission ? kFichierEmissions : kFichierArticles;
    db::RecordBuffer& tampon = emission ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                        : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
    bool& modifie = emission ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie;
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});

    // The row: a new one for a record without a code, or for a code that no row holds (the
    // page still shows a record gone from the grid); never the header row.
    const QString prefixe = emission ? u"POD"_s : u"ART"_s;
    const bool nouveau = common::trimBlanks(CodeId).isEmpty();
    QString code = CodeId;
    if (nouveau) {
        const QString suite = scope.step(
            [&] {
                return db::DetermineNouveauCode(NoZone, station, prefixe, u"00001"_s, u"ZZZZZ"_s,
                                                fichier);
            },
            QString());
        if (suite.isEmpty()) {
            return false;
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
        return false;
    }
    CodeId = code;
    if (nouveau) {
        scope.step(
            [&] { (emission ? main.TexteEmission[0] : main.TexteArticle[0])->setText(CodeId); });
    }

    // An episode is written only under a show that exists: one deleted since the page was
    // filled would leave it under no show, seen from none.
    if (!emission && !emissionPresente(scope, main, NoZone, station)) {
        return false;
    }

    // An episode without an order number goes after the show's last one.
    if (!emission && common::trimBlanks(main.TexteArticle[4]->Text()).isEmpty()) {
        scope.step([&] {
            const QString emissionId =
                Lib_Public::Calibre(main.TexteArticle[3]->Text(), u" "_s, kLongueurCode);
            main.TexteArticle[4]->setText(DetermineNoOrdreArticle(emissionId, NoZone, station));
        });
    }

    pageVersLigne(scope, main, Idx, grille, ligne);

    // The record: only the columns changed on the page since it was filled go over the record
    // as stored, so what the publication wrote meanwhile stays. When another process saved the
    // record between the read and the write, the same columns go over its record as it now is;
    // a page not filled from this record cannot say what it changed, and writes nothing then.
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
            return true;
        }
        tampon.clear();
        TransfertGrid2File(Idx, ligne);
        db::PbSBtrCle = QString(kLongueurCode, u' ');
        db::BTRieve(NoZone, op::Insert, db::PbSBtrCle, 0, fichier, station, kMenuSave);
    } else if (recherche != st::Success) {
        db::reportUnlessReported(NoZone, fichier, db::PbSBtrCle, kMenuSave);
        return false;
    }
    if (db::PbIBtrStatus != st::Success) {
        // Nothing was written: the page keeps its changes and its flag.
        db::reportUnlessReported(NoZone, fichier, db::PbSBtrCle, kMenuSave);
        return false;
    }
    if (emission) {
        SaveRecordImage(NoZone, static_cast<int16_t>(station), CodeId, ligne);
    }
    modifie = false;
    scope.step(
        [&] { records::cellulesAffichees(Idx) = records::cellulesDeLaLigne(grille, ligne); });
    return true;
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
    scope.step([&] { grille.setRow(NoLig); });
    const std::span<const Colonne> colonnes =
        Idx == 0 ? std::span<const Colonne>(kEmission) : std::span<const Colonne>(kArticle);
    for (const Colonne& c : colonnes) {
        scope.step([&] {
            grille.setColumn(c.colonne);
            if (c.avant == Preparation::DateOuAujourdhui &&
                common::trimBlanks(grille.cellText(c.colonne, NoLig)).isEmpty()) {
                grille.setCellText(c.colonne, NoLig, Lib_Public::D2S(common::DateVb::now()));
            }
            const QString cellule = grille.cellText(c.colonne, NoLig);
            // A column that the page left as it was filled keeps the stored field.
            if (c.colonne <= Avant.size() && Avant.at(c.colonne - 1) == cellule) {
                return;
            }
            versChamp(b, c, cellule);
        });
    }
    if (Idx == 1) {
        scope.step([&] {
            if (common::leadingNumber(b.text(A::DateCreation)) == 0) {
                b.setText(A::DateCreation, horodatage());
            }
        });
        scope.step([&] { b.setText(A::DateModification, horodatage()); });
    }
}

QString FrmDetailDonnees::DetermineNoOrdreArticle(const QString& EmissionId, int16_t NoZone,
                                                  int32_t NoStation) {
    common::ErrorScope scope(kOrdre);
    QString resultat = u"00001"_s;
    const QString bas = EmissionId + QString(kSuiteCleArticle, QChar(0));
    db::PbSBtrCle = EmissionId + QString(kSuiteCleArticle, QChar(0xFF));
    scope.step([&] {
        db::BTRieve(NoZone, op::GetLessOrEqual, db::PbSBtrCle, 1, kFichierArticles, NoStation,
                    kOrdre);
    });
    const int16_t status = db::PbIBtrStatus;
    if (status == st::Success) {
        // Not below the show's first possible key: the show's last episode.
        if (!db::keyPastEnd(bas, db::PbSBtrCle)) {
            scope.step([&] {
                const double ordre = common::leadingNumber(db::PbTBtrBuf044.text(A::Ordre));
                resultat = Lib_Public::N2S(ordre + 1, 5, 0, u"0"_s);
            });
        }
    } else if (status != st::EndOfFile) {
        // This report carries the record window's caption as its caller.
        db::reportUnlessReported(NoZone, kFichierArticles, db::PbSBtrCle, windowTitle());
    }
    return resultat;
}
