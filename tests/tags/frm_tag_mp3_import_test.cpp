/*
 * Checks what ImportTag copies from the main window's episode and show pages into the tag window
 * and its tag component: text fields, year, comment and picture. Each test writes the source
 * fields through the fixture's helpers, runs the import on the same window, then reads back the
 * result. An import overwrites the text fields but adds to the comments and pictures, so the tests
 * that count these over several cases empty them before each one. The last test runs the import
 * with no tag component at all.
 */
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class ImportTagTest : public tagtest::TagWindowTest {
protected:
    void SetUp() override {
        TagWindowTest::SetUp();
        // The spaces around the name are deliberate: a test below expects them back, which shows
        // that this field is not trimmed.
        FrmSetup::instance()->TexteNomRadio->setText(u" Radio Tarvik "_s);
        // The options window's load read its folders, which leaves the local folder empty on
        // this site: the work files would go to the current folder, shared by the test binaries
        // running side by side.
        Lib_Public::PbSDossierLocal[0] = u"C:\\Tarvik\\Local\\"_s;
        FrmSetup::instance()->TexteProprietaireRadio->setText(u"Tarvik SA"_s);
        main->ComboEmission[emission::combo::Langue]->addItem(u"French (France): fr-fr"_s);
        // The added entry is the last one, hence count minus one. The import is expected to take
        // its whole text, not just the code after the colon.
        main->ComboEmission[emission::combo::Langue]->setCurrentIndex(
            main->ComboEmission[emission::combo::Langue]->count() - 1);
        // With both dates empty the year falls back to the current one, unless a test sets a date
        // itself.
        main->DTPickerArticlePublicationDate[publication::Date]->setValue(std::nullopt);
        main->DTPickerEmissionPublicationDate[publication::Date]->setValue(std::nullopt);
    }

    void episode(size_t i, const QString& text) { main->TexteArticle[i]->setText(text); }
    void show(size_t i, const QString& text) { main->TexteEmission[i]->setText(text); }
    void descriptions(const QString& ofEpisode, const QString& ofShow) {
        main->RTFArticle[article::riche::Description]->setText(ofEpisode);
        main->RTFEmission[emission::riche::Description]->setText(ofShow);
    }
    // Where ConvertRTF2Txt puts its intermediate text. The folder is read at each call, so the
    // path follows a test that changes it.
    QString workFile() const {
        return site.native(Lib_Public::PbSDossierLocal[0] + u"RTF_2_Txt.txt"_s);
    }
    // Gives each comment as "description=text", in the component's order and counting from 1, so
    // that one comparison checks the number, the order and both parts.
    QStringList comments() {
        QStringList c;
        for (int i = 1; i <= tag().Comments().Count(); ++i) {
            c << tag().Comments().Item(i).Description() + u"="_s + tag().Comments().Item(i).Text();
        }
        return c;
    }
};

// One row of the table below. Rows are filled by position and nearly all members are QString, so
// swapping two members would still compile and would silently mix up sources and expected values.
struct PageState {
    const char* name;
    // Episode: journalist, author, title, subject. Show: journalist, title, subject, publisher.
    QString journalist, author, title, subject;
    QString showJournalist, showTitle, showSubject, publisher;
    // Expected: artist, title, subtitle, composer, owner.
    QString artist, shownTitle, subtitle, composer, owner;
};

