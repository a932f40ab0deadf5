#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/form_instance.h"

class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace platform::controls {
class ComboBox;
class DTPicker;
class ListView;
class MyFrame;
class RichTextBox;
class SftTabs;
class Shape;
class TextBox;
} // namespace platform::controls

namespace platform::tags {
class TagComponent;
}
namespace tags {
struct TagFields;
struct FoundFile;

// The tag window's name before its procedures' in their reports ("FrmTagMP3:Form_Load").
inline const QString kTagWindowModule = QStringLiteral("FrmTagMP3:");
} // namespace tags
namespace common {
class ErrorScope;
}

// The path box of the tag window: never shown, it only carries the path of the file. Code that
// changes its text runs the window's reading, and only on a real change.
class HiddenPathBox {
public:
    explicit HiddenPathBox(std::function<void()> change)
        : m_change(std::move(change)) {}
    QString text() const { return m_text; }
    void setText(const QString& text) {
        if (text == m_text) {
            return;
        }
        m_text = text;
        m_change();
    }

private:
    QString m_text;
    std::function<void()> m_change;
};

// The "Tag mp3" window: the ID3 tags of one MP3 file, its MPEG facts, its comments and pictures.
// Writing a path into TxtMp3File reads that file into the window.
class FrmTagMP3 : public QWidget, public common::FormInstance<FrmTagMP3> {
    Q_OBJECT
    friend common::FormInstance<FrmTagMP3>;

public:
    ~FrmTagMP3() override;

    // Loads the window (when it is not), reads `path` into it and shows it modeless, owned by
    // `owner` (the main window): what the episode page's "Tag mp3..." button does.
    static FrmTagMP3* openForFile(const QString& path, QWidget* owner);
    // A window of the caller's own, loaded as instance() loads the window but never shown and
    // never the program's instance: the automatic tagging of a request works in it, so that a
    // request never takes, fills or closes the window a person has open (nor the box that window
    // is asking). The caller deletes it once its procedures have returned.
    static std::unique_ptr<FrmTagMP3> loadApart();

    // The window's one tag component, created by the first procedure that needs it; null when it
    // cannot be created.
    platform::tags::TagComponent* tagComponent();
    // The same for a step that needs it: raises Object required (424) when there is none.
    platform::tags::TagComponent& requiredTagComponent();
    // Tests: the next windows load without a tag component, as when it cannot be created.
    static void setComponentAvailable(bool available);

    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void Form_KeyDown(int16_t& KeyCode, int16_t& Shift);
    void Form_KeyUp(int16_t& KeyCode, int16_t& Shift);
    void SftTabsTag_Switched();
    void InitGeneral();
    void RAZAffichage();
    void TxtMp3File_Change();
    void FillPictures(int16_t& Selected);
    void FillComments(int16_t& Selected);
    void lstImages_ItemClick(QTreeWidgetItem* Item);
    void lstComments_ItemClick(QTreeWidgetItem* Item);
    static QString SecondsToTime(int32_t Seconds);
    static QString BoolToYesNo(bool Value);
    // Writes the window's fields into the file named by TxtMp3File: ID3v1, then ID3v2.
    void SaveTag();
    // Tags the freshly converted sound named by TxtMp3File from the track `CodeMorceau` of base
    // `NoZone`: its artist, the settings, the suite's note and picture of the track.
    void TaggageAuto(int16_t NoZone, const QString& CodeMorceau);

    // Fields, a comment and a picture from the main window's episode and show pages.
    void ImportTag();
    // The first line of the box's plain text, trimmed; "" when there is none.
    QString ConvertRTF2Txt(platform::controls::RichTextBox* TxtRTF);

    // Pages "Images" and "Commentaires": they change only the tag held in memory.
    void cmdAddPicture_Click();
    void cmdChangePicture_Click();
    void cmdDeletePicture_Click();
    void lstImages_AfterLabelEdit(int16_t& Cancel, QString& NewString);
    void cmdAddComment_Click();
    void cmdChangeComment_Click();
    void cmdDeleteComment_Click();
    void lstComments_AfterLabelEdit(int16_t& Cancel, QString& NewString);

    // The buttons below the pages.
    void CommandClear_Click();
    void CommandImporter_Click();
    void CommandEnregistrer_Click();
    void CommandFermer_Click();

