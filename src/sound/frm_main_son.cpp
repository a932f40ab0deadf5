// The episode page's sound panel: the facts of the episode's local sound file and its waveform.
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"
#include "sound/lib_directx.h"
#include "sound/son_episode.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSoundPanelCaller = u"Frm_Main:InitDetailDonneesSon"_s;
constexpr float kFractionalDurationVersion = 7.0f;

// Rates a little off a list entry are shown as that entry.
int32_t roundedBitRate(int32_t rate) {
    struct Range {
        int32_t min;
        int32_t max;
        int32_t value;
    };
    // Both ends of a range are included and no ranges overlap, so their order is free. A rate of
    // 127 becomes 128, while 97 lies outside and stays 97.
    static constexpr Range kRanges[] = {{63, 65, 64},    {95, 96, 96},    {127, 129, 128},
                                        {191, 193, 192}, {255, 256, 256}, {319, 321, 320}};
    for (const Range& p : kRanges) {
        if (rate >= p.min && rate <= p.max) {
            return p.value;
        }
    }
    return rate;
}

// Selects the entry of that text; without one, logs `errorText` with the value and takes the first.
void selectValue(platform::controls::ComboBox* combo, int32_t value, const QString& errorText) {
    // Searches for the number written in plain digits, so the list entries must be bare numbers
    // with no unit.
    const int index = combo->findText(QString::number(value), Qt::MatchFixedString);
    if (index >= 0) {
        combo->setListIndex(index);
        return;
    }
    Lib_Public::TraceLog(-1, -1, -1, errorText + QString::number(value), true);
    combo->setListIndex(0);
}

// Without an exact match, case included, the selection stays as it was and nothing is logged,
// unlike selectValue.
void selectText(platform::controls::ComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo->setListIndex(index);
    }
}

} // namespace

namespace sound {

// The length in milliseconds of the sound now in that player, so it must be called between loading
// and closing. From version 7 the fractional value is read and converted, below it the whole one.
int32_t loadedSoundDuration(int16_t sortie, int16_t player) {
    platform::audio::AudioComponent& component = Frm_Main::Amp3dj1(sortie);
    if (Lib_DirectX::PbFVersionVEDeride >= kFractionalDurationVersion) {
        double ms = 0.0;
        static_cast<void>(component.soundDuration(player, ms, 0));
        return common::toInt32(ms);
    }
    return component.soundDurationMs(player);
}

// The copy is named after the programme code and the episode code: 12 and 345 give 12_345.mp2. No
// separator is added here, so the result of CheckRep must be ready to take a file name.
QString spectrumSoundPath(const Frm_Main& window) {
    return Lib_Public::CheckRep(FrmSetup::instance()->TextArticleDossierSons->Text()) +
           window.TexteEmission[emission::texte::Code]->Text() + u"_"_s +
           window.TexteArticle[article::texte::Code]->Text() + u".mp2"_s;
}

// Reads the level table of the sound into the window's PvTableEnergie, then draws it. If nb comes
// back as 0, both drawing methods skip their work and the picture keeps what it showed.
void drawEpisodeWaveform(Frm_Main& window, const QString& son, int32_t durationMs) {
    common::ErrorScope scope(u"Frm_Main:EnergieLit"_s);
    int32_t nb = 0;
    Lib_DirectX::EnergieLit(nb, son, durationMs, window.PvTableEnergie);
    scope.step([&] {
        platform::controls::PictureBox* image =
            window.PictureBMPCartouche.at(static_cast<std::size_t>(window.PvINoLecteur));
        // EnergieAffiche writes the zoom it used here and nothing reads it afterwards. A
        // correction of 0 leaves the levels unscaled.
        float zoom = 1.0f;
        const float correction = 0.0f;
        window.EnergieAffiche(image, nb, zoom, 0, window.PvTableEnergie, kSpectrumColour,
                              correction);
        // The grid must come second, because EnergieAffiche clears the picture before drawing.
        window.EnergieAfficheQuadrillage(image, nb, durationMs);
    });
}

} // namespace sound

