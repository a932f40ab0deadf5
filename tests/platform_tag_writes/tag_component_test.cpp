/*
 * Runs TagComponent on real sound files and checks what lands on disk with independent readers:
 * mutagen scripts, id3v2, eyeD3, ffprobe and ffmpeg. A typical test fills or reads a component,
 * writes the file, then compares a foreign reading or a second component's reading with the
 * expected text, so that the writer's own memory cannot hide a mistake. An ID3v1 write waits for
 * the ID3v2 write of the same save, which is why saves here call WriteID3v1 before WriteID3v2. The
 * later tests run saves in child processes that they kill or put under limits, then look at the
 * file, its journal and its hidden copies from the parent.
 */
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/controls/control_error.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/tags/tag_journal.h"
#include "raised_by.h"
#include "signal_child.h"
#include "tag_change.h"
#include "tag_files.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::TagComponent;
using tagtest::inChild;
using tagtest::journalOf;
using tagtest::python;
using tagtest::tagEnd;
using tagtest::writeFile;
using testsupport::refusedBy;

namespace {

class TagComponentTest : public testsupport::TestSiteFixture {
protected:
    // Builds the name and creates nothing; the missing-file test relies on that.
    QString path(const QString& name) const { return site.root() + u"/"_s + name; }

    // Makes the sound at once and returns its path, so that a test hands the same string to the
    // component, the Python scripts and the command-line tools.
    QString mp3(const QString& name = u"son.mp3"_s) {
        const QString p = path(name);
        tagtest::makeMp3(p);
        return p;
    }

    // Frame lines of mutagen's reading: "ID" -> text (the last one of an identifier).
    static QMap<QString, QString> mutagenFrames(const QString& file) {
        // insert() replaces an earlier value of the same key, so repeated frames cannot be counted
        // here. Tests that need to see two TXXX or UFID frames split the reader's output
        // themselves.
        QMap<QString, QString> frames;
        for (const QString& line : python(tagtest::kMutagenReader, {file}).split(u'\n')) {
            // The first equals sign ends the identifier, and later ones stay in the value. On a
            // line without one, indexOf gives -1 and both left(-1) and mid(0) return the whole
            // line.
            const qsizetype eq = line.indexOf(u'=');
            frames.insert(line.left(eq), line.mid(eq + 1));
        }
        return frames;
    }
};

// One row gives the input of SetFrame, the text the component must read back, and the form mutagen
// shows. The two forms differ for frames with more than one part: UFID is set to ART00042 and
// mutagen shows the owner, a bar, then ART00042.
struct FrameCase {
    const char* id;
    QString text;
    QString mutagen; // what mutagen reads back
};

// Sets every row in one component and writes once, so a single tag has to carry all the frames
// together without one disturbing another.
TEST_F(TagComponentTest, FramesWrittenAsId3v23ReadBackByMutagenAndByTheComponent) {
    const QString file = mp3();
    const QString owner = QString::fromLatin1(platform::tags::kUfidOwner);
    // The texts mix Latin-1 letters such as é with characters outside Latin-1 such as œ, €, Ω and
    // ∑, so a frame written in the wrong encoding shows up as a changed text. The leading bar of
    // TXXX and WXXX stands after an empty description, and USER carries the language fre.
    const std::vector<FrameCase> cases{
        {"TPE1", u"Zoé Martin"_s, u"Zoé Martin"_s},
        {"TIT2", u"Le cœur à 5 €"_s, u"Le cœur à 5 €"_s},
        {"TIT3", u"Ω et ∑"_s, u"Ω et ∑"_s},
        {"TXXX", u"Divers"_s, u"|Divers"_s},
        {"TALB", u"Matinale"_s, u"Matinale"_s},
        {"TCON", u"Podcast maison"_s, u"Podcast maison"_s},
        {"TLAN", u"French (France): fr-fr"_s, u"French (France): fr-fr"_s},
        {"TYER", u"2024"_s, u"2024"_s},
        {"TDAT", u"31/01/2024 14:05:09"_s, u"31/01/2024 14:05:09"_s},
        {"TPUB", u"Radio Tarvik"_s, u"Radio Tarvik"_s},
        {"TCOM", u"Compositeur"_s, u"Compositeur"_s},
        {"TCOP", u"© Tarvik"_s, u"© Tarvik"_s},
        {"TOWN", u"Propriétaire"_s, u"Propriétaire"_s},
        {"TRSN", u"Radio Tarvik"_s, u"Radio Tarvik"_s},
        {"TRSO", u"Tarvik SA"_s, u"Tarvik SA"_s},
        {"UFID", u"ART00042"_s, owner + u"|ART00042"_s},
        {"USER", u"Usage privé"_s, u"fre|Usage privé"_s},
        {"WXXX", u"http://example.org/user"_s, u"|http://example.org/user"_s},
        {"WOAR", u"http://example.org/artist"_s, u"http://example.org/artist"_s},
        {"TSSE", u"Tarvik"_s, u"Tarvik"_s},
    };
    TagComponent tag;
    for (const FrameCase& c : cases) {
        tag.SetFrame(QString::fromLatin1(c.id), c.text);
    }
    tag.WriteID3v2(file);

    const QMap<QString, QString> read = mutagenFrames(file);
    EXPECT_EQ(read.value(u"version"_s), u"2.3"_s);
    // A second component is used because the first would answer from the memory it was filled
    // with.
    TagComponent back;
    back.ReadFile(file, true);
    EXPECT_TRUE(back.HasID3v2());
    for (const FrameCase& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(read.value(id), c.mutagen) << c.id;
        EXPECT_EQ(back.GetFrame(id), c.text) << c.id;
    }
    // Nothing else: no date frame of a later version, no genre number.
    EXPECT_FALSE(read.contains(u"TDRC"_s));
    // The reader adds one version line to the frames: twenty rows make twenty-one keys. A frame
    // with an identifier outside the table would raise the count.
    EXPECT_EQ(read.size(), static_cast<qsizetype>(cases.size()) + 1);
}

// Checks that the short date and the genre name go out exactly as given, then that an empty text
// takes a frame away.
TEST_F(TagComponentTest, ShortDateGenreNameAndEmptyTextRemoval) {
    const QString file = mp3();
    TagComponent tag;
    tag.SetFrame(u"TDAT"_s, u"31/01/2024"_s);
    tag.SetFrame(u"TCON"_s, u"Speech"_s);
    tag.SetFrame(u"TIT2"_s, u"Titre"_s);
    tag.WriteID3v2(file);
    EXPECT_EQ(mutagenFrames(file).value(u"TDAT"_s), u"31/01/2024"_s);
    // The genre stays a name and does not become a number in parentheses, although Speech is a
    // known genre.
    EXPECT_EQ(mutagenFrames(file).value(u"TCON"_s), u"Speech"_s);

    TagComponent again;
    again.ReadFile(file, true);
    // An empty text asks for removal. TDAT is read and never set again by this component, so
    // finding it after the write shows that untouched frames go back with the tag.
    again.SetFrame(u"TIT2"_s, QString());
    again.WriteID3v2(file);
    const QMap<QString, QString> read = mutagenFrames(file);
    EXPECT_FALSE(read.contains(u"TIT2"_s));
    EXPECT_EQ(read.value(u"TDAT"_s), u"31/01/2024"_s);
    EXPECT_EQ(again.GetFrame(u"TIT2"_s), QString());
}

TEST_F(TagComponentTest, FramesOfAnotherTaggerReadAsTheFileHoldsThem) {
    const QString file = mp3();
    // The tagger script takes a JSON object and writes its frames with mutagen, so these values
    // have never passed through the component's own writer.
    python(tagtest::kMutagenTagger,
           {file, uR"({"TCON": "(101)Speech", "TYER": "2024", "TDAT": "3101", "USER": "Libre",
                      "UFID": "id-7", "TXXX": "Info", "TIT2": "Été"})"_s});
    TagComponent tag;
    tag.ReadFile(file, true);
    // The raw text is expected: the number before the genre name is kept, and the four-digit TDAT
    // below is not joined with TYER into a full date.
    EXPECT_EQ(tag.GetFrame(u"TCON"_s), u"(101)Speech"_s);
    EXPECT_EQ(tag.GetFrame(u"TYER"_s), u"2024"_s);
    EXPECT_EQ(tag.GetFrame(u"TDAT"_s), u"3101"_s);
    EXPECT_EQ(tag.GetFrame(u"USER"_s), u"Libre"_s);
    EXPECT_EQ(tag.GetFrame(u"UFID"_s), u"id-7"_s);
    EXPECT_EQ(tag.GetFrame(u"TXXX"_s), u"Info"_s);
    EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Été"_s);

    // Written back, the dates replace TagLib's upgraded date rather than doubling it.
    tag.SetFrame(u"TDAT"_s, u"01/02/2024"_s);
    tag.WriteID3v2(file);
    const QMap<QString, QString> read = mutagenFrames(file);
    EXPECT_EQ(read.value(u"TDAT"_s), u"01/02/2024"_s);
    EXPECT_EQ(read.value(u"TYER"_s), u"2024"_s);
    EXPECT_EQ(read.value(u"TCON"_s), u"(101)Speech"_s);
    // Setting TDAT must not leave a combined date beside it, or the tag would state the date
    // twice, perhaps with two values.
    EXPECT_FALSE(read.contains(u"TDRC"_s));
}

// TIT2 is stored with encoding 3, UTF-8, and TPE1 with encoding 0, Latin-1. Both kinds in one tag
// show that the encoding is taken frame by frame.
TEST_F(TagComponentTest, Id3v24TagsReadWithTheirUtf8Texts) {
    const QString file = mp3();
    python(u"import sys\nfrom mutagen.id3 import ID3, TIT2, TPE1\nt = ID3()\n"
           u"t.add(TIT2(encoding=3, text=['Été Ω']))\nt.add(TPE1(encoding=0, text=['Zoé']))\n"
           u"t.save(sys.argv[1], v2_version=4)"_s,
           {file});
    TagComponent tag;
    tag.ReadFile(file, true);
    EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Été Ω"_s);
    EXPECT_EQ(tag.GetFrame(u"TPE1"_s), u"Zoé"_s);
}

TEST_F(TagComponentTest, Id3v1AloneWithAnEmptyComment) {
    const QString file = mp3();
    TagComponent tag;
    // This frame stays in memory, as WriteID3v2 is never called here. It must not reach the file
    // when the ID3v1 tag is written alone, which the mutagen reading and HasID3v2() below confirm.
    tag.SetFrame(u"TIT2"_s, u"Seulement v2"_s);
    tag.setV1Title(u"Titre v1"_s);
    tag.setV1Artist(u"Artiste v1"_s);
    tag.setV1Album(u"Album v1"_s);
    tag.setV1Year(u"2024"_s);
    tag.setV1FifthField(QString());
    tag.WriteID3v1(file);
    // Kept for the ID3v2 write of the same save; without one, written alone when the save ends
    // (the component's next call).
    tag.ReadFile(file, true);
    EXPECT_EQ(tag.V1Title(), u"Titre v1"_s);

    // No ID3v2 tag was written with it: mutagen finds the ID3v1 tag alone.
    EXPECT_EQ(python(u"import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                     u"print(t.version, t['TIT2'].text[0])"_s,
                     {file}),
              u"(1, 1) Titre v1"_s);
    const tagtest::ToolRun listed = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(u"Title  : Titre v1"_s)) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(u"Artist: Artiste v1"_s)) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(u"Album  : Album v1"_s)) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(u"Year: 2024"_s)) << listed.out.toStdString();
    // An ID3v1 tag is the last 128 bytes of the file. Its comment starts at 3 + 30 + 30 + 30 + 4 =
    // 97, after the mark, title, artist, album and year. 28 bytes are compared because the last
    // two of the field can hold a zero and a track number.
    const QByteArray last = tagtest::fileBytes(file).right(128);
    ASSERT_TRUE(last.startsWith("TAG"));
    EXPECT_EQ(last.mid(97, 28), QByteArray(28, '\0')); // the comment, empty

    TagComponent back;
    back.ReadFile(file, true);
    EXPECT_TRUE(back.HasID3v1());
    EXPECT_FALSE(back.HasID3v2());
    EXPECT_EQ(back.V1Title(), u"Titre v1"_s);
    EXPECT_EQ(back.V1Artist(), u"Artiste v1"_s);
    EXPECT_EQ(back.V1Year(), u"2024"_s);
}

