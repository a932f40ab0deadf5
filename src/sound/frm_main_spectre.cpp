// The "Spectre" command: the episode's sound converted into a temporary MPEG-1 audio copy at
// 48000 Hz and 256 kbit/s, whose frames carry the levels that the waveform draws.
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_log.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "sound/lib_directx.h"
#include "sound/son_episode.h"

using namespace Qt::StringLiterals;

namespace {

const QString kAppelant = u"Frm_Main:GenererSpectre"_s;
constexpr int32_t kFrequence = 48000;
constexpr int32_t kDebit = 256;
constexpr float kVersionDureeFichier = 4.0f;
// The context column of a duration read without a player.
constexpr int16_t kSansSortie = 8;

} // namespace

void Frm_MainSound::GenererSpectre() {
    program::entryReached(u"Frm_Main:GenererSpectre");
    common::ErrorScope scope(kAppelant, self().PvINoZone);
    const QString son = scope.step(
        [&] { return self().TexteArticle.at(article::texte::FichierSon)->Text(); }, QString());
    const QString temporaire =
        scope.step([&] { return sound::spectrumSoundPath(self()); }, QString());
    const QString profil = Lib_DirectX::levelProfilePath(temporaire);

    if (son.trimmed().isEmpty()) {
        platform::win::MsgBox(u"Il n'y a pas de fichier son associé à cet article"_s,
                              platform::win::mb::vbCritical, self().windowTitle());
        return;
    }
    if (!Lib_Main::File_Exist(son, kAppelant, false)) {
        platform::win::MsgBox(u"Fichier '"_s + son + u"' non trouvé"_s,
                              platform::win::mb::vbCritical, self().windowTitle());
        return;
    }
    if (Lib_Main::File_Exist(profil, kAppelant, false)) {
        static_cast<void>(Lib_Main::File_Delete(profil, 0, 0));
    }
    Lib_Public::TraceLog(self().PvINoZone, -1, -1, u"Launch Convert: "_s + kAppelant);
    bool attente = true;
    if (!ConvertSon(self().PvINoZone, u"mp2"_s, kFrequence, kDebit, son, temporaire, attente)) {
        return;
    }
    if (!Lib_Main::File_Exist(temporaire, kAppelant, false)) {
        return;
    }

    const int16_t sortie = self().PvINoLecteur;
    int16_t player = self().PvINoPiste;
    int32_t duree = 0;
    if (Lib_DirectX::PbFVersionVEDeride >= kVersionDureeFichier) {
        platform::audio::AudioComponent& composant = Frm_Main::Amp3dj1(sortie);
        duree = composant.GetSoundFileDuration(temporaire);
        if (duree < 0) {
            int32_t code = composant.lastError();
            Lib_DirectX::AfficherErreurVEDeride(code, kSansSortie, -1, u"GetSoundFileDuration"_s,
                                                kAppelant, true);
        }
    }
    if (duree <= 0) {
        if (!Lib_DirectX::DirectXOutLoadSound(sortie, player, QString(), temporaire, 0, 0, 0.0f,
                                              0)) {
            platform::win::MsgBox(u"Impossible d'ouvrir le fichier:\r\n\r\n"_s + temporaire,
                                  platform::win::mb::vbCritical, self().windowTitle());
            return;
        }
        int32_t statut = Frm_Main::Amp3dj1(sortie).ReadSoundInfo(player);
        if (statut != 0) {
            Lib_DirectX::AfficherErreurVEDeride(statut, sortie, player, u"ReadSoundInfo"_s,
                                                kAppelant, true);
            duree = 0;
        } else {
            duree = scope.step([&] { return sound::loadedSoundDuration(sortie, player); }, 0);
        }
        if (!Lib_DirectX::DirectXOutCloseSound(sortie, player)) {
            Lib_Public::TraceLog(-1, -1, -1,
                                 u"Err: Unable to close the sound file: "_s + temporaire, true);
        }
    }
    sound::drawEpisodeWaveform(self(), temporaire, duree);
}
