// The row display: a grid row copied into the page beside its grid, by the page map.
#include <QRadioButton>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "look/slider.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "records/carte_detail.h"
#include "records/lignes_grille.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
using platform::controls::CheckBox;
using platform::controls::ComboBox;
using platform::controls::DTPicker;
using platform::controls::RichTextBox;
using platform::controls::TextBox;
using records::Controle;
using records::Conversion;
using records::LigneCarte;

namespace {

// The number a cell begins with, rounded half to even.
int32_t nombre(const QString& cellule) {
    return common::toInt32(common::leadingNumber(cellule));
}

// Sets a list's choice; what the list refuses leaves its choice and is not reported.
void choisirSansErreur(ComboBox& liste, const QString& cellule) {
    try {
        liste.setListIndex(nombre(cellule));
    } catch (...) {
        // The list keeps its previous choice.
    }
}

void choisirOuDefaut(ComboBox& liste, const QString& cellule, int16_t defaut) {
    choisirSansErreur(liste, cellule);
    if (liste.ListIndex() < 0) {
        choisirSansErreur(liste, QString::number(defaut));
    }
}

// Today with the cell's time of day.
QDateTime heureDuJour(const QString& cellule) {
    return common::DateVb::now()
        .dateOnly()
        .addSeconds(records::secondesDuJour(cellule))
        .toQDateTime();
}

// The last publication: the day of column 32 and the time of column 33, empty without a day.
QString dernierePublication(const QString& jour, const QString& heure) {
    if (common::trimBlanks(jour).isEmpty()) {
        return {};
    }
    const auto momentDuJour = common::DateVb::fromSeconds(records::secondesDuJour(heure));
    return Lib_Public::Date2StringEx(Lib_Public::S2D(jour), Lib_Public::PbSFormatDate) + u' ' +
           Lib_Public::Date2StringEx(momentDuJour.value_or(common::DateVb()),
                                     Lib_Public::PbSFormatHeure);
}

// The image size options: the first selected one decides whether the lock box and the sliders
// may be used (free dimensions only).
void activerTailleImage(Frm_Main& main) {
    const auto& options = main.OptionEmissionImageTaille;
    std::optional<bool> libre;
    for (size_t k = 0; k < options.size() && !libre; ++k) {
        if (options[k]->isChecked()) {
            libre = k == 2;
        }
    }
    if (!libre) {
        return;
    }
    main.CheckEmission[1]->setEnabled(*libre);
    main.SliderEmissionImageHorizontal->LetEnabled(*libre);
    main.SliderEmissionImageVertical->LetEnabled(*libre);
}

} // namespace

void Frm_Main::AfficherDetailDonnees(int16_t Idx, int32_t NoLig, const QString& SubAppelant) {
    program::entryReached(u"Frm_Main:AfficherDetailDonnees");
    AfficherDetailDonneesObserver::notify(Idx, NoLig, SubAppelant);
    const QString chaine = SubAppelant + u":Frm_Main:AfficherDetailDonnees"_s;
    common::ErrorScope scope(chaine, -1);
    // The header row holds no record.
    if (NoLig < 1) {
        return;
    }
    // What filling the show page does to the episode page's lists (the options window, loaded
    // for an empty pattern, refills them) is no edit of the episode.
    const bool articleAvant = PbBArticleModifie;
    QString code;
    if (Idx == 0 || Idx == 1) {
        const platform::controls::FpSpread* grille = Idx == 0 ? fpSpreadEmission : fpSpreadArticle;
        code = scope.step([&] { return grille->cellText(1, NoLig); }, QString());
    }
    scope.step([&] { InitDetailDonnees(Idx, NoLig, code, chaine); });
    if (Idx != 0) {
        return;
    }
    // The episode page follows the show: its change handler reloads the episode grid. The
    // page it leaves keeps its modified flag as it was: nothing was edited on it.
    if (common::trimBlanks(TexteEmission[0]->Text()).isEmpty()) {
        scope.step([&] { TexteArticle[3]->setText(QString()); });
        PbBArticleModifie = articleAvant;
        return;
    }
    scope.step([&] { AfficherDetailDonnees(1, NoLig, u"Frm_Main:AfficherDetailDonnees"_s); });
    const bool articleModifie = PbBArticleModifie;
    // Emptied first so that the handler runs even for the code already there.
    scope.step([&] { TexteArticle[3]->setText(QString()); });
    scope.step([&] { TexteArticle[3]->setText(TexteEmission[0]->Text()); });
    PbBArticleModifie = articleModifie;
}

