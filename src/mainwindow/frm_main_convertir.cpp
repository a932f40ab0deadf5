// "Convertir" of the episode page: the suite's sound of the track linked to the episode becomes
// the episode's own sound file, through a working copy in the podcast sound folder.
#include <QAction>
#include <QPointer>
#include <optional>
#include <utility>
#include <vector>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/field_width.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_commandes.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup.h"
#include "sound/lib_directx.h"
#include "sound/son_episode.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

const QString kAppelant = u"Frm_Main:CommandArticle_Click"_s;
// Silent, files only, folders made without asking, no error box, no recursion.
constexpr int32_t kOptionsCopie = 5764;
const QString kDeuxLignes = u"\r\n\r\n"_s;

// What could put another record on the pages is disabled while a conversion runs, so that the
// converted file reaches the episode it was made for; each control gets its own state back.
class RecordChangesHold {
public:
    RecordChangesHold(Frm_Main& main, bool& enCours)
        : m_enCours(enCours) {
        m_enCours = true;
        hold(main.fpSpreadEmission);
        hold(main.fpSpreadArticle);
        for (const auto* images :
             {&main.ImageAdd, &main.ImageDel, &main.ImageDuplicate, &main.ImageSave}) {
            for (QWidget* image : *images) {
                hold(image);
            }
        }
        for (QAction* item :
             {main.Mnu05Creer, main.Mnu05Supprimer, main.Mnu05Dupliquer, main.Mnu05Enregistrer}) {
            if (item != nullptr) {
                m_items.emplace_back(item, item->isEnabled());
                item->setEnabled(false);
            }
        }
    }
    ~RecordChangesHold() {
        for (const auto& [widget, actif] : m_widgets) {
            if (!widget.isNull()) {
                widget->setEnabled(actif);
            }
        }
        for (const auto& [item, actif] : m_items) {
            if (!item.isNull()) {
                item->setEnabled(actif);
            }
        }
        m_enCours = false;
    }
    RecordChangesHold(const RecordChangesHold&) = delete;
    RecordChangesHold& operator=(const RecordChangesHold&) = delete;

private:
    void hold(QWidget* widget) {
        if (widget != nullptr) {
            m_widgets.emplace_back(widget, widget->isEnabled());
            widget->setEnabled(false);
        }
    }
    bool& m_enCours;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_widgets;
    std::vector<std::pair<QPointer<QAction>, bool>> m_items;
};

// A setting list's text read as the number it starts with, to the nearest whole number.
int32_t nombreEnTete(const QString& texte) {
    return common::toInt32(common::leadingNumber(texte));
}

} // namespace

