#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <optional>

#include "common/errors.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_select_data.h"

using namespace Qt::StringLiterals;

namespace {

constexpr size_t kCodeArticle = 0;
constexpr size_t kCodeEmission = 3;
constexpr size_t kCodeMorceau = 5;
constexpr size_t kTitreMorceau = 18;

// The nature the track picker opens on, from the first three characters of a linked code;
// nothing for a beginning that names no nature.
std::optional<int> natureOfLinkedCode(const QString& code) {
    if (code.trimmed().isEmpty()) {
        return 0;
    }
    const QString debut = code.left(3);
    if (debut >= u"000"_s && debut <= u"999"_s) {
        return 0;
    }
    if (const int nature = FrmSelectData::namedNature(code); nature > 0) {
        return nature;
    }
    return std::nullopt;
}

} // namespace

void Frm_Main::buildArticleControls(QWidget* page) {
    auto* row = new QHBoxLayout();
    for (size_t i = 0; i < TexteArticle.size(); ++i) {
        auto* box = new platform::controls::TextBox(page);
        box->setObjectName(u"TexteArticle_%1"_s.arg(i));
        box->setVisible(false);
        TexteArticle[i] = box;
    }
    TexteArticle[kCodeMorceau]->setLocked(true);
    TexteArticle[kTitreMorceau]->setLocked(true);
    CommandArticle[0] = new QPushButton(u"..."_s, page);
    CommandArticle[0]->setObjectName(u"CommandArticle_0"_s);
    CommandArticle[0]->setToolTip(u"Charger la fiche Tarvik"_s);
    CommandArticle[0]->setAutoDefault(false);
    row->addWidget(TexteArticle[kCodeMorceau]);
    row->addWidget(TexteArticle[kTitreMorceau], 1);
    row->addWidget(CommandArticle[0]);
    TexteArticle[kCodeMorceau]->setVisible(true);
    TexteArticle[kTitreMorceau]->setVisible(true);
    if (auto* layout = qobject_cast<QBoxLayout*>(page->layout())) {
        layout->addLayout(row);
    }
    connect(CommandArticle[0], &QPushButton::clicked, this, [this] { CommandArticle_Click(0); });
}

void Frm_Main::CommandArticle_Click(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:CommandArticle_Click"_s, -1);
    if (Index != 0) {
        return;
    }
    if (TexteArticle[kCodeEmission]->Text().trimmed().isEmpty()) {
        static_cast<void>(platform::win::MsgBox(u"Vous devez d'abord sélectionner une émission"_s,
                                                platform::win::mb::vbExclamation, windowTitle(),
                                                this));
        return;
    }
    if (TexteArticle[kCodeArticle]->Text().trimmed().isEmpty()) {
        static_cast<void>(platform::win::MsgBox(u"Vous devez d'abord sélectionner un article"_s,
                                                platform::win::mb::vbExclamation, windowTitle(),
                                                this));
        return;
    }
    QPointer<FrmSelectData> picker = FrmSelectData::instance();
    const QString lie = TexteArticle[kCodeMorceau]->Text();
    scope.step([&] {
        if (const std::optional<int> nature = natureOfLinkedCode(lie)) {
            picker->ComboNature->setListIndex(*nature);
        }
    });
    scope.step([&] { picker->InitMorceau(lie, QString(), PvINoZone); });
    scope.step([&] { picker->showModal(this); });
    if (!picker.isNull() && picker->PbIUserResponse == 1) {
        TexteArticle[kCodeMorceau]->setText(picker->IdSelectionne);
        TexteArticle[kTitreMorceau]->setText(picker->LibSelectionne);
    }
}
