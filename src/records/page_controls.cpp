#include "records/page_controls.h"

#include <QRadioButton>
#include <array>

#include "database/lib_data_btrieve_buffers.h"
#include "look/slider.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/carte_detail.h"

using namespace Qt::StringLiterals;

namespace records {

namespace {

template <typename T, size_t N> QWidget* element(const std::array<T*, N>& tableau, int16_t index) {
    return tableau.at(static_cast<size_t>(index));
}

} // namespace

QWidget* controleDe(Frm_Main& main, int16_t page, const LigneCarte& ligne) {
    const bool emission = page == 0;
    switch (ligne.controle) {
    case Controle::Texte:
        return emission ? element(main.TexteEmission, ligne.index)
                        : element(main.TexteArticle, ligne.index);
    case Controle::TexteRiche:
        return emission ? element(main.RTFEmission, ligne.index)
                        : element(main.RTFArticle, ligne.index);
    case Controle::Case:
        return emission ? element(main.CheckEmission, ligne.index)
                        : element(main.CheckArticle, ligne.index);
    case Controle::Liste:
        return emission ? element(main.ComboEmission, ligne.index)
                        : element(main.ComboArticle, ligne.index);
    case Controle::Date:
    case Controle::Heure:
        return emission ? element(main.DTPickerEmissionPublicationDate, ligne.index)
                        : element(main.DTPickerArticlePublicationDate, ligne.index);
    case Controle::Option:
        return emission ? element(main.OptionEmissionImageTaille, ligne.index) : nullptr;
    case Controle::SliderVertical:
        return emission ? main.SliderEmissionImageVertical : nullptr;
    case Controle::SliderHorizontal:
        return emission ? main.SliderEmissionImageHorizontal : nullptr;
    case Controle::Aucun:
        return nullptr;
    }
    return nullptr;
}

void limiterLargeurs(Frm_Main& main, QObject* proprietaire) {
    const auto refuser = [&main](int largeur) {
        static_cast<void>(platform::win::MsgBox(
            u"Texte trop long pour ce champ : %1 caractères au plus."_s.arg(largeur),
            platform::win::mb::vbExclamation, main.windowTitle(), &main));
    };
    for (const int16_t page : {int16_t{0}, int16_t{1}}) {
        for (const LigneCarte& ligne : carte(page)) {
            const int32_t largeur = largeurTexte(ligne);
            if (largeur == 0) {
                continue;
            }
            QWidget* controle = controleDe(main, page, ligne);
            if (auto* box = qobject_cast<platform::controls::TextBox*>(controle)) {
                box->setLengthLimit(largeur);
                QObject::connect(box, &platform::controls::TextBox::pasteTooLong, proprietaire,
                                 refuser);
            } else if (auto* riche = qobject_cast<platform::controls::RichTextBox*>(controle)) {
                riche->setLengthLimit(largeur);
                QObject::connect(riche, &platform::controls::RichTextBox::pasteTooLong,
                                 proprietaire, refuser);
            }
        }
    }
}

} // namespace records
