/*
 * Drives the MP3 tag window through its public widgets and checks what they show. Test files are
 * generated on disk, tagged by outside tools (mutagen, id3v2), and read by writing their path into
 * the window's path box, which runs the reading before the call returns. The window is one shared
 * instance, so tests that need a fresh one unload it and flush the deferred deletions. Other tests
 * call the form's handlers directly to check layout, reset, key handling and the saved position.
 */
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <cstdlib>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "common/twips.h"
#include "look/lib_look.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "tag_files.h"
#include "tags/frm_tag_mp3.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using tagtest::python;

namespace {

// Holds no window pointer of its own: each test asks FrmTagMP3::instance(), which hands back the
// same window until it is unloaded. Loops inside one test therefore keep the widget contents of
// the previous pass unless they reset them.
class FrmTagMP3Test : public testsupport::TestSiteFixture {
protected:
    void TearDown() override {
        FrmTagMP3::unload();
        // Deferred deletions normally wait for an event loop, and none runs between tests. Sending
        // them here destroys the old window before the next test asks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString path(const QString& name) const { return site.root() + u"/"_s + name; }

    // An MP3 tagged by mutagen with `frames` (JSON), read into the window.
    FrmTagMP3* readTagged(const QString& frames, const QString& name = u"son.mp3"_s) {
        // The file must be complete before its path is written, because setText starts the reading
        // at once. With empty `frames` the MP3 stays as makeMp3 leaves it. Callers that loop on
        // the same window pass a different name each time, so that the path really changes.
        const QString file = path(name);
        tagtest::makeMp3(file);
        if (!frames.isEmpty()) {
            python(tagtest::kMutagenTagger, {file, frames});
        }
        FrmTagMP3* w = FrmTagMP3::instance();
        w->TxtMp3File.setText(file);
        return w;
    }

    // This and commandsDisabled each demand the same state of all three buttons, so neither is the
    // negation of the other: a mixed state fails both. CommandFermer is left out because it stays
    // enabled with no file loaded.
    static bool commandsEnabled(const FrmTagMP3* w) {
        return w->CommandClear->isEnabled() && w->CommandImporter->isEnabled() &&
               w->CommandEnregistrer->isEnabled();
    }
    static bool commandsDisabled(const FrmTagMP3* w) {
        return !w->CommandClear->isEnabled() && !w->CommandImporter->isEnabled() &&
               !w->CommandEnregistrer->isEnabled();
    }
};

// A plain TEST, without the fixture: both functions are static and need neither a window nor a
// file.
TEST(FrmTagMP3Text, SecondsToTimeAndYesNo) {
    // 3661 is 1 x 3600 + 1 x 60 + 1, hence 01:01:01. Hours do not wrap at a day: 90000 / 3600
    // gives 25. Zero and negative durations give an empty text, not 00:00:00, which is why an
    // unreadable file shows empty brackets after its length.
    const std::vector<std::pair<int32_t, QString>> cases{{3661, u"01:01:01"_s},
                                                         {59, u"00:00:59"_s},
                                                         {0, QString()},
                                                         {-5, QString()},
                                                         {90000, u"25:00:00"_s}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(FrmTagMP3::SecondsToTime(seconds), text) << seconds;
    }
    EXPECT_EQ(FrmTagMP3::BoolToYesNo(true), u"Oui"_s);
    EXPECT_EQ(FrmTagMP3::BoolToYesNo(false), u"Non"_s);
}

TEST_F(FrmTagMP3Test, ReadsTheTwentyFramesAndTheFileFacts) {
    FrmTagMP3* w = readTagged(uR"({"TPE1": "Zoé", "TIT2": "Titre", "TIT3": "Sujet",
        "TXXX": "Info", "TALB": "Album", "TCON": "(101)Speech", "TLAN": "fre", "TYER": "2024",
        "TDAT": "31/01/2024", "TPUB": "Editeur", "TCOM": "Compositeur", "TCOP": "Copyright",
        "TOWN": "Owner", "TRSN": "Radio", "TRSO": "Radio SA", "UFID": "ID-1", "USER": "Libre",
        "WXXX": "http://u.example", "WOAR": "http://a.example", "TSSE": "Tarvik"})"_s);
    // Eighteen frames go unchanged into a text box. The other two, TCON and TDAT, are converted on
    // the way and are checked separately below.
    const std::vector<std::pair<platform::controls::TextBox*, QString>> fields{
        {w->TexteArtiste, u"Zoé"_s},
        {w->TexteTitre, u"Titre"_s},
        {w->TexteSousTitre, u"Sujet"_s},
        {w->TexteInformation, u"Info"_s},
        {w->TexteAlbum, u"Album"_s},
        {w->TexteLangue, u"fre"_s},
        {w->TexteAnnee, u"2024"_s},
        {w->TexteEditeur, u"Editeur"_s},
        {w->TexteComposer, u"Compositeur"_s},
        {w->TexteCopyright, u"Copyright"_s},
        {w->TexteOwner, u"Owner"_s},
        {w->TexteRadioName, u"Radio"_s},
        {w->TexteRadioOwner, u"Radio SA"_s},
        {w->TexteUniqueFileIdentifier, u"ID-1"_s},
        {w->TexteTermOfUse, u"Libre"_s},
        {w->TexteURLUser, u"http://u.example"_s},
        {w->TexteURLArtiste, u"http://a.example"_s},
        {w->TexteSoftware, u"Tarvik"_s},
    };
    for (const auto& [box, text] : fields) {
        EXPECT_EQ(box->text(), text);
    }
    // The number in brackets is dropped from "(101)Speech", and the day/month/year text of TDAT
    // becomes a real date in the picker.
    EXPECT_EQ(w->ComboGenre->currentText(), u"Speech"_s);
    EXPECT_EQ(w->DTPickerArticlePublicationDate->Value()->date(), QDate(2024, 1, 31));
    // The frame's caption is replaced by the path of the file read; before any reading it is a
    // fixed title.
    EXPECT_EQ(w->MyFrameTag[0]->caption(), path(u"son.mp3"_s));
    EXPECT_EQ(w->TxtMp3File.text(), path(u"son.mp3"_s));
    EXPECT_TRUE(commandsEnabled(w));
    // The flag must be down again once the reading ends, since a path written while it is up is
    // ignored.
    EXPECT_FALSE(w->PvBLectureEnCours);

