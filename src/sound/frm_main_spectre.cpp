// The "Spectre" command: the episode's sound converted into a temporary MPEG-1 audio copy at
// 48000 Hz and 256 kbit/s, whose frames carry the levels that the waveform draws.
#include <QSet>
#include <utility>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_log.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/text_box.h"
#include "platform/converter/conversion_job.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "sound/lib_directx.h"
#include "sound/son_episode.h"

using namespace Qt::StringLiterals;

namespace {

// This name goes into the error scope, the file checks and the log lines below, so traces of a run
// can be tied together.
const QString kSpectrumCaller = u"Frm_Main:GenererSpectre"_s;
// The rate and bit rate fix the block size that the level profile relies on: 256000 / 8 bytes per
// second over 24 ms gives 768 bytes. Another value for either would move the peak bytes away from
// where the profile reads them.
constexpr int32_t kSampleRate = 48000;
constexpr int32_t kBitRate = 256;
// From this control version on, a duration can be asked of the file itself, without loading it
// into a player.
constexpr float kFileDurationVersion = 4.0f;
// The context column of a duration read without a player.
constexpr int16_t kNoOutput = 8;

// The copies this window is converting: the conversion's wait takes the user's clicks, and a
// second "Spectre" on the same copy must not start a second converter on it.
QSet<QString>& copiesUnderWay() {
    // One set for the whole process, built on first use, so all callers see the same entries.
    static QSet<QString> copies;
    return copies;
}

// Holds a copy's entry in the set for the life of the object, so each return of GenererSpectre
// takes it out again. Copying is deleted because a second object's destructor would remove the
// entry while the first still stands for a running conversion.
class CopyUnderWay {
public:
    explicit CopyUnderWay(QString copy)
        : m_copy(std::move(copy)) {
        // Reads the member, since the parameter has already been moved from.
        copiesUnderWay().insert(m_copy);
    }
    ~CopyUnderWay() { copiesUnderWay().remove(m_copy); }
    CopyUnderWay(const CopyUnderWay&) = delete;
    CopyUnderWay& operator=(const CopyUnderWay&) = delete;

private:
    QString m_copy;
};

} // namespace

void Frm_MainSound::GenererSpectre() {
    program::entryReached(u"Frm_Main:GenererSpectre");
    common::ErrorScope scope(kSpectrumCaller, self().PvINoZone);
    const QString son = scope.step(
        [&] { return self().TexteArticle.at(article::texte::FichierSon)->Text(); }, QString());
    const QString spectrumCopy =
        scope.step([&] { return sound::spectrumSoundPath(self()); }, QString());
    // The profile's path is derived from the copy's path, so a new copy of the same sound finds
    // the old profile in its place.
    const QString profile = Lib_DirectX::levelProfilePath(spectrumCopy);

    if (son.trimmed().isEmpty()) {
        platform::win::MsgBox(u"Il n'y a pas de fichier son associé à cet article"_s,
                              platform::win::mb::vbCritical, self().windowTitle());
        return;
    }
    if (!Lib_Main::File_Exist(son, kSpectrumCaller, false)) {
        platform::win::MsgBox(u"Fichier '"_s + son + u"' non trouvé"_s,
                              platform::win::mb::vbCritical, self().windowTitle());
        return;
    }
    // The first conversion of the copy goes on; this one is refused, here or in another process.
    const QString nativeCopy = platform::win::toNativePath(spectrumCopy);
    if (copiesUnderWay().contains(nativeCopy) ||
        platform::converter::conversionUnderWay(nativeCopy)) {
        platform::win::MsgBox(u"Le spectre de ce son est déjà en cours de calcul:\r\n\r\n"_s +
                                  spectrumCopy,
                              platform::win::mb::vbExclamation, self().windowTitle());
        return;
    }
    // Registered after the test above, which would otherwise find this very call, and before the
    // conversion, during which a second click can arrive. The entry stays until the waveform is
    // drawn.
    const CopyUnderWay underWay(nativeCopy);
    // Levels of an earlier copy may not match the sound about to be converted, so their file goes
    // first.
    if (Lib_Main::File_Exist(profile, kSpectrumCaller, false)) {
        static_cast<void>(Lib_Main::File_Delete(profile, 0, 0));
    }
    Lib_Public::TraceLog(self().PvINoZone, -1, -1, u"Launch Convert: "_s + kSpectrumCaller);
    // The wait is requested because the copy is opened right below and must be complete by then.
    bool wait = true;
    if (!ConvertSon(self().PvINoZone, u"mp2"_s, kSampleRate, kBitRate, son, spectrumCopy, wait)) {
        return;
    }
    if (!Lib_Main::File_Exist(spectrumCopy, kSpectrumCaller, false)) {
        return;
    }

    const int16_t sortie = self().PvINoLecteur;
    int16_t player = self().PvINoPiste;
    int32_t durationMs = 0;
    if (Lib_DirectX::PbFVersionVEDeride >= kFileDurationVersion) {
        platform::audio::AudioComponent& component = Frm_Main::Amp3dj1(sortie);
        durationMs = component.GetSoundFileDuration(spectrumCopy);
        if (durationMs < 0) {
            int32_t code = component.lastError();
            Lib_DirectX::AfficherErreurVEDeride(code, kNoOutput, -1, u"GetSoundFileDuration"_s,
                                                kSpectrumCaller, true);
        }
    }
    // Reached with 0 from older controls, and with 0 or a negative code when the file reading
    // failed. The copy is then loaded into the window's player to learn its duration.
    if (durationMs <= 0) {
        if (!Lib_DirectX::DirectXOutLoadSound(sortie, player, QString(), spectrumCopy, 0, 0, 0.0f,
                                              0)) {
            platform::win::MsgBox(u"Impossible d'ouvrir le fichier:\r\n\r\n"_s + spectrumCopy,
                                  platform::win::mb::vbCritical, self().windowTitle());
            return;
        }
        int32_t status = Frm_Main::Amp3dj1(sortie).ReadSoundInfo(player);
        if (status != 0) {
            Lib_DirectX::AfficherErreurVEDeride(status, sortie, player, u"ReadSoundInfo"_s,
                                                kSpectrumCaller, true);
            durationMs = 0;
        } else {
            // The duration is read after ReadSoundInfo has succeeded; if this step fails, 0 stands
            // for an unknown duration.
            durationMs = scope.step([&] { return sound::loadedSoundDuration(sortie, player); }, 0);
        }
        // Closed whatever the reading gave, so the player does not keep the copy loaded; a failure
        // here is logged and the drawing still goes ahead.
        if (!Lib_DirectX::DirectXOutCloseSound(sortie, player)) {
            Lib_Public::TraceLog(-1, -1, -1,
                                 u"Err: Unable to close the sound file: "_s + spectrumCopy, true);
        }
    }
    sound::drawEpisodeWaveform(self(), spectrumCopy, durationMs);
}