// The artist is the episode's journalist, else its author, else the show's journalist. The
// composer skips the author: with only "Paule" as author and "Marc" as the show's journalist, the
// artist is Paule and the composer Marc. The owner is the author, else the publisher. Blank counts
// as missing, and these values are trimmed.
TEST_F(ImportTagTest, FieldsFromTheEpisodeElseTheShow) {
    const std::vector<PageState> cases{
        {"episode with a journalist", u" Jean "_s, u"Paule"_s, u" Titre "_s, u"Sujet"_s, u"Marc"_s,
         u"Emission"_s, u"Thème"_s, u"Editeur"_s, u"Jean"_s, u"Titre"_s, u"Sujet"_s, u"Jean"_s,
         u"Paule"_s},
        {"only an author", u"  "_s, u" Paule "_s, u"Titre"_s, u"Sujet"_s, u"Marc"_s, u"Emission"_s,
         u"Thème"_s, u"Editeur"_s, u"Paule"_s, u"Titre"_s, u"Sujet"_s, u"Marc"_s, u"Paule"_s},
        {"neither: the show's journalist and publisher",
         {},
         {},
         u"  "_s,
         {},
         u" Marc "_s,
         u" Emission "_s,
         u" Thème "_s,
         u" Editeur "_s,
         u"Marc"_s,
         u"Emission"_s,
         u"Thème"_s,
         u"Marc"_s,
         u"Editeur"_s},
        {"all blank",
         u" "_s,
         u" "_s,
         u" "_s,
         u" "_s,
         u" "_s,
         u" "_s,
         u" "_s,
         u" "_s,
         {},
         {},
         {},
         {},
         {}},
    };
    // The cases share one window, so the order matters: the all-blank case comes after a filled
    // one and thereby also shows that an import empties fields, such as the artist left at "Marc".
    for (const PageState& c : cases) {
        SCOPED_TRACE(c.name);
        episode(article::texte::Journaliste, c.journalist);
        episode(article::texte::Auteur, c.author);
        episode(article::texte::Titre, c.title);
        episode(article::texte::Sujet, c.subject);
        show(emission::texte::Journaliste, c.showJournalist);
        show(emission::texte::Titre, c.showTitle);
        show(emission::texte::Sujet, c.showSubject);
        show(emission::texte::Editeur, c.publisher);
        w->ImportTag();
        EXPECT_EQ(w->TexteArtiste->text(), c.artist);
        EXPECT_EQ(w->TexteTitre->text(), c.shownTitle);
        EXPECT_EQ(w->TexteSousTitre->text(), c.subtitle);
        EXPECT_EQ(w->TexteComposer->text(), c.composer);
        EXPECT_EQ(w->TexteOwner->text(), c.owner);
        // The publisher alone is taken as it stands.
        EXPECT_EQ(w->TexteEditeur->text(), c.publisher);
    }
}

TEST_F(ImportTagTest, OtherFieldsAsTheyStandAndTheFixedOnes) {
    testsupport::LogCapture log;
    for (platform::controls::TextBox* box : {w->TexteAlbum, w->TexteInformation, w->TexteTermOfUse,
                                             w->TexteURLUser, w->TexteURLArtiste}) {
        // Old text is put in first, so that finding the fields empty afterwards proves that the
        // import cleared them.
        box->setText(u"ancien"_s);
    }
    show(emission::texte::Categorie, u"Rock"_s);
    show(emission::texte::Copyright, u" (c) Radio "_s);
    episode(article::texte::Guid, u"  "_s);
    w->ImportTag();
    for (platform::controls::TextBox* box : {w->TexteAlbum, w->TexteInformation, w->TexteTermOfUse,
                                             w->TexteURLUser, w->TexteURLArtiste}) {
        EXPECT_EQ(box->text(), QString());
    }
    EXPECT_EQ(w->ComboGenre->currentText(), u"Rock"_s);
    EXPECT_EQ(w->TexteCopyright->text(), u" (c) Radio "_s);
    EXPECT_EQ(w->TexteLangue->text(), u"French (France): fr-fr"_s);
    EXPECT_EQ(w->TexteRadioName->text(), u" Radio Tarvik "_s);
    EXPECT_EQ(w->TexteRadioOwner->text(), u"Tarvik SA"_s);
    // The GUID is taken even blank.
    EXPECT_EQ(w->TexteUniqueFileIdentifier->text(), u"  "_s);
    EXPECT_EQ(w->TexteSoftware->text(), u"Tarvik"_s);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(errorEntries(), QStringList());

    // A second import replaces the blank identifier left by the first one.
    episode(article::texte::Guid, u"{1234-abcd}"_s);
    w->ImportTag();
    EXPECT_EQ(w->TexteUniqueFileIdentifier->text(), u"{1234-abcd}"_s);
}

