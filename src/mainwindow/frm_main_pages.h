#pragma once

// Building blocks of the show and episode pages: controls placed in twips on a sub-tab, each
// field with its label on its left.
#include <QString>
#include <array>
#include <cstddef>

class QLabel;
class QPushButton;
class QWidget;
namespace platform::controls {
class CheckBox;
class ComboBox;
class DTPicker;
class ListView;
class RichTextBox;
class TextBox;
} // namespace platform::controls

namespace pages {

// The columns of a page: where the labels and the fields begin; a label ends 60 twips before
// its field.
struct Column {
    int label;
    int champ;
};
inline constexpr Column kGauche{180, 2160};
inline constexpr Column kRight{5880, 7800};
inline constexpr int kFieldWidth = 3480;
inline constexpr int kHauteur = 315;
inline constexpr int kButtonWidth = 375;
// The top of the show image's preview frame on the "Image" sub-tab, where it goes back while
// that page is shown.
inline constexpr int kImageFrameTop = 1200;

// The top of a row of fields; rows are 360 twips apart from 420 down, ten of them in what the
// sub-tab control shows of its page.
constexpr int line(double rang) {
    return 420 + static_cast<int>(rang * 360);
}

// The name of element `index` of a control array.
QString indexedName(const QString& tableau, int index);
void place(QWidget* control, int left, int top, int width, int height);

QLabel* labelFor(QWidget* page, const QString& texte, Column column, int top, QWidget* pour);
// A text box with its label; `largeur` 0 for the column's whole width.
platform::controls::TextBox* texte(QWidget* page, const QString& name, const QString& label,
                                   Column column, double rang, int width = 0);
// A read-only box that the program fills, grey.
void readOnly(platform::controls::TextBox* box);
platform::controls::ComboBox* list(QWidget* page, const QString& name, const QString& label,
                                   Column column, double rang, int width = 0);
platform::controls::CheckBox* checkBox(QWidget* page, const QString& name, const QString& caption,
                                       int left, double rang, int width = 3300);
platform::controls::RichTextBox* richText(QWidget* page, const QString& name, const QString& label,
                                          Column column, double rang, double ranks);
platform::controls::DTPicker* datePicker(QWidget* page, const QString& name, bool hour, int left,
                                         double rang, int width);
QPushButton* button(QWidget* page, const QString& name, const QString& caption,
                    const QString& infobulle, int left, double rang, int width = kButtonWidth);

// Element `i` of a page's array of text boxes or buttons, placed and kept in the array.
template <size_t N>
platform::controls::TextBox*
textIn(std::array<platform::controls::TextBox*, N>& tableau, const QString& arrayName,
       QWidget* page, int i, const QString& label, Column column, double rang, int width = 0) {
    return tableau.at(static_cast<size_t>(i)) =
               texte(page, indexedName(arrayName, i), label, column, rang, width);
}
template <size_t N>
QPushButton* buttonIn(std::array<QPushButton*, N>& tableau, const QString& arrayName, QWidget* page,
                      int i, const QString& caption, const QString& infobulle, int left,
                      double rang, int width = kButtonWidth) {
    return tableau.at(static_cast<size_t>(i)) =
               button(page, indexedName(arrayName, i), caption, infobulle, left, rang, width);
}

// The "Flux" sub-tab of a page: the placeholder list under "Liste des balises", the standard
// template box, the specific template with its choice, edit and (hidden) clear buttons. `page`
// is "Emission" or "Article"; the template box and the tick box take the given indexes.
struct Flux {
    platform::controls::ListView* placeholders;
    platform::controls::CheckBox* standard;
    platform::controls::TextBox* templateBox;
    QPushButton* choose;
    QPushButton* edit;
    QPushButton* clearTemplate;
};
Flux flux(QWidget* page, const QString& pageName, int templateIndex, int indexStandard,
          const QString& chooseTooltip);

} // namespace pages