void Frm_Main::convertLinkedTrackSound(common::ErrorScope& scope) {
    // A second click while the converter runs would convert onto the same working copy.
    if (m_conversionRunning) {
        return;
    }
    const RecordChangesHold hold(*this, m_conversionRunning);
    const auto message = [this](const QString& texte) {
        commandes::message(this, texte, mb::vbCritical);
    };
    const QString lie = TexteArticle[article::texte::CodeMorceau]->Text();
    const QString code8 =
        scope.step([&] { return Lib_Public::Calibre(lie, u" "_s, 8); }, QString());
    const QString code = code8.trimmed();
    scope.step([&] { PvSDossierSonMorceau = DetermineDossierSonTK(code8, PvINoZone); });
    PvSFichierSonMorceau = PvSDossierSonMorceau + code + u".s48"_s;

    if (lie.trimmed().isEmpty()) {
        message(u"Vous devez d'abord sélectionner un titre dans la base Tarvik"_s);
        return;
    }
    if (!scope.step([&] { return Lib_Main::File_Exist(PvSFichierSonMorceau, kAppelant, true); },
                    false)) {
        message(u"Le fichier son Tarvik '"_s + PvSFichierSonMorceau + u"' n'existe pas"_s);
        return;
    }

    // The save dialog: its filter and the target's extension follow the upload format.
    FrmSetup* setup = FrmSetup::instance();
    const QString format = setup->ComboPodcastSonFormat->Text().toLower();
    const QString formatNom = format.trimmed().isEmpty() ? u"mp3"_s : format.trimmed();
    const QString extension = u"."_s + formatNom;
    const QString dossierSons = setup->TextArticleDossierSons->Text();
    platform::win::FileDialogRequest dialogue;
    dialogue.kind = platform::win::FileDialogRequest::Kind::SaveFile;
    dialogue.filter = formatNom + u"|*"_s + extension;
    dialogue.filterIndex = 1;
    if (const QString actuel = TexteArticle[article::texte::FichierSon]->Text();
        !actuel.trimmed().isEmpty()) {
        dialogue.fileName = actuel;
    } else if (!dossierSons.trimmed().isEmpty()) {
        scope.step([&] {
            dialogue.fileName =
                Lib_Public::CheckRep(dossierSons) +
                DetermineNomFichierSon(TexteEmission[emission::texte::FormatSon]->Text(),
                                       common::DateVb::now(), QString(), QString(), QString(),
                                       QString(), QString(), QString(), QString());
        });
    }
    const std::optional<QString> choisi = platform::win::showFileDialog(dialogue, this);
    if (!choisi) {
        return;
    }
    QString cible = choisi->trimmed();
    if (cible.isEmpty()) {
        return;
    }
    scope.step([&] {
        Lib_Public::EclateRepFicExt(cible);
        const Lib_Public::TRepFicExt morceaux = Lib_Public::PbTRepFicExt;
        if (morceaux.Ext.trimmed().toUpper() != extension.toUpper()) {
            cible = morceaux.Rep + morceaux.Fic + extension;
        }
    });
    // The episode's sound field holds 255 characters: a longer name is refused, never cut.
    if (Lib_Public::tooLongForField(cible, commandes::kLargeurChemin)) {
        return;
    }
    if (scope.step([&] { return Lib_Main::File_Exist(cible, kAppelant, false); }, false) &&
        commandes::message(this,
                           u"Le fichier '"_s + cible + u"' existe"_s + kDeuxLignes +
                               u"Voulez-vous le remplacer ?"_s,
                           mb::vbYesNo + mb::vbQuestion) != mb::vbYes) {
        return;
    }
    if (PvSDossierSonMorceau.trimmed().isEmpty()) {
        message(u"Le fichier son Tarvik n'est pas renseigné"_s);
        return;
    }

    const QString profilSource = PvSDossierSonMorceau + code + u".gpx"_s;
    // The working copy is the episode's spectrum sound, which the sound panel draws from.
    const QString copie = sound::spectrumSoundPath(*this);
    const QString profilCopie = Lib_DirectX::levelProfilePath(copie);
    // The sound can disappear while the dialog is open.
    if (!scope.step([&] { return Lib_Main::File_Exist(PvSFichierSonMorceau, kAppelant, false); },
                    false)) {
        message(u"Le fichier Tarvik '"_s + PvSFichierSonMorceau + u"' n'existe pas"_s);
        return;
    }
    if (!scope.step([&] { return Lib_Main::File_Copy(PvSFichierSonMorceau, copie, kOptionsCopie); },
                    false)) {
        message(u"Impossible de copier le fichier "_s + PvSFichierSonMorceau + kDeuxLignes +
                u"Vers:"_s + kDeuxLignes + copie);
        return;
    }
    Lib_Public::TraceLog(PvINoZone, -1, -1, u"Launch Convert: "_s + kAppelant);

    const int32_t frequence =
        scope.step([&] { return nombreEnTete(setup->ComboPodCastSonFrequence->Text()); }, 0);
    const int32_t debit =
        scope.step([&] { return nombreEnTete(setup->ComboPodCastSonBitRate->Text()); }, 0);
    bool attente = true;
    const bool converti = scope.step(
        [&] { return ConvertSon(PvINoZone, format, frequence, debit, copie, cible, attente); },
        false);
    if (!converti) {
        message(u"Impossible de convertir le fichier son"_s);
    } else {
        scope.step([&] {
            if (Lib_Main::File_Exist(profilSource, kAppelant, false)) {
                // A profile that cannot be copied is built again from the working copy.
                static_cast<void>(Lib_Main::File_Copy(profilSource, profilCopie, kOptionsCopie));
            }
        });
        const int32_t duree = scope.step([&] { return linkedTrackDuration(); }, 0);
        scope.step([&] { sound::drawEpisodeWaveform(*this, copie, duree); });
        scope.step([&] {
            TexteArticle[article::texte::FichierSon]->setText(QString());
            TexteArticle[article::texte::FichierSon]->setText(cible);
        });
    }
    scope.step(
        [&] { InitDetailDonneesSon(1, 0, TexteArticle[article::texte::Code]->Text(), kAppelant); });
    scope.step([&] { activateWindow(); });
}

int32_t Frm_Main::linkedTrackDuration() {
    if (!Lib_DirectX::DirectXOutLoadSound(PvINoLecteur, PvINoPiste, u"0"_s, PvSFichierSonMorceau, 0,
                                          0, 0.0F, 0)) {
        return 0;
    }
    int32_t duree = 0;
    int16_t piste = PvINoPiste;
    int32_t erreur = Amp3dj1(PvINoLecteur).ReadSoundInfo(piste);
    if (erreur != 0) {
        Lib_DirectX::AfficherErreurVEDeride(erreur, PvINoLecteur, PvINoPiste, u"ReadSoundInfo"_s,
                                            kAppelant, false);
    } else {
        duree = sound::loadedSoundDuration(PvINoLecteur, PvINoPiste);
    }
    if (!Lib_DirectX::DirectXOutCloseSound(PvINoLecteur, PvINoPiste)) {
        Lib_Public::TraceLog(
            -1, -1, -1, u"Err: Unable to close the sound file: "_s + PvSFichierSonMorceau, true);
    }
    return duree;
}
