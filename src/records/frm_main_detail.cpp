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
#include "records/page_controls.h"
#include "records/page_values.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
using platform::controls::CheckBox;
using platform::controls::ComboBox;
using platform::controls::DTPicker;
using platform::controls::RichTextBox;
using platform::controls::TextBox;
using records::ControlKind;
using records::Conversion;
using records::PageMapLine;

namespace {

// Sets a list's choice; what the list refuses leaves its choice and is not reported.
void choisirSansErreur(ComboBox& liste, const QString& cellule) {
    common::ErrorScope scope(u"Frm_Main:choisirSansErreur"_s);
    // The list keeps its previous choice.
    scope.ignoring([&] { liste.setListIndex(records::numberOfCell(cellule)); });
}

void choisirOuDefaut(ComboBox& liste, const QString& cellule, int16_t defaut) {
    choisirSansErreur(liste, cellule);
    if (liste.ListIndex() < 0) {
        choisirSansErreur(liste, QString::number(defaut));
    }
}

// The cell of column `colonne` of the row shown, column 1 first; empty past the row.
QString cellAt(const QStringList& cellules, int32_t colonne) {
    return colonne >= 1 && colonne <= cellules.size() ? cellules.at(colonne - 1) : QString();
}

// A number cell into a check box, an image size option or a slider.
void showNumber(Frm_Main& main, const PageMapLine& ligne, QWidget* controle, const QString& texte) {
    const int32_t n = records::numberOfCell(texte);
    switch (ligne.control) {
    case ControlKind::CheckBox:
        static_cast<CheckBox*>(controle)->setValue(n);
        break;
    case ControlKind::Option:
        if (n < 0 || n >= static_cast<int32_t>(main.OptionEmissionImageTaille.size())) {
            common::raise(340, u"Control array element '%1' doesn't exist"_s.arg(n));
        }
        main.OptionEmissionImageTaille.at(static_cast<size_t>(n))->setChecked(true);
        break;
    case ControlKind::SliderVertical:
    case ControlKind::SliderHorizontal:
        static_cast<Slider*>(controle)->LetValue(n);
        break;
    default:
        break;
    }
}

// Where the line's value comes from: the row's cells, or a step of the fill.
struct RowOnPage {
    Frm_Main& main;
    int16_t Idx;
    int32_t NoLig;
    const QString& Code;
    const QString& chaine;
    const QStringList& cellules;
};

// Puts the line's cell into its control, or runs the fill's step that the line stands for.
void showLine(const RowOnPage& a, const PageMapLine& ligne) {
    const QString texte = cellAt(a.cellules, ligne.column);
    QWidget* controle = records::controlOf(a.main, a.Idx, ligne);
    const common::DateVb now = common::DateVb::now();
    switch (ligne.conversion) {
    case Conversion::Text:
        if (ligne.control == ControlKind::RichText) {
            static_cast<RichTextBox*>(controle)->setText(texte);
        } else {
            static_cast<TextBox*>(controle)->setText(texte);
        }
        break;
    case Conversion::Tick:
        static_cast<CheckBox*>(controle)->setValue(records::tickedByCell(texte) ? 1 : 0);
        break;
    case Conversion::Number:
        showNumber(a.main, ligne, controle, texte);
        break;
    case Conversion::ListOrDefault:
        choisirOuDefaut(*static_cast<ComboBox*>(controle), texte, ligne.defaultItem);
        break;
    case Conversion::List:
        static_cast<ComboBox*>(controle)->setListIndex(records::numberOfCell(texte));
        break;
    case Conversion::ListQuiet:
        choisirSansErreur(*static_cast<ComboBox*>(controle), texte);
        break;
    case Conversion::DateOrNow:
        static_cast<DTPicker*>(controle)->setValue(records::dayOfCell(texte, now).toQDateTime());
        break;
    case Conversion::TimeOfDay:
        static_cast<DTPicker*>(controle)->setValue(
            records::timeOfDayOfCell(texte, now).toQDateTime());
        break;
    case Conversion::DefaultPattern:
        static_cast<TextBox*>(controle)->setText(
            texte.isEmpty() ? FrmSetup::instance()->TexteEmissionFormatSon->Text() : texte);
        break;
    case Conversion::DateGmt:
        if (a.Idx == 0) {
            a.main.CommandEmission_Click(1);
        } else {
            a.main.CommandArticle_Click(2);
        }
        break;
    case Conversion::Sound:
        a.main.InitDetailDonneesSon(a.Idx, a.NoLig, a.Code, a.chaine);
        break;
    case Conversion::LastPublication:
        static_cast<TextBox*>(controle)->setText(records::lastPublicationText(
            texte, cellAt(a.cellules, ligne.column + 1),
            {.date = Lib_Public::PbSFormatDate, .time = Lib_Public::PbSFormatHeure}));
        break;
    case Conversion::NotShown:
        break;
    }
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
    main.CheckEmission[emission::coche::ProportionsImage]->setEnabled(*libre);
    main.SliderEmissionImageHorizontal->LetEnabled(*libre);
    main.SliderEmissionImageVertical->LetEnabled(*libre);
}

} // namespace