TEST_F(TagComponentTest, PicturesAndCommentsAddedRemovedAndReadBack) {
    const QString file = mp3();
    // Width and height differ, so a reading that swaps them fails the size check below.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = path(u"image.png"_s);
    const QString jpg = path(u"photo.jpg"_s);
    ASSERT_TRUE(image.save(png));
    ASSERT_TRUE(image.save(jpg));

    TagComponent tag;
    tag.Pictures().Add(png, u"Pochette"_s);
    tag.Pictures().Add(jpg, u"Photo é"_s);
    tag.Comments().Add(u"Premier texte"_s, u"Résumé"_s);
    tag.Comments().Add(u"Deuxième"_s, u"Note"_s);
    tag.WriteID3v2(file);

    // translate=False keeps mutagen from turning frames into their newer equivalents, so the
    // listing shows what the file holds. getall() returns repeated frames too, in contrast to a
    // map by identifier.
    const QString lister = uR"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
for f in t.getall('APIC'): print('APIC', f.desc, f.mime, len(f.data), f.data[:4].hex())
for f in t.getall('COMM'): print('COMM', f.desc, f.text[0])
)"_s;
    // The length and first four bytes of the stored data are compared with the image file, which
    // shows that the picture was embedded in its own format and not encoded again.
    const QString pngHead = QString::fromLatin1(tagtest::fileBytes(png).left(4).toHex());
    const QString jpgHead = QString::fromLatin1(tagtest::fileBytes(jpg).left(4).toHex());
    // Each arg() call fills the lowest-numbered marker left, so the calls must stay in the order
    // PNG size, PNG head, JPEG size, JPEG head.
    EXPECT_EQ(python(lister, {file}),
              u"APIC Pochette image/png %1 %2\nAPIC Photo é image/jpeg %3 %4\n"
              u"COMM Résumé Premier texte\nCOMM Note Deuxième"_s.arg(QFileInfo(png).size())
                  .arg(pngHead)
                  .arg(QFileInfo(jpg).size())
                  .arg(jpgHead));
    const tagtest::ToolRun eyed3 = tagtest::runToolApart(u"eyeD3"_s, {file});
    ASSERT_EQ(eyed3.code, 0) << eyed3.err.toStdString();
    EXPECT_TRUE(eyed3.out.contains(u"Pochette"_s)) << eyed3.out.toStdString();
    EXPECT_TRUE(eyed3.out.contains(u"Premier texte"_s)) << eyed3.out.toStdString();

    TagComponent back;
    back.ReadFile(file, true);
    // Items count from 1: with two pictures, Item(1) and Item(2) exist and Item(3) raises error 9.
    // The count is asserted first because the lines after it need both items.
    ASSERT_EQ(back.Pictures().Count(), 2);
    EXPECT_EQ(back.Pictures().Item(2).Description(), u"Photo é"_s);
    EXPECT_EQ(back.Pictures().Item(1).MimeType(), u"image/png"_s);
    EXPECT_EQ(back.Pictures().Item(1).Size(), QFileInfo(png).size());
    EXPECT_EQ(back.Pictures().Item(1).Image().size(), QSize(40, 30));
    ASSERT_EQ(back.Comments().Count(), 2);
    EXPECT_EQ(back.Comments().Item(1).Description(), u"Résumé"_s);
    EXPECT_EQ(back.Comments().Item(2).Text(), u"Deuxième"_s);
    EXPECT_EQ(refusedBy([&] { back.Pictures().Item(3); }), 9);

    // Taking away the first picture and the second comment leaves one of each from opposite ends,
    // so a removal that counts from zero or takes the wrong neighbour is noticed in the listing.
    back.Pictures().Remove(1);
    back.Comments().Remove(2);
    back.WriteID3v2(file);
    EXPECT_EQ(python(lister, {file}), u"APIC Photo é image/jpeg %1 %2\nCOMM Résumé Premier texte"_s
                                          .arg(QFileInfo(jpg).size())
                                          .arg(jpgHead));
}

