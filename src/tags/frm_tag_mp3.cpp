/*
 * Shows the tag of one sound file in a tabbed window: text fields, comments, pictures and
 * technical facts. Setting TxtMp3File drives the reading: its change callback blanks the window,
 * settles an interrupted save, has the tag component read the file and fills the pages. The
 * component is created on first use and then shared by the reading, the lists and the clicks,
 * which find an item by its row. openForFile works on the shared window, while loadApart gives its
 * caller a separate one. Layout is reckoned in twips, and resizing sets the final place of the
 * tabs and bottom buttons.
 */
#include "tags/frm_tag_mp3.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/key_preview.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "common/twips.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_journal.h"
#include "platform/win/msgbox.h"
#include "platform/win/regional.h"
#include "tags/interrupted_tag_changes.h"
#include "tags/tag_fields.h"

using namespace Qt::StringLiterals;
using platform::controls::ComboBox;
using platform::controls::DTPicker;
using platform::controls::ListView;
using platform::controls::MyFrame;
using platform::controls::RichTextBox;
using platform::controls::SftTabs;
using platform::controls::Shape;
using platform::controls::TextBox;

namespace {

using tags::kTagWindowModule;
// Shared by all windows of this class. Each window consults it once, at its first call of
// tagComponent, so a later change does not reach a window that has already tried.
bool s_componentAvailable = true;

// Why a sound whose tag a killed save left torn is not shown, in the user's words.
QString tornTagNotice(const QString& path, const platform::tags::SettledChange& settled) {
    // Filled only in the two cases of damage. The first branch returns a whole message of its own,
    // because the shared sentence at the end says that the tag is incomplete.
    QString why;
    if (settled.underWay) {
        // Another station's save under way is no damage: the box says so.
        return u"Le fichier son n'est pas lu : un autre enregistrement de ses tags est en "
               u"cours.\n\n"_s +
               path +
               u"\n\nSes tags ne sont pas abîmés : rouvrez le fichier quand cet enregistrement "
               u"sera terminé."_s;
    } else if (settled.unreadable) {
        why = u"Un enregistrement de ses tags a été interrompu, et le journal qui permettait de "
              u"remettre les anciens tags est illisible. Le fichier est laissé tel quel et le "
              u"journal mis de côté :\n"_s +
              settled.journal +
              u"\n\nRemettez une copie intacte du fichier, ou supprimez ce journal si le "
              u"fichier vous convient tel qu'il est."_s;
    } else {
        why = u"Un enregistrement de ses tags a été interrompu, et les anciens tags n'ont pas pu "
              u"être remis en place (le fichier est-il en lecture seule ?). Rendez le fichier "
              u"modifiable, puis rouvrez-le."_s;
    }
    return u"Le fichier son n'est pas lu : son tag est incomplet.\n\n"_s + path + u"\n\n"_s + why;
}

// The window's design, in twips.
constexpr int kTagClientWidth = 8850;
constexpr int kTagClientHeight = 7650;
constexpr int kTabsLeft = 60;
constexpr int kTabsTop = 60;
constexpr int kTabsWidth = 8730;
constexpr int kTagButtonWidth = 1215;
constexpr int kTagButtonHeight = 375;
// The left margin is 120, and the last button ends at 7515 + 1215 = 8730, which leaves 120 of the
// 8850 on the right as well.
constexpr std::array<int, 4> kBottomButtonLefts{120, 1440, 2760, 7515};
// The bottom buttons' margin above the window's outer bottom, with and without the look's frame.
constexpr int kButtonsFrameMargin = 525;
constexpr int kButtonsMargin = 495;
constexpr int kTabsToButtonsGap = 60;
// Page "Tags": rows of a label and a field.
constexpr int kTagRowTop = 480;
// A row of 285 and a gap of 45.
constexpr int kRowStep = 330;
constexpr int kTagRowHeight = 285;
constexpr int kLabelLeft = 180;
constexpr int kLabelWidth = 2880;
constexpr int kFieldLeft = 3120;
constexpr int kFieldWidth = 5430;
constexpr int kHalfFieldWidth = 1800;
constexpr int kSecondLabelLeft = 5040;
constexpr int kSecondLabelWidth = 1020;
constexpr int kSecondFieldLeft = 6120;
// Ends at 6120 + 2430 = 8550, the right edge of a full-width field (3120 + 5430), so both kinds of
// row line up.
constexpr int kSecondFieldWidth = 2430;
// Pages "Commentaires" and "Images".
constexpr int kListLeft = 180;
constexpr int kListTop = 480;
constexpr int kCommentListWidth = 8370;
constexpr int kCommentListHeight = 2400;
constexpr int kCommentTextTop = 3000;
constexpr int kCommentTextHeight = 1800;
constexpr int kPageButtonsTop = 4920;
constexpr int kInstructionsTop = 5460;
constexpr int kImageListWidth = 6195;
constexpr int kImageListHeight = 4200;
constexpr int kImageLeft = 6615;
// Ends at 6615 + 1935 = 8550, level with the right edge of the lists on the comments page (180 +
// 8370).
constexpr int kImageSize = 1935;
constexpr std::array<int, 3> kPageButtonLefts{180, 1500, 2820};
constexpr int kColDescriptionComments = 3000;
constexpr int kColDescriptionImages = 2500;
constexpr int kColSize = 1200;
// Page "Fichier".
constexpr int kFrameLeft = 180;
constexpr int kFrameTop = 480;
constexpr int kFrameWidth = 8370;
constexpr int kFrameHeight = 3600;
constexpr int kInfoLeft = 240;
constexpr int kInfoTop = 420;
constexpr int kInfoStep = 330;
// Below the visible area.
constexpr int kHiddenTop = 9000;

// The order must follow the addPage calls in buildControls, since PageFile is handed to
// setCurrentPage as a page number.
enum Page { PageTags, PageComments, PageImages, PageFile };

QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top) {
    auto* b = new QPushButton(caption, parent);
    SftTabs::setGeometryTwips(b, left, top, kTagButtonWidth, kTagButtonHeight);
    return b;
}

