#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "common/date_vb.h"
#include "common/observer_seam.h"
#include "common/window_facet.h"

class Frm_Main;
class QFrame;
class QLabel;
class QPixmap;
namespace platform::controls {
class PictureBox;
}

// The sound's members of the main window: the episode sound's panel, waveform and preview,
// sound file names and the conversions.
class Frm_MainSound : public common::WindowFacet<Frm_Main, Frm_MainSound> {
public:
    // The episode page's sound panel from the file named in
    // TexteArticle[article::texte::FichierSon].
    void InitDetailDonneesSon(int16_t Index, int32_t NoLig, const QString& Code,
                              const QString& SubAppelant);
    // Tests see each refresh of the sound panel and its caller chain.
    struct InitDetailDonneesSonTag;
    using InitDetailDonneesSonObserver =
        common::ObserverSeam<InitDetailDonneesSonTag, int16_t, int32_t, const QString&>;
    // The waveform of the episode sound.
    void GenererSpectre();
    // The suite sound folder of a track, with its trailing "\"; empty when the recorder table
    // does not know the track.
    QString DetermineDossierSonTK(const QString& CodeMorceau, int16_t NoZone);

    // Sound file names and the command-line conversion.
    // The file name that a pattern gives: fixed text and fields between "<" and ">", keywords
    // taking the arguments (or the page boxes when empty), other fields the date through their
    // picture, and the upload format's extension unless the name already ends with it.
    QString DetermineNomFichierSon(const QString& FormatChaine, const common::DateVb& LocDate,
                                   const QString& LibTK, const QString& LibCategorie,
                                   const QString& EmissionId, const QString& EmissionLib,
                                   const QString& ArticleId, const QString& ArticleLib,
                                   const QString& ArticleOrdre);
    // Converts through the command-line converter with the options window's effects; true only
    // when the converter ended in time with code 0 and wrote the target (or, without the wait,
    // once it started).
    bool ConvertSonV13(int16_t NoZone, const QString& converterPath, const QString& FormatSon,
                       int32_t Frequency, int32_t BitRate, const QString& DossierFichierSource,
                       const QString& DossierFichierCible, bool AttenteFinConvert);
    // Converts a sound through whichever converter is installed; true only when the target is
    // in place. The wait flag is set for the older converter, which always waits.
    bool ConvertSon(int16_t NoZone, const QString& FormatSon, int32_t Frequency, int32_t BitRate,
                    const QString& DossierFichierSource, const QString& DossierFichierCible,
                    bool& AttenteFinConvert);
    // Converts through the older converter's scripting objects; on success the output's path,
    // the source's title in the target's folder, is handed back in DossierFichierCible.
    bool ConvertSonV09(int16_t NoZone, const QString& FormatSon, int32_t Frequency, int32_t BitRate,
                       const QString& DossierFichierSource, QString& DossierFichierCible,
                       bool AttenteFinConvert);

    // The sound preview: the cursor over the waveform, the elapsed (0) and remaining (1) times,
    // and the pictures of the two images: 1 play at rest, 2 playing, 3 stop at rest, 4 stopping.
    std::array<QFrame*, 1> LineCurrentPos{};
    std::array<QLabel*, 2> LabelTpsRestantZone{};
    [[nodiscard]] static QPixmap ImageListButton(int Picture);

    // The episode sound preview: playing or not, the X of the last press on the waveform, the
    // sound's duration in milliseconds (0 when unknown).
    bool PvBEcouteEnCours = false;
    int32_t PvLSourisX = 0;
    int32_t PvLDureeSon = 0;

    // The episode page's level profile: one level per element from 1.
    QByteArray PvTableEnergie;
    // Draws a level profile as a band of vertical XOR lines around the picture's middle, one per
    // pixel column; ZoomGlobal is set to the pixels per level.
    void EnergieAffiche(platform::controls::PictureBox* PictureGlobal, int32_t NbEchantillon,
                        float& ZoomGlobal, int32_t NoEchAffDeb, const QByteArray& TableEnergie,
                        const int32_t& CouleurSpectre, const float& CorrectionNiveau);
    // The dotted time grid over the waveform of a sound of DureeMorceau ms.
    void EnergieAfficheQuadrillage(platform::controls::PictureBox* BMPGlobal, int32_t NbEchantillon,
                                   int32_t DureeMorceau);
    // The waveform's images that could not be made, for the window's life.
    int32_t failedImageCount = 0;

    // Plays the episode's sound file from `Debut` (ms), stopping a running preview first.
    void PlaySoundFile(int32_t Debut, int32_t FadeIn);
    void StopSoundFile(int32_t FadeOut);
    // 0 plays or stops, 1 stops.
    void ImageBtnMenu_Click(int16_t Index);
    void PictureBMPCartouche_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X,
                                       float Y);
    // Plays from the point of the waveform last pressed.
    void PictureBMPCartouche_DblClick(int16_t Index);
    // Every 100 ms: follows a playing preview and ends it with its sound.
    void TimerMain_Timer();

protected:
    // The preview's controls and their events.
    void buildPreview();
};
