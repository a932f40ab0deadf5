#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/date_vb.h"
#include "common/form_instance.h"
#include "common/observer_seam.h"
#include "common/stub_seam.h"
#include "mainwindow/frm_main_champs.h"
#include "platform/controls/sft_tabs.h"

class QFrame;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QAction;
class Cls_Time;
namespace common {
class DateVb;
class ErrorScope;
} // namespace common
namespace platform::audio {
class AudioComponent;
}
namespace platform::controls {
class SkinFramework;
}

class QLabel;
class QPixmap;
class QRadioButton;
class Slider;
namespace platform::controls {
class CheckBox;
class ComboBox;
class DTPicker;
class FpSpread;
class ListView;
class PictureBox;
class RichTextBox;
class SftTabs;
class Shape;
class TextBox;
} // namespace platform::controls

// The fill of a page from a grid row: running, and the row shown.
struct TInitDetail {
    bool EnCours = false;
    int32_t NoLigne = 0;
};

// The main window and start-up object: its load brings up every subsystem in order, its unload
// ends the program. Its load is the start-up, which main() runs: Form_Initialize, then Form_Load.
class Frm_Main : public QMainWindow,
                 public common::FormInstance<Frm_Main, common::FormLoad::ByCaller> {
    Q_OBJECT
    friend common::FormInstance<Frm_Main, common::FormLoad::ByCaller>;

public:
    // Window initialisation and load, the start of the program.
    void Form_Initialize();
    void Form_Load();
    void AnalyseChaineCommand(const QString& Chaine);
    void InitGeneral(int64_t StartTicks);
    void InitGeneralSysteme();

    // The exit question and the unload. Unsaved page changes are settled first, each page's save
    // question answered; Cancel there keeps the program running.
    void Quitter();
    // Runs the close-box handling and, unless cancelled, the unload sequence. `UnloadMode`:
    // 0 close box, 1 unloaded by the program, 2 the session ends.
    void Unload(int16_t UnloadMode);
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode);
    void Form_Unload(int16_t& Cancel);

    // Empty entry points that other windows call.
    void GestionClavier(int16_t KeyCode, int16_t Shift, int16_t& KeysUsed, bool& EnvoiUDP);
    // Tests see the keys that reach GestionClavier.
    struct KeyboardTag;
    using KeyboardObserver = common::ObserverSeam<KeyboardTag, int16_t, int16_t>;
    void Processing(const QString& argument);
    void ProcedureVide();

    void CommandQuitter_Click();
    void MnuQuitter_Click();

    // Start-up steps of later subsystems.
    void InitGeneralBalises();
    // Stores one placeholder's label and text at (Colonne, Ligne); out of the table, the two
    // stores are reported and nothing is stored.
    void InitGeneralBalisesAddListe(int16_t Colonne, int16_t Ligne, const QString& Libelle,
                                    const QString& Balise);
    void InitGeneralLV();
    void CreationDesObjets();
    void InitGeneralDonnees(int16_t NoZone);
    void InitGeneralSettings(int16_t NoZone, bool& Annuler);
    void InitGeneralTableurs();
    void InitGeneralCategories(int16_t NoZone);
    void GenereDateGMT(int16_t Index);
    // A click on a grid row brings its record onto the page, once unsaved changes are dealt with.
    void fpSpreadEmission_Click(int32_t Col, int32_t Row);
    void fpSpreadArticle_Click(int32_t Col, int32_t Row);
    // Highlights in grid Idx (0 shows, 1 episodes) the row of the record its page shows, and no
    // row for a page without a stored record: the grid never points at another record.
    void highlightPageRecord(int16_t Idx);
    void highlightPageRecords();
    // Shows row NoLig of grid Idx (0 shows, 1 episodes) on its page; SubAppelant names the caller.
    void AfficherDetailDonnees(int16_t Idx, int32_t NoLig, const QString& SubAppelant);
    // Tests see the rows shown.
    struct AfficherDetailDonneesTag;
    using AfficherDetailDonneesObserver =
        common::ObserverSeam<AfficherDetailDonneesTag, int16_t, int32_t, const QString&>;
    // Copies row NoLig of grid Idx into its page by the page map; Code goes to the sound panel.
    void InitDetailDonnees(int16_t Idx, int32_t NoLig, const QString& Code,
                           const QString& SubAppelant);
    // The episode page's sound panel from the file named in
    // TexteArticle[article::texte::FichierSon].
    void InitDetailDonneesSon(int16_t Index, int32_t NoLig, const QString& Code,
                              const QString& SubAppelant);
    // Tests see each refresh of the sound panel and its caller chain.
    struct InitDetailDonneesSonTag;
    using InitDetailDonneesSonObserver =
        common::ObserverSeam<InitDetailDonneesSonTag, int16_t, int32_t, const QString&>;
    // Tests see each call of ScrollTailleImage.
    struct ScrollTailleImageTag;
    using ScrollTailleImageObserver = common::ObserverSeam<ScrollTailleImageTag, int16_t>;
    // The episode page's buttons; index 0 links the episode to a track through the track picker.
    void CommandArticle_Click(int16_t Index);
    // "Convertir" of the episode page runs: what would put another record on the pages waits.
    bool conversionRunning() const { return m_conversionRunning; }
    // The show page's buttons and the two pages' change handlers; index 1 of the show page and 2
    // of the episode page rebuild the GMT publication text.
    void CommandEmission_Click(int16_t Index);
    void DTPickerEmissionPublicationDate_Change(int16_t Index);
    void CheckEmission_Click(int16_t Index);
    void ComboEmission_Click(int16_t Index);
    void RTFEmission_Change(int16_t Index);
    void TexteArticle_Change(int16_t Index);
    void ComboArticle_Click(int16_t Index);
    void CheckArticle_Click(int16_t Index);
    void RTFArticle_Change(int16_t Index);
    void DTPickerArticlePublicationDate_Change(int16_t Index);
    // The waveform of the episode sound (src/sound/).
    void GenererSpectre();
    // The suite sound folder of a track, with its trailing "\"; empty when the recorder table
    // does not know the track (src/sound/).
    QString DetermineDossierSonTK(const QString& CodeMorceau, int16_t NoZone);

    // Sound file names and the command-line conversion (src/sound/).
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
    bool ConvertSonV13(int16_t NoZone, const QString& CheminConvertisseur, const QString& FormatSon,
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

    // Layout of the tabs and the bottom buttons.
    void Form_Resize();
    void SftTabsMain_Switched();
    void SftTabsSsMenu_Switched(int16_t Index);
    void TabResize(int16_t Onglet, int16_t SousOnglet);
    void TabResizeIdx(int16_t& Onglet, int16_t& SousOnglet);

    // The "Données" menu (for the current tab's page) and the grids' tool images (for their
    // grid's page): new record, delete, duplicate, save (src/records/).
    void Mnu05Creer_Click();
    void Mnu05Supprimer_Click();
    void Mnu05Dupliquer_Click();
    void Mnu05Enregistrer_Click();
    void ImageAdd_Click(int16_t Index);
    void ImageDel_Click(int16_t Index);
    void ImageDuplicate_Click(int16_t Index);
    void ImageSave_Click(int16_t Index);
    // Menus and the "Visualiser..." button.
    void Mnu01Options_Click();
    void Mnu01Log_Click();
    void Mnu10ContenuFlux_Click();
    void Mnu10Flux_Click();
    void CommandVisualiser_Click();
    // The show image preview.
    void TexteEmission_Change(int16_t Index);
    // 1: the width changed, 2: the height changed.
    void ScrollTailleImage(int16_t NoSlider);
    void SliderEmissionImageHorizontal_Scroll();
    void SliderEmissionImageVertical_Scroll();
    // The picture's own width / height; 0 without a picture.
    float PvFRatioImage = 0.0F;
    // The incidents, the standby to the notification area and the about box.
    void CheckIncidents_Click(int16_t Index);
    void TimerIncidents_Timer();
    void CommandIncidentsPurge_Click(int16_t Index);
    void MiseEnVeilleForcee();
    void CommandMiseEnVeille_Click();
    void Mnu01Veille_Click();
    void TimerVeille_Timer();
    void Mnu99APropos_Click();
    // Feed writers: each gives the path it wrote, empty when it wrote nothing.
    QString FluxGenererContenu();
    // `ModeUpload` links sounds and image as they will stand on the web server; `Fichier` empty
    // writes "Flux.html" in the temporary folder; `FichierJPG` names the published image.
    QString FluxGenererHTML(bool ModeUpload, const QString& Fichier, const QString& FichierJPG);
    // The export XML of a show and its episodes, read from base 0; lists the sounds to upload in
    // the options window's upload lists. Gives the path written, empty when nothing was.
    QString FluxGenereXML(const QString& EmissionId, const QString& ArticleId,
                          const QString& Fichier, const QString& FichierJPGLocal,
                          const QString& FichierJPG, const QString& FichierSon,
                          const bool& Convertir);
    // Feed values: Sens 0 prepares a value for a feed file (letter changes and XML escaping),
    // -1 reads back the byte pairs and entities of older feeds, any other value changes nothing.
    static QString RemplaceLettreAccentuee(const QString& Chaine, const int16_t& Sens);
    // The language code after the first ":" of a language list text, trimmed.
    static QString ExtraireLanguage(const QString& Chaine);
    // The encoding name between the first "(" and the ")" after it; "UTF-8" otherwise.
    static QString ExtraireEncodage(const QString& Chaine);
    // Tests replace the path each writer answers: the stub gets the writer ("Module:Procedure")
    // and the path it wrote, and answers the path the caller receives.
    struct FluxEcritTag;
    using FluxEcritStub =
        common::StubSeam<FluxEcritTag, QString(const QString& writer, const QString& written)>;

    // Controls.
    platform::controls::SftTabs* SftTabsMain = nullptr;
    // The sub-tabs under the show grid (0) and the episode grid (1).
    std::array<platform::controls::SftTabs*, 2> SftTabsSsMenu{};
    // Backgrounds of the main tabs' page area (0) and of the two sub-tab controls (1, 2).
    std::array<platform::controls::Shape*, 3> ShapeFond{};
    // The tool images of each strip.
    std::array<platform::controls::PictureBox*, 2> ImageAdd{};
    std::array<platform::controls::PictureBox*, 2> ImageDel{};
    std::array<platform::controls::PictureBox*, 2> ImageDuplicate{};
    std::array<platform::controls::PictureBox*, 2> ImageSave{};
    QFrame* FrameEmissionImage = nullptr;
    // The placeholder lists of the show and episode pages and the publication's remote listing.
    std::array<platform::controls::ListView*, 1> ListViewEmission{};
    std::array<platform::controls::ListView*, 1> ListViewArticle{};
    std::array<platform::controls::ListView*, 1> ListViewPublication{};
    QLabel* LabelIncidents = nullptr;
    platform::controls::PictureBox* ImageDragAndDrop = nullptr;
    platform::controls::FpSpread* fpSpreadEmission = nullptr;
    platform::controls::FpSpread* fpSpreadArticle = nullptr;
    // The tool strips above the show grid (0) and the episode grid (1).
    std::array<QFrame*, 2> PictureGridMenu{};
    // The show page (sub-tabs of SftTabsSsMenu(0)): 0 the code, 7 the FTP password.
    std::array<platform::controls::TextBox*, 24> TexteEmission{};
    // 0 FTP connection mode, 1 language, 2 encoding.
    std::array<platform::controls::ComboBox*, 3> ComboEmission{};
    std::array<platform::controls::CheckBox*, 5> CheckEmission{};
    // 0 the show's description, 1 its image's.
    std::array<platform::controls::RichTextBox*, 2> RTFEmission{};
    // 0 the publication date, 1 its time of day.
    std::array<platform::controls::DTPicker*, 2> DTPickerEmissionPublicationDate{};
    std::array<QPushButton*, 14> CommandEmission{};
    // The show image: size mode, sliders, facts of the picture, preview and measuring holder.
    std::array<QRadioButton*, 3> OptionEmissionImageTaille{};
    Slider* SliderEmissionImageHorizontal = nullptr;
    Slider* SliderEmissionImageVertical = nullptr;
    platform::controls::TextBox* TexteEmissionImageLargeurDefault = nullptr;
    platform::controls::TextBox* TexteEmissionImageHauteurDefault = nullptr;
    platform::controls::TextBox* TexteEmissionImageTaille = nullptr;
    platform::controls::TextBox* TexteEmissionImageFormat = nullptr;
    platform::controls::PictureBox* ImageImage = nullptr;
    platform::controls::PictureBox* PictureDefault = nullptr;
    // The episode page (sub-tabs of SftTabsSsMenu(1)): 0 the episode code, 3 the show code, 5
    // and 18 the linked track's code and title.
    std::array<platform::controls::TextBox*, 21> TexteArticle{};
    // 0 type, 1 sample rate, 2 format, 3 bit rate (the sound's facts, locked), 4 publication mode.
    std::array<platform::controls::ComboBox*, 5> ComboArticle{};
    std::array<platform::controls::CheckBox*, 4> CheckArticle{};
    std::array<platform::controls::RichTextBox*, 1> RTFArticle{};
    std::array<platform::controls::DTPicker*, 2> DTPickerArticlePublicationDate{};
    std::array<QPushButton*, 14> CommandArticle{};
    // Title of the show whose episodes the episode grid lists.
    QLabel* LabelArticleLibEmission = nullptr;
    // The episode sound: its size and duration, "Play" (0) and "Stop" (1), its waveform.
    platform::controls::TextBox* TexteArticleFichierTaille = nullptr;
    platform::controls::TextBox* TexteArticleFichierDuree = nullptr;
    std::array<platform::controls::PictureBox*, 2> ImageBtnMenu{};
    std::array<platform::controls::PictureBox*, 1> PictureBMPCartouche{};
    // The sound preview: the cursor over the waveform, the elapsed (0) and remaining (1) times,
    // and the pictures of the two images: 1 play at rest, 2 playing, 3 stop at rest, 4 stopping.
    std::array<QFrame*, 1> LineCurrentPos{};
    std::array<QLabel*, 2> LabelTpsRestantZone{};
    [[nodiscard]] static QPixmap ImageListButton(int Picture);
    std::array<QListWidget*, 1> ListeIncidents{};
    std::array<QPushButton*, 1> CommandIncidentsPurge{};
    QPushButton* CommandVisualiser = nullptr;
    QPushButton* CommandMiseEnVeille = nullptr;
    // Hidden lists: base 0's artist names (element 0) and, item for item, their codes (1).
    std::array<QStringList, 2> ListeArtisteCodeEtLibelle{};
    // Hidden lists of base 0: each category's code and label, the codes of the inactive ones.
    std::array<QStringList, 1> ListeCategorie{};
    std::array<QStringList, 1> ListeCategorieInactive{};
    QStringList ListeTriee;
    QPushButton* CommandQuitter = nullptr;
    QAction* MnuQuitter = nullptr;
    QAction* Mnu01Veille = nullptr;
    QAction* Mnu01Options = nullptr;
    QAction* Mnu01Log = nullptr;
    QAction* Mnu05Creer = nullptr;
    QAction* Mnu05Supprimer = nullptr;
    QAction* Mnu05Dupliquer = nullptr;
    QAction* Mnu05Enregistrer = nullptr;
    QAction* Mnu10ContenuFlux = nullptr;
    QAction* Mnu10Flux = nullptr;
    QAction* Mnu99APropos = nullptr;
    QTimer* TimerMain = nullptr;
    QTimer* TimerVeille = nullptr;
    QTimer* TimerIncidents = nullptr;
    QTimer* TimerDelete = nullptr;
    // The skin control that the look drives.
    platform::controls::SkinFramework* SkinFramework = nullptr;

    // Window state.
    int16_t PvINoZone = 0;
    int16_t PvINoLecteur = 0;
    int16_t PvINoPiste = 0;
    bool PvBVeilleDemandee = false;
    std::unique_ptr<Cls_Time> m_time;
    // The episode sound preview: playing or not, the X of the last press on the waveform, the
    // sound's duration in milliseconds (0 when unknown).
    bool PvBEcouteEnCours = false;
    int32_t PvLSourisX = 0;
    int32_t PvLDureeSon = 0;

    // The episode page's level profile: one level per element from 1 (src/sound/).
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
    int32_t PvLErreursImage = 0;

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
    // Where the file dialogs of the pages start: the show image and template, the episode sound
    // and template.
    QString PvSFichierImage;
    QString PvSFichierModele;
    QString PvSFichierSonArticle;
    QString PvSFichierModeleArticle;
    // The suite sound folder and file of the episode's linked track.
    QString PvSDossierSonMorceau;
    QString PvSFichierSonMorceau;
    // TexteArticle_Change is running.
    bool PvBTexteArticleEnCours = false;

    bool isUnloaded() const { return m_unloaded; }
    // An unload was asked for (the session ends, the user quits) and waits for the running
    // code, the window load included, to return; the start-up stops at its next step.
    bool unloadRequested() const { return m_deferredMode >= 0; }

    // The audio player component array, one element per audio output; it lives for the
    // program's run, loaded window or not. An element that does not exist raises 340.
    static platform::audio::AudioComponent& Amp3dj1(int16_t Index);

    // Shared state of the main window and its pages.
    static inline QString PbSLigneCommande;
    static inline bool PbBQuitterConfirme = false;
    static inline int32_t PbLHauteurBordure = 0;
    static inline bool PbBEmissionModifiee = false;
    static inline bool PbBArticleModifie = false;
    static inline std::array<int32_t, 2> PbLNoLigneCourante{-1, -1};
    // The fill of each page (0 shows, 1 episodes) from a grid row.
    static inline std::array<TInitDetail, 2> PbTInitDetail{};
    // Puts the shared state above back as at start.
    static void resetSharedState();
    // The feed-template placeholders: labels and tags of shows (0) and episodes (1).
    static constexpr int kNbBalises = 32;
    std::array<std::array<QString, kNbBalises>, 2> PvSLibelleBalise{};
    std::array<std::array<QString, kNbBalises>, 2> PvSBalise{};

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter where no control takes it presses the default button "Quitter".
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Frm_Main();
    ~Frm_Main() override;
    void buildControls();
    void buildFrame();
    void buildMenus();
    // The feed writers' work, without their probes.
    QString ecrireFluxContenu();
    QString ecrireFluxHTML(bool ModeUpload, const QString& Fichier, const QString& FichierJPG);
    // Connects the incidents and standby controls to their handlers.
    void connectIncidentsAndStandby();
    // Connects the show page's text boxes and the image sliders to the preview.
    void connectImagePreview();
    void FichierImageChange();
    bool PvBFichierImageEnCours = false;
    bool PvBScrollTailleImageEnCours = false;
    // The show and episode pages' fields, on the sub-tabs under each grid.
    void buildEmissionControls();
    void buildArticleControls();
    // The preview's controls and their events.
    void buildPreview();
    // Connects the two grids' clicks to the row choice.
    void connectGrilles();
    // Connects the pages' buttons and change handlers.
    void connectCommandes();
    // Saves page Idx (0 shows, 1 episodes) under the code its code box holds.
    void enregistrerPage(int16_t Idx);
    // Writes a view of the show on the show page through `ecrire` and opens what it wrote.
    void visualiserFlux(const std::function<QString()>& ecrire);
    // Shows and logs a timed step of the start-up; false when the start-up is to stop instead.
    [[nodiscard]] bool timedStep(const QString& text, int64_t StartTicks);
    bool startStopping() const;
    void runDeferredUnload();
    // Asks the save question of each page holding unsaved changes; false when the user chose
    // to stay (Cancel, or a save that failed).
    bool settlePageChanges(common::ErrorScope& scope);

    // "Convertir" of the episode page (button 7), its steps reported to the handler's scope, and
    // the duration of the linked track's suite sound read through the preview player.
    void convertLinkedTrackSound(common::ErrorScope& scope);
    int32_t linkedTrackDuration();
    bool m_conversionRunning = false;
    bool m_loading = false;
    bool m_unloading = false;
    bool m_unloaded = false;
    int16_t m_deferredMode = -1;
};