int twipsOf(int pixels) {
    return common::twips::fromPixels(pixels);
}

} // namespace

void FrmTagMP3::setComponentAvailable(bool available) {
    s_componentAvailable = available;
}

// The path holder calls back on a change of its text, and that callback uses the controls, so no
// path may be set before buildControls has run.
FrmTagMP3::FrmTagMP3()
    : TxtMp3File([this] { TxtMp3File_Change(); }) {
    setObjectName(u"FrmTagMP3"_s);
    setWindowTitle(u"Tag mp3"_s);
    // Fixed single border, a minimise box and no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(u"Tahoma"_s, 8));
    setFixedSize(common::twips::toPixels(kTagClientWidth),
                 common::twips::toPixels(kTagClientHeight));
    common::refuseMaximize(this);
    buildControls();
    SftTabsTag_Switched();
}

FrmTagMP3::~FrmTagMP3() = default;

// Creates the controls, places them in twips and connects their signals last, once every sender
// exists. The sizes of the tabs and the tops of the bottom buttons are provisional; Form_Resize
// sets them from the real window.
void FrmTagMP3::buildControls() {
    SftTabsTag = new SftTabs(this);
    SftTabs::setGeometryTwips(SftTabsTag, kTabsLeft, kTabsTop, kTabsWidth, 6900);
    QWidget* tags = SftTabsTag->addPage(u"Tags"_s);
    QWidget* comments = SftTabsTag->addPage(u"Commentaires"_s);
    QWidget* images = SftTabsTag->addPage(u"Images"_s);
    QWidget* file = SftTabsTag->addPage(u"Fichier"_s);
    // A child of the tab control rather than of one page, so a single background serves all four
    // pages.
    ShapeFond[0] = new Shape(SftTabsTag);
    ShapeFond[0]->setFillColor(palette().color(QPalette::Button));

    // Page "Tags": the label index of each row, its caption, its field.
    auto row = [&](int index, int line, const QString& caption, QWidget* field, bool second) {
        lblInfo[static_cast<size_t>(index)] = new QLabel(caption, tags);
        const int top = kTagRowTop + line * kRowStep;
        SftTabs::setGeometryTwips(lblInfo[static_cast<size_t>(index)],
                                  second ? kSecondLabelLeft : kLabelLeft, top,
                                  second ? kSecondLabelWidth : kLabelWidth, kTagRowHeight);
        SftTabs::setGeometryTwips(field, second ? kSecondFieldLeft : kFieldLeft, top,
                                  second ? kSecondFieldWidth : kFieldWidth, kTagRowHeight);
    };
    auto text = [&](TextBox** box) {
        *box = new TextBox(tags);
        // Handing the new box back lets one call create the member and place it in its row.
        return *box;
    };
    row(0, 0, u"Artiste / Auteur / Journaliste"_s, text(&TexteArtiste), false);
    row(1, 1, u"Titre de l'article ou de l'émission"_s, text(&TexteTitre), false);
    row(2, 2, u"Sous titre / Sujet"_s, text(&TexteSousTitre), false);
    row(3, 3, u"Album"_s, text(&TexteAlbum), false);
    row(4, 4, u"Information diverse"_s, text(&TexteInformation), false);
    ComboGenre = new ComboBox(tags);
    ComboGenre->setEditable(true);
    ComboGenre->setInsertPolicy(QComboBox::NoInsert);
    row(5, 5, u"Genre"_s, ComboGenre, false);
    // row() has just given the combo the full width, so the narrower one must be set after it. The
    // combo then ends at 4920, before the label of the language at 5040.
    SftTabs::setGeometryTwips(ComboGenre, kFieldLeft, kTagRowTop + 5 * kRowStep, kHalfFieldWidth,
                              kTagRowHeight);
    row(6, 5, u"Langue"_s, text(&TexteLangue), true);
    row(7, 6, u"Année"_s, text(&TexteAnnee), false);
    // Narrowed after row() for the same reason: the publication date shares this line.
    SftTabs::setGeometryTwips(TexteAnnee, kFieldLeft, kTagRowTop + 6 * kRowStep, kHalfFieldWidth,
                              kTagRowHeight);
    TexteAnnee->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TexteAnnee->setMaxLength(4);
    DTPickerArticlePublicationDate = new DTPicker(DTPicker::Format::Date, tags);
    row(8, 6, u"Publication"_s, DTPickerArticlePublicationDate, true);
    row(9, 7, u"Editeur"_s, text(&TexteEditeur), false);
    row(10, 8, u"Compositeur"_s, text(&TexteComposer), false);
    row(11, 9, u"Copyright"_s, text(&TexteCopyright), false);
    row(12, 10, u"Propriétaire du fichier son"_s, text(&TexteOwner), false);
    row(13, 11, u"Nom de la radio"_s, text(&TexteRadioName), false);
    row(14, 12, u"Propriétaire de la radio"_s, text(&TexteRadioOwner), false);
    // Label slot 15 gets no label here, so from this row on the index is three more than the line.
    // Code that goes through `lblInfo` must allow for the gap.
    row(16, 13, u"Identifiant unique"_s, text(&TexteUniqueFileIdentifier), false);
    row(17, 14, u"Conditions d'utilisation"_s, text(&TexteTermOfUse), false);
    row(18, 15, u"URL Utilisateur"_s, text(&TexteURLUser), false);
    row(19, 16, u"URL Artiste / Auteur / Journaliste"_s, text(&TexteURLArtiste), false);
    row(20, 17, u"Logiciel utilisé"_s, text(&TexteSoftware), false);
    TexteSoftware->setLocked(true);
    // The picker starts at today, midnight, until a file gives it a date.
    DTPickerArticlePublicationDate->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));

    // Page "Commentaires".
    lstComments = new ListView(comments);
    SftTabs::setGeometryTwips(lstComments, kListLeft, kListTop, kCommentListWidth,
                              kCommentListHeight);
    TxtComment = new RichTextBox(comments);
    // Text pasted into the box loses its formatting, as a comment is plain text.
    TxtComment->setAcceptRichText(false);
    TxtComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SftTabs::setGeometryTwips(TxtComment, kListLeft, kCommentTextTop, kCommentListWidth,
                              kCommentTextHeight);
    cmdAddComment = makeButton(comments, u"Ajouter"_s, kPageButtonLefts[0], kPageButtonsTop);
    cmdChangeComment = makeButton(comments, u"Modifier"_s, kPageButtonLefts[1], kPageButtonsTop);
    cmdDeleteComment = makeButton(comments, u"Supprimer"_s, kPageButtonLefts[2], kPageButtonsTop);
    lblCommentInstructions[0] = new QLabel(
        u"Pour changer un commentaire existant sélectionnez le commentaire dans la liste "
        u"ci-dessus"_s,
        comments);
    lblCommentInstructions[1] = new QLabel(
        u"Pour ajouter un nouveau commentaire cliquez sur le bouton 'Ajouter'"_s, comments);
    for (size_t i = 0; i < lblCommentInstructions.size(); ++i) {
        SftTabs::setGeometryTwips(lblCommentInstructions[i], kListLeft,
                                  kInstructionsTop + static_cast<int>(i) * kRowStep,
                                  kCommentListWidth, kTagRowHeight);
    }

    // Page "Images".
    lstImages = new ListView(images);
    SftTabs::setGeometryTwips(lstImages, kListLeft, kListTop, kImageListWidth, kImageListHeight);
    imgV2 = new QLabel(images);
    imgV2->setFrameShape(QFrame::Box);
    imgV2->setScaledContents(true);
    SftTabs::setGeometryTwips(imgV2, kImageLeft, kListTop, kImageSize, kImageSize);
    cmdAddPicture = makeButton(images, u"Ajouter"_s, kPageButtonLefts[0], kPageButtonsTop);
    cmdChangePicture = makeButton(images, u"Modifier"_s, kPageButtonLefts[1], kPageButtonsTop);
    cmdDeletePicture = makeButton(images, u"Supprimer"_s, kPageButtonLefts[2], kPageButtonsTop);

    // Page "Fichier".
    MyFrameTag[0] = new MyFrame(u"Tag ID3 v2"_s, file);
    SftTabs::setGeometryTwips(MyFrameTag[0], kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
    // Rows are placed inside the frame, not the page: the ninth starts at 420 + 8 * 330 = 3060 and
    // ends at 3345, within the frame's 3600.
    for (size_t i = 0; i < LabelFileInfo.size(); ++i) {
        LabelFileInfo[i] = new QLabel(MyFrameTag[0]);
        LabelFileInfo[i]->setObjectName(u"LabelFileInfo_%1"_s.arg(i));
        LabelFileInfo[i]->setGeometry(
            common::twips::toPixels(QRect(kInfoLeft, kInfoTop + static_cast<int>(i) * kInfoStep,
                                          kFrameWidth - 480, kTagRowHeight)));
    }

    // Below the pages.
    const int buttonsTop = kTagClientHeight - kTagButtonHeight - 120;
    // The top is 7650 - 375 - 120 = 7155 twips until the first resize.
    CommandClear = makeButton(this, u"Nettoyer"_s, kBottomButtonLefts[0], buttonsTop);
    CommandClear->setToolTip(u"Supprimer les tags du fichier mp3"_s);
    CommandImporter = makeButton(this, u"Importer"_s, kBottomButtonLefts[1], buttonsTop);
    CommandImporter->setToolTip(u"Importer les données de la base de données"_s);
    CommandEnregistrer = makeButton(this, u"Enregistrer"_s, kBottomButtonLefts[2], buttonsTop);
    CommandEnregistrer->setToolTip(u"Mémoriser les Tags dans le fichier mp3"_s);
    CommandFermer = makeButton(this, u"Fermer"_s, kBottomButtonLefts[3], buttonsTop);
    // These three act on a file, so they stay disabled until TxtMp3File_Change has accepted one.
    // The close button is usable from the start.
    for (QPushButton* b : {CommandClear, CommandImporter, CommandEnregistrer}) {
        b->setEnabled(false);
    }

    // Hidden: the rich text box that turns a note into plain text.
    RTFArticle[0] = new RichTextBox(this);
    SftTabs::setGeometryTwips(RTFArticle[0], kTabsLeft, kHiddenTop, kTagButtonWidth,
                              kTagButtonHeight);
    // Below the window's edge on the design, where a smaller client area would still show it.
    RTFArticle[0]->hide();

    connect(SftTabsTag, &SftTabs::switched, this, [this] { SftTabsTag_Switched(); });
    connect(lstImages, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lstImages_ItemClick(item); });
    connect(lstComments, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lstComments_ItemClick(item); });
    connectCommands();
    SftTabsTag->setCurrentPage(PageFile);
}

