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

// Pairs of label and patterns, all separated by a bar; patterns within one pair are separated by
// semicolons. A new format needs both halves, or the later pairs shift.
const QString kSoundFilter = u"Wave|*.wav; *.wave;|"
                             u"MPEG|*.mp3;*.mp2;*.mp1;*.s48;*.s44;*.mpg;*.mpeg;*.mpga;*.mpa;|"
                             u"WMA|*.wma;*.asf;*.wmw;|OGG Vorbis|*.ogg;*.oga;|AIFF|*.aiff;*.aif;|"
                             u"AAC|*.aac;|CD Audio|*.cda;|Tous|*.*"_s;

// The nature the track picker opens on, from the first three characters of a linked code;
// nothing for a beginning that names no nature.
std::optional<int> natureOfLinkedCode(const QString& code) {
    // No linked track yet: the picker opens on the first nature.
    if (code.trimmed().isEmpty()) {
        return 0;
    }
    const QString debut = code.left(3);
    // This compares text, not numbers. "012XYZ" gives "012" and passes, and so does "1AB", which
    // sorts between the bounds; "99A" does not, because A sorts after 9.
    if (debut >= u"000"_s && debut <= u"999"_s) {
        return 0;
    }
    if (const int nature = FrmSelectData::namedNature(code); nature > 0) {
        return nature;
    }
    // With no value, the caller leaves the picker's ComboNature as it stands.
    return std::nullopt;
}

void traceSon(const QString& texte) {
    Lib_Public::TraceLog(-1, -1, -1, u"Selected: Sound file: "_s + texte);
}

} // namespace