TEST_F(TagComponentTest, RemovalsLeaveNoTagInTheFileAndKeepTheMemory) {
    const QString file = mp3();
    // The file gets an ID3v1 tag, then an APEv2 tag, then an ID3v2 tag, none of them made by the
    // component, so that three kinds of tag are there to remove at once.
    ASSERT_EQ(tagtest::runToolApart(u"id3v2"_s, {u"-1"_s, u"-t"_s, u"v1"_s, file}).code, 0);
    python(u"import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\nt['Title'] = 'ape'\n"
           u"t.save(sys.argv[1])"_s,
           {file});
    python(tagtest::kMutagenTagger, {file, uR"({"TIT2": "Titre"})"_s});

    TagComponent tag;
    tag.ReadFile(file, true);
    ASSERT_TRUE(tag.HasID3v2());
    tag.RemoveTagsA(file);
    tag.RemoveTagsC(file);
    tag.RemoveTagsB(file);

    EXPECT_EQ(tagtest::tagKinds(file), QString());
    // The removals concern the file, not the component: the title read before them must still be
    // there, or the write below would have nothing to restore.
    EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Titre"_s);
    // The memory written back restores the tag.
    tag.WriteID3v2(file);
    EXPECT_EQ(mutagenFrames(file).value(u"TIT2"_s), u"Titre"_s);
}

// Tries five ways of changing tags on each of eight sounds, forty calls that must be refused. The
// names are no guide, since one of the sounds carries an .mp3 name, so the contents have to
// decide.
TEST_F(TagComponentTest, FilesOtherThanMpegAudioKeepTheirBytesAndRaise75) {
    const std::vector<std::pair<QString, QStringList>> sounds{
        {u"son.ogg"_s, {u"-c:a"_s, u"libvorbis"_s}},
        {u"son.wav"_s, {u"-c:a"_s, u"pcm_s16le"_s}},
        {u"son.wma"_s, {u"-c:a"_s, u"wmav2"_s}},
        // MPEG audio inside a container is the container's: a tag in front would break it.
        {u"bwf_mp2.wav"_s, {u"-c:a"_s, u"mp2"_s, u"-write_bext"_s, u"1"_s}},
        {u"mp3.wav"_s, {u"-c:a"_s, u"libmp3lame"_s}},
        {u"mp3.mp4"_s, {u"-c:a"_s, u"libmp3lame"_s}},
        {u"mp3.mkv"_s, {u"-c:a"_s, u"libmp3lame"_s}},
        // An MPEG program stream (pack header 00 00 01 BA) of Layer II under an MP3's name.
        {u"mp2_programme.mp3"_s, {u"-c:a"_s, u"mp2"_s, u"-f"_s, u"mpeg"_s}},
    };
    for (const auto& [name, args] : sounds) {
        const QString file = path(name);
        tagtest::makeSound(file, args);
        const QByteArray before = tagtest::fileBytes(file);
        // If the sound could not be made, two empty readings would compare equal below and the
        // test would prove nothing.
        ASSERT_FALSE(before.isEmpty()) << name.toStdString();
        TagComponent tag;
        // Both tags get a title, so a refusal cannot come merely from having nothing to write.
        tag.SetFrame(u"TIT2"_s, u"Titre"_s);
        tag.setV1Title(u"Titre"_s);
        const std::vector<std::function<void()>> writes{
            [&] { tag.WriteID3v2(file); }, [&] { tag.WriteID3v1(file); },
            [&] { tag.RemoveTagsA(file); }, [&] { tag.RemoveTagsC(file); },
            [&] { tag.RemoveTagsB(file); }};
        for (const auto& write : writes) {
            // WriteID3v1 has to refuse in its own call, although its tag normally waits for a
            // later one. A caller would otherwise learn too late that nothing was saved.
            EXPECT_EQ(refusedBy(write), 75) << name.toStdString();
        }
        // Compared after the five calls, so this also catches a call that raised the error but had
        // already touched the file.
        EXPECT_EQ(tagtest::fileBytes(file), before) << name.toStdString();
    }
}

// Error 53 is expected from the call that is given the path, for sounds and for a picture alike.
// The component stays usable afterwards and reports no ID3v2 tag.
TEST_F(TagComponentTest, MissingFileRaises53) {
    TagComponent tag;
    const QString missing = path(u"absent.mp3"_s);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { tag.ReadFile(missing, true); }, [&] { tag.WriteID3v2(missing); },
             [&] { tag.WriteID3v1(missing); }, [&] { tag.RemoveTagsA(missing); },
             [&] { tag.Pictures().Add(missing, {}); }}) {
        EXPECT_EQ(refusedBy(call), 53);
    }
    EXPECT_FALSE(tag.HasID3v2());
}

TEST_F(TagComponentTest, MpegFactsFromTheFirstAudioFrameHeader) {
    const QString file = mp3();
    TagComponent tag;
    tag.ReadFile(file, true);
    // The header bytes after the encoder's Info frame, read here as a check.
    const QString probe = python(uR"(
import sys
d = open(sys.argv[1], 'rb').read()
i = 0
if d[:3] == b'ID3':
    i = 10 + ((d[6] << 21) | (d[7] << 14) | (d[8] << 7) | d[9])
while not (d[i] == 0xFF and d[i+1] & 0xE0 == 0xE0): i += 1
br = [0,32,40,48,56,64,80,96,112,128,160,192,224,256,320][d[i+2] >> 4]
n = 144 * br * 1000 // 44100 + ((d[i+2] >> 1) & 1)
j = i + n if (b'Info' in d[i:i+64] or b'Xing' in d[i:i+64]) else i
print(['Stereo','Joint Stereo','Dual Channel','Mono'][d[j+3] >> 6], [0,32,40,48,56,64,80,96,112,128,160,192,224,256,320][d[j+2] >> 4])
print('crc' if d[j+1] & 1 == 0 else 'nocrc', 'copyright' if d[j+3] & 8 else 'free', 'original' if d[j+3] & 4 else 'copy')
)"_s,
                                 {file});
    // The script skips an ID3v2 tag by its size, held in four groups of seven bits, and looks for
    // the frame sync. A first frame marked Info or Xing is stepped over by its length: at 128
    // kbit/s, 144 * 128000 // 44100 = 417 bytes, plus one if the padding bit is set.
    ASSERT_EQ(probe.split(u'\n').size(), 2);
    EXPECT_EQ(probe.split(u'\n')[0], u"Joint Stereo 128"_s);
    // The encoder marks its frames original; nothing asks for a CRC or a copyright.
    EXPECT_EQ(probe.split(u'\n')[1], u"nocrc free original"_s);
    EXPECT_EQ(tag.MpegVersionText(), u"1"_s);
    EXPECT_EQ(tag.LayerText(), u"3"_s);
    EXPECT_EQ(tag.BitRateText(), u"128"_s);
    EXPECT_EQ(tag.SampleRate(), 44100.0);
    EXPECT_EQ(tag.ChannelModeText(), u"Joint Stereo"_s);
    EXPECT_FALSE(tag.HasCrc());
    EXPECT_FALSE(tag.IsCopyrighted());
    EXPECT_TRUE(tag.IsOriginal());
    EXPECT_EQ(tag.EmphasisText(), u"None"_s);
    EXPECT_EQ(tag.FileSize(), QFileInfo(file).size());
    // The tolerance is needed because MP3 sound comes in whole frames of 1152 samples, about 26 ms
    // at 44100 Hz, and the encoder adds some silence.
    EXPECT_NEAR(tag.Duration(), 1.0, 0.1);
    // The names are joined by bars. Splitting them first compares whole entries, so a longer name
    // that contains Speech would not be enough.
    EXPECT_TRUE(TagComponent::GenreList().split(u'|').contains(u"Speech"_s));

    const QString mp2 = path(u"son.mp2"_s);
    tagtest::makeSound(mp2,
                       {u"-c:a"_s, u"libtwolame"_s, u"-b:a"_s, u"192k"_s, u"-error_protection"_s,
                        u"1"_s, u"-copyright"_s, u"1"_s, u"-original"_s, u"1"_s});
    tag.ReadFile(mp2, true);
    EXPECT_EQ(tag.LayerText(), u"2"_s);
    EXPECT_EQ(tag.BitRateText(), u"192"_s);
    EXPECT_TRUE(tag.HasCrc());
    EXPECT_TRUE(tag.IsCopyrighted());
    EXPECT_TRUE(tag.IsOriginal());
    const tagtest::ToolRun ffprobe = tagtest::runToolApart(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=sample_rate,bit_rate"_s,
                       u"-of"_s, u"csv=p=0"_s, mp2});
    // ffprobe states the rate in bits per second, so its 192000 confirms the component's 192.
    EXPECT_EQ(ffprobe.out.trimmed(), u"44100,192000"_s);
}