namespace {

// The text boxes of the window and the fields they show.
struct FieldBox {
    // Pointers to members, so that one table serves both directions: shownFields copies box to
    // field and showFields field to box.
    QString tags::TagFields::*field;
    TextBox* FrmTagMP3::*box;
};
// A text field without a row here is neither shown nor collected. The array size must equal the
// number of rows, since a spare element would hold null member pointers. Genre and publication
// date are not text boxes and are handled by hand in both methods.
constexpr std::array<FieldBox, 18> kFieldBoxes{{
    {&tags::TagFields::artiste, &FrmTagMP3::TexteArtiste},
    {&tags::TagFields::title, &FrmTagMP3::TexteTitre},
    {&tags::TagFields::subtitle, &FrmTagMP3::TexteSousTitre},
    {&tags::TagFields::information, &FrmTagMP3::TexteInformation},
    {&tags::TagFields::album, &FrmTagMP3::TexteAlbum},
    {&tags::TagFields::language, &FrmTagMP3::TexteLangue},
    {&tags::TagFields::year, &FrmTagMP3::TexteAnnee},
    {&tags::TagFields::publisher, &FrmTagMP3::TexteEditeur},
    {&tags::TagFields::composer, &FrmTagMP3::TexteComposer},
    {&tags::TagFields::copyright, &FrmTagMP3::TexteCopyright},
    {&tags::TagFields::owner, &FrmTagMP3::TexteOwner},
    {&tags::TagFields::radioName, &FrmTagMP3::TexteRadioName},
    {&tags::TagFields::radioOwner, &FrmTagMP3::TexteRadioOwner},
    {&tags::TagFields::uniqueFileIdentifier, &FrmTagMP3::TexteUniqueFileIdentifier},
    {&tags::TagFields::termOfUse, &FrmTagMP3::TexteTermOfUse},
    {&tags::TagFields::urlUser, &FrmTagMP3::TexteURLUser},
    {&tags::TagFields::urlArtiste, &FrmTagMP3::TexteURLArtiste},
    {&tags::TagFields::software, &FrmTagMP3::TexteSoftware},
}};

} // namespace