    // These labels are constant for the generated sound and are compared as one list, so a failure
    // prints them together. Size and length depend on the file and are checked on their own.
    const QStringList facts{w->LabelFileInfo[2]->text(), w->LabelFileInfo[3]->text(),
                            w->LabelFileInfo[4]->text(), w->LabelFileInfo[5]->text(),
                            w->LabelFileInfo[6]->text(), w->LabelFileInfo[8]->text()};
    EXPECT_EQ(facts, (QStringList{u"Version: MPEG 1 Layer 3"_s, u"Encoding: 128 KBit "_s,
                                  u"Audio: 44100 Hz Joint Stereo"_s, u"CRCProtection: Non"_s,
                                  u"Copyrighted: Non"_s, u"Emphasis: None"_s}));
    // The size is divided by 1000, not 1024, and the integer division truncates.
    EXPECT_EQ(w->LabelFileInfo[0]->text(),
              u"FileSize: %1 Kb"_s.arg(QFileInfo(path(u"son.mp3"_s)).size() / 1000));
    // About one second, with the decimal comma.
    EXPECT_TRUE(w->LabelFileInfo[1]->text().startsWith(u"Length: 1"_s))
        << w->LabelFileInfo[1]->text().toStdString();
    // The decimals between the two checked ends are left open, as the exact length depends on the
    // generated audio. The bracketed part is the same duration in whole seconds, in the format of
    // SecondsToTime.
    EXPECT_TRUE(w->LabelFileInfo[1]->text().endsWith(u" (00:00:01)"_s))
        << w->LabelFileInfo[1]->text().toStdString();
}

// The shown genre is what follows the first closing parenthesis, or the whole text when there is
// none. So "(101)" alone shows nothing, and "Rock)" shows nothing either, although it has no
// opening one.
TEST_F(FrmTagMP3Test, GenreTextAfterTheFirstParenthesis) {
    const std::vector<std::pair<QString, QString>> cases{{u"(101)Speech"_s, u"Speech"_s},
                                                         {u"Speech"_s, u"Speech"_s},
                                                         {u"(101)"_s, QString()},
                                                         {u"Rock)"_s, QString()}};
    int n = 0;
    for (const auto& [tcon, shown] : cases) {
        // The counter gives g1.mp3, g2.mp3 and so on: all the cases go through one window, and
        // each needs a new path to be read.
        FrmTagMP3* w = readTagged(u"{\"TCON\": \"%1\"}"_s.arg(tcon), u"g%1.mp3"_s.arg(++n));
        EXPECT_EQ(w->ComboGenre->currentText(), shown) << tcon.toStdString();
    }
}

TEST_F(FrmTagMP3Test, PublicationDateFromTdat) {
    // One reading: the frames to write and the moment the picker must show afterwards.
    struct Case {
        QString frames;
        QDateTime expected; // invalid: now
    };
    // TDAT is accepted as a full date, as a date with a time, or as four digits for day and month
    // completed by TYER: "3101" with "2024" gives 31 January 2024. A text that is none of these
    // falls back to the current moment.
    const std::vector<Case> cases{
        {uR"({"TDAT": "31/01/2024"})"_s, QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {uR"({"TDAT": "31/01/2024 14:05:09"})"_s, QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9))},
        {uR"({"TDAT": "3101", "TYER": "2024"})"_s, QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {uR"({"TDAT": "hello"})"_s, QDateTime()},
    };
    int n = 0;
    for (const Case& c : cases) {
        FrmTagMP3* w = FrmTagMP3::instance();
        // Starting from an old date makes a reading that leaves the picker untouched visible. In
        // the "hello" case the picker would still show 2000 instead of the present.
        w->DTPickerArticlePublicationDate->setValue(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        readTagged(c.frames, u"d%1.mp3"_s.arg(++n));
        const QDateTime shown = *w->DTPickerArticlePublicationDate->Value();
        if (c.expected.isValid()) {
            EXPECT_EQ(shown, c.expected) << c.frames.toStdString();
        } else {
            // The clock moves on between the reading and this line, so a minute of difference is
            // accepted, in either direction.
            EXPECT_LE(std::llabs(shown.secsTo(QDateTime::currentDateTime())), 60)
                << c.frames.toStdString();
        }
    }
}

// An ID3v1 tag is used only when the file has no ID3v2 tag. The two are not merged: once an ID3v2
// tag exists, the fields it lacks stay empty even if the ID3v1 tag has them.
TEST_F(FrmTagMP3Test, Id3v1OnlyFillsTitleArtistAndYearAndAnId3v2TagHidesIt) {
    const QString file = path(u"v1.mp3"_s);
    tagtest::makeMp3(file);
    // The tool's -1 option writes only the ID3v1 tag. Album and genre are written too, so that
    // their absence from the window below comes from the reading and not from the file.
    ASSERT_EQ(tagtest::runToolApart(u"id3v2"_s, {u"-1"_s, u"-t"_s, u"Titre v1"_s, u"-a"_s,
                                                 u"Artiste v1"_s, u"-A"_s, u"Album v1"_s, u"-y"_s,
                                                 u"1999"_s, u"-g"_s, u"101"_s, file})
                  .code,
              0);
    FrmTagMP3* w = FrmTagMP3::instance();
    w->TxtMp3File.setText(file);
    EXPECT_EQ(w->TexteTitre->text(), u"Titre v1"_s);
    EXPECT_EQ(w->TexteArtiste->text(), u"Artiste v1"_s);
    EXPECT_EQ(w->TexteAnnee->text(), u"1999"_s);
    EXPECT_EQ(w->TexteAlbum->text(), QString());
    EXPECT_EQ(w->ComboGenre->currentIndex(), -1);
    EXPECT_EQ(w->ComboGenre->currentText(), QString());
    EXPECT_TRUE(commandsEnabled(w));

    // Adds an ID3v2 tag holding only a title. The ID3v1 artist and year are still in the file, yet
    // the window must now show them empty.
    ASSERT_EQ(tagtest::runToolApart(u"id3v2"_s, {u"-2"_s, u"-t"_s, u"Titre v2"_s, file}).code, 0);
    // The path is the same as before, so the box is emptied first; otherwise its text would not
    // change and the file would not be read again.
    w->TxtMp3File.setText(QString());
    w->TxtMp3File.setText(file);
    EXPECT_EQ(w->TexteTitre->text(), u"Titre v2"_s);
    EXPECT_EQ(w->TexteArtiste->text(), QString());
    EXPECT_EQ(w->TexteAnnee->text(), QString());
}

TEST_F(FrmTagMP3Test, PicturesAndCommentsListedInTagOrderTheFirstShown) {
    const QString png = path(u"p.png"_s);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    const QString file = path(u"pc.mp3"_s);
    tagtest::makeMp3(file);
    // What follows COMM in the key is the comment's description: "COMMUn" becomes a comment
    // described as "Un", shown in the first column, with its text in the second.
    python(tagtest::kMutagenTagger,
           {file, uR"({"COMMUn": "Premier", "COMMDeux": "Second", "TIT2": "T"})"_s});
    // Loads the tag just written and adds the picture to it, so the comments survive. Version 3 is
    // asked for explicitly because mutagen saves ID3v2.4 by default.
    python(u"import sys\nfrom mutagen.id3 import ID3, APIC\nt = ID3(sys.argv[1])\n"
           u"t.add(APIC(encoding=0, mime='image/png', type=3, desc='Pochette', "
           u"data=open(sys.argv[2], 'rb').read()))\nt.save(v2_version=3)"_s,
           {file, png});

    FrmTagMP3* w = FrmTagMP3::instance();
    w->TxtMp3File.setText(file);
    ASSERT_EQ(w->lstComments->topLevelItemCount(), 2);
    EXPECT_EQ(w->lstComments->topLevelItem(0)->text(0), u"Un"_s);
    EXPECT_EQ(w->lstComments->topLevelItem(1)->text(1), u"Second"_s);
    // The first comment is selected by the reading itself, without a click, and its text is copied
    // into the edit box.
    EXPECT_EQ(w->TxtComment->toPlainText(), u"Premier"_s);
    EXPECT_EQ(w->lstComments->currentItem(), w->lstComments->topLevelItem(0));
    ASSERT_EQ(w->lstImages->topLevelItemCount(), 1);
    EXPECT_EQ(w->lstImages->topLevelItem(0)->text(0), u"Pochette"_s);
    // The picture frame embeds the PNG file byte for byte, so the size listed is that of the file
    // on disk.
    EXPECT_EQ(w->lstImages->topLevelItem(0)->text(1), u"%1 Bytes"_s.arg(QFileInfo(png).size()));
    EXPECT_EQ(w->lstImages->topLevelItem(0)->text(2), u"image/png"_s);
    EXPECT_FALSE(w->imgV2->pixmap().isNull());
    // The casts give the list a single element type, since the buttons and the text box are
    // different widget classes.
    for (QWidget* c :
         {static_cast<QWidget*>(w->cmdDeletePicture), static_cast<QWidget*>(w->cmdChangePicture),
          static_cast<QWidget*>(w->cmdDeleteComment), static_cast<QWidget*>(w->cmdChangeComment),
          static_cast<QWidget*>(w->TxtComment)}) {
        EXPECT_TRUE(c->isEnabled());
    }

    // A tag without them empties the preview and disables their buttons.
    readTagged(uR"({"TIT2": "Nu"})"_s, u"nu.mp3"_s);
    // The same window has just shown a file with a picture and comments, so this checks that the
    // next reading removes what the previous one left.
    EXPECT_TRUE(w->imgV2->pixmap().isNull());
    EXPECT_EQ(w->TxtComment->toPlainText(), QString());
    for (QWidget* c :
         {static_cast<QWidget*>(w->cmdDeletePicture), static_cast<QWidget*>(w->cmdChangePicture),
          static_cast<QWidget*>(w->cmdDeleteComment), static_cast<QWidget*>(w->cmdChangeComment),
          static_cast<QWidget*>(w->TxtComment)}) {
        EXPECT_FALSE(c->isEnabled());
    }
}

// The most frequent colour of an area, its background, and the greatest grey-level distance of
// any of its pixels from it: the text drawn on it.
std::pair<QRgb, int> backgroundAndContrast(const QImage& image, const QRect& zone) {
    // Builds a histogram of the zone, takes its largest entry as the background, then scans the
    // colours for the one furthest from it. The zone must lie inside the image, as pixel() accepts
    // no outside coordinates. On an equal count the hash order decides, so the background needs a
    // clear majority.
    QHash<QRgb, int> counts;
    for (int y = zone.top(); y <= zone.bottom(); ++y) {
        for (int x = zone.left(); x <= zone.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb fond = 0;
    // Below any real count, so the first colour met is always taken. An empty zone skips both
    // loops and returns colour 0 with contrast 0.
    int plus = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > plus) {
            fond = it.key();
            plus = it.value();
        }
    }
    int contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Only brightness counts: two hues of equal grey give 0. White text on pure blue gives 255
        // - 39 = 216.
        contrast = std::max(contrast, std::abs(qGray(it.key()) - qGray(fond)));
    }
    return {fond, contrast};
}

TEST_F(FrmTagMP3Test, TheSelectedCommentOrPictureIsDrawnInTheHighlightColoursAndReadable) {
    const QString png = path(u"p.png"_s);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    const QString file = path(u"sel.mp3"_s);
    tagtest::makeMp3(file);
    // The description is what the first column draws, so it gives the row visible text; the
    // picture below gets the same one for its own list.
    python(tagtest::kMutagenTagger, {file, uR"({"COMMUn": "WWWWWWWW", "TIT2": "T"})"_s});
    python(u"import sys\nfrom mutagen.id3 import ID3, APIC\nt = ID3(sys.argv[1])\n"
           u"t.add(APIC(encoding=0, mime='image/png', type=3, desc='WWWWWWWW', "
           u"data=open(sys.argv[2], 'rb').read()))\nt.save(v2_version=3)"_s,
           {file, png});
    FrmTagMP3* w = FrmTagMP3::instance();
    w->show();
    w->TxtMp3File.setText(file);

    // Each list is paired with the index of the tab page that holds it.
    const std::vector<std::pair<int, platform::controls::ListView*>> lists{{1, w->lstComments},
                                                                           {2, w->lstImages}};
    for (const auto& [page, list] : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        // The page has to be the current one before its list is drawn, and the row's rectangle is
        // only meaningful once the list is laid out.
        w->SftTabsTag->setCurrentIndex(page);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        ASSERT_TRUE(list->topLevelItem(0)->isSelected());
        // Lets the pending layout and repaint events run, so that the grab shows the new
        // selection.
        QCoreApplication::processEvents();
        const QImage drawing = list->viewport()->grab().toImage();
        // visualItemRect uses viewport coordinates, which are those of a grab of the viewport.
        // Clipping to the image keeps the pixel scan in range when the row is wider than what is
        // visible.
        const QRect line = list->visualItemRect(list->topLevelItem(0)).intersected(drawing.rect());
        ASSERT_FALSE(line.isEmpty());
        const auto [fond, contrast] = backgroundAndContrast(drawing, line);
        const QPalette palette = list->palette();
        const QString surligne = palette.color(QPalette::Active, QPalette::Highlight).name();
        EXPECT_EQ(QColor(fond).name().toStdString(), surligne.toStdString());
        // The inactive colour must equal the active one: the row then looks the same whether or
        // not the window has the focus, and the pixel check above does not depend on it.
        EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight).name().toStdString(),
                  surligne.toStdString());
        // The text stands out from the row: far more than white on a pale blue.
        EXPECT_GT(contrast, 90);
    }
}

