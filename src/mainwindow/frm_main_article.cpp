#include <QPointer>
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