TEST_F(TagComponentTest, NoMpegHeaderInBytesWithoutTwoFramesInARow) {
    // These four bytes are a valid header for MPEG-1 Layer III at 128 kbit/s and 44100 Hz. Such a
    // frame is 417 bytes long, so the next header should stand at offset 417, well inside the 604
    // bytes given; an x is there instead, and the lone header is refused.
    QByteArray lone("\xFF\xFB\x90\x64", 4);
    lone.append(QByteArray(600, 'x'));
    EXPECT_FALSE(platform::tags::readMpegHeader(lone).valid);
    EXPECT_FALSE(platform::tags::readMpegHeader(QByteArray(4000, '\0')).valid);
}

// ---- Writes that change the file's size --------------------------------------------------------

// A one-hour MP3 of about 60 MB: ten seconds of ffmpeg's frames repeated.
QByteArray hourOfAudio(const QString& folder) {
    const QString ten = folder + u"/dix.mp3"_s;
    // The Xing frame and the ID3v2 tag are switched off because the bytes are repeated: each copy
    // would otherwise put an information frame or a tag in the middle of the sound.
    tagtest::makeSound(ten,
                       {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s, u"-write_xing"_s, u"0"_s,
                        u"-id3v2_version"_s, u"0"_s},
                       10);
    const QByteArray frames = tagtest::fileBytes(ten);
    // Removed at once, because a later test compares the whole folder listing with the files it
    // expects.
    QFile::remove(ten);
    // 375 times ten seconds is about 3750 s. At 128 kbit/s, or 16000 bytes a second, that makes
    // about 60 MB, large enough for a kill to land during a write.
    return frames.repeated(375);
}

// The hidden files beside `file` that a write of it may make (".name.fmtmp-XXXXXX").
QStringList hiddenBeside(const QString& file) {
    // The pattern takes any name that starts with a dot, the file's name and another dot, not just
    // .fmtmp copies. QDir::Hidden is needed because entryList leaves out dot files without it.
    const QFileInfo info(file);
    return QDir(info.path())
        .entryList({u"."_s + info.fileName() + u".*"_s}, QDir::Files | QDir::Hidden | QDir::System);
}

// Kills a save that has to make room for a 3 MB picture, at twenty random moments, and accepts two
// results: the old file or the complete new one, byte for byte. A hidden copy may stay after a
// kill but must be gone after the next write.
TEST_F(TagComponentTest, InterruptedGrowingWritesLeaveTheOldFileOrTheNewOneWhole) {
    const QString file = path(u"heure.mp3"_s);
    const QByteArray audio = hourOfAudio(site.root());
    writeFile(file, audio);
    python(tagtest::kMutagenTagger, {file, uR"({"TIT2": "Ancien"})"_s});
    const QByteArray old = tagtest::fileBytes(file);
    const QByteArray oldAudio = old.mid(tagEnd(old));
    // Makes sure that tagEnd() cuts the file exactly where the sound begins, since the audio
    // comparisons below rest on it.
    ASSERT_EQ(oldAudio, audio);
    const QString picture = path(u"grande.jpg"_s);
    // The opening bytes of a JPEG followed by filler: the picture only has to be large and
    // recognizable. The literal is joined as a C string, so it must not contain a zero byte.
    writeFile(picture, "\xFF\xD8\xFF\xE0" + QByteArray(3 * 1024 * 1024, 'p'));

    const auto save = [&] {
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.SetFrame(u"TIT2"_s, u"Nouveau"_s);
        tag.Pictures().Add(picture, u"Pochette"_s);
        tag.WriteID3v2(file);
        return 0;
    };
    // One whole run gives the new file and the time a save takes here.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(inChild(save), 0);
    // The floor of 1000 microseconds keeps a range to draw from even if the save is very quick.
    const qint64 wholeUs = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
    const QByteArray saved = tagtest::fileBytes(file);
    ASSERT_EQ(saved.mid(tagEnd(saved)), audio);

    int oldSeen = 0;
    int newSeen = 0;
    for (int run = 0; run < 20; ++run) {
        writeFile(file, old);
        // Delays reach a fifth beyond the measured time, so that some kills come after the new
        // file is in place. A save of 100000 microseconds gives delays from 1 to 120000, counting
        // the one added in the call.
        const int delay =
            static_cast<int>(QRandomGenerator::global()->bounded(wholeUs + wholeUs / 5));
        const int status = inChild(save, delay + 1);
        const QByteArray now = tagtest::fileBytes(file);
        if (now == old) {
            ++oldSeen;
        } else {
            ++newSeen;
            // A file that is not the old one has to be the complete new one. A half-written file
            // is counted as new and then fails here, with the run and the child's status to help
            // find the moment.
            EXPECT_EQ(now, saved) << "run " << run << " status " << status;
        }
        // A killed write leaves at most its hidden unfinished file, never a changed sound; the
        // next write of the file (in a process started after the kill) removes it.
        EXPECT_EQ(inChild([&] {
                      TagComponent next;
                      next.RemoveTagsC(file);
                      return 0;
                  }),
                  0);
        EXPECT_EQ(hiddenBeside(file), QStringList()) << "run " << run;
    }
    std::cout << "kills that left the old file: " << oldSeen << ", the new one: " << newSeen
              << "\n";
    // The last result decodes whole, as long as the sound before any tag was written. Only the
    // audio is decoded: the new tag's picture is made-up bytes that no JPEG decoder takes.
    const auto decodedSeconds = [](const QString& f) {
        const tagtest::ToolRun decode =
            tagtest::runToolApart(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-stats"_s, u"-i"_s, f,
                                                u"-map"_s, u"0:a:0"_s, u"-f"_s, u"null"_s, u"-"_s});
        EXPECT_EQ(decode.code, 0) << decode.err.toStdString();
        // ffmpeg repeats its progress, so the last time= is the end of the sound. The text after
        // those five characters is eleven long: 01:02:30.05 gives 3600 + 120 + 30.05 = 3750.05
        // seconds.
        const qsizetype at = decode.err.lastIndexOf(u"time="_s);
        const QStringList hms = decode.err.mid(at + 5, 11).split(u':');
        return hms.size() == 3
                   ? hms[0].toDouble() * 3600 + hms[1].toDouble() * 60 + hms[2].toDouble()
                   : -1.0;
    };
    const QString untagged = path(u"sans_tag.mp3"_s);
    writeFile(untagged, audio);
    EXPECT_NEAR(decodedSeconds(file), decodedSeconds(untagged), 0.05);
    // If neither decoding gave a time, both results would be -1 and the comparison above would
    // still pass. This floor rules that out.
    EXPECT_GT(decodedSeconds(untagged), 3700.0);
}