// Collects what the controls show at this moment, unsaved typing included; the component is not
// consulted.
tags::TagFields FrmTagMP3::shownFields() const {
    tags::TagFields fields;
    for (const FieldBox& row : kFieldBoxes) {
        fields.*row.field = (this->*row.box)->text();
    }
    fields.genre = ComboGenre->currentText();
    fields.publication = DTPickerArticlePublicationDate->Value();
    return fields;
}

void FrmTagMP3::showFields(const tags::TagFields& fields) {
    for (const FieldBox& row : kFieldBoxes) {
        (this->*row.box)->setText(fields.*row.field);
    }
    // Set as text rather than picked from the list, so a genre that the list does not have is
    // shown too.
    ComboGenre->setEditText(fields.genre);
    DTPickerArticlePublicationDate->setValue(fields.publication);
}

// Creates the component at the first call and never tries again. The result is null when the
// component was marked unavailable at that time, so callers have to test it. The window keeps
// ownership.
platform::tags::TagComponent* FrmTagMP3::tagComponent() {
    if (!m_componentTried) {
        m_componentTried = true;
        if (s_componentAvailable) {
            m_tag = std::make_unique<platform::tags::TagComponent>();
        }
    }
    return m_tag.get();
}

FrmTagMP3* FrmTagMP3::openForFile(const QString& path, QWidget* owner) {
    FrmTagMP3* window = instance();
    if (owner != nullptr && window->parentWidget() != owner) {
        // The flags are passed along because setParent with the parent alone would reset them and
        // make the window an embedded child. Changing the parent also hides the window, which the
        // later show() makes good.
        window->setParent(owner, window->windowFlags());
    }
    // Raised only around setText, whose callback does the reading. A read started elsewhere finds
    // it down and leaves out the message box about an interrupted save.
    window->m_readingForUser = true;
    window->TxtMp3File.setText(path);
    window->m_readingForUser = false;
    window->show();
    window->raise();
    return window;
}

