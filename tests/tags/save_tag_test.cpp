// Writing the window's fields into the file: results read by mutagen, id3v2 and the raw bytes.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <string_view>

#include <gtest/gtest.h>

#include "error_entries.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "tag_files.h"
#include "tags/frm_tag_mp3.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using tagtest::python;

namespace {

// Links a frame to its text box through a pointer to member, so the table can be a constant built
// before any window exists and is applied with `w->*f.box`. A null box marks a frame whose value
// lives in another kind of control, which the code using the table has to treat by its id.
struct Field {
    const char* id;
    platform::controls::TextBox* FrmTagMP3::*box;
};

// The twenty frames with the text box each is taken from (TCON and TDAT: none).
const std::vector<Field> kFields{
    {"TPE1", &FrmTagMP3::TexteArtiste},
    {"TIT2", &FrmTagMP3::TexteTitre},
    {"TIT3", &FrmTagMP3::TexteSousTitre},
    {"TXXX", &FrmTagMP3::TexteInformation},
    {"TALB", &FrmTagMP3::TexteAlbum},
    {"TCON", nullptr},
    {"TLAN", &FrmTagMP3::TexteLangue},
    {"TYER", &FrmTagMP3::TexteAnnee},
    {"TDAT", nullptr},
    {"TPUB", &FrmTagMP3::TexteEditeur},
    {"TCOM", &FrmTagMP3::TexteComposer},
    {"TCOP", &FrmTagMP3::TexteCopyright},
    {"TOWN", &FrmTagMP3::TexteOwner},
    {"TRSN", &FrmTagMP3::TexteRadioName},
    {"TRSO", &FrmTagMP3::TexteRadioOwner},
    {"UFID", &FrmTagMP3::TexteUniqueFileIdentifier},
    {"USER", &FrmTagMP3::TexteTermOfUse},
    {"WXXX", &FrmTagMP3::TexteURLUser},
    {"WOAR", &FrmTagMP3::TexteURLArtiste},
    {"TSSE", &FrmTagMP3::TexteSoftware},
};

// A text for each field, accents and a year of four digits.
std::map<QString, QString> filledFields() {
    // TDAT is written dd/MM/yyyy because load() parses it in that form to set the picker, and
    // because the saved frame must then read the same when the time is midnight.
    return {{u"TPE1"_s, u"Zoé Artiste"_s},
            {u"TIT2"_s, u"Le titre"_s},
            {u"TIT3"_s, u"Le sujet"_s},
            {u"TXXX"_s, u"Info diverse"_s},
            {u"TALB"_s, u"L'album"_s},
            {u"TCON"_s, u"Speech"_s},
            {u"TLAN"_s, u"French (France): fr-fr"_s},
            {u"TYER"_s, u"2024"_s},
            {u"TDAT"_s, u"31/01/2024"_s},
            {u"TPUB"_s, u"Editeur"_s},
            {u"TCOM"_s, u"Compositeur"_s},
            {u"TCOP"_s, u"© Radio"_s},
            {u"TOWN"_s, u"Propriétaire"_s},
            {u"TRSN"_s, u"Radio Tarvik"_s},
            {u"TRSO"_s, u"Tarvik SA"_s},
            {u"UFID"_s, u"ID-0001"_s},
            {u"USER"_s, u"Libre de droits"_s},
            {u"WXXX"_s, u"http://user.example/"_s},
            {u"WOAR"_s, u"http://artiste.example/"_s},
            {u"TSSE"_s, u"Tarvik"_s}};
}

// Each test fills the window through load(), calls SaveTag() and then reads the file back with
// outside tools, so that an error made in both the window's writing and its reading cannot hide
// itself.
class SaveTagTest : public testsupport::TestSiteFixture {
protected:
    // SaveTag() reports failures in the log and not to its caller. The log is therefore emptied
    // before and after each test, so that the entries counted belong to that test alone.
    void SetUp() override { testsupport::clearLog(); }
    void TearDown() override {
        FrmTagMP3::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::clearLog();
    }

    QString path(const QString& name) const { return site.root() + u"/"_s + name; }

