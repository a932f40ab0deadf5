/*
 * Runs the tag window's commands through its buttons and handlers, and checks the pictures and
 * comments held by tag(), the lists that show them, and the sound file itself. Replies are set
 * beforehand in `chosen` for the file dialog, `answers` for the typed questions and `answer` for
 * the message boxes; what was asked is then found in `dialogs`, `inputs` and `boxes`. Held entries
 * are counted from 1 and list rows from 0, so row 1 shows Item(2). Where the file matters, outside
 * tools read it, so the program's own reader is not the only judge.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/controls/list_view.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

class TagCommandsTest : public tagtest::TagWindowTest {
protected:
    // The bytes of both files are kept to compare with the picture data held. The colours differ
    // so that a single pixel tells which picture is shown.
    QString jpg, png;
    QByteArray jpgBytes, pngBytes;

    void SetUp() override {
        // The base class goes first: path() and the window come from it.
        TagWindowTest::SetUp();
        jpg = path(u"photo.jpg"_s);
        png = path(u"logo.png"_s);
        jpgBytes = image(jpg, "JPG", Qt::blue);
        pngBytes = image(png, "PNG", Qt::red);
    }

    // Pictures and comments held, shown in the lists.
    void holdPictures(const QStringList& descriptions) {
        // Every picture is the same JPEG, so only the description tells them apart.
        for (const QString& d : descriptions) {
            tag().Pictures().Add(jpg, d);
        }
        // Add reaches only the entries held; the list shows them after this call.
        int16_t none = 0;
        w->FillPictures(none);
    }
    void holdComments(const QStringList& descriptions) {
        for (const QString& d : descriptions) {
            // The text follows from the description: "Un" is held with "Texte Un", which the
            // expected lists below rely on.
            tag().Comments().Add(u"Texte "_s + d, d);
        }
        int16_t none = 0;
        w->FillComments(none);
    }
    QStringList pictures() {
        QStringList p;
        // Items are counted from 1, so the loop includes Count() itself.
        for (int i = 1; i <= tag().Pictures().Count(); ++i) {
            const platform::tags::TagPicture& peak = tag().Pictures().Item(i);
            p << peak.Description() + u"|"_s + peak.MimeType();
        }
        return p;
    }
    QStringList comments() {
        QStringList c;
        for (int i = 1; i <= tag().Comments().Count(); ++i) {
            c << tag().Comments().Item(i).Description() + u"="_s + tag().Comments().Item(i).Text();
        }
        return c;
    }
    // A row that does not exist gives a null item, which leaves the list without a current row.
    void select(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }
};

TEST_F(TagCommandsTest, AddPicture) {
    // `file` is empty for a cancelled dialog, and a null `description` stands for an abandoned
    // question. `questions` is the number of input boxes expected.
    struct Case {
        const char* name;
        std::optional<QString> file;
        QString description;
        QStringList expected;
        size_t questions;
    };
    // A blank name or "*" ends the command before the description is asked. The blanks around a
    // file name are dropped, but a typed description keeps its own, as " Pochette " shows. A blank
    // or abandoned description does not cancel the addition: the default one is used.
    const std::vector<Case> cases{
        {"dialog cancelled", std::nullopt, {}, {}, 0},
        {"blank name", u"  "_s, {}, {}, 0},
        {"star", u"*"_s, {}, {}, 0},
        {"blank description",
         u" "_s + png + u" "_s,
         u"   "_s,
         {u"Description de l'image|image/png"_s},
         1},
        {"question abandoned", png, {}, {u"Description de l'image|image/png"_s}, 1},
        {"description as typed", jpg, u" Pochette "_s, {u" Pochette |image/jpeg"_s}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the first item moves the others down, so item 1 is right until none is left.
        while (tag().Pictures().Count() > 0) {
            tag().Pictures().Remove(1);
        }
        // Emptied for each case because the sizes are compared below. `boxes` is not, since no
        // case may open a message box.
        dialogs.clear();
        inputs.clear();
        chosen = c.file;
        answers = {c.description};
        testsupport::LogCapture log;
        w->cmdAddPicture->click();
        EXPECT_EQ(pictures(), c.expected);
        EXPECT_EQ(inputs.size(), c.questions);
        EXPECT_FALSE(log.errorLogged()) << log.texts().join(u'\n').toStdString();
        EXPECT_TRUE(boxes.empty());
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, platform::win::FileDialogRequest::Kind::OpenFile);
        EXPECT_EQ(dialogs[0].filter,
                  u"Fichiers Bitmap|*.bmp|Fichiers JPEG|*.jpg;*.jpeg|Fichiers GIF|*.gif"_s);
        // Counted from 1, so 2 is the JPEG pair. PNG is in none of the pairs, yet the cases above
        // expect such a file to be accepted.
        EXPECT_EQ(dialogs[0].filterIndex, 2);
        EXPECT_EQ(dialogs[0].fileName, QString());
        // Only the cases that reach the question add a picture, so the list, the buttons and the
        // preview are checked for them alone.
        if (c.questions == 1) {
            EXPECT_EQ(inputs[0].title, u"Description"_s);
            EXPECT_EQ(inputs[0].prompt, u"Entrez une description:"_s);
            EXPECT_EQ(inputs[0].initialText, QString());
            EXPECT_FALSE(inputs[0].masked);
            EXPECT_EQ(w->lstImages->topLevelItemCount(), 1);
            EXPECT_TRUE(w->cmdChangePicture->isEnabled());
            EXPECT_TRUE(w->cmdDeletePicture->isEnabled());
            EXPECT_FALSE(w->imgV2->pixmap().isNull());
        }
    }
}

TEST_F(TagCommandsTest, PictureFileRemovedBeforeTheAddRefillsWithoutALogLine) {
    holdPictures({u"Une"_s});
    // A label changed in the list only: the refill shows the description again.
    w->lstImages->topLevelItem(0)->setText(0, u"Changée"_s);
    // Fixes the description held, so that the refill has "Une" to show whatever the change of
    // label did.
    tag().Pictures().Item(1).setDescription(u"Une"_s);
    const QString gone = path(u"parti.jpg"_s);
    image(gone, "JPG", Qt::gray);
    chosen = gone;
    answers = {u"Nouvelle"_s};
    // The file exists when it is chosen and disappears while the description is being asked, so it
    // is the addition itself that fails and not the choice.
    whileAsking = [&] { QFile::remove(gone); };
    testsupport::LogCapture log;
    w->cmdAddPicture_Click();
    EXPECT_EQ(pictures(), QStringList{u"Une|image/jpeg"_s});
    // "Une" in place of "Changée" proves the refill took place although nothing was added.
    EXPECT_EQ(rows(w->lstImages), QStringList{u"Une|%1 Bytes|image/jpeg"_s.arg(jpgBytes.size())});
    EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join(u'\n').toStdString();
}

TEST_F(TagCommandsTest, ChangePictureKeepsDescriptionAndSelection) {
    holdPictures({u"Une"_s, u"Deux"_s});
    select(w->lstImages, 1);

    // A cancelled dialog must leave the picture's bytes alone.
    chosen = std::nullopt;
    w->cmdChangePicture_Click();
    EXPECT_EQ(tag().Pictures().Item(2).data(), jpgBytes);

    chosen = png;
    testsupport::LogCapture log;
    w->cmdChangePicture->click();
    EXPECT_EQ(pictures(), (QStringList{u"Une|image/jpeg"_s, u"Deux|image/png"_s}));
    EXPECT_EQ(tag().Pictures().Item(2).data(), pngBytes);
    EXPECT_EQ(w->lstImages->indexOfTopLevelItem(w->lstImages->currentItem()), 1);
    // PNG loses nothing, so the pixel can be compared exactly; red also shows that the preview was
    // redrawn from the new file and is no longer the blue JPEG.
    EXPECT_EQ(w->imgV2->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
    // The description is kept, so there is nothing to ask.
    EXPECT_TRUE(inputs.empty());
    EXPECT_FALSE(log.errorLogged());
}

TEST_F(TagCommandsTest, DeletePictureAndComment) {
    struct Case {
        const char* name;
        bool pictures;
        int32_t answer;
        QString prompt;
    };
    const std::vector<Case> cases{
        {"picture, No", true, mb::vbNo, u"Voulez-vous supprimer l'image 'Deux' ?"_s},
        {"picture, Yes", true, mb::vbYes, u"Voulez-vous supprimer l'image 'Deux' ?"_s},
        {"comment, No", false, mb::vbNo, u"Voulez-vous supprimer le commentaire 'Deux' ?"_s},
        {"comment, Yes", false, mb::vbYes, u"Voulez-vous supprimer le commentaire 'Deux' ?"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (tag().Pictures().Count() > 0) {
            tag().Pictures().Remove(1);
        }
        tag().Comments().Clear();
        // Both kinds are rebuilt for each case, so a deletion that touched the other kind would
        // show in its count.
        holdPictures({u"Une"_s, u"Deux"_s});
        holdComments({u"Une"_s, u"Deux"_s});
        boxes.clear();
        answer = c.answer;
        if (c.pictures) {
            select(w->lstImages, 1);
            w->cmdDeletePicture->click();
        } else {
            select(w->lstComments, 1);
            w->cmdDeleteComment->click();
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, c.prompt);
        EXPECT_EQ(boxes[0].buttons, mb::vbYesNo + mb::vbCritical);
        EXPECT_EQ(boxes[0].title, u"Feedmill - Radio"_s);
        const bool removed = c.answer == mb::vbYes;
        // The condition covers the whole `&&`: a count falls to 1 only for the kind being deleted
        // and only after Yes. With "picture, Yes" there remain 1 picture and 2 comments.
        EXPECT_EQ(tag().Pictures().Count(), c.pictures && removed ? 1 : 2);
        EXPECT_EQ(tag().Comments().Count(), !c.pictures && removed ? 1 : 2);
        EXPECT_EQ(w->lstImages->topLevelItemCount(), tag().Pictures().Count());
        EXPECT_EQ(w->lstComments->topLevelItemCount(), tag().Comments().Count());
    }
}

TEST_F(TagCommandsTest, DeletingTheLastEntriesDisablesTheirCommands) {
    holdPictures({u"Seule"_s});
    holdComments({u"Seul"_s});
    // No row is selected and no answer is set here: the test relies on the fill leaving the only
    // row current and on the fixture's default answer counting as Yes.
    w->cmdDeletePicture_Click();
    w->cmdDeleteComment_Click();
    EXPECT_EQ(w->lstImages->topLevelItemCount(), 0);
    EXPECT_TRUE(w->imgV2->pixmap().isNull());
    EXPECT_FALSE(w->cmdChangePicture->isEnabled());
    EXPECT_FALSE(w->cmdDeletePicture->isEnabled());
    EXPECT_EQ(w->lstComments->topLevelItemCount(), 0);
    EXPECT_EQ(w->TxtComment->Text(), QString());
    EXPECT_FALSE(w->TxtComment->isEnabled());
    EXPECT_FALSE(w->cmdChangeComment->isEnabled());
    EXPECT_FALSE(w->cmdDeleteComment->isEnabled());
    // Adding must stay possible with empty lists, or the window could not be filled again.
    EXPECT_TRUE(w->cmdAddPicture->isEnabled());
    EXPECT_TRUE(w->cmdAddComment->isEnabled());
}

TEST_F(TagCommandsTest, DeleteWithoutASelectedRowLogsTwoFailuresAndRefills) {
    holdPictures({u"Une"_s});
    holdComments({u"Un"_s});
    // The casts give both lists one type, which the braced list needs for its elements.
    for (QTreeWidget* list :
         {static_cast<QTreeWidget*>(w->lstImages), static_cast<QTreeWidget*>(w->lstComments)}) {
        SCOPED_TRACE(list->objectName().toStdString());
        list->setCurrentItem(nullptr);
        // A marker that only a refill can remove, checked at the end of the loop body.
        list->topLevelItem(0)->setText(0, u"Changée"_s);
        testsupport::LogCapture log;
        if (list == w->lstImages) {
            w->cmdDeletePicture_Click();
        } else {
            w->cmdDeleteComment_Click();
        }
        // The command fails before it gets to its question, so nothing can be deleted.
        EXPECT_TRUE(boxes.empty());
        int errors = 0;
        for (const QString& text : log.texts()) {
            // Counts a log text as an error only when it begins with "Err:" and also names a
            // source; other texts add 0.
            errors += text.trimmed().startsWith(u"Err:"_s) && text.contains(u"Source:"_s) ? 1 : 0;
        }
        EXPECT_EQ(errors, 2) << log.texts().join(u'\n').toStdString();
        EXPECT_EQ(list->topLevelItemCount(), 1);
        EXPECT_NE(list->topLevelItem(0)->text(0), u"Changée"_s);
    }
    EXPECT_EQ(tag().Pictures().Count(), 1);
    EXPECT_EQ(tag().Comments().Count(), 1);
}

TEST_F(TagCommandsTest, LabelEditsChangeTheDescriptionWithoutRefill) {
    holdPictures({u"Une"_s, u"Deux"_s});
    holdComments({u"Un"_s, u"Deux"_s});
    // The handlers act on the current row: the second picture and the first comment are the ones
    // renamed below.
    select(w->lstImages, 1);
    select(w->lstComments, 0);
    w->TxtComment->setText(u"tapé, non gardé"_s);
    // Passed as variables, so that the handler could refuse the edit by changing `cancel`; it must
    // still be 0 afterwards.
    int16_t cancel = 0;
    QString label = u"Verso"_s;
    w->lstImages_AfterLabelEdit(cancel, label);
    label = u"Premier"_s;
    w->lstComments_AfterLabelEdit(cancel, label);
    EXPECT_EQ(pictures(), (QStringList{u"Une|image/jpeg"_s, u"Verso|image/jpeg"_s}));
    EXPECT_EQ(comments(), (QStringList{u"Premier=Texte Un"_s, u"Deux=Texte Deux"_s}));
    EXPECT_EQ(cancel, 0);
    // Not refilled: the comment list still shows its old label and the typed text stays.
    EXPECT_EQ(w->lstComments->topLevelItem(0)->text(0), u"Un"_s);
    EXPECT_EQ(w->TxtComment->Text(), u"tapé, non gardé"_s);
}

TEST_F(TagCommandsTest, DoubleClickEditsTheLabelInPlace) {
    holdPictures({u"Une"_s, u"Deux"_s});
    select(w->lstImages, 1);
    QTreeWidgetItem* row = w->lstImages->topLevelItem(1);
    // Double-clicked on its size: the label is what is edited.
    emit w->lstImages->itemDoubleClicked(row, 1);
    // The editor opened in place is a child of the viewport. Finding exactly one, holding "Deux",
    // shows that the label is edited although column 1 was double-clicked.
    const QList<QLineEdit*> editors = w->lstImages->viewport()->findChildren<QLineEdit*>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors[0]->text(), u"Deux"_s);
    editors[0]->setText(u"Verso"_s);
    QTest::keyClick(editors[0], Qt::Key_Return);
    // The delegate commits the edit from the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(row->text(0), u"Verso"_s);
    // The size column must not have received the typed text.
    EXPECT_EQ(row->text(1), u"%1 Bytes"_s.arg(jpgBytes.size()));
    EXPECT_EQ(pictures(), (QStringList{u"Une|image/jpeg"_s, u"Verso|image/jpeg"_s}));
    // A label changed by code, not by an edit, leaves the description alone.
    row->setText(0, u"Autre"_s);
    EXPECT_EQ(tag().Pictures().Item(2).Description(), u"Verso"_s);
}

TEST_F(TagCommandsTest, AddComment) {
    struct Case {
        const char* name;
        QString description, text;
        QStringList expected;
    };
    // Unlike pictures, comments get no default description. Nothing is added only when both
    // answers are blank or abandoned; with one of them filled, the other is kept as given, a
    // single blank included.
    const std::vector<Case> cases{
        {"both blank", u" "_s, u"  "_s, {}},
        {"both abandoned", {}, {}, {}},
        {"text without description", {}, u"Texte"_s, {u"=Texte"_s}},
        {"description without text", u"Desc"_s, u" "_s, {u"Desc= "_s}},
        {"both as typed", u" D "_s, u" T "_s, {u" D = T "_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag().Comments().Clear();
        inputs.clear();
        // Used in order: the first answer goes to the description, the second to the text.
        answers = {c.description, c.text};
        w->cmdAddComment->click();
        EXPECT_EQ(comments(), c.expected);
        // Both questions are asked even when the first was abandoned, because a text alone still
        // makes a comment.
        ASSERT_EQ(inputs.size(), 2u);
        EXPECT_EQ(inputs[0].title, u"Description"_s);
        EXPECT_EQ(inputs[0].prompt, u"Entrez une description:"_s);
        EXPECT_EQ(inputs[1].title, u"Commentaire"_s);
        EXPECT_EQ(inputs[1].prompt, u"Entrez un commentaire:"_s);
        EXPECT_EQ(inputs[1].initialText, QString());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(w->lstComments->topLevelItemCount(), 1);
            EXPECT_TRUE(w->TxtComment->isEnabled());
            EXPECT_EQ(w->TxtComment->Text(), c.text);
        }
    }
}

TEST_F(TagCommandsTest, ChangeCommentTakesTheTextBoxAndKeepsTheRow) {
    holdComments({u"Un"_s, u"Deux"_s});
    // The handler is called directly with the second row, so the change below must reach Item(2)
    // and leave the first comment as it was.
    w->lstComments_ItemClick(w->lstComments->topLevelItem(1));
    w->TxtComment->setText(u"Nouveau\ntexte"_s);
    w->cmdChangeComment->click();
    EXPECT_EQ(comments(), (QStringList{u"Un=Texte Un"_s, u"Deux=Nouveau\ntexte"_s}));
    // The refill after the change must bring back the same row, and not return to the first.
    EXPECT_EQ(w->lstComments->indexOfTopLevelItem(w->lstComments->currentItem()), 1);
    EXPECT_EQ(w->TxtComment->Text(), u"Nouveau\ntexte"_s);
    // Unedited, the text is written as it stands.
    w->cmdChangeComment_Click();
    EXPECT_EQ(tag().Comments().Item(2).Text(), u"Nouveau\ntexte"_s);
    EXPECT_TRUE(inputs.empty());
}

TEST_F(TagCommandsTest, ClearRemovesTheFileTagsAfterAQuestion) {
    // Three tools steps give the file three kinds of tag: APEv2 here, ID3v2 next, then an ID3v1
    // tag alone through id3v2's -1 option.
    tagtest::python(u"import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\n"
                    u"t['Title'] = 'ape'\nt.save(sys.argv[1])"_s,
                    {mp3});
    tagtest::python(tagtest::kMutagenTagger,
                    {mp3, uR"({"TIT2": "Titre", "COMMDesc": "Un commentaire"})"_s});
    ASSERT_EQ(tagtest::runToolApart(u"id3v2"_s, {u"-1"_s, u"-t"_s, u"v1"_s, mp3}).code, 0);
    // The fixture's window was opened before the tags were written, so a new one is needed to read
    // them.
    FrmTagMP3::unload();
    w = FrmTagMP3::instance();
    w->TxtMp3File.setText(mp3);
    tag().Pictures().Add(jpg, u"Photo"_s);
    int16_t none = 0;
    w->FillPictures(none);
    // Without all three kinds present first, the empty result after Yes would prove little.
    ASSERT_EQ(tagtest::tagKinds(mp3), u"ID3 APEv2 v1"_s);
    const QByteArray before = tagtest::fileBytes(mp3);

    answer = mb::vbNo;
    w->CommandClear->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, u"Voulez-vous supprimer les tags du fichier?"_s);
    EXPECT_EQ(boxes[0].buttons, mb::vbYesNo + mb::vbQuestion);
    EXPECT_EQ(boxes[0].title, u"Feedmill - Radio"_s);
    // After No the whole file must be unchanged, sound included, byte for byte.
    EXPECT_EQ(tagtest::fileBytes(mp3), before);
    // The comment read from the file, still held because the clearing was refused.
    EXPECT_EQ(tag().Comments().Count(), 1);

    answer = mb::vbYes;
    testsupport::LogCapture log;
    w->CommandClear->click();
    EXPECT_EQ(tagtest::tagKinds(mp3), QString());
    EXPECT_FALSE(log.errorLogged()) << log.texts().join(u'\n').toStdString();
    // The window keeps what it showed; only the comments held are emptied.
    EXPECT_EQ(w->TexteTitre->text(), u"Titre"_s);
    EXPECT_EQ(rows(w->lstComments), QStringList{u"Desc|Un commentaire"_s});
    EXPECT_EQ(w->lstImages->topLevelItemCount(), 1);
    EXPECT_EQ(tag().Pictures().Count(), 1);
    EXPECT_EQ(tag().Comments().Count(), 0);
}

TEST_F(TagCommandsTest, ClearThenSaveWritesFieldsAndPicturesBackWithoutComments) {
    tagtest::python(tagtest::kMutagenTagger,
                    {mp3, uR"({"TIT2": "Titre", "TPE1": "Zoé", "COMMDesc": "Un commentaire"})"_s});
    // Reopened so that the window holds the title, artist and comment just written to the file.
    FrmTagMP3::unload();
    w = FrmTagMP3::instance();
    w->TxtMp3File.setText(mp3);
    tag().Pictures().Add(jpg, u"Photo"_s);
    answer = mb::vbYes;
    w->CommandClear->click();
    ASSERT_EQ(tagtest::tagKinds(mp3), QString());
    // The save works from what the window still holds, not from the file, which has no tags at
    // this point. The comments held were emptied by the clearing, so no COMM frame may come back.
    w->CommandEnregistrer->click();
    const QString frames = tagtest::python(tagtest::kMutagenReader, {mp3});
    EXPECT_TRUE(frames.contains(u"TIT2=Titre"_s)) << frames.toStdString();
    EXPECT_TRUE(frames.contains(u"TPE1=Zoé"_s)) << frames.toStdString();
    EXPECT_TRUE(frames.contains(u"APIC=Photo|image/jpeg|%1"_s.arg(jpgBytes.size())))
        << frames.toStdString();
    EXPECT_FALSE(frames.contains(u"COMM="_s)) << frames.toStdString();
}

// Two imports then "Enregistrer": the file holds two comments and two pictures.
TEST_F(TagCommandsTest, TwoImportsThenSaveWriteTwoCommentsAndTwoPictures) {
    main->RTFArticle[article::riche::Description]->setText(u"Résumé de l'épisode"_s);
    const QString image = site.native(u"C:\\Images\\logo.jpg"_s);
    QDir().mkpath(QFileInfo(image).path());
    // `this->` is needed because the local `image` hides the fixture's method.
    const QByteArray bytes = this->image(image, "JPG", Qt::darkGreen);
    {
        // Keeps the text box from signalling the change, so only its text is set and nothing
        // connected to it runs. The block ends before the import, so signals work again by then.
        const QSignalBlocker quiet(main->TexteEmission[emission::texte::FichierImage]);
        main->TexteEmission[emission::texte::FichierImage]->setText(u"C:\\Images\\logo.jpg"_s);
    }
    w->CommandImporter->click();
    // A different text for the second import lets the checks tell the two comments apart and shows
    // that the first was not replaced.
    main->RTFArticle[article::riche::Description]->setText(u"Résumé, seconde version"_s);
    w->CommandImporter->click();
    w->CommandEnregistrer->click();

    const tagtest::ToolRun id3v2 = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, mp3});
    ASSERT_EQ(id3v2.code, 0) << id3v2.err.toStdString();
    const QStringList lines = id3v2.out.split(u'\n');
    // The listing starts a line with the frame's name, so the anchored pattern counts frames and
    // not mentions inside a text.
    EXPECT_EQ(lines.filter(QRegularExpression(u"^COMM"_s)).size(), 2) << id3v2.out.toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(u"^APIC"_s)).size(), 2) << id3v2.out.toStdString();

    const tagtest::ToolRun eyed3 = tagtest::runToolApart(u"eyeD3"_s, {u"--no-color"_s, mp3});
    ASSERT_EQ(eyed3.code, 0) << eyed3.err.toStdString();
    // Both comments carry the same description, so it is counted twice, while each text below must
    // appear once.
    EXPECT_EQ(eyed3.out.count(u"Comment: [Description: Description du commentaire]"_s), 2)
        << eyed3.out.toStdString();
    EXPECT_EQ(eyed3.out.count(u"Résumé de l'épisode"_s), 1) << eyed3.out.toStdString();
    EXPECT_EQ(eyed3.out.count(u"Résumé, seconde version"_s), 1) << eyed3.out.toStdString();
    EXPECT_EQ(eyed3.out.count(u"Image: [Size: %1 bytes] [Type: image/jpeg]"_s.arg(bytes.size())), 2)
        << eyed3.out.toStdString();

    // mutagen merges the two comments of one description into one frame of two texts.
    EXPECT_EQ(tagtest::python(uR"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
print(len(t.getall('COMM')), [len(c.text) for c in t.getall('COMM')], len(t.getall('APIC')))
)"_s,
                              {mp3}),
              u"1 [2] 2"_s);
}

TEST_F(TagCommandsTest, SaveOnlyWritesTheFile) {
    holdPictures({u"Une"_s});
    holdComments({u"Un"_s});
    w->TexteTitre->setText(u"Titre écrit"_s);
    select(w->lstComments, 0);
    // Typed but never confirmed with cmdChangeComment: the save must neither take it into the
    // comment held nor wipe it from the box.
    w->TxtComment->setText(u"tapé"_s);
    // Taken before the save to show that saving does not alter the list.
    const QStringList pictureRows = rows(w->lstImages);
    w->CommandEnregistrer->click();
    EXPECT_TRUE(tagtest::python(tagtest::kMutagenReader, {mp3}).contains(u"TIT2=Titre écrit"_s));
    EXPECT_EQ(w->TexteTitre->text(), u"Titre écrit"_s);
    EXPECT_EQ(w->TxtComment->Text(), u"tapé"_s);
    EXPECT_EQ(rows(w->lstImages), pictureRows);
    EXPECT_EQ(comments(), QStringList{u"Un=Texte Un"_s});
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(inputs.empty());
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(TagCommandsTest, ImporterOnlyImportsAndWritesNothing) {
    // The import fills the window only, so the file must still match these bytes afterwards.
    const QByteArray before = tagtest::fileBytes(mp3);
    main->TexteArticle[article::texte::Titre]->setText(u"Titre importé"_s);
    w->CommandImporter->click();
    EXPECT_EQ(w->TexteTitre->text(), u"Titre importé"_s);
    EXPECT_EQ(w->TexteSoftware->text(), u"Tarvik"_s);
    EXPECT_EQ(tagtest::fileBytes(mp3), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TagCommandsTest, FermerUnloadsAtOnceAndTheNextOpeningReadsTheFileAgain) {
    tagtest::python(tagtest::kMutagenTagger, {mp3, uR"({"TIT2": "Du fichier"})"_s});
    FrmTagMP3::unload();
    w = FrmTagMP3::openForFile(mp3, nullptr);
    // A position unlikely to be the default, which the next opening must restore.
    w->move(110, 90);
    w->TexteTitre->setText(u"Changé, non enregistré"_s);
    answers = {u"Desc"_s, u"Texte"_s};
    // Like the title above, this comment is not saved: closing drops both without a question, and
    // neither may return at the next opening.
    w->cmdAddComment_Click();
    w->CommandFermer->click();
    EXPECT_FALSE(FrmTagMP3::isLoaded());
    EXPECT_TRUE(boxes.empty());
    // Carries out any pending deletion of the closed window before the next one opens. Until the
    // assignment below, `w` must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w = FrmTagMP3::openForFile(mp3, nullptr);
    EXPECT_EQ(w->pos(), QPoint(110, 90));
    EXPECT_EQ(w->TexteTitre->text(), u"Du fichier"_s);
    EXPECT_EQ(w->lstComments->topLevelItemCount(), 0);
}

} // namespace