// The caller owns this window. It goes through the same Form_Load but is not the one that
// instance() returns, which closeEvent relies on to tell the two apart.
std::unique_ptr<FrmTagMP3> FrmTagMP3::loadApart() {
    std::unique_ptr<FrmTagMP3> window(new FrmTagMP3());
    window->Form_Load();
    return window;
}

void FrmTagMP3::Form_Load() {
    common::ErrorScope scope(kTagWindowModule + u"Form_Load"_s);
    scope.step([&] { Lib_Public::restoreOrCenterPosition(this, QString()); });
    scope.step([&] { Lib_Look::LookFenetre(this, 1); });
    scope.step([&] { InitGeneral(); });
    // The window opens on the page of the file's facts.
    scope.step([&] { SftTabsTag->setCurrentPage(PageFile); });
}

void FrmTagMP3::InitGeneral() {
    common::ErrorScope scope(kTagWindowModule + u"InitGeneral"_s);
    scope.step([&] {
        platform::tags::TagComponent* tag = tagComponent();
        if (tag == nullptr) {
            common::raise(common::err::ObjectRequired, u"Tag component not available"_s);
        }
        const QString genres = platform::tags::TagComponent::GenreList();
        // Splitting an empty text would still give one element and so add a blank genre.
        if (!genres.isEmpty()) {
            for (const QString& genre : genres.split(u'|')) {
                ComboGenre->addItem(genre);
            }
        }
        // Sorted once, after the last insertion. The first item added to an empty combo becomes
        // the current one, hence the reset to -1, which leaves no genre chosen.
        ComboGenre->model()->sort(0);
        ComboGenre->setCurrentIndex(-1);
    });
    for (QLabel* label : LabelFileInfo) {
        label->clear();
    }
    for (ListView* list : {lstComments, lstImages}) {
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
        // The two further display options: full-row selection and grid lines. A style sheet on
        // the items drops the style's own selection look, so the selected row names the
        // highlight colours itself, the same with or without focus: a single comment or
        // picture must stay readable once selected.
        QPalette colours = list->palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
        }
        list->setPalette(colours);
        list->setStyleSheet(u"QTreeView::item { border-bottom: 1px solid palette(mid); "
                            u"border-right: 1px solid palette(mid); }"
                            u"QTreeView::item:selected { background: palette(highlight); "
                            u"color: palette(highlighted-text); }"_s);
    }
    lstComments->ColumnHeaderAdd(u"Description"_s, u"Description"_s, kColDescriptionComments);
    // The text column takes what the first leaves, about 8370 - 3000 = 5370 twips; the lower limit
    // keeps a very narrow list from asking for a negative width.
    lstComments->ColumnHeaderAdd(
        u"Text"_s, u"Texte"_s,
        std::max(twipsOf(lstComments->width()) - kColDescriptionComments, 0));
    lstImages->ColumnHeaderAdd(u"Description"_s, u"Description"_s, kColDescriptionImages);
    lstImages->ColumnHeaderAdd(u"Size"_s, u"Size"_s, kColSize);
    // The last column gets the remainder here too: about 6195 - 2500 - 1200 = 2495 twips.
    lstImages->ColumnHeaderAdd(
        u"MIMEType"_s, u"MIMEType"_s,
        std::max(twipsOf(lstImages->width()) - kColDescriptionImages - kColSize, 0));
}

void FrmTagMP3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmTagMP3::Form_Resize() {
    common::ErrorScope scope(kTagWindowModule + u"Form_Resize"_s);
    // A minimised window has no useful height to lay out from, so the controls keep their places
    // until it is restored.
    if (isMinimized()) {
        return;
    }
    scope.step([&] {
        const int marge = Lib_Look::PbLCadreLook == 1 ? kButtonsFrameMargin : kButtonsMargin;
        // Measured from the outer height, title bar and borders included, which is what the two
        // margins are meant for. An outer height of 8100 without the frame gives 8100 - 375 - 495
        // = 7230.
        const int top = common::twips::outerHeight(this) - twipsOf(CommandFermer->height()) - marge;
        for (QPushButton* b : {CommandFermer, CommandEnregistrer, CommandImporter, CommandClear}) {
            SftTabs::setGeometryTwips(b, twipsOf(b->x()), top, twipsOf(b->width()),
                                      twipsOf(b->height()));
        }
        // The tabs reach from their own top to 60 twips above the buttons: with buttons at 7230,
        // 7230 - 60 - 60 = 7110. The button top must therefore be known first.
        const int hauteur = std::max(top - kTabsToButtonsGap - twipsOf(SftTabsTag->y()), 0);
        SftTabs::setGeometryTwips(SftTabsTag, twipsOf(SftTabsTag->x()), twipsOf(SftTabsTag->y()),
                                  twipsOf(SftTabsTag->width()), hauteur);
    });
    // The tabs have a new height, and the background shape takes its size from them.
    SftTabsTag_Switched();
}

