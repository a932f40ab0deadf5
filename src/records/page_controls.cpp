/*
 * Links the lines of the page maps to the main window's widgets and applies the stored field
 * widths to its text boxes. controlOf turns a line's control kind and index into a widget, taken
 * from one set for page 0 and from another for the other page. limitTextLengths walks both maps
 * through it, so that text too long for its record field is refused with a message.
 */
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
    // An index outside the array, a negative one included since the cast makes it huge, throws
    // std::out_of_range instead of reading a wrong pointer.
    return tableau.at(static_cast<size_t>(index));
}

} // namespace

// Any page other than 0 is served from the article controls. Dates and times share one picker
// array, so the index alone tells them apart. Options and sliders exist for page 0 only, and the
// sliders ignore the index; callers must expect a null pointer.
QWidget* controlOf(Frm_Main& main, int16_t page, const PageMapLine& line) {
    const bool emission = page == 0;
    switch (line.control) {
    case ControlKind::Text:
        return emission ? element(main.TexteEmission, line.index)
                        : element(main.TexteArticle, line.index);
    case ControlKind::RichText:
        return emission ? element(main.RTFEmission, line.index)
                        : element(main.RTFArticle, line.index);
    case ControlKind::CheckBox:
        return emission ? element(main.CheckEmission, line.index)
                        : element(main.CheckArticle, line.index);
    case ControlKind::List:
        return emission ? element(main.ComboEmission, line.index)
                        : element(main.ComboArticle, line.index);
    case ControlKind::Date:
    case ControlKind::Time:
        return emission ? element(main.DTPickerEmissionPublicationDate, line.index)
                        : element(main.DTPickerArticlePublicationDate, line.index);
    case ControlKind::Option:
        return emission ? element(main.OptionEmissionImageTaille, line.index) : nullptr;
    case ControlKind::SliderVertical:
        return emission ? main.SliderEmissionImageVertical : nullptr;
    case ControlKind::SliderHorizontal:
        return emission ? main.SliderEmissionImageHorizontal : nullptr;
    case ControlKind::NoControl:
        return nullptr;
    }
    return nullptr;
}

// Call it once, after the controls are created: a null control is passed over without a limit, and
// a second call would connect again and show the message twice for one paste. The connections end
// with `owner`, and since the handler holds `main` by reference, `main` must live at least as
// long.
void limitTextLengths(Frm_Main& main, QObject* owner) {
    const auto refuseLongText = [&main](int width) {
        static_cast<void>(platform::win::MsgBox(
            u"Texte trop long pour ce champ : %1 caractères au plus."_s.arg(width),
            platform::win::mb::vbExclamation, main.windowTitle(), &main));
    };
    for (const int16_t page : {int16_t{0}, int16_t{1}}) {
        for (const PageMapLine& line : pageMap(page)) {
            const int32_t width = textFieldWidth(line);
            // A width of 0 marks a line without a text limit, which is skipped before its control
            // is looked up.
            if (width == 0) {
                continue;
            }
            QWidget* control = controlOf(main, page, line);
            if (auto* box = qobject_cast<platform::controls::TextBox*>(control)) {
                box->setLengthLimit(width);
                QObject::connect(box, &platform::controls::TextBox::pasteTooLong, owner,
                                 refuseLongText);
            } else if (auto* richBox = qobject_cast<platform::controls::RichTextBox*>(control)) {
                richBox->setLengthLimit(width);
                QObject::connect(richBox, &platform::controls::RichTextBox::pasteTooLong, owner,
                                 refuseLongText);
            }
        }
    }
}

} // namespace records
