/*
 * Creates the controls of the show and episode pages and gives each its parent page, object name
 * and geometry in twips, most with a label on the left. The builders follow one path: construct
 * the control under `page`, name it, then place it at the top that line() computes from a row
 * number. Naming comes before labelling, because labelFor() builds the label's own name from the
 * field's. flux() combines these builders into a whole sub-tab and returns the pointers, which the
 * caller has to store itself.
 */
#include "mainwindow/frm_main_pages.h"

#include <QLabel>
#include <QPushButton>

#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using platform::controls::SftTabs;

namespace pages {

namespace {

constexpr int kGap = 60;

// A width of 0, the default in the header, or a negative one selects the whole column width of
// 3480 twips.
int widthOrColumn(int width) {
    return width > 0 ? width : kFieldWidth;
}

// Returns the same pointer with its concrete type, so that creating, naming and storing a control
// fit in one expression.
template <typename T> T* named(T* control, const QString& name) {
    control->setObjectName(name);
    return control;
}

} // namespace

QString indexedName(const QString& tableau, int index) {
    return tableau + u"_"_s + QString::number(index);
}

void place(QWidget* control, int left, int top, int width, int height) {
    SftTabs::setGeometryTwips(control, left, top, width, height);
}

// With kGauche the label starts at 180 and is 2160 - 180 - 60 = 1920 twips wide. A null `pour`
// gives a label with neither name nor buddy.
QLabel* labelFor(QWidget* page, const QString& texte, Column column, int top, QWidget* pour) {
    auto* label = new QLabel(texte, page);
    place(label, column.label, top, column.champ - column.label - kGap, kHauteur);
    if (pour != nullptr) {
        label->setObjectName(u"Label_"_s + pour->objectName());
        label->setBuddy(pour);
    }
    return label;
}

platform::controls::TextBox* texte(QWidget* page, const QString& name, const QString& label,
                                   Column column, double rang, int width) {
    auto* box = named(new platform::controls::TextBox(page), name);
    place(box, column.champ, line(rang), widthOrColumn(width), kHauteur);
    // An empty label creates no QLabel, which lets a second box share the row of a labelled one.
    if (!label.isEmpty()) {
        labelFor(page, label, column, line(rang), box);
    }
    return box;
}

void readOnly(platform::controls::TextBox* box) {
    box->setLocked(true);
    box->setBackColor(platform::controls::kButtonShadow);
}

platform::controls::ComboBox* list(QWidget* page, const QString& name, const QString& label,
                                   Column column, double rang, int width) {
    auto* combo = named(new platform::controls::ComboBox(page), name);
    place(combo, column.champ, line(rang), widthOrColumn(width), kHauteur);
    labelFor(page, label, column, line(rang), combo);
    return combo;
}

platform::controls::CheckBox* checkBox(QWidget* page, const QString& name, const QString& caption,
                                       int left, double rang, int width) {
    auto* box = named(new platform::controls::CheckBox(caption, page), name);
    place(box, left, line(rang), width, kHauteur);
    return box;
}

platform::controls::RichTextBox* richText(QWidget* page, const QString& name, const QString& label,
                                          Column column, double rang, double ranks) {
    auto* box = named(new platform::controls::RichTextBox(page), name);
    // The height covers `ranks` rows less 75 twips, the gap above the next row: from row 4 over 4
    // rows it is 3300 - 1860 - 75 = 1365.
    place(box, column.champ, line(rang), kFieldWidth, line(rang + ranks) - line(rang) - 75);
    labelFor(page, label, column, line(rang), box);
    return box;
}

// No label is created here, since a date and a time picker can share one; the caller adds it with
// labelFor().
platform::controls::DTPicker* datePicker(QWidget* page, const QString& name, bool hour, int left,
                                         double rang, int width) {
    using platform::controls::DTPicker;
    auto* picker =
        named(new DTPicker(hour ? DTPicker::Format::Time : DTPicker::Format::Date, page), name);
    place(picker, left, line(rang), width, kHauteur);
    return picker;
}

QPushButton* button(QWidget* page, const QString& name, const QString& caption,
                    const QString& infobulle, int left, double rang, int width) {
    auto* button = named(new QPushButton(caption, page), name);
    // In a dialog, Enter clicks an auto-default button; turning this off keeps Enter typed in a
    // field from starting a command.
    button->setAutoDefault(false);
    if (!infobulle.isEmpty()) {
        button->setToolTip(infobulle);
    }
    place(button, left, line(rang), width, kHauteur);
    return button;
}

Flux flux(QWidget* page, const QString& pageName, int templateIndex, int indexStandard,
          const QString& chooseTooltip) {
    constexpr Column kListRight{6300, 7980};
    constexpr int kTemplateWidth = 2580;
    constexpr int kEditWidth = 1035;
    Flux f{};
    auto* title = new QLabel(u"Liste des balises"_s, page);
    place(title, 120, 420, 6015, kHauteur);
    f.placeholders =
        named(new platform::controls::ListView(page), indexedName(u"ListView"_s + pageName, 0));
    place(f.placeholders, 120, 720, 6015, 3255);
    title->setObjectName(u"Label_"_s + f.placeholders->objectName());
    title->setBuddy(f.placeholders);
    f.standard = checkBox(page, indexedName(u"Check"_s + pageName, indexStandard),
                          u"Utiliser le modèle standard"_s, kListRight.label, 0);
    f.templateBox = texte(page, indexedName(u"Texte"_s + pageName, templateIndex),
                          u"Modèle spécifique"_s, kListRight, 1, kTemplateWidth);
    const QString commande = u"Command"_s + pageName;
    // The left edge is 7980 + 2580 + 60 = 10620, just right of the template box on the same row.
    f.choose = button(page, indexedName(commande, 9), u"..."_s, chooseTooltip,
                      kListRight.champ + kTemplateWidth + kGap, 1);
    f.edit = button(page, indexedName(commande, 10), u"Editer..."_s, QString(), kListRight.champ, 2,
                    kEditWidth);
    f.clearTemplate = button(page, indexedName(commande, 11), u"RAZ"_s, QString(),
                             kListRight.champ + kEditWidth + kGap, 2, kEditWidth);
    // Clearing the template is kept hidden.
    f.clearTemplate->hide();
    return f;
}

} // namespace pages
