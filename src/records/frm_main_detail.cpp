// The row display: a grid row copied into the page beside its grid, by the page map.
#include <QRadioButton>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_fenetres.h"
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
#include "platform/win/msgbox.h"
#include "records/carte_detail.h"
#include "records/follow_saved_show.h"
#include "records/frm_detail_donnees.h"
#include "records/lignes_grille.h"
#include "records/page_controls.h"
#include "records/page_values.h"
#include "records/record_identity.h"
#include "settings/frm_setup.h"
#include "sound/show_pattern.h"

using namespace Qt::StringLiterals;
using platform::controls::CheckBox;
using platform::controls::ComboBox;
using platform::controls::DTPicker;
using platform::controls::RichTextBox;
using platform::controls::TextBox;
using records::ControlKind;
using records::Conversion;
using records::PageMapLine;
namespace mb = platform::win::mb;

namespace {

// Sets a list's choice; what the list refuses leaves its choice and is not reported.
void selectQuietly(ComboBox& combo, const QString& cell) {
    common::ErrorScope scope(u"Frm_Main:choisirSansErreur"_s);
    // The list keeps its previous choice.
    scope.ignoring([&] { combo.setListIndex(records::numberOfCell(cell)); });
}

void selectOrDefault(ComboBox& combo, const QString& cell, int16_t fallback) {
    selectQuietly(combo, cell);
    if (combo.ListIndex() < 0) {
        selectQuietly(combo, QString::number(fallback));
    }
}

// The cell of column `column` of the row shown, column 1 first; empty past the row.
QString cellAt(const QStringList& cells, int32_t column) {
    return column >= 1 && column <= cells.size() ? cells.at(column - 1) : QString();
}

// A number cell into a check box, an image size option or a slider.
void showNumber(Frm_Main& main, const PageMapLine& line, QWidget* widget, const QString& value) {
    const int32_t n = records::numberOfCell(value);
    switch (line.control) {
    case ControlKind::CheckBox:
        static_cast<CheckBox*>(widget)->setValue(n);
        break;
    case ControlKind::Option:
        if (n < 0 || n >= static_cast<int32_t>(main.OptionEmissionImageTaille.size())) {
            common::raise(340, u"Control array element '%1' doesn't exist"_s.arg(n));
        }
        main.OptionEmissionImageTaille.at(static_cast<size_t>(n))->setChecked(true);
        break;
    case ControlKind::SliderVertical:
    case ControlKind::SliderHorizontal:
        static_cast<Slider*>(widget)->LetValue(n);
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
    const QString& callerChain;
    const QStringList& cells;
};

// Puts the line's cell into its control, or runs the fill's step that the line stands for.
void showLine(const RowOnPage& a, const PageMapLine& line) {
    const QString value = cellAt(a.cells, line.column);
    QWidget* widget = records::controlOf(a.main, a.Idx, line);
    const common::DateVb now = common::DateVb::now();
    switch (line.conversion) {
    case Conversion::Text:
        if (line.control == ControlKind::RichText) {
            static_cast<RichTextBox*>(widget)->setText(value);
        } else {
            static_cast<TextBox*>(widget)->setText(value);
        }
        break;
    case Conversion::Tick:
        static_cast<CheckBox*>(widget)->setValue(records::tickedByCell(value) ? 1 : 0);
        break;
    case Conversion::Number:
        showNumber(a.main, line, widget, value);
        break;
    case Conversion::ListOrDefault:
        selectOrDefault(*static_cast<ComboBox*>(widget), value, line.defaultItem);
        break;
    case Conversion::List:
        static_cast<ComboBox*>(widget)->setListIndex(records::numberOfCell(value));
        break;
    case Conversion::ListQuiet:
        selectQuietly(*static_cast<ComboBox*>(widget), value);
        break;
    case Conversion::DateOrNow:
        static_cast<DTPicker*>(widget)->setValue(records::dayOfCell(value, now).toQDateTime());
        break;
    case Conversion::TimeOfDay:
        static_cast<DTPicker*>(widget)->setValue(
            records::timeOfDayOfCell(value, now).toQDateTime());
        break;
    case Conversion::DefaultPattern:
        static_cast<TextBox*>(widget)->setText(sound::showPattern(value));
        break;
    case Conversion::DateGmt:
        if (a.Idx == 0) {
            a.main.CommandEmission_Click(1);
        } else {
            a.main.CommandArticle_Click(2);
        }
        break;
    case Conversion::Sound:
        a.main.InitDetailDonneesSon(a.Idx, a.NoLig, a.Code, a.callerChain);
        break;
    case Conversion::LastPublication:
        static_cast<TextBox*>(widget)->setText(records::lastPublicationText(
            value, cellAt(a.cells, line.column + 1),
            {.date = Lib_Public::PbSFormatDate, .time = Lib_Public::PbSFormatHeure}));
        break;
    case Conversion::NotShown:
        break;
    }
}

// The image size options: the first selected one decides whether the lock box and the sliders
// may be used (free dimensions only).
void enableImageSize(Frm_Main& main) {
    const auto& options = main.OptionEmissionImageTaille;
    std::optional<bool> freeSize;
    for (size_t k = 0; k < options.size() && !freeSize; ++k) {
        if (options[k]->isChecked()) {
            freeSize = k == 2;
        }
    }
    if (!freeSize) {
        return;
    }
    main.CheckEmission[emission::coche::ProportionsImage]->setEnabled(*freeSize);
    main.SliderEmissionImageHorizontal->LetEnabled(*freeSize);
    main.SliderEmissionImageVertical->LetEnabled(*freeSize);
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
    const QString callerChain = SubAppelant + u":Frm_Main:AfficherDetailDonnees"_s;
    common::ErrorScope scope(callerChain, -1);
    // The header row holds no record.
    if (NoLig < 1) {
        return;
    }
    // What filling the show page does to the episode page's lists (the options window, loaded
    // for an empty pattern, refills them) is no edit of the episode.
    const bool episodeModifiedBefore = PbBArticleModifie;
    QString code;
    if (Idx == 0 || Idx == 1) {
        const platform::controls::FpSpread* grid =
            Idx == 0 ? self().fpSpreadEmission : self().fpSpreadArticle;
        code = scope.step([&] { return grid->cellText(1, NoLig); }, QString());
    }
    scope.step([&] { InitDetailDonnees(Idx, NoLig, code, callerChain); });
    if (Idx != 0) {
        return;
    }
    // The episode page follows the show: its change handler reloads the episode grid. The
    // page it leaves keeps its modified flag as it was: nothing was edited on it.
    if (common::trimBlanks(self().TexteEmission[emission::texte::Code]->Text()).isEmpty()) {
        scope.step([&] { self().TexteArticle[article::texte::CodeEmission]->setText(QString()); });
        PbBArticleModifie = episodeModifiedBefore;
        return;
    }
    scope.step([&] { AfficherDetailDonnees(1, NoLig, u"Frm_Main:AfficherDetailDonnees"_s); });
    const bool episodeModified = PbBArticleModifie;
    // Emptied first so that the handler runs even for the code already there.
    scope.step([&] { self().TexteArticle[article::texte::CodeEmission]->setText(QString()); });
    scope.step([&] {
        self().TexteArticle[article::texte::CodeEmission]->setText(
            self().TexteEmission[emission::texte::Code]->Text());
    });
    PbBArticleModifie = episodeModified;
    // The episodes' fill read the show again: a show made again elsewhere since the row was
    // filled is in the row now, and the page, not yet edited, shows it too.
    const records::RecordIdentity row = records::rowIdentities(0).value(code.trimmed());
    if (!records::isUnknown(row) && !records::sameRecord(records::shownIdentity(0), row) &&
        !PbBEmissionModifiee) {
        scope.step([&] { InitDetailDonnees(0, NoLig, code, callerChain); });
    }
}

namespace records {

void followSavedShow(Frm_Main& main, int32_t NoLig) {
    const QString caller = u"FrmDetailDonnees:MenuSave"_s;
    common::ErrorScope scope(caller + u":Frm_Main:followSavedShow"_s);
    if (Frm_Main::PbBArticleModifie) {
        const int32_t answer = scope.step(
            [&] {
                return Lib_Public::Question(
                    u"Voulez-vous enregistrer les changements sur l'article ?"_s, &main,
                    mb::vbYesNoCancel + mb::vbQuestion, main.windowTitle());
            },
            int32_t{mb::vbCancel});
        if (answer == mb::vbYes) {
            QString code = main.TexteArticle[article::texte::Code]->Text();
            if (!FrmDetailDonnees::instance()->MenuSave(main.PvINoZone, 1, code)) {
                return;
            }
        } else if (answer == mb::vbNo) {
            Frm_Main::PbBArticleModifie = false;
        } else {
            return;
        }
    }
    scope.step([&] { main.AfficherDetailDonnees(0, NoLig, caller); });
}

} // namespace records

// Longer than an adapter should be: the fill's flags bracket every line of the page map.
void Frm_MainRecords::InitDetailDonnees(int16_t Idx, int32_t NoLig, const QString& Code,
                                        const QString& SubAppelant) {
    const QString callerChain = SubAppelant + u":Frm_Main:InitDetailDonnees"_s;
    common::ErrorScope scope(callerChain, -1);
    if ((Idx != 0 && Idx != 1) || NoLig < 1) {
        return;
    }
    const auto page = static_cast<size_t>(Idx);
    PbTInitDetail[page].EnCours = true;
    PbTInitDetail[page].NoLigne = NoLig;
    PbLNoLigneCourante[page] = NoLig;
    const platform::controls::FpSpread* grid =
        Idx == 0 ? self().fpSpreadEmission : self().fpSpreadArticle;

    const QStringList cells = records::cellsOfRow(*grid, NoLig);
    scope.step([&] { records::shownCells(Idx) = cells; });
    records::shownIdentity(Idx) = records::rowIdentities(Idx).value(cells.value(0).trimmed());

    const RowOnPage onPage{self(), Idx, NoLig, Code, callerChain, cells};
    for (const PageMapLine& line : records::pageMap(Idx)) {
        if (line.order == 0) {
            continue;
        }
        scope.step([&] { showLine(onPage, line); });
        if (line.control == ControlKind::Option) {
            scope.step([&] { enableImageSize(self()); });
        }
        if (line.control == ControlKind::SliderHorizontal &&
            self().CheckEmission[emission::coche::ProportionsImage]->Value() == 1) {
            // The sliders keep the image's proportions.
            scope.step([&] { self().ScrollTailleImage(2); });
            scope.step([&] { self().ScrollTailleImage(1); });
        }
    }
    // The linked track's title comes with its code's change; an episode without a link shows
    // none, whatever a link given up before this fill had left.
    if (Idx == 1 &&
        common::trimBlanks(self().TexteArticle[article::texte::CodeMorceau]->Text()).isEmpty()) {
        scope.step([&] { self().TexteArticle[article::texte::TitreMorceau]->setText(QString()); });
    }
    (Idx == 0 ? PbBEmissionModifiee : PbBArticleModifie) = false;
    PbTInitDetail[page].EnCours = false;
}

void Frm_MainRecords::highlightPageRecord(int16_t Idx) {
    if (Idx != 0 && Idx != 1) {
        return;
    }
    platform::controls::FpSpread* grid =
        Idx == 0 ? self().fpSpreadEmission : self().fpSpreadArticle;
    const QString code = common::trimBlanks((Idx == 0 ? self().TexteEmission[emission::texte::Code]
                                                      : self().TexteArticle[article::texte::Code])
                                                ->Text());
    // A page without a code holds a record not yet saved: no row shows it.
    int32_t row = 0;
    // A grid not yet laid out has no code column to look in.
    if (!code.isEmpty() && grid->columnCount() >= 1) {
        for (int32_t r = 1; r <= grid->rowCount(); ++r) {
            if (common::trimBlanks(grid->cellText(1, r)) == code) {
                row = r;
                break;
            }
        }
    }
    grid->highlightRow(row);
}

void Frm_MainRecords::highlightPageRecords() {
    highlightPageRecord(0);
    highlightPageRecord(1);
}
