// Tagging a converted sound from the radio database, on a whole start of the program on the demo
// site (track 00000001 "La vie en rose" by artist 00001, whose second name is "ÉDITH PIAF").
// Results are read by mutagen and id3v2. The choice of the artist's name, of the note and of the
// picture is checked without the program in tag_sources_test.cpp.
#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QImage>
#include <QPointer>
#include <memory>

#include <gtest/gtest.h>

#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "log_capture.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "started_program.h"
#include "tag_files.h"
#include "tag_window_fixture.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;
using tagtest::python;

namespace {

// A JPEG picture of `size` by `size` pixels of one colour.
QByteArray jpeg(QColor colour, int size = 16) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes into bytes, and must be open for writing before the image is saved to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Lets the expected APIC lines identify a picture by its bytes without printing them.
QString md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A note of two paragraphs with accents, in the suite's rich text.
const QByteArray kNote = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Arial;}})"
                         R"(\f0 Premi\'e8re ligne\par Deuxi\'e8me ligne, \'e9t\'e9\par})";
// What kNote must become as plain text: \'e8 and \'e9 are è and é in code page 1252, and each \par
// ends a line, so the text finishes with a line break.
const QString kNoteText = u"Première ligne\nDeuxième ligne, été\n"_s;

// Runs on the started program, with known settings and folders, so that the tags expected in the
// tests can be written out in full. Tests place notes and pictures with note() and picture(), then
// tag a sound with tag().
class TaggageAutoTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // If the program fails to start, SetUp stops here, before the windows below are used.
        ASSERT_NO_FATAL_FAILURE(testsupport::StartedProgram::SetUp());
        FrmSetup* setup = FrmSetup::instance();
        // A combo box takes free text through setEditText only while it is editable.
        setup->ComboEmissionLangue->setEditable(true);
        setup->ComboEmissionLangue->setEditText(u"French (France): fr-fr"_s);
        // The trailing space is deliberate: the TCOP frame is expected to keep it.
        setup->TexteEmissionCopyRight->setText(u"© Radio Essai "_s);
        setup->TexteNomRadio->setText(u"Radio Essai"_s);
        setup->TexteProprietaireRadio->setText(u"Association Tarvik"_s);
        main->TexteEmission[emission::texte::Editeur]->setText(u"Éditions du Matin"_s);
        useFolders(u"C:\\Essai\\"_s);
    }
    // The shared window goes first, and its pending deletion is run while the program is still up.
    void TearDown() override {
        FrmTagMP3::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::StartedProgram::TearDown();
    }

    // The notes and shared folders of base 0 below `root` (the shared one without its "\").
    void useFolders(const QString& root) {
        // Kept so that note() and picture() write below the same root as the folders given to the
        // program; call useFolders before either.
        m_root = root;
        Lib_Public::PbSDossierBlocNotes[0] = root + u"Notes\\"_s;
        Lib_Public::PbSDossierPartage[0] = root + u"Partage"_s;
    }
    void note(const QString& sub, const QString& code, const QByteArray& bytes) {
        site.writeFile(m_root + u"Notes\\"_s + sub + u"\\"_s + code + u".Rtf"_s, bytes);
    }
    void picture(const QString& sub, const QString& code, const QByteArray& bytes) {
        // The separator after Partage is written here because the shared folder is set without
        // one.
        site.writeFile(m_root + u"Partage\\Image\\"_s + sub + u"\\"_s + code + u".jpg"_s, bytes);
    }
    // The same path as picture() writes to, in the form the log line reports it. Keep the two in
    // step.
    QString pictureName(const QString& sub, const QString& code) const {
        return m_root + u"Partage\\Image\\"_s + sub + u"\\"_s + code + u".jpg"_s;
    }

    // The automatic podcast's sequence: a hidden window of its own reads the file, tags it, and
    // goes.
    static void tag(const QString& file, const QString& code, int16_t zone = 0) {
        // The window belongs to this function, apart from the one instance() returns. The file
        // must be set before TaggageAuto, which receives only the zone and the code. No event loop
        // runs here, so deletions posted while the window goes are carried out by hand.
        std::unique_ptr<FrmTagMP3> w = FrmTagMP3::loadApart();
        w->TxtMp3File.setText(file);
        w->TaggageAuto(zone, code);
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString mp3(const QString& name) const {
        const QString file = site.root() + u"/"_s + name;
        tagtest::makeMp3(file);
        return file;
    }

    // The log texts of the procedure's own lines, in order.
    static QStringList ownLines(const testsupport::LogCapture& log) {
        // Picks the note and picture lines out of everything the program logs. No prefix is the
        // start of another, so a line is added at most once.
        QStringList out;
        for (const QString& t : log.texts()) {
            for (const char* p : {"RTF File workshop found: ", "File RTF artist found: ",
                                  "Add BN: ", "File picture workshop found: ",
                                  "File picture artist found: ", "File picture category found: "}) {
                if (t.startsWith(QLatin1StringView(p))) {
                    out << t;
                }
            }
        }
        return out;
    }

    // Ends with a backslash, since the helpers append folder names directly to it.
    QString m_root;
};