TEST_F(ImportTagTest, YearOfTheEpisodeElseTheShowElseTheCurrentOne) {
    // The two dates lie in different years, so the year shown tells which page it came from.
    const QDateTime episodeDate(QDate(2021, 3, 4), QTime(10, 0));
    const QDateTime showDate(QDate(2019, 5, 6), QTime(0, 0));
    const QString thisYear = QString::number(QDate::currentDate().year());
    const std::vector<std::tuple<std::optional<QDateTime>, std::optional<QDateTime>, QString>>
        cases{{episodeDate, showDate, u"2021"_s},
              {std::nullopt, showDate, u"2019"_s},
              {std::nullopt, std::nullopt, thisYear}};
    for (const auto& [ofEpisode, ofShow, year] : cases) {
        // Both pickers are set in every case, so no date is left over from the case before.
        main->DTPickerArticlePublicationDate[publication::Date]->setValue(ofEpisode);
        main->DTPickerEmissionPublicationDate[publication::Date]->setValue(ofShow);
        w->ImportTag();
        EXPECT_EQ(w->TexteAnnee->text(), year);
    }
}

// The episode's trimmed first line is used if it has one. An episode that is blank throughout
// gives way to the show's first line, but one with text only further down, such as "\nPlus bas",
// gives way to the show's whole text, untrimmed. The show's whole text also serves when its own
// first line is empty. With both blank no comment is added.
TEST_F(ImportTagTest, CommentFromTheDescriptions) {
    const std::vector<std::tuple<const char*, QString, QString, QStringList>> cases{
        {"two paragraphs: the first line",
         u"  Première ligne  \nSeconde"_s,
         u"Emission"_s,
         {u"Description du commentaire=Première ligne"_s}},
        {"blank episode: the show's first line",
         u" \n "_s,
         u"Emission\nsuite"_s,
         {u"Description du commentaire=Emission"_s}},
        {"first line empty: the show's whole text",
         u"\nPlus bas"_s,
         u" Show \nligne 2 "_s,
         {u"Description du commentaire= Show \nligne 2 "_s}},
        {"show's first line empty: its whole text",
         {},
         u"\nPlus bas"_s,
         {u"Description du commentaire=\nPlus bas"_s}},
        {"all blank: none", u"  "_s, u"\n"_s, {}},
        {"characters beyond Windows-1252 kept",
         u"Ω ohm 🎙"_s,
         {},
         {u"Description du commentaire=Ω ohm 🎙"_s}},
    };
    for (const auto& [name, ofEpisode, ofShow, expected] : cases) {
        SCOPED_TRACE(name);
        // Comments pile up from one import to the next, so the component is emptied and the
        // window's list refilled from it; both counts are compared below.
        tag().Comments().Clear();
        int16_t none = 0;
        w->FillComments(none);
        descriptions(ofEpisode, ofShow);
        w->ImportTag();
        EXPECT_EQ(comments(), expected);
        EXPECT_EQ(w->lstComments->topLevelItemCount(), expected.size());
        // No work file may remain after the import, whichever description was used.
        EXPECT_FALSE(QFileInfo::exists(workFile()));
    }
}

TEST_F(ImportTagTest, WorkFileFirstLineAndWithoutTheLocalFolder) {
    platform::controls::RichTextBox box;
    box.setText(u"  Ligne é  \nautre"_s);
    // Only the first line comes back, trimmed and with its accent intact.
    EXPECT_EQ(w->ConvertRTF2Txt(&box), u"Ligne é"_s);
    EXPECT_FALSE(QFileInfo::exists(workFile()));
    box.setText(u"\nautre"_s);
    // An empty first line gives an empty result; the conversion does not go on to "autre".
    EXPECT_EQ(w->ConvertRTF2Txt(&box), QString());

    // Without the local folder the work file cannot be written: "" and the show's whole text.
    Lib_Public::PbSDossierLocal[0] = u"C:\\Absent\\"_s;
    // The conversion gives "" even though the episode has a first line, so the import falls back
    // to the show's text, both lines of it, instead of "Episode".
    descriptions(u"Episode\nx"_s, u"Emission\ny"_s);
    EXPECT_EQ(w->ConvertRTF2Txt(main->RTFArticle[article::riche::Description]), QString());
    w->ImportTag();
    EXPECT_EQ(comments(), QStringList{u"Description du commentaire=Emission\ny"_s});
    // The import must not create the missing folder to make room for its work file.
    EXPECT_FALSE(QFileInfo::exists(site.native(u"C:\\Absent"_s)));
}