void FrmTagMP3::SftTabsTag_Switched() {
    common::ErrorScope scope(kTagWindowModule + u"SftTabsTag_Switched"_s);
    scope.step([&] {
        Shape* shape = ShapeFond[0];
        // Sent to the back each time, so that the shape lies behind the pages and does not cover
        // the one just shown.
        shape->lower();
        const int width = twipsOf(SftTabsTag->width()) - SftTabs::kPageWidthMargin;
        const int hauteur = twipsOf(SftTabsTag->height()) - SftTabs::kPageHeightMargin;
        shape->setGeometry(common::twips::toPixels(QRect(
            SftTabs::kPageLeft, SftTabs::kPageTop, std::max(width, 0), std::max(hauteur, 0))));
    });
}

// Blanks the window before another file is shown. The path is cleared as well, so a caller that
// still needs it must copy it first. The publication date is left as it is.
void FrmTagMP3::RAZAffichage() {
    for (QLabel* label : LabelFileInfo) {
        label->clear();
    }
    lstImages->clear();
    lstComments->clear();
    // The search goes through all levels of children, so it covers every page, and a box added
    // later is cleared without a change here.
    for (TextBox* box : findChildren<TextBox*>()) {
        box->clear();
    }
    for (RichTextBox* box : findChildren<RichTextBox*>()) {
        box->clear();
    }
    for (ComboBox* combo : findChildren<ComboBox*>()) {
        combo->setCurrentIndex(-1);
        // A typed genre need not be a row of the list, so the text is emptied in addition to the
        // selection.
        combo->setEditText(QString());
    }
    // The path holder is not among the child controls found above. Clearing it fires its change
    // callback, which returns at once while a read is under way.
    TxtMp3File.setText(QString());
}

// Turns the Qt key and modifiers into the codes the form handlers take. The event is accepted
// whatever the handler did, so the key does not go on to a parent widget.
void FrmTagMP3::keyPressEvent(QKeyEvent* event) {
    int16_t KeyCode = common::keyCode(event->key());
    int16_t Shift = common::shiftMask(event->modifiers());
    Form_KeyDown(KeyCode, Shift);
    event->accept();
}

void FrmTagMP3::keyReleaseEvent(QKeyEvent* event) {
    int16_t KeyCode = common::keyCode(event->key());
    int16_t Shift = common::shiftMask(event->modifiers());
    Form_KeyUp(KeyCode, Shift);
    event->accept();
}

void FrmTagMP3::Form_KeyDown(int16_t& KeyCode, int16_t& Shift) {
    common::ErrorScope scope(kTagWindowModule + u"Form_KeyDown"_s);
    scope.step([&] {
        int16_t keysUsed = 0;
        bool udpSend = false;
        // The program's shortcuts are handled by the main window's code, so they are passed on
        // only while that window is loaded.
        if (mainwindow::mainWindowLoaded()) {
            mainwindow::GestionClavier(KeyCode, Shift, keysUsed, udpSend);
        }
    });
    // The caller's variable is changed through the reference: zero marks the key as used up.
    KeyCode = 0;
}

void FrmTagMP3::Form_KeyUp(int16_t& /*KeyCode*/, int16_t& Shift) {
    // In the mask 1 is Shift, 2 Ctrl and 4 Alt, so 3 sets the Shift and Ctrl flags and lowers Alt.
    // All three are rewritten at each release, which also drops a flag whose key is no longer
    // held.
    Lib_Main::PbBToucheCtrl = (Shift & 2) != 0;
    Lib_Main::PbBToucheAlt = (Shift & 4) != 0;
    Lib_Main::PbBToucheShift = (Shift & 1) != 0;
}

void FrmTagMP3::closeEvent(QCloseEvent* event) {
    // The close box and the program's shutdown unload the window; it never refuses, but a save
    // that runs (waiting for another station's, say) ends first: the window closes after it.
    if (closeWaitsForSave()) {
        event->ignore();
        return;
    }
    event->accept();
    // Only the shared window is unloaded here; one from loadApart belongs to its caller.
    // isLoaded() is tested first, so instance() is not called when no shared window is loaded.
    if (isLoaded() && instance() == this) {
        unload();
    }
}

void FrmTagMP3::Form_Unload() {
    common::ErrorScope scope(kTagWindowModule + u"Form_Unload"_s);
    scope.step([&] { Lib_Public::PositionFeuilleSauvegarde(this, QString()); });
}

// Gives hours, minutes and seconds of two digits at least: 3725 gives "01:02:05" and 90000 gives
// "25:00:00". Zero and negative durations give an empty text.
QString FrmTagMP3::SecondsToTime(int32_t Seconds) {
    if (Seconds <= 0) {
        return {};
    }
    const int32_t hours = Seconds / 3600;
    const int32_t minutes = Seconds % 3600 / 60;
    const int32_t seconds = Seconds % 60;
    // Hours past a day keep counting rather than wrap.
    return u"%1:%2:%3"_s.arg(hours, 2, 10, QChar(u'0'))
        .arg(minutes, 2, 10, QChar(u'0'))
        .arg(seconds, 2, 10, QChar(u'0'));
}

