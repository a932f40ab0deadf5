#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/form_instance.h"
#include "common/observer_seam.h"
#include "feed/frm_main_feed.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/controls/sft_tabs.h"
#include "publishing/frm_main_publishing.h"
#include "records/frm_main_records.h"
#include "sound/frm_main_sound.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class Cls_Time;
namespace common {
class ErrorScope;
} // namespace common
namespace platform::audio {
class AudioComponent;
}
namespace platform::controls {
class SftTabs;
class Shape;
class SkinFramework;
} // namespace platform::controls

// The main window and start-up object: its load brings up every subsystem in order, its unload
// ends the program. Its load is the start-up, which main() runs: Form_Initialize, then Form_Load.
// The subsystems' members of the window are its facets, each in its subsystem's folder.
class Frm_Main : public QMainWindow,
                 public common::FormInstance<Frm_Main, common::FormLoad::ByCaller>,
                 public Frm_MainPages,
                 public Frm_MainFeed,
                 public Frm_MainSound,
                 public Frm_MainRecords,
                 public Frm_MainPublishing {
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
    void GestionClavier(int16_t KeyCode, int16_t Shift, int16_t& KeysUsed, bool& SendUdp);
    // Tests see the keys that reach GestionClavier.
    struct KeyboardTag;
    using KeyboardObserver = common::ObserverSeam<KeyboardTag, int16_t, int16_t>;
    void Processing(const QString& argument);
    void ProcedureVide();

    void CommandQuitter_Click();
    void MnuQuitter_Click();

    // Start-up steps of later subsystems.
    void InitGeneralLV();
    void CreationDesObjets();
    void InitGeneralDonnees(int16_t NoZone);
    void InitGeneralSettings(int16_t NoZone, bool& Cancel);
    void InitGeneralTableurs();
    void InitGeneralCategories(int16_t NoZone);
    void GenereDateGMT(int16_t Index);
    // A click on a grid row brings its record onto the page, once unsaved changes are dealt with.
    void fpSpreadEmission_Click(int32_t Col, int32_t Row);
    void fpSpreadArticle_Click(int32_t Col, int32_t Row);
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
    // Layout of the tabs and the bottom buttons.
    void Form_Resize();
    void SftTabsMain_Switched();
    void SftTabsSsMenu_Switched(int16_t Index);
    void TabResize(int16_t Tab, int16_t SubTab);
    void TabResizeIdx(int16_t& Tab, int16_t& SubTab);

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
    // The incidents, the standby to the notification area and the about box.
    void CheckIncidents_Click(int16_t Index);
    void TimerIncidents_Timer();
    void CommandIncidentsPurge_Click(int16_t Index);
    void MiseEnVeilleForcee();
    void CommandMiseEnVeille_Click();
    void Mnu01Veille_Click();
    void TimerVeille_Timer();
    void Mnu99APropos_Click();

    // Controls.
    platform::controls::SftTabs* SftTabsMain = nullptr;
    // The sub-tabs under the show grid (0) and the episode grid (1).
    std::array<platform::controls::SftTabs*, 2> SftTabsSsMenu{};
    // Backgrounds of the main tabs' page area (0) and of the two sub-tab controls (1, 2).
    std::array<platform::controls::Shape*, 3> ShapeFond{};
    QLabel* LabelIncidents = nullptr;
    std::array<QListWidget*, 1> ListeIncidents{};
    std::array<QPushButton*, 1> CommandIncidentsPurge{};
    QPushButton* CommandVisualiser = nullptr;
    QPushButton* CommandMiseEnVeille = nullptr;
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
    // Puts the shared state above back as at start.
    static void resetSharedState();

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
    // Connects the two grids' clicks to the row choice.
    void connectGrids();
    // Connects the pages' buttons and change handlers.
    void connectCommands();
    // Writes a view of the show on the show page through `ecrire` and opens what it wrote.
    void viewFeed(const std::function<QString()>& ecrire);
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