    // A fresh MP3 read into the window, whose fields then take `fields` (TDAT: the picker's
    // value; a missing field is emptied, the picker too).
    FrmTagMP3* load(const QString& file, const std::map<QString, QString>& fields,
                    const QTime& time = QTime(0, 0)) {
        // The order matters: the file must exist before its path is written, and the fields are
        // set only after the reading, which would otherwise overwrite them.
        tagtest::makeMp3(file);
        FrmTagMP3* w = FrmTagMP3::instance();
        w->TxtMp3File.setText(file);
        for (const Field& f : kFields) {
            const auto it = fields.find(QString::fromLatin1(f.id));
            const QString text = it == fields.end() ? QString() : it->second;
            if (f.box != nullptr) {
                (w->*f.box)->setText(text);
            } else if (std::string_view(f.id) == "TCON") {
                // Sets free text, so a genre that is not in the component's list can be given too.
                w->ComboGenre->setEditText(text);
            } else if (text.isEmpty()) {
                // No value at all, which differs from a date: the frame is then not written.
                w->DTPickerArticlePublicationDate->setValue(std::nullopt);
            } else {
                // Midnight, the default time, leaves the date alone in the frame; with 14:05:09
                // the frame reads "31/01/2024 14:05:09".
                w->DTPickerArticlePublicationDate->setValue(
                    QDateTime(QDate::fromString(text, u"dd/MM/yyyy"_s), time));
            }
        }
        return w;
    }

    // The window's texts, field by field, to show it unchanged.
    static QStringList texts(FrmTagMP3* w) {
        // Includes the genre and the date, which have no text box in the table. An empty picker is
        // turned into an invalid date, whose text is empty, so it can be compared like the others.
        QStringList out;
        for (const Field& f : kFields) {
            if (f.box != nullptr) {
                out << (w->*f.box)->text();
            }
        }
        out << w->ComboGenre->currentText()
            << w->DTPickerArticlePublicationDate->Value().value_or(QDateTime()).toString();
        return out;
    }
};

TEST_F(SaveTagTest, WritesBothTagsFromTheFieldsAsTheyStand) {
    // One save: the fields to fill, the time of day for the picker, and what each of the two tags
    // must then contain.
    struct Case {
        const char* name;
        std::map<QString, QString> fields;
        QTime time;
        QStringList frames; // the file's ID3v2 frames and "version=2.3", or "none"
        QString v1;         // title|artist|album|year|comment of the ID3v1 tag, empty for none
    };
    std::map<QString, QString> all = filledFields();
    QStringList allFrames;
    for (const Field& f : kFields) {
        // Gives entries such as "TIT2=Le titre", the form in which the reader script prints the
        // frames. operator[] is not available on a const map, hence the modifiable copy.
        allFrames << QString::fromLatin1(f.id) + u'=' + all[QString::fromLatin1(f.id)];
    }
    allFrames << u"version=2.3"_s;
    // Each tag is written only if it has something to hold. All fields empty leaves neither tag; a
    // genre or a date alone gives an ID3v2 tag and no ID3v1 tag; a year alone gives both, the
    // second as "|||24|", with the four other parts empty.
    const std::vector<Case> cases{
        {"all fields empty", {}, QTime(0, 0), {u"none"_s}, QString()},
        {"every field filled", all, QTime(0, 0), allFrames,
         u"Le titre|Zoé Artiste|L'album|2024|"_s},
        {"a genre typed as typed",
         {{u"TCON"_s, u"Podcast maison"_s}},
         QTime(0, 0),
         {u"TCON=Podcast maison"_s, u"version=2.3"_s},
         QString()},
        {"a year of two digits in both tags",
         {{u"TYER"_s, u"24"_s}},
         QTime(0, 0),
         {u"TYER=24"_s, u"version=2.3"_s},
         u"|||24|"_s},
        {"a time of day after the date",
         {{u"TDAT"_s, u"31/01/2024"_s}},
         QTime(14, 5, 9),
         {u"TDAT=31/01/2024 14:05:09"_s, u"version=2.3"_s},
         QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::clearLog();
        // A new file for each case, so no tag from the previous save can be mistaken for the
        // result.
        const QString file = path(u"s%1.mp3"_s.arg(++n));
        FrmTagMP3* w = load(file, c.fields, c.time);
        const QStringList before = texts(w);
        w->SaveTag();
        EXPECT_EQ(testsupport::errorEntries(), QStringList());
        QStringList lines = python(tagtest::kTagsAndV1Reader, {file}).split(u'\n');
        ASSERT_FALSE(lines.isEmpty());
        // The script prints the ID3v1 tag as its last line. It is taken off first, which leaves
        // only frames and version to be sorted and compared.
        const QString v1 = lines.takeLast();
        QStringList expected = c.frames;
        // The order of frames in a tag carries no meaning here, so both sides are sorted before
        // the comparison.
        lines.sort();
        expected.sort();
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(v1, u"v1="_s + c.v1);
        // Saving must not alter what the window shows.
        EXPECT_EQ(texts(w), before);
        // The next case then starts from a newly created window, with no field or path left over.
        FrmTagMP3::unload();
    }
}

TEST_F(SaveTagTest, EveryFieldFilledReadsTheSameByOtherReaders) {
    const QString file = path(u"plein.mp3"_s);
    FrmTagMP3* w = load(file, filledFields());
    w->SaveTag();
    // The listing names each tag it finds, which shows that both were written, and that a frame as
    // rare as TRSN is recognised by another program.
    const tagtest::ToolRun listed = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(u"id3v1 tag info"_s)) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(u"id3v2 tag info"_s)) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(u"TRSN"_s)) << listed.out.toStdString();
    // Without colours the output has no terminal escape sequences that could split the texts
    // searched for.
    const tagtest::ToolRun eyed3 = tagtest::runToolApart(u"eyeD3"_s, {u"--no-color"_s, file});
    ASSERT_EQ(eyed3.code, 0) << eyed3.err.toStdString();
    EXPECT_TRUE(eyed3.out.contains(u"Le titre"_s)) << eyed3.out.toStdString();
    EXPECT_TRUE(eyed3.out.contains(u"ID3 v2.3"_s)) << eyed3.out.toStdString();
}