void Frm_Main::InitDetailDonnees(int16_t Idx, int32_t NoLig, const QString& Code,
                                 const QString& SubAppelant) {
    const QString chaine = SubAppelant + u":Frm_Main:InitDetailDonnees"_s;
    common::ErrorScope scope(chaine, -1);
    if ((Idx != 0 && Idx != 1) || NoLig < 1) {
        return;
    }
    const auto page = static_cast<size_t>(Idx);
    PbTInitDetail[page].EnCours = true;
    PbTInitDetail[page].NoLigne = NoLig;
    PbLNoLigneCourante[page] = NoLig;
    const platform::controls::FpSpread* grille = Idx == 0 ? fpSpreadEmission : fpSpreadArticle;

    const QStringList cellules = records::cellulesDeLaLigne(*grille, NoLig);
    scope.step([&] { records::cellulesAffichees(Idx) = cellules; });
    const auto cellule = [&](int16_t colonne) {
        return colonne >= 1 && colonne <= cellules.size() ? cellules.at(colonne - 1) : QString();
    };

    for (const LigneCarte& ligne : records::carte(Idx)) {
        if (ligne.ordre == 0) {
            continue;
        }
        const QString texte = cellule(ligne.colonne);
        QWidget* controle = records::controleDe(*this, Idx, ligne);
        scope.step([&] {
            switch (ligne.conversion) {
            case Conversion::Texte:
                if (ligne.controle == Controle::TexteRiche) {
                    static_cast<RichTextBox*>(controle)->setText(texte);
                } else {
                    static_cast<TextBox*>(controle)->setText(texte);
                }
                break;
            case Conversion::Coche:
                static_cast<CheckBox*>(controle)->setValue(texte == u"1"_s ? 1 : 0);
                break;
            case Conversion::Nombre:
                switch (ligne.controle) {
                case Controle::Case:
                    static_cast<CheckBox*>(controle)->setValue(nombre(texte));
                    break;
                case Controle::Option: {
                    const int32_t n = nombre(texte);
                    if (n < 0 || n >= static_cast<int32_t>(OptionEmissionImageTaille.size())) {
                        common::raise(340, u"Control array element '%1' doesn't exist"_s.arg(n));
                    }
                    OptionEmissionImageTaille.at(static_cast<size_t>(n))->setChecked(true);
                    break;
                }
                case Controle::SliderVertical:
                case Controle::SliderHorizontal:
                    static_cast<Slider*>(controle)->LetValue(nombre(texte));
                    break;
                default:
                    break;
                }
                break;
            case Conversion::ListeDefaut:
                choisirOuDefaut(*static_cast<ComboBox*>(controle), texte, ligne.defaut);
                break;
            case Conversion::Liste:
                static_cast<ComboBox*>(controle)->setListIndex(nombre(texte));
                break;
            case Conversion::ListeSansErreur:
                choisirSansErreur(*static_cast<ComboBox*>(controle), texte);
                break;
            case Conversion::DateOuMaintenant:
                static_cast<DTPicker*>(controle)->setValue(
                    (texte.isEmpty() ? common::DateVb::now() : Lib_Public::S2D(texte))
                        .toQDateTime());
                break;
            case Conversion::HeureDuJour:
                static_cast<DTPicker*>(controle)->setValue(heureDuJour(texte));
                break;
            case Conversion::ModeleParDefaut:
                static_cast<TextBox*>(controle)->setText(
                    texte.isEmpty() ? FrmSetup::instance()->TexteEmissionFormatSon->Text() : texte);
                break;
            case Conversion::DateGmt:
                if (Idx == 0) {
                    CommandEmission_Click(1);
                } else {
                    CommandArticle_Click(2);
                }
                break;
            case Conversion::Son:
                InitDetailDonneesSon(Idx, NoLig, Code, chaine);
                break;
            case Conversion::DernierePublication:
                static_cast<TextBox*>(controle)->setText(
                    dernierePublication(texte, cellule(static_cast<int16_t>(ligne.colonne + 1))));
                break;
            case Conversion::NonAffiche:
                break;
            }
        });
        if (ligne.controle == Controle::Option) {
            scope.step([&] { activerTailleImage(*this); });
        }
        if (ligne.controle == Controle::SliderHorizontal && CheckEmission[1]->Value() == 1) {
            // The sliders keep the image's proportions.
            scope.step([&] { ScrollTailleImage(2); });
            scope.step([&] { ScrollTailleImage(1); });
        }
    }
    (Idx == 0 ? PbBEmissionModifiee : PbBArticleModifie) = false;
    PbTInitDetail[page].EnCours = false;
}

void Frm_Main::highlightPageRecord(int16_t Idx) {
    if (Idx != 0 && Idx != 1) {
        return;
    }
    platform::controls::FpSpread* grille = Idx == 0 ? fpSpreadEmission : fpSpreadArticle;
    const QString code =
        common::trimBlanks((Idx == 0 ? TexteEmission[0] : TexteArticle[0])->Text());
    // A page without a code holds a record not yet saved: no row shows it.
    int32_t ligne = 0;
    // A grid not yet laid out has no code column to look in.
    if (!code.isEmpty() && grille->columnCount() >= 1) {
        for (int32_t r = 1; r <= grille->rowCount(); ++r) {
            if (common::trimBlanks(grille->cellText(1, r)) == code) {
                ligne = r;
                break;
            }
        }
    }
    grille->highlightRow(ligne);
}

void Frm_Main::highlightPageRecords() {
    highlightPageRecord(0);
    highlightPageRecord(1);
}