TEST_F(ImportTagTest, PictureOfTheShow) {
    const QString png = site.native(u"C:\\Images\\logo.png"_s);
    QDir().mkpath(QFileInfo(png).path());
    // The bytes of the file are kept to compare with the stored picture, which must be the file as
    // it is and not a re-encoded image.
    const QByteArray bytes = image(png, "PNG", Qt::red);
    {
        // Opening for writing is enough to create a file of zero bytes, which exists but holds no
        // image. The block closes it before any import reads it.
        QFile empty(site.native(u"C:\\Images\\vide.jpg"_s));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const std::vector<std::tuple<QString, int>> cases{
        {u"C:\\Images\\logo.png"_s, 1},
        {u"C:\\Images\\vide.jpg"_s, 0},
        {u"C:\\Images\\absent.jpg"_s, 0},
        {u"   "_s, 0},
    };
    // The show page's own preview of its image is not what this test looks at.
    const QSignalBlocker quiet(main->TexteEmission[emission::texte::FichierImage]);
    // Inside the loop "image" is the path from the table and hides the helper of the same name
    // called above.
    for (const auto& [image, count] : cases) {
        SCOPED_TRACE(image.toStdString());
        testsupport::LogCapture log;
        // The items after a removed one move up, so the first is removed until none is left.
        while (tag().Pictures().Count() > 0) {
            tag().Pictures().Remove(1);
        }
        int16_t none = 0;
        w->FillPictures(none);
        show(emission::texte::FichierImage, image);
        w->ImportTag();
        // Asserted, because the checks below read Item(1).
        ASSERT_EQ(tag().Pictures().Count(), count);
        EXPECT_EQ(w->lstImages->topLevelItemCount(), count);
        if (count == 1) {
            EXPECT_EQ(tag().Pictures().Item(1).data(), bytes);
            EXPECT_EQ(tag().Pictures().Item(1).MimeType(), u"image/png"_s);
            EXPECT_EQ(tag().Pictures().Item(1).Description(), u"Description de l'image"_s);
            EXPECT_FALSE(w->imgV2->pixmap().isNull());
        }
        // An empty, absent or unnamed image is skipped without an error being logged.
        EXPECT_EQ(errorEntries(), QStringList());
    }
}

TEST_F(ImportTagTest, EveryImportAddsOneMoreCommentAndPicture) {
    const QString jpg = site.native(u"C:\\Images\\logo.jpg"_s);
    QDir().mkpath(QFileInfo(jpg).path());
    image(jpg, "JPG", Qt::blue);
    show(emission::texte::FichierImage, u"C:\\Images\\logo.jpg"_s);
    descriptions(u"Résumé"_s, {});
    w->ImportTag();
    w->ImportTag();
    // Two equal entries are expected: the import does not look for a comment or picture that it
    // added earlier.
    EXPECT_EQ(comments(), QStringList(2, u"Description du commentaire=Résumé"_s));
    EXPECT_EQ(tag().Pictures().Count(), 2);
    EXPECT_EQ(w->lstImages->topLevelItemCount(), 2);
}

TEST_F(ImportTagTest, AFailingStepLeavesTheOthersAndRestoresThePointer) {
    // Without a tag component the comment and the picture fail; the fields are still filled.
    FrmTagMP3::unload();
    // Set between the unload and the next instance(), so that the new window is the one created
    // without the component. The fixture's pointer is then renewed, as it referred to the unloaded
    // window.
    FrmTagMP3::setComponentAvailable(false);
    w = FrmTagMP3::instance();
    const QString png = site.native(u"C:\\Images\\logo.png"_s);
    QDir().mkpath(QFileInfo(png).path());
    image(png, "PNG", Qt::green);
    show(emission::texte::FichierImage, u"C:\\Images\\logo.png"_s);
    descriptions(u"Résumé"_s, {});
    episode(article::texte::Titre, u"Titre"_s);
    testsupport::LogCapture log;
    w->ImportTag();
    // One entry for the comment and one for the picture. Both sources are filled in above for this
    // reason: a blank description or image would give the import nothing to add, and so nothing to
    // fail on.
    EXPECT_EQ(errorEntries().size(), 2) << errorEntries().join(u'\n').toStdString();
    EXPECT_EQ(w->TexteTitre->text(), u"Titre"_s);
    EXPECT_EQ(w->TexteSoftware->text(), u"Tarvik"_s);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