QString FrmTagMP3::BoolToYesNo(bool Value) {
    return Value ? u"Oui"_s : u"Non"_s;
}

void FrmTagMP3::TxtMp3File_Change() {
    // The reading below clears and rewrites the very text whose change calls this method. Without
    // this flag each of those writes would start another read.
    if (PvBLectureEnCours) {
        return;
    }
    PvBLectureEnCours = true;
    common::ErrorScope scope(kTagWindowModule + u"TxtMp3File_Change"_s);
    // The whole reading is one step, so the early return inside leaves only the lambda and the
    // flag is still lowered at the end. Moving that return out of the step would block all later
    // reads.
    scope.step([&] {
        MyFrameTag[0]->setCaption(u"Tag ID3 v2"_s);
        // Copied first, because RAZAffichage empties the path holder; the next lines put it back.
        const QString path = TxtMp3File.text();
        RAZAffichage();
        TxtMp3File.setText(path);
        MyFrameTag[0]->setCaption(path);
        // A missing file, and one whose tag a killed save left torn, show nothing of a tag.
        platform::tags::SettledChange settled;
        // The order matters: a missing file is refused before any attempt to settle its tag, and
        // the tag is settled before the component reads the file. For a missing file `settled`
        // keeps its initial state.
        if (!Lib_Main::File_Exist(path, kTagWindowModule + u"TxtMp3File_Change"_s, true) ||
            !tags::settleBeforeReading(-1, path, &settled)) {
            for (QPushButton* b : {CommandImporter, CommandEnregistrer, CommandClear}) {
                b->setEnabled(false);
            }
            // Pending is the outcome that keeps an existing file from being shown. The box opens
            // only for a read that openForFile started; other reads just leave the window blank.
            if (settled.outcome == platform::tags::SettledChange::Outcome::Pending &&
                m_readingForUser) {
                platform::win::MsgBox(
                    tornTagNotice(path, settled),
                    platform::win::mb::vbOKOnly + platform::win::mb::vbExclamation, u"Tag mp3"_s);
            }
            return;
        }
        platform::tags::TagComponent* tag = tagComponent();
        if (tag != nullptr) {
            scope.step([&] { tag->ReadFile(path, true); });
            showFileFacts();
            // An ID3v2 tag wins and the older one is then ignored. ID3v1 is used only in its
            // absence and fills title, artist and year; the other fields stay blank.
            if (tag->HasID3v2()) {
                showFrames();
            } else if (tag->HasID3v1()) {
                scope.step([&] { TexteTitre->setText(tag->V1Title()); });
                scope.step([&] { TexteArtiste->setText(tag->V1Artist()); });
                scope.step([&] { TexteAnnee->setText(tag->V1Year()); });
            }
        }
        // Enabled for a readable file whether or not it has a tag yet, so that a first one can be
        // written.
        for (QPushButton* b : {CommandImporter, CommandEnregistrer, CommandClear}) {
            b->setEnabled(true);
        }
    });
    PvBLectureEnCours = false;
}

// Uses `m_tag` without a test: it may be called only after tagComponent() has given a component
// and the file has been read.
void FrmTagMP3::showFileFacts() {
    common::ErrorScope scope(kTagWindowModule + u"TxtMp3File_Change"_s);
    const platform::tags::TagComponent* tag = m_tag.get();
    const double duration = tag->Duration();
    // Two decimals for the number, whole seconds for the time beside it: 187.456 gives 187.46 and,
    // from 187, "00:03:07".
    const double rounded = std::nearbyint(duration * 100) / 100;
    QString length = QString::number(rounded, 'g', 15);
    // QString::number writes a point whatever the regional settings, so the separator is put in
    // afterwards.
    length.replace(u'.', platform::win::regional::kDecimalSeparator);
    const auto seconds = static_cast<int32_t>(std::nearbyint(duration));
    const std::array<QString, 9> texts{
        u"FileSize: %1 Kb"_s.arg(tag->FileSize() / 1000),
        u"Length: %1 (%2)"_s.arg(length, SecondsToTime(seconds)),
        u"Version: MPEG %1 Layer %2"_s.arg(tag->MpegVersionText(), tag->LayerText()),
        u"Encoding: %1 KBit "_s.arg(tag->BitRateText()),
        u"Audio: %1 Hz %2"_s.arg(QString::number(tag->SampleRate(), 'g', 15),
                                 tag->ChannelModeText()),
        u"CRCProtection: "_s + BoolToYesNo(tag->HasCrc()),
        u"Copyrighted: "_s + BoolToYesNo(tag->IsCopyrighted()),
        u"Original: "_s + BoolToYesNo(tag->IsOriginal()),
        u"Emphasis: "_s + tag->EmphasisText()};
    // The texts fill the labels from the top down in array order. LabelFileInfo must have at least
    // as many labels as there are texts.
    for (size_t i = 0; i < texts.size(); ++i) {
        LabelFileInfo[i]->setText(texts[i]);
    }
}