TEST_F(SaveTagTest, BothWritesFailingAreLoggedOnTheirOwnAndTheFramesStillSet) {
    const QString file = path(u"parti.mp3"_s);
    FrmTagMP3* w = load(file, filledFields());
    // Removed after the reading: both writes fail (permissions prove nothing under root).
    ASSERT_TRUE(QFile::remove(file));
    const QStringList before = texts(w);
    w->SaveTag();
    const QStringList errors = testsupport::errorEntries(u"FrmTagMP3:SaveTag"_s);
    // One entry for each of the two tags: the failure of the first write must not stop the second
    // from being tried.
    EXPECT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    for (const QString& e : errors) {
        EXPECT_TRUE(e.contains(u"Err: 53"_s) || e.contains(u"Err:53"_s)) << e.toStdString();
    }
    EXPECT_EQ(texts(w), before);
    // A save must not create a new file holding only tags where the sound has disappeared.
    EXPECT_FALSE(QFile::exists(file));
    const std::map<QString, QString> fields = filledFields();
    for (const auto& [id, text] : fields) {
        // The frames are handed to the component before anything is written, so they keep their
        // values even when both writes fail.
        EXPECT_EQ(w->tagComponent()->GetFrame(id), text) << id.toStdString();
    }
}

TEST_F(SaveTagTest, ASecondSaveWithTheSameFieldsKeepsTheFileSize) {
    const QString file = path(u"deux.mp3"_s);
    FrmTagMP3* w = load(file, filledFields());
    w->SaveTag();
    const qint64 first = QFileInfo(file).size();
    // Everything but the first 4096 bytes is kept for comparison: for a file of 20000 bytes, the
    // last 15904. This covers the end of the file, where an ID3v1 tag sits, as well as audio data.
    const QByteArray audio = tagtest::fileBytes(file).right(first - 4096);
    w->SaveTag();
    // The second save must replace both tags in place. A tag added again instead of replaced would
    // lengthen the file.
    EXPECT_EQ(QFileInfo(file).size(), first);
    EXPECT_EQ(tagtest::fileBytes(file).right(first - 4096), audio);
}

} // namespace