// Makes the disk refuse a write by means of a file size limit, first early in the new file and
// then close to its end. The old bytes must survive both times and no partial copy may remain.
TEST_F(TagComponentTest, AWriteBeyondTheFileSizeLimitRaises75AndKeepsTheFile) {
    const QString file = path(u"heure.mp3"_s);
    writeFile(file, hourOfAudio(site.root()));
    python(tagtest::kMutagenTagger, {file, uR"({"TIT2": "Ancien"})"_s});
    ::chmod(QFile::encodeName(file).constData(), 0640);
    const QByteArray old = tagtest::fileBytes(file);
    const QString picture = path(u"grande.jpg"_s);
    writeFile(picture, "\xFF\xD8\xFF\xE0" + QByteArray(1024 * 1024, 'p'));

    // The limit and the signal setting belong to the whole process, so they are applied in a
    // child. Its exit code tells the result: 75 for success, 1 if the first write did not fail as
    // expected, 2 if the second did not.
    const int status = inChild([&] {
        // By default this signal ends a process that writes past its limit. Ignored, it lets the
        // write fail with EFBIG, whose text is the one looked for below.
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft limit is half the old size, so a full copy cannot fit. The hard limit is left
        // at twice the size because an ordinary process can raise its soft limit again only up to
        // the hard one.
        const rlimit limit{static_cast<rlim_t>(old.size() / 2),
                           static_cast<rlim_t>(old.size() * 2)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.Pictures().Add(picture, u"Pochette"_s);
        const auto failure = [](const std::function<void()>& write) {
            try {
                write();
            } catch (const ControlError& e) {
                // The message names the failing step, as the caller's log shows it.
                return e.number() == 75 && e.description().contains(u"File too large"_s);
            }
            return false;
        };
        if (!failure([&] { tag.WriteID3v2(file); })) {
            return 1;
        }
        // A new version of which only part fits, its ID3v1 tag cut short, is dropped.
        const rlimit tight{static_cast<rlim_t>(old.size() + 60),
                           static_cast<rlim_t>(old.size() * 2)};
        ::setrlimit(RLIMIT_FSIZE, &tight);
        tag.setV1Title(u"Titre"_s);
        tag.SetFrame(u"TIT2"_s, u"Titre"_s);
        // The failed write left the picture in the component's memory. It has to go, or this write
        // would fail because of the picture and not in the last bytes.
        tag.Pictures().Remove(1);
        // The two calls share one check because the ID3v1 tag waits for the ID3v2 write, so the
        // error may come from the second call.
        return failure([&] {
            tag.WriteID3v1(file);
            tag.WriteID3v2(file);
        })
                   ? 75
                   : 2;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 75);
    EXPECT_EQ(tagtest::fileBytes(file), old);
    // Hidden names are part of the listing, so a leftover copy of either failed write would appear
    // here.
    EXPECT_EQ(QDir(site.root()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot),
              QStringList({u"grande.jpg"_s, u"heure.mp3"_s}));

    // Without the limit the same write replaces the file and keeps its mode.
    TagComponent tag;
    tag.ReadFile(file, true);
    tag.Pictures().Add(picture, u"Pochette"_s);
    tag.WriteID3v2(file);
    // Mode 0640 is read and write for the owner and read for the group. Qt also reports the rights
    // of the current user, here the owner, as the two User flags.
    EXPECT_EQ(QFileInfo(file).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ReadUser | QFile::WriteUser |
                                                 QFile::ReadGroup);
    EXPECT_EQ(python(tagtest::kMutagenReader, {file}).count(u"APIC="_s), 1);
}

// A save as the window makes it (the ID3v1 tag, then the ID3v2 tag of the same size) killed at
// any moment, most often while it writes: after the next open the file is the old one or the new
// one byte for byte, the two tags in step and the audio never touched.
TEST_F(TagComponentTest, KilledInPlaceSavesLeaveBothTagsOldOrBothNew) {
    const QString file = path(u"heure.mp3"_s);
    const QByteArray audio = hourOfAudio(site.root());
    writeFile(file, audio);
    // Both covers have the same length and differ in their filler, so the new tag takes as much
    // room as the old one while its bytes change from end to end of the picture.
    const auto cover = [&](const QString& name, char fill) {
        const QString picture = path(name);
        writeFile(picture, "\xFF\xD8\xFF\xE0" + QByteArray(5 * 1024 * 1024, fill));
        return picture;
    };
    const QString oldCover = cover(u"ancienne.jpg"_s, 'a');
    const QString newCover = cover(u"nouvelle.jpg"_s, 'n');
    {
        TagComponent first;
        first.setV1Title(u"Ancien"_s);
        first.WriteID3v1(file);
        first.SetFrame(u"TIT2"_s, u"Ancien"_s);
        first.Pictures().Add(oldCover, u"Pochette"_s);
        first.WriteID3v2(file);
    }
    // Taken once the first component is gone, so that no pending write can still change the bytes
    // used as the reference.
    const QByteArray old = tagtest::fileBytes(file);
    const auto save = [&] {
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.setV1Title(u"Nouveau"_s);
        tag.WriteID3v1(file);
        tag.SetFrame(u"TIT2"_s, u"Nouveau"_s);
        tag.Pictures().Item(1).ReplaceImage(newCover, QString());
        tag.WriteID3v2(file);
        return 0;
    };
    ASSERT_EQ(inChild(save), 0);
    const QByteArray saved = tagtest::fileBytes(file);
    // Equal length is the condition of this test: a save that needed more room would replace the
    // file and not exercise the change in place.
    ASSERT_EQ(saved.size(), old.size()) << "the new tag fits the old one's room";
    // Both tags must differ between the two versions, otherwise a file with one tag old and the
    // other new could not be told from a good one.
    ASSERT_NE(saved.left(tagEnd(saved)), old.left(tagEnd(old)));
    ASSERT_NE(saved.right(128), old.right(128));
    EXPECT_EQ(saved.mid(tagEnd(saved), audio.size()), audio);

    // What a kill can leave, named part by part.
    const auto describe = [&](const QByteArray& now) {
        // The old tag's end serves for the new file as well, because the two have been found to
        // have the same length.
        const QByteArray tag = now.left(tagEnd(old));
        const QByteArray v1 = now.right(128);
        return std::string("ID3v2 ") +
               (tag == old.left(tagEnd(old))
                    ? "old"
                    : (tag == saved.left(tagEnd(saved)) ? "new" : "torn")) +
               ", ID3v1 " +
               (v1 == old.right(128) ? "old" : (v1 == saved.right(128) ? "new" : "torn")) +
               ", audio " + (now.mid(tagEnd(old), audio.size()) == audio ? "kept" : "changed");
    };
    int oldSeen = 0;
    int newSeen = 0;
    int journals = 0;
    for (int run = 0; run < 16; ++run) {
        writeFile(file, old);
        // The parent must watch the file while the child writes, so it forks here and does not use
        // inChild, which is given no more than a delay.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit() ends the child without running exit handlers or flushing output buffers copied
        // from the parent, so the test program does not report twice.
        if (pid == 0) {
            ::_exit(save());
        }
        // Most kills land just after the first change of the ID3v2 tag's bytes or of the ID3v1
        // tag's (a write under way); the others at any moment of the save.
        QFile watched(file);
        ASSERT_TRUE(watched.open(QIODevice::ReadOnly));
        // Of each four runs, the first two watch the start of the file, the third its last 128
        // bytes and the fourth kills by the clock: eight, four and four of the sixteen runs.
        const bool watchTag = run % 4 < 2;
        const bool watchEnd = run % 4 == 2;
        const bool whileWriting = watchTag || watchEnd;
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        const qint64 anyMoment = QRandomGenerator::global()->bounded(400000);
        // With WNOHANG the call returns 0 while the child still runs. If the save ends before the
        // kill, the loop simply stops and the complete new file is expected.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            // The comma makes the seek happen before the read within one expression. The first 64
            // KB are enough, since the title or the picture's filler changes there.
            const bool changed =
                watchTag && (watched.seek(0), watched.read(64 * 1024)) != old.left(64 * 1024);
            const bool endChanged =
                watchEnd && (watched.seek(old.size() - 128), watched.read(128)) != old.right(128);
            // A random pause of up to 3 ms puts the kill at different depths of the write. The
            // second waitpid waits until the child is really gone, so that it no longer writes or
            // holds locks when the reader opens the file.
            if (changed || endChanged ||
                (!whileWriting && timer.nsecsElapsed() / 1000 > anyMoment)) {
                ::usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(3000)));
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
        }
        // The next open puts back what a killed change had begun.
        journals += QFileInfo::exists(journalOf(file)) ? 1 : 0;
        TagComponent reader;
        reader.ReadFile(file, true);
        const QByteArray now = tagtest::fileBytes(file);
        if (now == old) {
            ++oldSeen;
        } else if (now == saved) {
            ++newSeen;
        } else {
            ADD_FAILURE() << "run " << run << ": " << describe(now);
        }
        // What the component shows has to agree with the bytes in the file, so an opening that
        // restores the file must also read the restored tag.
        EXPECT_EQ(reader.V1Title(), now == saved ? u"Nouveau"_s : u"Ancien"_s);
    }
    std::cout << "kills that left the old file: " << oldSeen << ", the new one: " << newSeen
              << "; journals played back: " << journals << "\n";
    // Whatever the kills left beside the sound goes at its next write, in a later process.
    EXPECT_EQ(inChild([&] {
                  TagComponent next;
                  next.RemoveTagsC(file);
                  return 0;
              }),
              0);
    EXPECT_EQ(hiddenBeside(file), QStringList());
}