TEST_F(TaggageAutoTest, FreshSoundGetsTheTrackArtistSettingsNoteAndPicture) {
    const QByteArray image = jpeg(Qt::red, 64);
    note(u"Disque"_s, u"00000001"_s, kNote);
    picture(u"Morceau"_s, u"00000001"_s, image);
    const QString file = mp3(u"converti.mp3"_s);
    // Capture starts just before the tagging, so lines logged while the program started stay out
    // of the comparison.
    testsupport::LogCapture log;
    tag(file, u"00000001"_s);

    const QString today = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
    // Both lists are sorted because the order of frames in the file doesn't matter. Comparing them
    // whole also catches a frame that shouldn't be there. The reader shows a line break in a
    // comment as \n, so splitting on real line breaks keeps the comment in one piece.
    QStringList frames = python(tagtest::kTagsAndV1Reader, {file}).split(u'\n');
    frames.sort();
    QStringList expected{
        u"TPE1=ÉDITH PIAF"_s,
        u"TIT2=La vie en rose"_s,
        u"TCON=Speech"_s,
        u"TLAN=French (France): fr-fr"_s,
        u"TYER=%1"_s.arg(QDate::currentDate().year()),
        u"TDAT="_s + today,
        u"TPUB=Éditions du Matin"_s,
        u"TCOP=© Radio Essai "_s,
        u"TRSN=Radio Essai"_s,
        u"TRSO=Association Tarvik"_s,
        u"TSSE=Tarvik"_s,
        u"COMM=Description du commentaire|Première ligne\\nDeuxième ligne, été\\n"_s,
        u"APIC=Description de l'image|image/jpeg|"_s + md5(image),
        u"version=2.3"_s,
        u"v1=La vie en rose|ÉDITH PIAF||%1|"_s.arg(QDate::currentDate().year()),
    };
    expected.sort();
    EXPECT_EQ(frames, expected);
    const QByteArray bytes = tagtest::fileBytes(file);
    // An ID3v1 tag is the last 128 bytes of the file and starts with "TAG".
    EXPECT_TRUE(bytes.right(128).startsWith("TAG"));
    // The note is found and added before the picture is looked for.
    EXPECT_EQ(ownLines(log),
              (QStringList{u"RTF File workshop found: C:\\Essai\\Notes\\Disque\\00000001.Rtf"_s,
                           u"Add BN: "_s + kNoteText,
                           u"File picture workshop found: "_s +
                               pictureName(u"Morceau"_s, u"00000001"_s)}));
    EXPECT_EQ(testsupport::errorEntries(), QStringList());
    // A second reader, independent of mutagen, confirms that there is exactly one picture and one
    // comment.
    const tagtest::ToolRun listed = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    EXPECT_EQ(listed.out.count(u"APIC"_s), 1) << listed.out.toStdString();
    EXPECT_EQ(listed.out.count(u"COMM"_s), 1) << listed.out.toStdString();
}

TEST_F(TaggageAutoTest, UnknownTrackLeavesNoTagAndNoField) {
    // A note exists for this code, yet no line about it is expected: an unknown track ends the
    // tagging before notes are searched.
    note(u"Disque"_s, u"99999999"_s, kNote);
    const QString file = mp3(u"inconnu.mp3"_s);
    testsupport::LogCapture log;
    // The shared window is used instead of tag(), which destroys its own, because the fields are
    // read after the tagging.
    FrmTagMP3* w = FrmTagMP3::instance();
    w->TxtMp3File.setText(file);
    w->TaggageAuto(0, u"99999999"_s);
    EXPECT_EQ(python(tagtest::kTagsAndV1Reader, {file}), u"none\nv1="_s);
    for (platform::controls::TextBox* box :
         {w->TexteArtiste, w->TexteTitre, w->TexteAnnee, w->TexteSoftware, w->TexteRadioName}) {
        EXPECT_EQ(box->text(), QString());
    }
    EXPECT_EQ(w->ComboGenre->currentText(), QString());
    EXPECT_EQ(ownLines(log), QStringList());
    // A track missing from the database is not logged as an error.
    EXPECT_EQ(testsupport::errorEntries(u"FrmTagMP3:TaggageAuto"_s), QStringList());
}