    platform::controls::SftTabs* SftTabsTag = nullptr;
    std::array<platform::controls::Shape*, 1> ShapeFond{};
    // Page "Tags".
    std::array<QLabel*, 21> lblInfo{};
    platform::controls::TextBox* TexteArtiste = nullptr;
    platform::controls::TextBox* TexteTitre = nullptr;
    platform::controls::TextBox* TexteSousTitre = nullptr;
    platform::controls::TextBox* TexteAlbum = nullptr;
    platform::controls::TextBox* TexteInformation = nullptr;
    platform::controls::ComboBox* ComboGenre = nullptr;
    platform::controls::TextBox* TexteLangue = nullptr;
    platform::controls::TextBox* TexteAnnee = nullptr;
    platform::controls::DTPicker* DTPickerArticlePublicationDate = nullptr;
    platform::controls::TextBox* TexteEditeur = nullptr;
    platform::controls::TextBox* TexteComposer = nullptr;
    platform::controls::TextBox* TexteCopyright = nullptr;
    platform::controls::TextBox* TexteOwner = nullptr;
    platform::controls::TextBox* TexteRadioName = nullptr;
    platform::controls::TextBox* TexteRadioOwner = nullptr;
    platform::controls::TextBox* TexteUniqueFileIdentifier = nullptr;
    platform::controls::TextBox* TexteTermOfUse = nullptr;
    platform::controls::TextBox* TexteURLUser = nullptr;
    platform::controls::TextBox* TexteURLArtiste = nullptr;
    platform::controls::TextBox* TexteSoftware = nullptr;
    // Page "Commentaires".
    platform::controls::ListView* lstComments = nullptr;
    platform::controls::RichTextBox* TxtComment = nullptr;
    QPushButton* cmdAddComment = nullptr;
    QPushButton* cmdChangeComment = nullptr;
    QPushButton* cmdDeleteComment = nullptr;
    std::array<QLabel*, 2> lblCommentInstructions{};
    // Page "Images".
    platform::controls::ListView* lstImages = nullptr;
    QLabel* imgV2 = nullptr;
    QPushButton* cmdAddPicture = nullptr;
    QPushButton* cmdChangePicture = nullptr;
    QPushButton* cmdDeletePicture = nullptr;
    // Page "Fichier".
    std::array<platform::controls::MyFrame*, 1> MyFrameTag{};
    std::array<QLabel*, 9> LabelFileInfo{};
    // Below the pages.
    QPushButton* CommandClear = nullptr;
    QPushButton* CommandImporter = nullptr;
    QPushButton* CommandEnregistrer = nullptr;
    QPushButton* CommandFermer = nullptr;
    // Hidden.
    HiddenPathBox TxtMp3File;
    std::array<platform::controls::RichTextBox*, 1> RTFArticle{};

    bool PvBLectureEnCours = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FrmTagMP3();
    void buildControls();
    // The fields as the window's controls hold them, and the controls showing `fields`.
    tags::TagFields shownFields() const;
    void showFields(const tags::TagFields& fields);
    void showFileFacts();
    void showFrames();
    // Connects the commands of the pages and of the bottom buttons.
    void connectCommands();
    // The automatic tagging's note and picture: the first of the files found.
    void addNote(common::ErrorScope& scope, int16_t NoZone,
                 const std::vector<tags::FoundFile>& notes);
    void addPicture(common::ErrorScope& scope, int16_t NoZone,
                    const std::vector<tags::FoundFile>& images);
    // The picture file chosen in the main window's dialog, trimmed; raises the dialog's cancel.
    QString choosePictureFile();
    // What SaveTag writes, each call a step of `scope`; false when a step failed.
    bool writeFields(common::ErrorScope& scope);
    // "Enregistrer": SaveTag's writes, and a box that says why when they fail, as the person who
    // asked would otherwise take the file for written (the automatic tagging only logs it).
    void saveTagForUser();
    // True while saveTagForUser runs: the close asked now is kept, and the window closes once the
    // save (and its box) has ended, never under it.
    bool closeWaitsForSave();

    std::unique_ptr<platform::tags::TagComponent> m_tag;
    bool m_componentTried = false;
    // A reading that a person asked for (the episode page's button): a sound refused is then
    // said in a box; the automatic tagging only logs it, as nobody is there to answer. Held by
    // the window, so that a request's reading in its own window while a person's reading waits
    // never shows a box.
    bool m_readingForUser = false;
    // A save that a person asked for runs; a close was asked meanwhile.
    bool m_saving = false;
    bool m_closeAfterSave = false;
};
