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

const QString kAppelant = u"Frm_Main:InitDetailDonneesSon"_s;
constexpr float kVersionDureeDouble = 7.0f;

// Rates a little off a list entry are shown as that entry.
int32_t arrondiBitRate(int32_t debit) {
    struct Plage {
        int32_t min;
        int32_t max;
        int32_t valeur;
    };
    static constexpr Plage kPlages[] = {{63, 65, 64},    {95, 96, 96},    {127, 129, 128},
                                        {191, 193, 192}, {255, 256, 256}, {319, 321, 320}};
    for (const Plage& p : kPlages) {
        if (debit >= p.min && debit <= p.max) {
            return p.valeur;
        }
    }
    return debit;
}

// Selects the entry of that text; without one, logs `erreur` with the value and takes the first.
void choisir(platform::controls::ComboBox* liste, int32_t valeur, const QString& erreur) {
    const int index = liste->findText(QString::number(valeur), Qt::MatchFixedString);
    if (index >= 0) {
        liste->setListIndex(index);
        return;
    }
    Lib_Public::TraceLog(-1, -1, -1, erreur + QString::number(valeur), true);
    liste->setListIndex(0);
}

void choisirTexte(platform::controls::ComboBox* liste, const QString& texte) {
    const int index = liste->findText(texte, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0) {
        liste->setListIndex(index);
    }
}

} // namespace

namespace sound {

int32_t loadedSoundDuration(int16_t sortie, int16_t player) {
    platform::audio::AudioComponent& composant = Frm_Main::Amp3dj1(sortie);
    if (Lib_DirectX::PbFVersionVEDeride >= kVersionDureeDouble) {
        double ms = 0.0;
        static_cast<void>(composant.soundDuration(player, ms, 0));
        return common::toInt32(ms);
    }
    return composant.soundDurationMs(player);
}

QString spectrumSoundPath(const Frm_Main& fenetre) {
    return Lib_Public::CheckRep(FrmSetup::instance()->TextArticleDossierSons->Text()) +
           fenetre.TexteEmission[emission::texte::Code]->Text() + u"_"_s +
           fenetre.TexteArticle[article::texte::Code]->Text() + u".mp2"_s;
}

void drawEpisodeWaveform(Frm_Main& fenetre, const QString& son, int32_t duree) {
    common::ErrorScope scope(u"Frm_Main:EnergieLit"_s);
    int32_t nb = 0;
    Lib_DirectX::EnergieLit(nb, son, duree, fenetre.PvTableEnergie);
    scope.step([&] {
        platform::controls::PictureBox* image =
            fenetre.PictureBMPCartouche.at(static_cast<std::size_t>(fenetre.PvINoLecteur));
        float zoom = 1.0f;
        const float correction = 0.0f;
        fenetre.EnergieAffiche(image, nb, zoom, 0, fenetre.PvTableEnergie, kSpectrumColour,
                               correction);
        fenetre.EnergieAfficheQuadrillage(image, nb, duree);
    });
}

} // namespace sound

void Frm_Main::InitDetailDonneesSon(int16_t Index, int32_t NoLig, const QString& Code,
                                    const QString& SubAppelant) {
    Q_UNUSED(Code);
    common::ErrorScope scope(SubAppelant + u":Frm_Main:InitDetailDonneesSon"_s, -1);
    InitDetailDonneesSonObserver::notify(Index, NoLig, SubAppelant);
    const int16_t sortie = PvINoLecteur;
    int16_t player = PvINoPiste;
    const QString son =
        scope.step([&] { return TexteArticle.at(article::texte::FichierSon)->Text(); }, QString());

    const bool charge =
        !son.trimmed().isEmpty() && Lib_Main::File_Exist(son, kAppelant, false) &&
        Lib_DirectX::DirectXOutLoadSound(sortie, player, QString(), son, 0, 0, 0.0f, 0);
    if (!charge) {
        for (std::size_t k = article::combo::Type; k <= article::combo::BitRate; ++k) {
            scope.step([&] { ComboArticle.at(k)->setListIndex(-1); });
        }
        scope.step([&] { TexteArticleFichierTaille->setText(QString()); });
        scope.step([&] { TexteArticleFichierDuree->setText(QString()); });
        scope.step([&] { PictureBMPCartouche.at(static_cast<std::size_t>(sortie))->Cls(); });
        PvLDureeSon = 0;
        return;
    }

    platform::audio::AudioComponent& composant = Amp3dj1(sortie);
    int32_t statut = composant.ReadSoundInfo(player);
    if (statut != 0) {
        Lib_DirectX::AfficherErreurVEDeride(statut, sortie, player, u"ReadSoundInfo"_s, kAppelant,
                                            true);
        PvLDureeSon = 0;
    } else {
        Lib_Public::EclateRepFicExt(son);
        const QString extension = Lib_Public::PbTRepFicExt.Ext.toLower();
        if (extension == u".wav"_s || extension == u".ogg"_s || extension == u".wma"_s) {
            scope.step([&] { ComboArticle.at(article::combo::Type)->setListIndex(-1); });
            scope.step(
                [&] { choisirTexte(ComboArticle.at(article::combo::Format), extension.mid(1)); });
        } else if (extension == u".mp3"_s || extension == u".mp2"_s || extension == u".mpeg"_s) {
            scope.step(
                [&] { choisirTexte(ComboArticle.at(article::combo::Type), u"audio/mpeg"_s); });
            scope.step([&] {
                choisir(ComboArticle.at(article::combo::Frequence), composant.sampleRate(player),
                        u"Err: Unknow Frequency: "_s);
            });
            scope.step([&] { choisirTexte(ComboArticle.at(article::combo::Format), u"mp3"_s); });
            scope.step([&] {
                int32_t debit = arrondiBitRate(composant.bitRate(player));
                if (debit > 1000) {
                    debit = common::toInt32(debit / 1000.0);
                }
                choisir(ComboArticle.at(article::combo::BitRate), debit,
                        u"Err: Unknow BitRate: "_s);
            });
        } else {
            scope.step([&] { ComboArticle.at(article::combo::Type)->setListIndex(-1); });
        }

        scope.step([&] { PvLDureeSon = sound::loadedSoundDuration(sortie, player); });
        scope.step([&] {
            TexteArticleFichierDuree->setText(Lib_Public::Tps2MinSec(
                common::toInt32(PvLDureeSon / 1000.0), 3, QString(), kAppelant));
        });
        scope.step([&] {
            TexteArticleFichierTaille->setText(
                Lib_Main::LibSize(static_cast<double>(Lib_Main::GetFileInfo(son).Taille)));
        });
        scope.step([&] {
            const QString temporaire = sound::spectrumSoundPath(*this);
            const bool copie = Lib_Main::File_Exist(temporaire, kAppelant, false);
            sound::drawEpisodeWaveform(*this, copie ? temporaire : son, PvLDureeSon);
        });
    }

    if (!Lib_DirectX::DirectXOutCloseSound(sortie, player)) {
        Lib_Public::TraceLog(-1, -1, -1, u"Err: Unable to close the sound file: "_s + son, true);
    }
}
