#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "common/window_facet.h"
#include "mainwindow/frm_main_champs.h"

class Frm_Main;
class QFrame;
class QLabel;
class QPushButton;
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
class TextBox;
} // namespace platform::controls

// The main window's two grids and their pages: the controls, the hidden lists behind them and
// where the pages' file dialogs start.
class Frm_MainPages : public common::WindowFacet<Frm_Main, Frm_MainPages> {
public:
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
    // The picture's own width / height; 0 without a picture.
    float PvFRatioImage = 0.0F;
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
    // Hidden lists: base 0's artist names (element 0) and, item for item, their codes (1).
    std::array<QStringList, 2> ListeArtisteCodeEtLibelle{};
    // Hidden lists of base 0: each category's code and label, the codes of the inactive ones.
    std::array<QStringList, 1> ListeCategorie{};
    std::array<QStringList, 1> ListeCategorieInactive{};
    QStringList ListeTriee;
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
};