// Accepts indexes 0 to 13 and ignores others. A return inside a step's lambda leaves only that
// step; control then goes on to the break of its case.
void Frm_Main::CommandArticle_Click(int16_t Index) {
    if (Index < 0 || Index > 13) {
        return;
    }
    common::ErrorScope scope(u"Frm_Main:CommandArticle_Click"_s, -1);
    const auto texte = [this](size_t i) { return TexteArticle.at(i)->Text(); };
    // The GMT button needs only the two date pickers, so it works on an empty page. Every other
    // button is refused until both a show code and an episode code are filled in; blanks count as
    // empty.
    if (Index != article::commande::DateGMT) {
        if (texte(article::texte::CodeEmission).trimmed().isEmpty()) {
            commands::message(this, u"Vous devez d'abord sélectionner une émission"_s,
                              mb::vbCritical);
            return;
        }
        if (texte(article::texte::Code).trimmed().isEmpty()) {
            commands::message(this, u"Vous devez d'abord sélectionner un article"_s,
                              mb::vbCritical);
            return;
        }
    }
    switch (Index) {
    case article::commande::ChargerMorceau: {
        // A QPointer turns null if the picker is deleted while it is shown, hence the isNull test
        // before its answer is read.
        QPointer<FrmSelectData> picker = FrmSelectData::instance();
        const QString lie = texte(article::texte::CodeMorceau);
        scope.step([&] {
            if (const std::optional<int> nature = natureOfLinkedCode(lie)) {
                picker->ComboNature->setListIndex(*nature);
            }
        });
        scope.step([&] { picker->InitMorceau(lie, QString(), PvINoZone); });
        scope.step([&] { picker->showModal(this); });
        if (!picker.isNull() && picker->PbIUserResponse == 1) {
            // The code goes in before the title: TexteArticle_Change, run for a new track code,
            // empties the title and looks it up again, so in the other order it would wipe the
            // picker's title.
            TexteArticle[article::texte::CodeMorceau]->setText(picker->IdSelectionne);
            TexteArticle[article::texte::TitreMorceau]->setText(picker->LibSelectionne);
        }
        break;
    }
    case article::commande::TesterLien:
    case article::commande::TesterCommentaires:
        scope.step([&] {
            // Both test buttons share these lines and differ only in the field they read. The
            // address is trimmed, so a field of blanks gets the message instead of being opened.
            const QString address =
                texte(Index == article::commande::TesterLien ? article::texte::Lien
                                                             : article::texte::Commentaires)
                    .trimmed();
            if (address.isEmpty()) {
                commands::message(this,
                                  u"Il n'y a pas de nom de fichier ou d'adresse web à tester"_s,
                                  mb::vbCritical);
                return;
            }
            commands::openAddress(this, address);
        });
        break;
    case article::commande::DateGMT:
        scope.step([&] {
            // Created at the first need and kept in the window for later conversions.
            if (!m_time) {
                m_time = std::make_unique<Cls_Time>();
            }
            TexteArticle[article::texte::PublicationGMT]->setText(
                commands::gmtText(*m_time, DTPickerArticlePublicationDate[publication::Date],
                                  DTPickerArticlePublicationDate[publication::Heure]));
        });
        break;
    case article::commande::CreerGuid:
        scope.step([&] {
            // The question comes only when the field already holds text; an empty field gets its
            // code at once. Any answer but Yes keeps the old code.
            if (!texte(article::texte::Guid).trimmed().isEmpty() &&
                commands::message(this, u"Il y a déjà un code GUID. Voulez-vous le remplacer ?"_s,
                                  mb::vbYesNo + mb::vbInformation) != mb::vbYes) {
                return;
            }
            // Gives 36 characters in upper case, hyphens included and braces left out.
            TexteArticle[article::texte::Guid]->setText(
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        });
        break;
    case article::commande::ChercherSon:
        scope.step([&] {
            // Logged only when chooseFile reports a choice; the name is read back from the field,
            // so the log shows what the page now holds.
            if (commands::chooseFile(this, TexteArticle[article::texte::FichierSon],
                                     PvSFichierSonArticle, kSoundFilter)) {
                traceSon(texte(article::texte::FichierSon));
            }
        });
        break;
    case article::commande::SupprimerSon:
        scope.step([&] {
            if (commands::message(this, u"Voulez-vous supprimer le lien vers le son ?"_s,
                                  mb::vbYesNo + mb::vbCritical) != mb::vbYes) {
                return;
            }
            // Empties the field only; the sound file itself is not touched here. The log gets
            // "RAZ" in place of a file name.
            TexteArticle[article::texte::FichierSon]->setText(QString());
            traceSon(u"RAZ"_s);
        });
        break;
    case article::commande::Convertir:
        // Called outside scope.step because it takes the scope and reports its own steps to it.
        convertLinkedTrackSound(scope);
        break;
    case article::commande::Publier:
        scope.step([&] {
            // The show code is read from the show page, whereas the test at the top looked at the
            // episode page's field, so it needs its own check for blanks.
            const QString emission = TexteEmission[emission::texte::Code]->Text();
            if (emission.trimmed().isEmpty()) {
                commands::message(this, u"Il n'y a pas d'émission de sélectionnée"_s,
                                  mb::vbCritical);
                return;
            }
            // With show 12 and episode 345 the request carries EmissionId:12, then ArticleId:345.
            commands::publish(u"<POD><EmissionId:"_s + emission + u"><ArticleId:"_s +
                              texte(article::texte::Code) + u">"_s);
        });
        break;
    case article::commande::ChoisirModele:
        scope.step([&] {
            commands::chooseFile(this, TexteArticle[article::texte::Modele],
                                 PvSFichierModeleArticle, commands::kTemplateFilter.toString());
        });
        break;
    case article::commande::EditerModele:
        scope.step([&] {
            // The handler's name goes along as the caller, in the same form as the scope's name
            // above.
            commands::editTemplate(this, texte(article::texte::Modele),
                                   u"Frm_Main:CommandArticle_Click"_s);
        });
        break;
    case article::commande::ViderModele:
        scope.step([&] { TexteArticle[article::texte::Modele]->setText(QString()); });
        break;
    case article::commande::Spectre:
        scope.step([&] { GenererSpectre(); });
        break;
    case article::commande::TagMp3:
        scope.step([&] { FrmTagMP3::openForFile(texte(article::texte::FichierSon), this); });
        break;
    default:
        break;
    }
}
