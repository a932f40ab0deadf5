// The episode page's buttons.
#include <QPointer>
#include <QUuid>
#include <QWindow>
#include <array>
#include <optional>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_commandes.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_select_data.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

constexpr size_t kCodeArticle = 0;
constexpr size_t kCodeEmission = 3;
constexpr size_t kCodeMorceau = 5;
constexpr size_t kLien = 6;
constexpr size_t kTexteGMT = 7;
constexpr size_t kCommentaires = 9;
constexpr size_t kGuid = 14;
constexpr size_t kFichierSon = 16;
constexpr size_t kTitreMorceau = 18;
constexpr size_t kModele = 19;

const QString kFiltreSon = u"Wave|*.wav; *.wave;|"
                           u"MPEG|*.mp3;*.mp2;*.mp1;*.s48;*.s44;*.mpg;*.mpeg;*.mpga;*.mpa;|"
                           u"WMA|*.wma;*.asf;*.wmw;|OGG Vorbis|*.ogg;*.oga;|AIFF|*.aiff;*.aif;|"
                           u"AAC|*.aac;|CD Audio|*.cda;|Tous|*.*"_s;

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

void traceSon(const QString& texte) {
    Lib_Public::TraceLog(-1, -1, -1, u"Selected: Sound file: "_s + texte);
}

} // namespace

void Frm_Main::CommandArticle_Click(int16_t Index) {
    if (Index < 0 || Index > 13) {
        return;
    }
    common::ErrorScope scope(u"Frm_Main:CommandArticle_Click"_s, -1);
    const auto texte = [this](size_t i) { return TexteArticle.at(i)->Text(); };
    if (Index != 2) {
        if (texte(kCodeEmission).trimmed().isEmpty()) {
            commandes::message(this, u"Vous devez d'abord sélectionner une émission"_s,
                               mb::vbCritical);
            return;
        }
        if (texte(kCodeArticle).trimmed().isEmpty()) {
            commandes::message(this, u"Vous devez d'abord sélectionner un article"_s,
                               mb::vbCritical);
            return;
        }
    }
    switch (Index) {
    case 0: {
        QPointer<FrmSelectData> picker = FrmSelectData::instance();
        const QString lie = texte(kCodeMorceau);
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
        break;
    }
    case 1:
    case 3:
        scope.step([&] {
            const QString adresse = texte(Index == 1 ? kLien : kCommentaires).trimmed();
            if (adresse.isEmpty()) {
                commandes::message(this,
                                   u"Il n'y a pas de nom de fichier ou d'adresse web à tester"_s,
                                   mb::vbCritical);
                return;
            }
            commandes::ouvrirAdresse(this, adresse);
        });
        break;
    case 2:
        scope.step([&] {
            if (!m_time) {
                m_time = std::make_unique<Cls_Time>();
            }
            TexteArticle[kTexteGMT]->setText(commandes::texteGMT(
                *m_time, DTPickerArticlePublicationDate[0], DTPickerArticlePublicationDate[1]));
        });
        break;
    case 4:
        scope.step([&] {
            if (!texte(kGuid).trimmed().isEmpty() &&
                commandes::message(this, u"Il y a déjà un code GUID. Voulez-vous le remplacer ?"_s,
                                   mb::vbYesNo + mb::vbInformation) != mb::vbYes) {
                return;
            }
            TexteArticle[kGuid]->setText(
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        });
        break;
    case 5:
        scope.step([&] {
            if (commandes::choisirFichier(this, TexteArticle[kFichierSon], PvSFichierSonArticle,
                                          kFiltreSon)) {
                traceSon(texte(kFichierSon));
            }
        });
        break;
    case 6:
        scope.step([&] {
            if (commandes::message(this, u"Voulez-vous supprimer le lien vers le son ?"_s,
                                   mb::vbYesNo + mb::vbCritical) != mb::vbYes) {
                return;
            }
            TexteArticle[kFichierSon]->setText(QString());
            traceSon(u"RAZ"_s);
        });
        break;
    case 7:
        convertLinkedTrackSound(scope);
        break;
    case 8:
        scope.step([&] {
            const QString emission = TexteEmission[0]->Text();
            if (emission.trimmed().isEmpty()) {
                commandes::message(this, u"Il n'y a pas d'émission de sélectionnée"_s,
                                   mb::vbCritical);
                return;
            }
            commandes::publier(u"<POD><EmissionId:"_s + emission + u"><ArticleId:"_s +
                               texte(kCodeArticle) + u">"_s);
        });
        break;
    case 9:
        scope.step([&] {
            commandes::choisirFichier(this, TexteArticle[kModele], PvSFichierModeleArticle,
                                      commandes::kFiltreModele.toString());
        });
        break;
    case 10:
        scope.step([&] {
            commandes::editerModele(this, texte(kModele), u"Frm_Main:CommandArticle_Click"_s);
        });
        break;
    case 11:
        scope.step([&] { TexteArticle[kModele]->setText(QString()); });
        break;
    case 12:
        scope.step([&] { GenererSpectre(); });
        break;
    case 13:
        scope.step([&] { FrmTagMP3::openForFile(texte(kFichierSon), this); });
        break;
    default:
        break;
    }
}