// Loads the episode's sound into the preview's own player, fills the panel from it and closes it
// again. It also sets PvLDureeSon, which the preview needs to turn clicks into times and times
// into cursor positions.
void Frm_MainSound::InitDetailDonneesSon(int16_t Index, int32_t NoLig, const QString& Code,
                                         const QString& SubAppelant) {
    Q_UNUSED(Code);
    common::ErrorScope scope(SubAppelant + u":Frm_Main:InitDetailDonneesSon"_s, -1);
    InitDetailDonneesSonObserver::notify(Index, NoLig, SubAppelant);
    const int16_t sortie = self().PvINoLecteur;
    int16_t player = self().PvINoPiste;
    const QString son = scope.step(
        [&] { return self().TexteArticle.at(article::texte::FichierSon)->Text(); }, QString());

    // The tests run from left to right and stop at the first failure, so nothing is loaded for a
    // blank or absent path.
    const bool loaded =
        !son.trimmed().isEmpty() && Lib_Main::File_Exist(son, kSoundPanelCaller, false) &&
        Lib_DirectX::DirectXOutLoadSound(sortie, player, QString(), son, 0, 0, 0.0f, 0);
    if (!loaded) {
        // The loop clears every list from Type to BitRate, so these enumerators must stay
        // consecutive, with Type first and BitRate last.
        for (std::size_t k = article::combo::Type; k <= article::combo::BitRate; ++k) {
            scope.step([&] { self().ComboArticle.at(k)->setListIndex(-1); });
        }
        scope.step([&] { self().TexteArticleFichierTaille->setText(QString()); });
        scope.step([&] { self().TexteArticleFichierDuree->setText(QString()); });
        scope.step([&] { self().PictureBMPCartouche.at(static_cast<std::size_t>(sortie))->Cls(); });
        // With a duration of 0 a double-click starts from the beginning and the cursor stays at
        // the left edge.
        PvLDureeSon = 0;
        return;
    }

    platform::audio::AudioComponent& component = Frm_Main::Amp3dj1(sortie);
    int32_t status = component.ReadSoundInfo(player);
    // On failure only the duration is reset; the lists, texts and waveform keep their contents.
    // The sound is loaded at this point, so this path also goes on to the close at the end.
    if (status != 0) {
        Lib_DirectX::AfficherErreurVEDeride(status, sortie, player, u"ReadSoundInfo"_s,
                                            kSoundPanelCaller, true);
        PvLDureeSon = 0;
    } else {
        // The parts of the path are left in the shared PbTRepFicExt, so the extension is copied
        // out at once, before another call can replace them.
        Lib_Public::EclateRepFicExt(son);
        const QString extension = Lib_Public::PbTRepFicExt.Ext.toLower();
        if (extension == u".wav"_s || extension == u".ogg"_s || extension == u".wma"_s) {
            // For these formats no type is selected, and the frequency and bit rate lists are not
            // touched.
            scope.step([&] { self().ComboArticle.at(article::combo::Type)->setListIndex(-1); });
            scope.step([&] {
                // mid(1) drops the dot: ".wav" selects "wav".
                selectText(self().ComboArticle.at(article::combo::Format), extension.mid(1));
            });
        } else if (extension == u".mp3"_s || extension == u".mp2"_s || extension == u".mpeg"_s) {
            scope.step(
                [&] { selectText(self().ComboArticle.at(article::combo::Type), u"audio/mpeg"_s); });
            scope.step([&] {
                selectValue(self().ComboArticle.at(article::combo::Frequence),
                            component.sampleRate(player), u"Err: Unknow Frequency: "_s);
            });
            // All three extensions are shown as mp3, including .mp2 and .mpeg.
            scope.step(
                [&] { selectText(self().ComboArticle.at(article::combo::Format), u"mp3"_s); });
            scope.step([&] {
                // The rate may be in thousands or in units. 128000 matches no range, passes
                // roundedBitRate unchanged and is divided to 128; 129 is already small and becomes
                // 128 through the range.
                int32_t rate = roundedBitRate(component.bitRate(player));
                if (rate > 1000) {
                    rate = common::toInt32(rate / 1000.0);
                }
                selectValue(self().ComboArticle.at(article::combo::BitRate), rate,
                            u"Err: Unknow BitRate: "_s);
            });
        } else {
            scope.step([&] { self().ComboArticle.at(article::combo::Type)->setListIndex(-1); });
        }

        // Read before the texts and the waveform, which both use it, and while the sound is still
        // loaded.
        scope.step([&] { PvLDureeSon = sound::loadedSoundDuration(sortie, player); });
        scope.step([&] {
            self().TexteArticleFichierDuree->setText(Lib_Public::Tps2MinSec(
                common::toInt32(PvLDureeSon / 1000.0), 3, QString(), kSoundPanelCaller));
        });
        scope.step([&] {
            self().TexteArticleFichierTaille->setText(
                Lib_Main::LibSize(static_cast<double>(Lib_Main::GetFileInfo(son).Taille)));
        });
        scope.step([&] {
            // When the .mp2 copy exists the levels are read from it instead of the episode's file,
            // but the duration remains that of the episode's file.
            const QString spectrumCopy = sound::spectrumSoundPath(self());
            const bool hasCopy = Lib_Main::File_Exist(spectrumCopy, kSoundPanelCaller, false);
            sound::drawEpisodeWaveform(self(), hasCopy ? spectrumCopy : son, PvLDureeSon);
        });
    }

    // Reached whether or not the facts could be read, so the player is released in both cases. A
    // failed close is only logged; the panel keeps what was filled in.
    if (!Lib_DirectX::DirectXOutCloseSound(sortie, player)) {
        Lib_Public::TraceLog(-1, -1, -1, u"Err: Unable to close the sound file: "_s + son, true);
    }
}