// Longer than an adapter should be: the episode page's flag is kept across the nested fill
// that its change handler runs.
void Frm_MainRecords::resetSharedState() {
    PbBEmissionModifiee = false;
    PbBArticleModifie = false;
    PbLNoLigneCourante = {-1, -1};
    PbTInitDetail = {};
}

void Frm_MainRecords::AfficherDetailDonnees(int16_t Idx, int32_t NoLig,
                                            const QString& SubAppelant) {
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
        const platform::controls::FpSpread* grille =
            Idx == 0 ? self().fpSpreadEmission : self().fpSpreadArticle;
        code = scope.step([&] { return grille->cellText(1, NoLig); }, QString());
    }
    scope.step([&] { InitDetailDonnees(Idx, NoLig, code, chaine); });
    if (Idx != 0) {
        return;
    }
    // The episode page follows the show: its change handler reloads the episode grid. The
    // page it leaves keeps its modified flag as it was: nothing was edited on it.
    if (common::trimBlanks(self().TexteEmission[emission::texte::Code]->Text()).isEmpty()) {
        scope.step([&] { self().TexteArticle[article::texte::CodeEmission]->setText(QString()); });
        PbBArticleModifie = articleAvant;
        return;
    }
    scope.step([&] { AfficherDetailDonnees(1, NoLig, u"Frm_Main:AfficherDetailDonnees"_s); });
    const bool articleModifie = PbBArticleModifie;
    // Emptied first so that the handler runs even for the code already there.
    scope.step([&] { self().TexteArticle[article::texte::CodeEmission]->setText(QString()); });
    scope.step([&] {
        self().TexteArticle[article::texte::CodeEmission]->setText(
            self().TexteEmission[emission::texte::Code]->Text());
    });
    PbBArticleModifie = articleModifie;
}

// Longer than an adapter should be: the fill's flags bracket every line of the page map.
void Frm_MainRecords::InitDetailDonnees(int16_t Idx, int32_t NoLig, const QString& Code,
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
    const platform::controls::FpSpread* grille =
        Idx == 0 ? self().fpSpreadEmission : self().fpSpreadArticle;

    const QStringList cellules = records::cellsOfRow(*grille, NoLig);
    scope.step([&] { records::shownCells(Idx) = cellules; });

    const RowOnPage onPage{self(), Idx, NoLig, Code, chaine, cellules};
    for (const PageMapLine& ligne : records::pageMap(Idx)) {
        if (ligne.order == 0) {
            continue;
        }
        scope.step([&] { showLine(onPage, ligne); });
        if (ligne.control == ControlKind::Option) {
            scope.step([&] { activerTailleImage(self()); });
        }
        if (ligne.control == ControlKind::SliderHorizontal &&
            self().CheckEmission[emission::coche::ProportionsImage]->Value() == 1) {
            // The sliders keep the image's proportions.
            scope.step([&] { self().ScrollTailleImage(2); });
            scope.step([&] { self().ScrollTailleImage(1); });
        }
    }
    (Idx == 0 ? PbBEmissionModifiee : PbBArticleModifie) = false;
    PbTInitDetail[page].EnCours = false;
}

void Frm_MainRecords::highlightPageRecord(int16_t Idx) {
    if (Idx != 0 && Idx != 1) {
        return;
    }
    platform::controls::FpSpread* grille =
        Idx == 0 ? self().fpSpreadEmission : self().fpSpreadArticle;
    const QString code = common::trimBlanks((Idx == 0 ? self().TexteEmission[emission::texte::Code]
                                                      : self().TexteArticle[article::texte::Code])
                                                ->Text());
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

void Frm_MainRecords::highlightPageRecords() {
    highlightPageRecord(0);
    highlightPageRecord(1);
}
