#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/form_instance.h"
#include "common/lib_public_globals.h"
#include "common/observer_seam.h"
#include "publishing/frm_setup_publishing.h"
#include "sound/frm_setup_sound.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QUdpSocket;

namespace common {
class HiddenListBox;
}

namespace platform::controls {
class CheckBox;
class ComboBox;
class MyFrame;
class SftTabs;
class Shape;
class TextBox;
} // namespace platform::controls

// The options window: loaded once at start-up, hidden for the program's life, it holds every
// setting in its controls; the other modules read those controls directly.
// The subsystems' members of the window are its facets, each in its subsystem's folder.
class FrmSetup : public QWidget,
                 public common::FormInstance<FrmSetup>,
                 public FrmSetupPublishing,
                 public FrmSetupSound {
    Q_OBJECT
    friend common::FormInstance<FrmSetup>;

public:
    using CheckBox = platform::controls::CheckBox;
    using ComboBox = platform::controls::ComboBox;
    using MyFrame = platform::controls::MyFrame;
    using SftTabs = platform::controls::SftTabs;
    using Shape = platform::controls::Shape;
    using TextBox = platform::controls::TextBox;

    static constexpr int kNbFtp = 12;

    // Life cycle.
    void Form_Load();
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode);
    void Form_Unload();
    void Form_Resize();
    void CommandSave_Click();
    void CommandFermer_Click();

    // Value lists and folders.
    void InitGeneral(int16_t NoZone);
    void InitGeneralDossiers(int16_t NoZone);
    void InitGeneralComboLangue(ComboBox& combo);
    void InitGeneralComboEncodage(ComboBox& combo);
    void InitGeneralComboArticleType(ComboBox& combo);
    void InitGeneralComboArticleFormat(ComboBox& combo);
    void InitGeneralComboArticleFrequence(ComboBox& combo);
    void InitGeneralComboArticleBitRate(ComboBox& combo);

    // The settings files.
    void InitSettings();
    void SaveSettings();
    void InitSettingsInternet();
    void SaveSettingsInternet();
    void InitSettingsConvert();
    void SaveSettingsConvert();

    // Page changes and keys.
    void SftTabsOptions_Switched();
    void SftTabsGeneral_Switched();
    void SftTabsPeripheriques_Switched();
    void SftTabsConvert_Switched();
    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    void Form_KeyUp(int16_t KeyCode, int16_t Shift);

    // Change handlers whose actions other modules add; each marks its group for now.
    void CheckReboot_Click();
    void ComboPeripherique_Click(int16_t Index);
    void SliderAnalogLevelOut_Scroll(int16_t Index);
    // Gives output `n` its level on its four players.
    void DirectXPipeSetLevelOut(int16_t n);
    void CommandDossier_Click(int16_t Index);
    void CommandArticleDossierSon_Click();

    // Tab controls and their background shapes.
    SftTabs* SftTabsOptions = nullptr;
    SftTabs* SftTabsGeneral = nullptr;
    SftTabs* SftTabsPeripheriques = nullptr;
    SftTabs* SftTabsConvert = nullptr;
    std::array<Shape*, 4> ShapeFond{};

    // "Général": Radio, Emission, Article, Divers.
    MyFrame* MyFrameRadio = nullptr;
    MyFrame* MyFrameUploadDirect = nullptr;
    MyFrame* MyFrameEmission = nullptr;
    MyFrame* MyFrameArticle = nullptr;
    MyFrame* MyFrameWindows = nullptr;
    MyFrame* MyFrameDonnees = nullptr;
    MyFrame* MyFrameDossiers = nullptr;
    TextBox* TexteNomRadio = nullptr;
    TextBox* TexteProprietaireRadio = nullptr;
    TextBox* TexteDefaultWebSite = nullptr;
    ComboBox* ComboEmissionLangue = nullptr;
    ComboBox* ComboEmissionEncodage = nullptr;
    TextBox* TextUploadFormatSon = nullptr;
    // Elements 0, 1, 12 and 13 exist on this window.
    std::array<QPushButton*, 14> CommandEmission{};
    TextBox* TexteEmissionWebMaster = nullptr;
    TextBox* TexteEmissionCopyRight = nullptr;
    TextBox* TexteEmissionEditeur = nullptr;
    TextBox* TexteEmissionCategorie = nullptr;
    TextBox* TexteEmissionDomaine = nullptr;
    TextBox* TexteEmissionJournaliste = nullptr;
    TextBox* TexteEmissionFormatSon = nullptr;
    CheckBox* CheckEmissionNePublierQueLeSon = nullptr;
    ComboBox* ComboArticleType = nullptr;
    TextBox* TextArticleDossierSons = nullptr;
    QPushButton* CommandArticleDossierSon = nullptr;
    std::array<CheckBox*, 3> CheckArticleRecupDataTK{};
    CheckBox* CheckReboot = nullptr;
    TextBox* TexteRebootTemporisation = nullptr;
    std::array<CheckBox*, 1> CheckAffichage{};
    std::array<TextBox*, 2> TexteDossier{};
    std::array<QPushButton*, 2> CommandDossier{};

    // "FTP": twelve connection rows.
    std::array<TextBox*, kNbFtp> TexteFTPServeur{};
    std::array<TextBox*, kNbFtp> TexteFTPNoPort{};
    std::array<TextBox*, kNbFtp> TexteFTPUser{};
    std::array<TextBox*, kNbFtp> TexteFTPPW{};
    std::array<ComboBox*, kNbFtp> ComboFTPCnx{};
    std::array<TextBox*, kNbFtp> TexteFTPDossier{};
    std::array<CheckBox*, kNbFtp> CheckFTPRetry{};
    std::array<QPushButton*, kNbFtp> CommandFTPTester{};
    std::array<QPushButton*, kNbFtp> CommandFTPTrfEmission{};

    // "Log": a view of the log list, which the log itself keeps.
    QListWidget* ListeLog = nullptr;
    CheckBox* CheckLogDebug = nullptr;
    CheckBox* CheckDebugEcran = nullptr;

    QPushButton* CommandSave = nullptr;
    QPushButton* CommandFermer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FrmSetup();
    ~FrmSetup() override;

    void buildControls();
    void buildPageGeneral(QWidget* page);
    void buildPageSon(QWidget* page);
    void buildPageNetwork(QWidget* page);
    void buildPageConvert(QWidget* page);
    void buildPageFtp(QWidget* page);
    void buildPageLog(QWidget* page);
    void connectHandlers();
    void refreshLogView();
    // Shows a load step's text on the splash and lets pending events run, when the splash is up.
    static void splashStep(const QString& text);
    // The background shape of a tab control follows its size.
    void placeShape(SftTabs* tabs, Shape* shape, const QString& procedure);

    QTimer* m_logTimer = nullptr;
};