// What killed writes leave beside a sound, met at its next open or write.
TEST_F(TagComponentTest, LeftoversOfKilledWritesAreHandledAtTheNextOpenOrWrite) {
    const QString file = mp3();
    python(tagtest::kMutagenTagger, {file, uR"({"TIT2": "Ancien titre"})"_s});
    const QByteArray old = tagtest::fileBytes(file);
    QString journal = journalOf(file);
    // A change of the tag's last padding byte.
    QByteArray changed = old.left(tagEnd(old));
    // Padding carries no frame, so the file differs from the old one while its title stays
    // readable. The checks can then tell a restored file from a changed one by its bytes alone.
    changed[changed.size() - 1] = 'X';
    // A change begun and never finished: its process ends without a word.
    const auto killedChange = [&] {
        EXPECT_EQ(inChild([&] {
                      // Allocated and never deleted, and the process leaves by _exit(), so no
                      // destructor runs and the change stays unfinished as after a kill. The
                      // return below serves just to give the lambda its type.
                      auto* change = new platform::tags::InPlaceChange(file, file);
                      change->write(0, changed);
                      ::_exit(0);
                      return 0;
                  }),
                  0);
        // Confirms the starting point of the blocks that call this: a journal is present and the
        // file already holds the new byte.
        EXPECT_TRUE(QFileInfo::exists(journal));
        EXPECT_NE(tagtest::fileBytes(file), old);
    };

    {
        SCOPED_TRACE("a journal whose change was killed: the old bytes go back");
        killedChange();
        TagComponent tag;
        tag.ReadFile(file, true);
        EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Ancien titre"_s);
        EXPECT_EQ(tagtest::fileBytes(file), old);
        EXPECT_FALSE(QFileInfo::exists(journal));
    }
    {
        SCOPED_TRACE("a journal of a file replaced since: the new file kept");
        killedChange();
        // The copy has the same bytes under the same name but is another file. The journal must
        // therefore not be applied to it, and the X in the padding has to stay.
        const QByteArray replaced = tagtest::fileBytes(file);
        const QString copy = path(u"copie.mp3"_s);
        writeFile(copy, replaced);
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::rename(copy, file));
        TagComponent tag;
        tag.ReadFile(file, true);
        EXPECT_EQ(tagtest::fileBytes(file), replaced);
        writeFile(file, old);
        // The name now leads to another file than at the start, so the journal's place is worked
        // out again for the blocks below.
        journal = journalOf(file);
    }
    {
        SCOPED_TRACE("an older version's journal beside the file: set aside, the file kept");
        const QString older = path(u".son.mp3.tag-journal"_s);
        writeFile(older, "FMTAG");
        TagComponent tag;
        tag.ReadFile(file, true);
        EXPECT_EQ(tagtest::fileBytes(file), old);
        EXPECT_FALSE(QFileInfo::exists(older));
    }
    {
        SCOPED_TRACE("a change still under way: its journal is left alone");
        platform::tags::InPlaceChange change(file, file);
        change.write(0, changed);
        TagComponent other;
        other.ReadFile(file, true);
        // The other component sees the bytes of the unfinished change. It neither plays the
        // journal back nor removes it, because the one making the change is still at work.
        EXPECT_EQ(other.GetFrame(u"TIT2"_s), u"Ancien titre"_s);
        EXPECT_EQ(tagtest::fileBytes(file).left(tagEnd(old)), changed);
        EXPECT_TRUE(QFileInfo::exists(journal));
        // A second in-place change of the same file meanwhile is refused.
        other.setV1Title(u"Titre"_s);
        EXPECT_EQ(refusedBy([&] { other.WriteID3v1(file); }), 75);
        // undo() puts the old bytes back while the journal still exists, and commit() then ends
        // the change. Afterwards both the file and its folder are as before.
        change.undo();
        change.commit();
        EXPECT_EQ(tagtest::fileBytes(file), old);
        EXPECT_FALSE(QFileInfo::exists(journal));
    }

    // Hidden copies: those no process holds go at the next open, whenever they were written (a
    // save killed after this process started leaves one too); one still empty and younger than
    // this process may be a temporary its maker has not locked yet, and stays.
    const auto hidden = [&](const QString& name, qint64 ageSeconds, const QByteArray& bytes) {
        const QString p = path(name);
        writeFile(p, bytes);
        // A negative age gives a time in the future: -60 stands for one minute from now, certainly
        // younger than this process. The time is set after the file is written, since writing
        // would renew it.
        const qint64 when = QDateTime::currentSecsSinceEpoch() - ageSeconds;
        const timeval times[2] = {{when, 0}, {when, 0}};
        EXPECT_EQ(::utimes(QFile::encodeName(p).constData(), times), 0);
        return p;
    };
    // Six names cover the choices: an old copy, a locked one, a young one with bytes, a young
    // empty one, an old empty one, and a name outside the .fmtmp pattern. The first, third and
    // fifth go; the others stay.
    const QString stale = hidden(u".son.mp3.fmtmp-a1B2c3"_s, 86400, "copie");
    const QString held = hidden(u".son.mp3.fmtmp-d4E5f6"_s, 86400, "copie");
    const QString recent = hidden(u".son.mp3.fmtmp-g7H8i9"_s, -60, "copie");
    const QString beingMade = hidden(u".son.mp3.fmtmp-j1K2l3"_s, -60, "");
    const QString emptyStale = hidden(u".son.mp3.fmtmp-m4N5o6"_s, 86400, "");
    const QString otherName = hidden(u".son.mp3.autre-nom"_s, 86400, "copie");
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    // A flock lock belongs to the opening of the file, not to the process, so the component meets
    // it even though it is taken in this same process.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);
    TagComponent tag;
    tag.ReadFile(file, true);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(recent));
    EXPECT_FALSE(QFileInfo::exists(emptyStale));
    tag.setV1Title(u"Titre"_s);
    tag.WriteID3v1(file);
    // The files that had to stay are checked after the write call as well as the opening, so
    // neither step may remove them.
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(beingMade));
    EXPECT_TRUE(QFileInfo::exists(otherName));
}

// Saves by fresh readings of the file, as each opening of the window makes them: the program's
// TXXX stays one frame with its value, other taggers' described one stays as it was.
TEST_F(TagComponentTest, RepeatedSavesKeepOneTxxx) {
    const QString file = mp3();
    python(tagtest::kMutagenTagger,
           {file, uR"({"TXXX": "Valeur", "TXXX:replaygain_track_gain": "-6.5 dB"})"_s});
    for (int save = 0; save < 3; ++save) {
        TagComponent tag;
        tag.ReadFile(file, true);
        EXPECT_EQ(tag.GetFrame(u"TXXX"_s), u"Valeur"_s) << "save " << save;
        // The title alternates A, B, A, so each round has a real change to save and is not a
        // rewrite of the same tag.
        tag.SetFrame(u"TIT2"_s, save % 2 == 0 ? u"Titre A"_s : u"Titre B"_s);
        // Sets the value just read, as a form does with an unedited field. A component that added
        // a frame here would have several after three rounds.
        tag.SetFrame(u"TXXX"_s, tag.GetFrame(u"TXXX"_s));
        tag.WriteID3v2(file);
    }
    const tagtest::ToolRun listed = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    // Two in total: the program's own frame and the one with a description. Each duplicate would
    // raise the count.
    EXPECT_EQ(listed.out.count(u"TXXX"_s), 2) << listed.out.toStdString();
    const QStringList lines = python(tagtest::kMutagenReader, {file}).split(u'\n');
    EXPECT_TRUE(lines.contains(u"TXXX=|Valeur"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"TXXX=replaygain_track_gain|-6.5 dB"_s));
}