void FrmTagMP3::showFrames() {
    common::ErrorScope scope(kTagWindowModule + u"TxtMp3File_Change"_s);
    const platform::tags::TagComponent* tag = m_tag.get();
    // The frames are handed over as a lookup by identifier, so the conversion to fields does not
    // need the component itself.
    tags::TagFields fields =
        tags::fieldsOfFrames([tag](const QString& id) { return tag->GetFrame(id); });
    // A tag without a readable date shows today.
    fields.publication = fields.publication.value_or(QDateTime::currentDateTime());
    showFields(fields);
    // Zero asks for no particular row, and both lists then fall back on their first one.
    int16_t selected = 0;
    FillComments(selected);
    FillPictures(selected);
}

// Rebuilds the list from the component and shows one picture. `Selected` is the row to show,
// counted from 1, with 0 for none in particular. Rows are added in the component's order, since a
// click finds its picture by position.
void FrmTagMP3::FillPictures(int16_t& Selected) {
    common::ErrorScope scope(kTagWindowModule + u"FillPictures"_s);
    lstImages->clear();
    platform::tags::TagComponent* tag = tagComponent();
    const int count = tag == nullptr ? 0 : tag->Pictures().Count();
    if (count >= 1) {
        for (int i = 1; i <= count; ++i) {
            scope.step([&] {
                const platform::tags::TagPicture& p = tag->Pictures().Item(i);
                lstImages->ListItemAdd(p.Description(),
                                       {u"%1 Bytes"_s.arg(p.Size()), p.MimeType()});
            });
        }
        // A row past the end gives a null item, as an unselected list may; lstImages_ItemClick
        // then takes the first row.
        QTreeWidgetItem* item =
            Selected > 0 ? lstImages->topLevelItem(Selected - 1) : lstImages->currentItem();
        scope.step([&] { lstImages_ItemClick(item); });
        cmdDeletePicture->setEnabled(true);
        cmdChangePicture->setEnabled(true);
    } else {
        // Without this the preview would keep the picture of the file or entry shown before.
        imgV2->clear();
        cmdDeletePicture->setEnabled(false);
        cmdChangePicture->setEnabled(false);
    }
}

// Works as FillPictures does, with the same meaning of `Selected`. The text box is emptied first,
// so nothing of an earlier comment remains when the list turns out empty.
void FrmTagMP3::FillComments(int16_t& Selected) {
    common::ErrorScope scope(kTagWindowModule + u"FillComments"_s);
    lstComments->clear();
    TxtComment->clear();
    platform::tags::TagComponent* tag = tagComponent();
    const int count = tag == nullptr ? 0 : tag->Comments().Count();
    if (count >= 1) {
        for (int i = 1; i <= count; ++i) {
            scope.step([&] {
                const platform::tags::TagComment& c = tag->Comments().Item(i);
                lstComments->ListItemAdd(c.Description(), {c.Text()});
            });
        }
        QTreeWidgetItem* item =
            Selected > 0 ? lstComments->topLevelItem(Selected - 1) : lstComments->currentItem();
        scope.step([&] { lstComments_ItemClick(item); });
        cmdDeleteComment->setEnabled(true);
        cmdChangeComment->setEnabled(true);
        TxtComment->setEnabled(true);
    } else {
        cmdDeleteComment->setEnabled(false);
        cmdChangeComment->setEnabled(false);
        // With no comment there is nothing to edit, so the box is closed to typing along with the
        // two buttons.
        TxtComment->setEnabled(false);
    }
}

void FrmTagMP3::lstImages_ItemClick(QTreeWidgetItem* Item) {
    common::ErrorScope scope(kTagWindowModule + u"lstImages_ItemClick"_s);
    // A list that has no selected row hands its first row, as the list control does.
    if (Item == nullptr) {
        Item = lstImages->topLevelItem(0);
    }
    // Rows count from 0 and the component's pictures from 1, so the first row asks for picture 1.
    // A null item needs at least one row in the list, which FillPictures makes sure of by testing
    // the count.
    const int position = lstImages->indexOfTopLevelItem(Item) + 1;
    scope.step([&] {
        imgV2->setPixmap(QPixmap::fromImage(tagComponent()->Pictures().Item(position).Image()));
    });
    // Needed when the call comes from FillPictures, as no click has moved the selection. It does
    // not emit itemClicked, so the handler is not entered again.
    lstImages->setCurrentItem(Item);
}

void FrmTagMP3::lstComments_ItemClick(QTreeWidgetItem* Item) {
    common::ErrorScope scope(kTagWindowModule + u"lstComments_ItemClick"_s);
    if (Item == nullptr) {
        Item = lstComments->topLevelItem(0);
    }
    const int position = lstComments->indexOfTopLevelItem(Item) + 1;
    // The text comes from the component by position, not from the list's column, so the row order
    // must match the component's here as well.
    scope.step([&] { TxtComment->setText(tagComponent()->Comments().Item(position).Text()); });
    lstComments->setCurrentItem(Item);
}