TEST_F(FrmTagMP3Test, MissingPathClearsTheWindowAndDisablesTheCommands) {
    // A successful reading comes first, so that there are texts, labels and enabled buttons for
    // the missing path to reset.
    FrmTagMP3* w = readTagged(uR"({"TIT2": "Titre"})"_s);
    ASSERT_TRUE(commandsEnabled(w));
    const QString missing = path(u"absent.mp3"_s);
    w->TxtMp3File.setText(missing);
    EXPECT_TRUE(commandsDisabled(w));
    EXPECT_EQ(w->TexteTitre->text(), QString());
    EXPECT_EQ(w->LabelFileInfo[0]->text(), QString());
    // Clearing spares the path itself: the caption and the path box both keep the name of the file
    // that was not found.
    EXPECT_EQ(w->MyFrameTag[0]->caption(), missing);
    EXPECT_EQ(w->TxtMp3File.text(), missing);
    EXPECT_FALSE(w->PvBLectureEnCours);
}

TEST_F(FrmTagMP3Test, SmallFilesShowTruncatedThousandsAndAnEmptyLength) {
    FrmTagMP3* w = FrmTagMP3::instance();
    // With the division by 1000 truncated, 999 bytes show as 0 Kb and 1999 bytes as 1 Kb.
    for (const auto& [size, text] : std::vector<std::pair<int, QString>>{
             {999, u"FileSize: 0 Kb"_s}, {1999, u"FileSize: 1 Kb"_s}}) {
        const QString file = path(u"f%1.mp3"_s.arg(size));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A run of the letter 'a' holds no MPEG frame header, which begins with a byte of all
        // ones. No duration is found, and a length of zero seconds formats to an empty text inside
        // the brackets.
        f.write(QByteArray(size, 'a'));
        // Closing flushes the buffered bytes; the window would otherwise measure a shorter file.
        f.close();
        w->TxtMp3File.setText(file);
        EXPECT_EQ(w->LabelFileInfo[0]->text(), text);
        EXPECT_EQ(w->LabelFileInfo[1]->text(), u"Length: 0 ()"_s);
        // Any existing file enables the commands, even one the component cannot read.
        EXPECT_TRUE(commandsEnabled(w));
    }
}