// A save that replaces the file leaves a second link to it as it was, both tags old.
TEST_F(TagComponentTest, ASecondLinkKeepsTheOldFileWholeWhenASaveReplacesIt) {
    const QString file = mp3();
    python(tagtest::kMutagenTagger, {file, uR"({"TIT2": "Ancien"})"_s});
    {
        TagComponent first;
        first.setV1Title(u"Ancien"_s);
        first.WriteID3v1(file);
    }
    const QByteArray old = tagtest::fileBytes(file);
    const QString link = path(u"lien.mp3"_s);
    // A hard link is a second name for the same file, so bytes changed in place would show under
    // both names. The 200 KB picture does not fit the old tag's room and makes the save put a new
    // file under the first name.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    const QString picture = path(u"image.jpg"_s);
    writeFile(picture, "\xFF\xD8\xFF\xE0" + QByteArray(200 * 1024, 'p'));

    TagComponent tag;
    tag.ReadFile(file, true);
    tag.setV1Title(u"Nouveau"_s);
    tag.WriteID3v1(file);
    tag.SetFrame(u"TIT2"_s, u"Nouveau"_s);
    tag.Pictures().Add(picture, u"Pochette"_s);
    tag.WriteID3v2(file);

    // The ID3v1 title was set before the ID3v2 write. Had it gone straight into the old file, the
    // link would now show a new ID3v1 tag beside an old ID3v2 one.
    EXPECT_EQ(tagtest::fileBytes(link), old);
    const QStringList now = python(tagtest::kTagsAndV1Reader, {file}).split(u'\n');
    EXPECT_TRUE(now.contains(u"TIT2=Nouveau"_s)) << now.join(u'\n').toStdString();
    EXPECT_TRUE(now.filter(u"v1=Nouveau|"_s).size() == 1) << now.join(u'\n').toStdString();
    EXPECT_EQ(hiddenBeside(file), QStringList());
}

// ---- Frames that are the program's and frames that are not
// ---------------------------------------

TEST_F(TagComponentTest, OtherTaggersUfidTxxxAndWxxxAreKeptAndNeverTakenAsFields) {
    const QString file = mp3();
    python(tagtest::kMutagenTagger,
           {file, uR"({"UFID:http://musicbrainz.org": "mb-0000-1111", "UFID": "guid-7",
                      "TXXX:replaygain_track_gain": "-6.5 dB", "TIT2": "Titre"})"_s});
    python(uR"(
import sys
from mutagen.id3 import ID3, WXXX
t = ID3(sys.argv[1], translate=False)
t.add(WXXX(encoding=0, desc='podcast', url='http://autre.example/'))
t.save(sys.argv[1], v2_version=3)
)"_s,
           {file});
    TagComponent tag;
    tag.ReadFile(file, true);
    // Two UFID frames are present and the one under the program's owner must be picked. TXXX and
    // WXXX exist only with a description, which marks them as another tagger's, so those two
    // fields read as empty.
    EXPECT_EQ(tag.GetFrame(u"UFID"_s), u"guid-7"_s);
    EXPECT_EQ(tag.GetFrame(u"TXXX"_s), QString());
    EXPECT_EQ(tag.GetFrame(u"WXXX"_s), QString());

    // A save with no edit writes the fields as read; the others' frames stay as they were.
    for (const char* id : {"UFID", "TXXX", "WXXX", "TIT2"}) {
        // For TXXX and WXXX this sets an empty text, which asks for removal. The request may
        // concern the program's own frame alone and must leave the described ones in place.
        tag.SetFrame(QString::fromLatin1(id), tag.GetFrame(QString::fromLatin1(id)));
    }
    tag.WriteID3v2(file);
    const QStringList lines = python(tagtest::kMutagenReader, {file}).split(u'\n');
    EXPECT_TRUE(lines.contains(u"UFID=http://musicbrainz.org|mb-0000-1111"_s));
    EXPECT_TRUE(lines.contains(u"UFID=http://tarvik.fr/feedmill|guid-7"_s));
    EXPECT_TRUE(lines.contains(u"TXXX=replaygain_track_gain|-6.5 dB"_s));
    EXPECT_TRUE(lines.contains(u"WXXX=podcast|http://autre.example/"_s));
    // The counts complete the checks above: a frame written again beside its first copy would pass
    // contains() but not these.
    EXPECT_EQ(lines.filter(u"UFID="_s).size(), 2);
    EXPECT_EQ(lines.filter(u"TXXX="_s).size(), 1);
    EXPECT_EQ(lines.filter(u"WXXX="_s).size(), 1);

    TagComponent again;
    again.ReadFile(file, true);
    EXPECT_EQ(again.GetFrame(u"UFID"_s), u"guid-7"_s);
    EXPECT_EQ(again.GetFrame(u"TXXX"_s), QString());
}

TEST_F(TagComponentTest, Id3v24TagSavedWithANewYearHoldsEachDateOnceAndKeepsTheOtherFrames) {
    const QString file = mp3();
    python(uR"(
import sys
from mutagen.id3 import ID3, TDRC, TDRL, TMOO, RVA2, TIPL, TIT2, TSOP
t = ID3()
t.add(TIT2(encoding=3, text=['Titre']))
t.add(TSOP(encoding=3, text=['Artiste, Le']))
t.add(TDRC(encoding=3, text=['2021-05-03T10:20']))
t.add(TDRL(encoding=3, text=['2021-06-01']))
t.add(TMOO(encoding=3, text=['Calme']))
t.add(RVA2(desc='track', channel=1, gain=-3.5, peak=0.9))
t.add(TIPL(encoding=3, people=[['producer', 'Léa']]))
t.save(sys.argv[1], v2_version=4)
)"_s,
           {file});
    TagComponent tag;
    tag.ReadFile(file, true);
    // The file states its date as a single TDRC of 2021. The year and day set here must take its
    // place, and nothing of 2021 may return as a second TYER or TDAT.
    tag.SetFrame(u"TYER"_s, u"2024"_s);
    tag.SetFrame(u"TDAT"_s, u"0305"_s);
    tag.SetFrame(u"TIT2"_s, u"Titre"_s);
    tag.WriteID3v2(file);

    const QStringList lines = python(uR"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
for f in t.values():
    if f.FrameID == 'RVA2': print('RVA2=%s|%.1f' % (f.desc, f.gain))
    elif f.FrameID == 'IPLS': print('IPLS=' + ','.join(':'.join(p) for p in f.people))
    else: print(f.FrameID + '=' + '/'.join(str(x) for x in f.text))
print('version=%d.%d' % t.version[:2])
)"_s,
                                     {file})
                                  .split(u'\n');
    // Comparing the whole filtered list demands exactly one such line with this value. The anchor
    // keeps the identifier from matching inside another frame's text.
    EXPECT_EQ(lines.filter(QRegularExpression(u"^TYER="_s)), QStringList{u"TYER=2024"_s});
    EXPECT_EQ(lines.filter(QRegularExpression(u"^TDAT="_s)), QStringList{u"TDAT=0305"_s});
    EXPECT_TRUE(lines.filter(QRegularExpression(u"^TDRC="_s)).isEmpty());
    EXPECT_TRUE(lines.contains(u"TSOP=Artiste, Le"_s));
    // These frames were never set through the component and have to survive the change of version.
    // The list of people changes its name on the way: TIPL in 2.4, IPLS in 2.3.
    for (const QString& kept : {u"TDRL=2021-06-01"_s, u"TMOO=Calme"_s, u"RVA2=track|-3.5"_s,
                                u"IPLS=producer:Léa"_s, u"version=2.3"_s}) {
        EXPECT_TRUE(lines.contains(kept)) << kept.toStdString() << "\n"
                                          << lines.join(u'\n').toStdString();
    }
    const tagtest::ToolRun id3v2 = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    EXPECT_EQ(id3v2.code, 0);
    EXPECT_EQ(id3v2.out.count(u"TYER"_s), 1);
    // Each frame once, TSOP included (TagLib writes it in ID3v2.3 too; mutagen's reading above
    // keeps one frame per identifier).
    EXPECT_EQ(id3v2.out.count(u"TSOP"_s), 1) << id3v2.out.toStdString();
}