TEST_F(TaggageAutoTest, EarlierTagsPictureIsKeptBesideTheNewOne) {
    const QString file = mp3(u"ancien.mp3"_s);
    const QString old = site.root() + u"/ancienne.jpg"_s;
    const QByteArray oldPicture = jpeg(Qt::yellow);
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldPicture);
    }
    // The earlier tag has a title and a picture whose description differs from the one the tagging
    // uses. Afterwards the title must be replaced and the picture kept, which makes two APIC
    // frames.
    python(uR"(
import sys
from mutagen.id3 import ID3, APIC, TIT2
tag = ID3()
tag.add(TIT2(encoding=1, text=['Ancien']))
tag.add(APIC(encoding=0, mime='image/jpeg', type=3, desc='Ancienne', data=open(sys.argv[2], 'rb').read()))
tag.save(sys.argv[1], v2_version=3)
)"_s,
           {file, old});
    const QByteArray image = jpeg(Qt::red);
    picture(u"Morceau"_s, u"00000001"_s, image);
    tag(file, u"00000001"_s);
    const QStringList frames = python(tagtest::kTagsAndV1Reader, {file}).split(u'\n');
    EXPECT_TRUE(frames.contains(u"APIC=Ancienne|image/jpeg|"_s + md5(oldPicture)));
    EXPECT_TRUE(frames.contains(u"APIC=Description de l'image|image/jpeg|"_s + md5(image)));
    EXPECT_TRUE(frames.contains(u"TIT2=La vie en rose"_s));
    const tagtest::ToolRun listed = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    EXPECT_EQ(listed.out.count(u"APIC"_s), 2) << listed.out.toStdString();
}

TEST_F(TaggageAutoTest, NonMpegTargetKeepsItsBytesAndLogsTheFailures) {
    const QString file = site.root() + u"/converti.ogg"_s;
    tagtest::makeSound(file, {u"-c:a"_s, u"libvorbis"_s});
    // Taken before the tagging, to prove that the refused operations leave not a single byte
    // changed.
    const QByteArray before = tagtest::fileBytes(file);
    picture(u"Morceau"_s, u"00000001"_s, jpeg(Qt::red));
    tag(file, u"00000001"_s);
    EXPECT_EQ(tagtest::fileBytes(file), before);
    // The strip's five file operations, then the two writes of the save.
    EXPECT_EQ(testsupport::errorEntries(u"FrmTagMP3:TaggageAuto"_s).size(), 5);
    // Both counts are exact, so adding or removing a file operation in the strip or the save
    // changes them.
    EXPECT_EQ(testsupport::errorEntries(u"FrmTagMP3:SaveTag"_s).size(), 2);
}

// The window a person has open is not the automatic tagging's: it stays, shown, on its own file,
// with what was typed in it and where it was put.
TEST_F(TaggageAutoTest, HiddenSequenceLeavesTheOpenEditorAsItWas) {
    const QString edited = mp3(u"edite.mp3"_s);
    python(tagtest::kMutagenTagger, {edited, uR"({"TIT2": "En cours"})"_s});
    // A QPointer turns null if the window is destroyed, so the check after the tagging can detect
    // that without touching a dead object.
    const QPointer<FrmTagMP3> editor = FrmTagMP3::openForFile(edited, main);
    ASSERT_TRUE(editor->isVisible());
    editor->move(210, 90);
    // Typed but not saved, so the box and the file hold different titles. Reloading the editor
    // would lose this text, and saving it would replace "En cours" in the file.
    editor->TexteTitre->setText(u"Tapé, pas enregistré"_s);
    const QString converted = mp3(u"auto.mp3"_s);
    tag(converted, u"00000001"_s);
    // Shows that the hidden tagging really took place; otherwise an untouched editor would prove
    // nothing.
    EXPECT_TRUE(python(tagtest::kTagsAndV1Reader, {converted})
                    .split(u'\n')
                    .contains(u"TIT2=La vie en rose"_s));
    ASSERT_FALSE(editor.isNull());
    // The window loaded apart must not have taken the place of the shared instance.
    EXPECT_EQ(FrmTagMP3::instance(), editor.data());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->pos(), QPoint(210, 90));
    EXPECT_EQ(editor->TxtMp3File.text(), edited);
    EXPECT_EQ(editor->TexteTitre->text(), u"Tapé, pas enregistré"_s);
    // The edited file is left as it was.
    EXPECT_TRUE(
        python(tagtest::kTagsAndV1Reader, {edited}).split(u'\n').contains(u"TIT2=En cours"_s));
}

// A zone outside the tables stops the tagging before the database: the window alone shows it.
using TaggageAutoWindowTest = tagtest::TagWindowTest;

TEST_F(TaggageAutoWindowTest, ZoneOutsideTheTablesIsAnError) {
    // The fixture has already put its MP3 in the window, so the zone is the only thing wrong with
    // this call.
    w->TaggageAuto(8, u"00000001"_s);
    const QStringList errors = testsupport::errorEntries(u"FrmTagMP3:TaggageAuto"_s);
    // Stops the test unless there is exactly one entry, since the next check reads errors[0].
    ASSERT_EQ(errors.size(), 1);
    // Error 9 is Visual Basic's subscript out of range. The space after the digit keeps a number
    // such as 91 from matching.
    EXPECT_TRUE(errors[0].contains(u"Err:9 "_s)) << errors[0].toStdString();
    EXPECT_EQ(python(tagtest::kTagsAndV1Reader, {mp3}), u"none\nv1="_s);
}

} // namespace