TEST_F(FrmTagMP3Test, WritingThePathDuringAReadingStartsNoSecondOne) {
    const QString file = path(u"son.mp3"_s);
    tagtest::makeMp3(file);
    FrmTagMP3* w = FrmTagMP3::instance();
    // Raising the flag by hand puts the window in the state it has in the middle of a reading. The
    // path then changes, but size label and caption must keep their initial values.
    w->PvBLectureEnCours = true;
    w->TxtMp3File.setText(file);
    EXPECT_EQ(w->LabelFileInfo[0]->text(), QString());
    EXPECT_EQ(w->MyFrameTag[0]->caption(), u"Tag ID3 v2"_s);
    // No reading ran to lower the flag, so the test does it.
    w->PvBLectureEnCours = false;
}

// Checks the state right after creation, before any file: the last page is in front, the three
// file commands are disabled and no genre is chosen although the list is filled.
TEST_F(FrmTagMP3Test, WindowDesign) {
    FrmTagMP3* w = FrmTagMP3::instance();
    EXPECT_EQ(w->windowTitle(), u"Tag mp3"_s);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QStringList pages;
    for (int i = 0; i < w->SftTabsTag->count(); ++i) {
        pages << w->SftTabsTag->tabText(i);
    }
    EXPECT_EQ(pages, (QStringList{u"Tags"_s, u"Commentaires"_s, u"Images"_s, u"Fichier"_s}));
    EXPECT_EQ(w->SftTabsTag->currentIndex(), 3);
    EXPECT_EQ(platform::controls::SftTabs::left(w->SftTabsTag), 60);
    EXPECT_EQ(platform::controls::SftTabs::top(w->SftTabsTag), 60);
    EXPECT_TRUE(commandsDisabled(w));
    EXPECT_TRUE(w->CommandFermer->isEnabled());
    EXPECT_EQ(w->CommandClear->toolTip(), u"Supprimer les tags du fichier mp3"_s);
    EXPECT_EQ(w->CommandEnregistrer->toolTip(), u"Mémoriser les Tags dans le fichier mp3"_s);
    EXPECT_TRUE(w->TexteSoftware->isReadOnly());
    EXPECT_EQ(w->TexteAnnee->maxLength(), 4);
    EXPECT_EQ(w->MyFrameTag[0]->caption(), u"Tag ID3 v2"_s);
    // The genre list is the component's, sorted.
    ASSERT_GT(w->ComboGenre->count(), 100);
    QStringList genres;
    for (int i = 0; i < w->ComboGenre->count(); ++i) {
        genres << w->ComboGenre->itemText(i);
    }
    QStringList sorted = genres;
    // sort() compares case-sensitively by character code, so the combo box must follow that order
    // and not a locale's.
    sorted.sort();
    EXPECT_EQ(genres, sorted);
    EXPECT_TRUE(genres.contains(u"Speech"_s));
    EXPECT_EQ(w->ComboGenre->currentIndex(), -1);
    EXPECT_EQ(w->lstComments->ColumnHeaderKey(1), u"Text"_s);
    EXPECT_EQ(w->lstImages->ColumnHeaderKey(2), u"MIMEType"_s);

    // The four pages are drawn.
    w->show();
    for (int i = 0; i < 4; ++i) {
        w->SftTabsTag->setCurrentIndex(i);
        const QImage grab = w->SftTabsTag->grab().toImage();
        QSet<QRgb> colours;
        // One pixel in three each way is enough to tell a drawn page from a blank one: a plain
        // background would give a single colour.
        for (int y = 0; y < grab.height(); y += 3) {
            for (int x = 0; x < grab.width(); x += 3) {
                colours.insert(grab.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 3) << i;
    }
}

TEST_F(FrmTagMP3Test, NarrowListsGiveTheirLastColumnWidthZero) {
    FrmTagMP3::unload();
    // The old window has to be gone before instance() is called, so that the lists are swapped in
    // a newly created one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FrmTagMP3* w = FrmTagMP3::instance();
    // A fresh set-up of lists narrower than their fixed columns.
    w->lstComments->setColumnCount(0);
    w->lstImages->setColumnCount(0);
    // Both lists are children of the window, which deletes them with itself.
    auto* comments = new platform::controls::ListView(w);
    auto* images = new platform::controls::ListView(w);
    comments->resize(common::twips::toPixels(2000), 100);
    images->resize(common::twips::toPixels(3000), 100);
    // The set-up works through these two members, so swapping the pointers makes it act on the
    // narrow lists. The original lists stay alive as children of the window.
    std::swap(w->lstComments, comments);
    std::swap(w->lstImages, images);
    w->InitGeneral();
    // The last column takes the width the fixed ones leave. Here that remainder would be negative,
    // and it is held at 0.
    EXPECT_EQ(w->lstComments->ColumnHeaderWidth(1), 0);
    EXPECT_EQ(w->lstImages->ColumnHeaderWidth(2), 0);
    // At 15 twips to the pixel, 2500 twips are 166.67 pixels, rounded to 167, and 167 x 15 = 2505.
    EXPECT_EQ(w->lstImages->ColumnHeaderWidth(0), 2505); // 2500 twips, to the pixel
}

TEST_F(FrmTagMP3Test, ResizePlacesTheButtonsAboveTheBottomByTheLooksFrame) {
    FrmTagMP3* w = FrmTagMP3::instance();
    w->show();
    // Each pair is a frame setting of the look and the distance in twips from the window's outer
    // bottom edge to the bottom of the buttons.
    for (const auto& [cadre, marge] : std::vector<std::pair<int32_t, int>>{{1, 525}, {0, 495}}) {
        Lib_Look::PbLCadreLook = cadre;
        w->Form_Resize();
        const int outer = common::twips::outerHeight(w);
        for (QPushButton* b :
             {w->CommandClear, w->CommandImporter, w->CommandEnregistrer, w->CommandFermer}) {
            EXPECT_EQ(b->y(), w->CommandFermer->y());
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
            // hence the + 1. The tolerance of 15 twips is one pixel of rounding.
            EXPECT_NEAR(common::twips::fromPixels(b->geometry().bottom() + 1), outer - marge, 15)
                << cadre;
        }
        // The tab control fills the space above the buttons, less 60 twips at its top and 60
        // between it and them.
        EXPECT_NEAR(common::twips::fromPixels(w->SftTabsTag->height()),
                    common::twips::fromPixels(w->CommandFermer->y()) - 60 - 60, 15);
    }
    // Too short a window: the tab control gets no height, never a negative one.
    w->setFixedHeight(20);
    w->Form_Resize();
    EXPECT_EQ(w->SftTabsTag->height(), 0);
    // Minimised, nothing moves.
    const QRect before = w->CommandFermer->geometry();
    w->showMinimized();
    // The loop ended with setting 0. Changing it makes a resize that wrongly ran while minimised
    // move the buttons, so the comparison can detect it.
    Lib_Look::PbLCadreLook = 1;
    w->Form_Resize();
    // Some platforms do not honour the request to minimise, and there the buttons may rightly
    // move.
    if (w->isMinimized()) {
        EXPECT_EQ(w->CommandFermer->geometry(), before);
    }
}

// The reset empties contents only. The date, the picture preview and the enabled states are left
// as they were, so a caller that wants those changed has to do it separately.
TEST_F(FrmTagMP3Test, RAZAffichageEmptiesTextsAndKeepsDatePreviewAndStates) {
    FrmTagMP3* w = readTagged(uR"({"TIT2": "Titre", "TCON": "Speech", "COMM": "Note"})"_s);
    w->RTFArticle[0]->setText(u"Note"_s);
    // The file read has no picture, so a preview is placed by hand to show that the reset keeps
    // it.
    w->imgV2->setPixmap(QPixmap::fromImage(QImage(4, 4, QImage::Format_RGB32)));
    const QDateTime date = *w->DTPickerArticlePublicationDate->Value();
    w->PvBLectureEnCours = true; // the path box's change must not read again
    w->RAZAffichage();
    w->PvBLectureEnCours = false;
    // Searching by type covers every text box of the window, including those no other test names.
    for (auto* box : w->findChildren<platform::controls::TextBox*>()) {
        EXPECT_EQ(box->text(), QString());
    }
    EXPECT_EQ(w->TxtMp3File.text(), QString());
    EXPECT_EQ(w->RTFArticle[0]->toPlainText(), QString());
    EXPECT_EQ(w->TxtComment->toPlainText(), QString());
    EXPECT_EQ(w->ComboGenre->currentIndex(), -1);
    EXPECT_EQ(w->ComboGenre->currentText(), QString());
    EXPECT_EQ(w->lstComments->topLevelItemCount(), 0);
    EXPECT_EQ(w->lstImages->topLevelItemCount(), 0);
    for (QLabel* l : w->LabelFileInfo) {
        EXPECT_EQ(l->text(), QString());
    }
    EXPECT_EQ(*w->DTPickerArticlePublicationDate->Value(), date);
    EXPECT_FALSE(w->imgV2->pixmap().isNull());
    EXPECT_TRUE(commandsEnabled(w));
    // The comment read from the file enabled this button. It stays enabled although the list is
    // now empty, because the reset does not touch button states.
    EXPECT_TRUE(w->cmdDeleteComment->isEnabled());
}

TEST_F(FrmTagMP3Test, KeysAreConsumedAndModifiersRecorded) {
    FrmTagMP3* w = FrmTagMP3::instance();
    // Different kinds of key are tried, as none may pass through. The handler receives the code by
    // reference and sets it to 0 to consume the key.
    for (int16_t key : {int16_t{65}, int16_t{112}, int16_t{13}}) {
        int16_t code = key;
        int16_t shift = 1;
        w->Form_KeyDown(code, shift);
        EXPECT_EQ(code, 0);
    }
    int16_t code = 65;
    // 6 is 2 + 4: those bits stand for Ctrl and Alt, while bit 1, Shift, is clear.
    int16_t shift = 6;
    w->Form_KeyUp(code, shift);
    EXPECT_TRUE(Lib_Main::PbBToucheCtrl);
    EXPECT_TRUE(Lib_Main::PbBToucheAlt);
    EXPECT_FALSE(Lib_Main::PbBToucheShift);
    // Each key event rewrites the recorded modifiers, so a release with none held clears what the
    // previous one set.
    shift = 0;
    w->Form_KeyUp(code, shift);
    EXPECT_FALSE(Lib_Main::PbBToucheCtrl);
}

TEST_F(FrmTagMP3Test, PositionSavedAtUnloadAndRestored) {
    FrmTagMP3* w = FrmTagMP3::instance();
    w->move(130, 70);
    FrmTagMP3::unload();
    // Destroys the moved window, so that the position checked next is one restored into a new
    // window and not the old one still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmTagMP3::instance()->pos(), QPoint(130, 70));
    // Closed by the shutdown's close request, it saves too.
    FrmTagMP3::instance()->move(40, 50);
    // Closing by the window's own close() must take the same path as unload(): save the position,
    // then let the deferred deletion remove the instance.
    FrmTagMP3::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmTagMP3::isLoaded());
    EXPECT_EQ(FrmTagMP3::instance()->pos(), QPoint(40, 50));
}

TEST_F(FrmTagMP3Test, WithoutAComponentTheWindowIsStillSetUp) {
    // Has to come before the first instance(), because the genre list is filled while the window
    // is being created.
    FrmTagMP3::setComponentAvailable(false);
    FrmTagMP3* w = FrmTagMP3::instance();
    // The genres come from the component, so the list is empty without it, while the columns
    // belong to the window and are still set up.
    EXPECT_EQ(w->ComboGenre->count(), 0);
    EXPECT_EQ(w->lstComments->columnCount(), 2);
    EXPECT_EQ(w->lstImages->columnCount(), 3);
    const QString file = path(u"son.mp3"_s);
    tagtest::makeMp3(file);
    w->TxtMp3File.setText(file);
    // The commands depend on the file existing, not on a component being there to read it.
    EXPECT_TRUE(commandsEnabled(w));
}

TEST_F(FrmTagMP3Test, OpenForFileShowsTheWindowOwnedWithTheFileRead) {
    QWidget owner;
    const QString file = path(u"o.mp3"_s);
    tagtest::makeMp3(file);
    python(tagtest::kMutagenTagger, {file, uR"({"TIT2": "Ouvert"})"_s});
    FrmTagMP3* w = FrmTagMP3::openForFile(file, &owner);
    EXPECT_TRUE(w->isVisible());
    // Having a parent would normally embed a widget in it; this one must remain a separate
    // top-level window that is merely owned.
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), &owner);
    EXPECT_EQ(w->TexteTitre->text(), u"Ouvert"_s);
    // The owner is a local object that deletes its children when it goes out of scope. The window
    // is unloaded first, while its owner is still alive.
    FrmTagMP3::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
