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
#include "sound/nom_fichier_son.h"
#include "sound/show_pattern.h"
#include "sound/son_episode.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

const QString kCommandArticleCaller = u"Frm_Main:CommandArticle_Click"_s;
// Silent, files only, folders made without asking, no error box, no recursion.
constexpr int32_t kCopyOptions = 5764;
const QString kTwoLines = u"\r\n\r\n"_s;

// What could put another record on the pages is disabled while a conversion runs, so that the
// converted file reaches the episode it was made for; each control gets its own state back.
class RecordChangesHold {
public:
    RecordChangesHold(Frm_Main& main, bool& running)
        : m_running(running) {
        m_running = true;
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
        m_running = false;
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
    bool& m_running;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_widgets;
    std::vector<std::pair<QPointer<QAction>, bool>> m_items;
};

// A setting list's text read as the number it starts with, to the nearest whole number.
int32_t headerCount(const QString& texte) {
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
        commands::message(this, texte, mb::vbCritical);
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
    if (!scope.step(
            [&] { return Lib_Main::File_Exist(PvSFichierSonMorceau, kCommandArticleCaller, true); },
            false)) {
        message(u"Le fichier son Tarvik '"_s + PvSFichierSonMorceau + u"' n'existe pas"_s);
        return;
    }

    // The save dialog: its filter and the target's extension follow the upload format.
    FrmSetup* setup = FrmSetup::instance();
    const QString format = setup->ComboPodcastSonFormat->Text().toLower();
    const QString nameFormat = format.trimmed().isEmpty() ? u"mp3"_s : format.trimmed();
    const QString extension = u"."_s + nameFormat;
    const QString dossierSons = setup->TextArticleDossierSons->Text();
    platform::win::FileDialogRequest dialogue;
    dialogue.kind = platform::win::FileDialogRequest::Kind::SaveFile;
    dialogue.filter = nameFormat + u"|*"_s + extension;
    dialogue.filterIndex = 1;
    if (const QString current = TexteArticle[article::texte::FichierSon]->Text();
        !current.trimmed().isEmpty()) {
        dialogue.fileName = current;
    } else if (!dossierSons.trimmed().isEmpty()) {
        scope.step([&] {
            // The show's own pattern, else the default one its published sounds are named by;
            // a pattern that gives no name proposes the folder alone.
            const QString name = DetermineNomFichierSon(
                sound::showPattern(TexteEmission[emission::texte::FormatSon]->Text()),
                common::DateVb::now(), QString(), QString(), QString(), QString(), QString(),
                QString(), QString());
            dialogue.fileName = Lib_Public::CheckRep(dossierSons) +
                                (sound::nameIsOnlyExtension(name) ? QString() : name);
        });
    }
    const std::optional<QString> chosen = platform::win::showFileDialog(dialogue, this);
    if (!chosen) {
        return;
    }
    QString target = chosen->trimmed();
    if (target.isEmpty()) {
        return;
    }
    scope.step([&] {
        Lib_Public::EclateRepFicExt(target);
        const Lib_Public::TRepFicExt tracks = Lib_Public::PbTRepFicExt;
        if (tracks.Ext.trimmed().toUpper() != extension.toUpper()) {
            target = tracks.Rep + tracks.Fic + extension;
        }
    });
    // A name that is only the extension would make a hidden file named after it.
    if (sound::nameIsOnlyExtension(target)) {
        message(u"Vous devez saisir un nom de fichier"_s);
        return;
    }
    // The episode's sound field holds 255 characters: a longer name is refused, never cut.
    if (Lib_Public::tooLongForField(target, commands::kPathWidth)) {
        return;
    }
    if (scope.step([&] { return Lib_Main::File_Exist(target, kCommandArticleCaller, false); },
                   false) &&
        commands::message(this,
                          u"Le fichier '"_s + target + u"' existe"_s + kTwoLines +
                              u"Voulez-vous le remplacer ?"_s,
                          mb::vbYesNo + mb::vbQuestion) != mb::vbYes) {
        return;
    }
    if (PvSDossierSonMorceau.trimmed().isEmpty()) {
        message(u"Le fichier son Tarvik n'est pas renseigné"_s);
        return;
    }

    const QString sourceProfile = PvSDossierSonMorceau + code + u".gpx"_s;
    // The working copy is the episode's spectrum sound, which the sound panel draws from.
    const QString copy = sound::spectrumSoundPath(*this);
    const QString profileCopy = Lib_DirectX::levelProfilePath(copy);
    // The sound can disappear while the dialog is open.
    if (!scope.step(
            [&] {
                return Lib_Main::File_Exist(PvSFichierSonMorceau, kCommandArticleCaller, false);
            },
            false)) {
        message(u"Le fichier Tarvik '"_s + PvSFichierSonMorceau + u"' n'existe pas"_s);
        return;
    }
    if (!scope.step([&] { return Lib_Main::File_Copy(PvSFichierSonMorceau, copy, kCopyOptions); },
                    false)) {
        message(u"Impossible de copier le fichier "_s + PvSFichierSonMorceau + kTwoLines +
                u"Vers:"_s + kTwoLines + copy);
        return;
    }
    Lib_Public::TraceLog(PvINoZone, -1, -1, u"Launch Convert: "_s + kCommandArticleCaller);

    const int32_t frequency =
        scope.step([&] { return headerCount(setup->ComboPodCastSonFrequence->Text()); }, 0);
    const int32_t debit =
        scope.step([&] { return headerCount(setup->ComboPodCastSonBitRate->Text()); }, 0);
    bool wait = true;
    const bool converted = scope.step(
        [&] { return ConvertSon(PvINoZone, format, frequency, debit, copy, target, wait); }, false);
    if (!converted) {
        message(u"Impossible de convertir le fichier son"_s);
    } else {
        scope.step([&] {
            if (Lib_Main::File_Exist(sourceProfile, kCommandArticleCaller, false)) {
                // A profile that cannot be copied is built again from the working copy.
                static_cast<void>(Lib_Main::File_Copy(sourceProfile, profileCopy, kCopyOptions));
            }
        });
        const int32_t duration = scope.step([&] { return linkedTrackDuration(); }, 0);
        scope.step([&] { sound::drawEpisodeWaveform(*this, copy, duration); });
        scope.step([&] {
            TexteArticle[article::texte::FichierSon]->setText(QString());
            TexteArticle[article::texte::FichierSon]->setText(target);
        });
    }
    scope.step([&] {
        InitDetailDonneesSon(1, 0, TexteArticle[article::texte::Code]->Text(),
                             kCommandArticleCaller);
    });
    scope.step([&] { activateWindow(); });
}

int32_t Frm_Main::linkedTrackDuration() {
    if (!Lib_DirectX::DirectXOutLoadSound(PvINoLecteur, PvINoPiste, u"0"_s, PvSFichierSonMorceau, 0,
                                          0, 0.0F, 0)) {
        return 0;
    }
    int32_t duration = 0;
    int16_t track = PvINoPiste;
    int32_t error = Amp3dj1(PvINoLecteur).ReadSoundInfo(track);
    if (error != 0) {
        Lib_DirectX::AfficherErreurVEDeride(error, PvINoLecteur, PvINoPiste, u"ReadSoundInfo"_s,
                                            kCommandArticleCaller, false);
    } else {
        duration = sound::loadedSoundDuration(PvINoLecteur, PvINoPiste);
    }
    if (!Lib_DirectX::DirectXOutCloseSound(PvINoLecteur, PvINoPiste)) {
        Lib_Public::TraceLog(
            -1, -1, -1, u"Err: Unable to close the sound file: "_s + PvSFichierSonMorceau, true);
    }
    return duration;
}