TEST_F(TagComponentTest, Id3v22TagIsShownAndWrittenBackAsId3v23) {
    const QString file = mp3();
    python(uR"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TYER
t = ID3()
t.add(TIT2(encoding=1, text=['Été indien']))
t.add(TPE1(encoding=0, text=['Joe']))
t.add(TALB(encoding=0, text=['Album']))
t.add(TYER(encoding=0, text=['1975']))
t.save(sys.argv[1], v2_version=3)
)"_s,
           {file});
    // mutagen writes 2.3 or 2.4 only: the tag is rewritten in the 2.2 layout here.
    python(uR"(
import sys, struct
d = open(sys.argv[1], 'rb').read()
size = (d[6] << 21) | (d[7] << 14) | (d[8] << 7) | d[9]
tag, audio = d[10:10 + size], d[10 + size:]
names = {b'TIT2': b'TT2', b'TPE1': b'TP1', b'TALB': b'TAL', b'TYER': b'TYE'}
out, i = b'', 0
while i + 10 <= len(tag) and tag[i] != 0:
    n = struct.unpack('>I', tag[i + 4:i + 8])[0]
    out += names[tag[i:i + 4]] + n.to_bytes(3, 'big') + tag[i + 10:i + 10 + n]
    i += 10 + n
s = len(out)
head = b'ID3\x02\x00\x00' + bytes([(s >> 21) & 127, (s >> 14) & 127, (s >> 7) & 127, s & 127])
open(sys.argv[1], 'wb').write(head + out + audio)
)"_s,
           {file});
    // The script above shortens each frame's header from ten bytes to six, three letters and a
    // three-byte size, and copies the contents unchanged. It stops at the first zero byte, so
    // padding is dropped. This check makes sure that the result really reads as 2.2.
    ASSERT_EQ(python(tagtest::kMutagenReader, {file}).split(u'\n').last(), u"version=2.2"_s);

    TagComponent tag;
    tag.ReadFile(file, true);
    EXPECT_TRUE(tag.HasID3v2());
    EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Été indien"_s);
    EXPECT_EQ(tag.GetFrame(u"TPE1"_s), u"Joe"_s);
    EXPECT_EQ(tag.GetFrame(u"TALB"_s), u"Album"_s);
    EXPECT_EQ(tag.GetFrame(u"TYER"_s), u"1975"_s);
    // Nothing is set in between, so the four texts below come purely from converting the frames
    // that were read.
    tag.WriteID3v2(file);
    const QMap<QString, QString> read = mutagenFrames(file);
    EXPECT_EQ(read.value(u"version"_s), u"2.3"_s);
    EXPECT_EQ(read.value(u"TIT2"_s), u"Été indien"_s);
    EXPECT_EQ(read.value(u"TPE1"_s), u"Joe"_s);
    EXPECT_EQ(read.value(u"TALB"_s), u"Album"_s);
    EXPECT_EQ(read.value(u"TYER"_s), u"1975"_s);
}

TEST_F(TagComponentTest, Id3v1KeepsTheLatin1FormOfEachText) {
    struct Case {
        QString text;
        QString written;
    };
    // A character outside Latin-1 becomes a plain equivalent if there is one: a dash, OE, EUR, or
    // r for ř, while á stays. Others give one question mark, even the note, which takes two UTF-16
    // units. In the last row twenty Œ become forty letters, cut to the field's thirty: OE fifteen
    // times.
    const std::vector<Case> cases{
        {u"Édith Piaf — Œuvre"_s, u"Édith Piaf - OEuvre"_s},
        {u"L’été “chaud” … €"_s, u"L'été \"chaud\" ... EUR"_s},
        {u"Dvořák ł 🎵"_s, u"Dvorák ? ?"_s},
        {u"Œ"_s.repeated(20), u"OE"_s.repeated(15)},
    };
    for (const Case& c : cases) {
        const QString file = mp3();
        TagComponent tag;
        tag.setV1Title(c.text);
        tag.setV1Artist(c.text);
        tag.WriteID3v1(file);
        tag.ReadFile(file, true); // the save ends without an ID3v2 write
        const QString v1 = python(tagtest::kTagsAndV1Reader, {file}).split(u'\n').last();
        // The reader joins five fields with bars. Title and artist hold the text, and the three
        // bars at the end stand for three empty fields.
        EXPECT_EQ(v1, u"v1="_s + c.written + u"|"_s + c.written + u"|||"_s) << c.text.toStdString();
        QFile::remove(file);
    }
}

TEST_F(TagComponentTest, UrlOutsideLatin1IsWrittenPercentEncoded) {
    const QString file = mp3();
    TagComponent tag;
    // Œ does not exist in Latin-1, so the address is encoded as UTF-8 bytes and its é changes as
    // well, to %C3%A9. The WOAR address below has nothing beyond é, fits Latin-1 and is written as
    // it stands.
    tag.SetFrame(u"WXXX"_s, u"http://radio.example/émission/Œuvre"_s);
    tag.SetFrame(u"WOAR"_s, u"http://radio.example/été"_s);
    tag.WriteID3v2(file);
    const QMap<QString, QString> read = mutagenFrames(file);
    EXPECT_EQ(read.value(u"WXXX"_s), u"|http://radio.example/%C3%A9mission/%C5%92uvre"_s);
    EXPECT_EQ(read.value(u"WOAR"_s), u"http://radio.example/été"_s);
}

TEST_F(TagComponentTest, VariableRateFileShowsItsAverageRate) {
    const QString file = path(u"vbr.mp3"_s);
    // The option -q:a asks the encoder for a quality, not a fixed rate, so frames differ in rate
    // and the header of a single one would not give the average.
    tagtest::makeSound(file, {u"-c:a"_s, u"libmp3lame"_s, u"-q:a"_s, u"0"_s}, 5);
    TagComponent tag;
    tag.ReadFile(file, true);
    const tagtest::ToolRun probe =
        tagtest::runToolApart(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                                             u"format=bit_rate"_s, u"-of"_s, u"csv=p=0"_s, file});
    const double average = probe.out.trimmed().toDouble() / 1000;
    // Output that is not a number converts to 0, and the tolerance below would then be 0 too.
    // Stopping here shows that ffprobe failed, not the component.
    ASSERT_GT(average, 0);
    // A tenth is allowed either way, since the two programs may count tag bytes and frames
    // differently: an average of 240 accepts 216 to 264.
    EXPECT_NEAR(tag.BitRateText().toDouble(), average, average * 0.1);
}

// ---- Sizes read from a file -------------------------------------------------------------------

long statusKb(const char* field) {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field)) {
            // A line looks like the field's name, blanks, a number and kB. Cutting off the name
            // and trimming leaves the number first. The field is passed with its colon, and -1
            // stands for a missing file or field.
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')[0]
                .toLong();
        }
    }
    return -1;
}

TEST_F(TagComponentTest, AStatedTagSizeBeyondTheFileAllocatesNothingForIt) {
    const QString file = path(u"entete.mp3"_s);
    // Four size bytes of 7f are the largest size a tag can state, 268435455 bytes, in a file of
    // ten. The length is given explicitly because the bytes contain zeros, which would end a C
    // string.
    writeFile(file, QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10));
    // The address space limit holds for the whole process and the peak in VmHWM does not fall by
    // itself, so the measurement needs a child of its own.
    const int status = inChild([&] {
        const long vm = statusKb("VmSize:");
        // The cap is 700 MB, or 300 MB above what the child already uses if that is more, so
        // ordinary allocations still succeed. The kB figure is shifted by ten bits to give bytes.
        const rlim_t cap =
            std::max<rlim_t>(700UL << 20, static_cast<rlim_t>(vm + 300 * 1024) << 10);
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        const long before = statusKb("VmHWM:");
        TagComponent tag;
        // Either outcome of the two calls is accepted, success or a ControlError; the memory is
        // what counts. Three rounds make an allocation that is kept each time add up.
        for (int i = 0; i < 3; ++i) {
            try {
                tag.ReadFile(file, true);
            } catch (const ControlError&) {
            }
            try {
                tag.WriteID3v2(file);
            } catch (const ControlError&) {
            }
        }
        // The peak may grow by less than 50 MB, far below the 256 MB the header states. The code
        // 97 tells this failure from other ways the child may end.
        return statusKb("VmHWM:") - before < 50 * 1024 ? 0 : 97;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The attempted writes must leave the ten bytes as they were, since there is no sound behind
    // the header.
    EXPECT_EQ(tagtest::fileBytes(file), QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10));
}

} // namespace