namespace {

// The year as four outside readers find it, "mutagen|eyeD3|id3v2|ffprobe".
QString yearsOfReaders(const QString& file) {
    // Prints one line for mutagen and one for eyeD3, each empty when no year is found. On loading,
    // mutagen turns the ID3v2.3 year and day frames into TDRC, so one lookup serves both versions,
    // and the first four characters are the year.
    const QString python = tagtest::python(uR"(
import sys, logging, eyed3
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
print(str(t['TDRC'].text[0])[:4] if 'TDRC' in t else '')
eyed3.log.setLevel(logging.ERROR)
d = eyed3.load(sys.argv[1]).tag.getBestDate()
print(d.year if d else '')
)"_s,
                                           {file});
    const tagtest::ToolRun id3v2 = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    EXPECT_EQ(id3v2.code, 0) << id3v2.err.toStdString();
    // Captures the first word after the colon on the line that starts with TYER. With no such line
    // the capture is empty, and so is that reader's place in the result.
    const QRegularExpression tyer(u"^TYER[^:]*: *(\\S*)"_s, QRegularExpression::MultilineOption);
    const tagtest::ToolRun ffprobe = tagtest::runToolApart(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format_tags=date"_s, u"-of"_s,
                       u"default=nw=1:nk=1"_s, file});
    EXPECT_EQ(ffprobe.code, 0) << ffprobe.err.toStdString();
    // The two lines of the script become the first two parts. ffprobe may give a full date, so
    // only its first four characters are kept: "2021-05-03" counts as 2021.
    return QStringList{python.split(u'\n')}.join(u'|') + u'|' + tyer.match(id3v2.out).captured(1) +
           u'|' + ffprobe.out.trimmed().left(4);
}

} // namespace

TEST_F(SaveTagTest, TheYearAndDateOfAnyTagSurviveASaveAndEveryReaderAgrees) {
    // An invalid date means that the tag gives no day, and the picker is then not checked. In the
    // ID3v2.3 entry "1503" is day then month, so with 2019 it stands for 15 March 2019.
    const struct {
        const char* name;
        const char* frames; // mutagen's frames, in Python
        int version;
        QString year;
        QDate date;
    } tags[] = {
        {"ID3v2.4 recording time", "TDRC(encoding=3, text=['2021-05-03T10:20'])", 4, u"2021"_s,
         QDate(2021, 5, 3)},
        {"ID3v2.4 year alone", "TDRC(encoding=3, text=['2018'])", 4, u"2018"_s, QDate()},
        {"ID3v2.3 year and day", "TYER(encoding=0, text=['2019']), TDAT(encoding=0, text=['1503'])",
         3, u"2019"_s, QDate(2019, 3, 15)},
    };
    for (const auto& tag : tags) {
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(std::string(tag.name) + (edited ? ", year edited" : ", no edit"));
            const QString file = path(u"date.mp3"_s);
            tagtest::makeMp3(file);
            // The frames are inserted as Python source between the brackets of a list, which is
            // why an entry may hold one constructor call or several separated by commas.
            tagtest::python(uR"(
import sys
from mutagen.id3 import ID3, TIT2, TDRC, TYER, TDAT
t = ID3()
t.add(TIT2(encoding=1, text=['Titre']))
for f in [%1]: t.add(f)
t.save(sys.argv[1], v2_version=int(sys.argv[2]))
)"_s.arg(QString::fromLatin1(tag.frames)),
                            {file, QString::number(tag.version)});
            // Checks the sample itself before the window touches it. Only the first two readers
            // are compared, because an ID3v2.4 tag stores its year in TDRC and has no TYER line
            // for the third to find.
            ASSERT_EQ(yearsOfReaders(file).section(u'|', 0, 1), tag.year + u'|' + tag.year);

            FrmTagMP3* w = FrmTagMP3::instance();
            w->TxtMp3File.setText(file);
            EXPECT_EQ(w->TexteAnnee->text(), tag.year);
            if (tag.date.isValid()) {
                EXPECT_EQ(w->DTPickerArticlePublicationDate->Value().value_or(QDateTime()).date(),
                          tag.date);
            }
            const QString year = edited ? u"2024"_s : tag.year;
            if (edited) {
                // Only the year box changes. The picker keeps its own date, so after the edit the
                // year reads 2024 while the date is still, for example, 3 May 2021.
                w->TexteAnnee->setText(year);
            }
            w->SaveTag();
            EXPECT_TRUE(testsupport::errorEntries().isEmpty());
            // All four readers must give the same year, so the expected text is that year four
            // times: "2024|2024|2024|2024".
            EXPECT_EQ(yearsOfReaders(file), QStringList(4, year).join(u'|'));

            // Read again, the window shows what it saved.
            w->TxtMp3File.setText(QString());
            // The box was emptied just before, so that writing the same path again counts as a
            // change and starts a new reading.
            w->TxtMp3File.setText(file);
            EXPECT_EQ(w->TexteAnnee->text(), year);
            if (tag.date.isValid()) {
                EXPECT_EQ(w->DTPickerArticlePublicationDate->Value().value_or(QDateTime()).date(),
                          tag.date);
            }
            FrmTagMP3::unload();
            // Every pass reuses the name date.mp3. A new window begins with an empty path box, so
            // the next file is read although its path is the same.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
