/*
 * Runs TagComponent on real sound files and compares what it leaves in them with what other
 * programs read there. In the writing tests, values set in the component's memory reach the file
 * through a write call; the file is then read by tools such as mutagen, id3v2 or eyeD3 and, in
 * several tests, by a second component that shares no memory with the first. Other tests go the
 * opposite way, with a foreign tool tagging the file and the component reading it. Failures are
 * checked by the number of the ControlError thrown, and the last tests compare the MPEG facts with
 * independently decoded header bytes.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>

#include <gtest/gtest.h>

#include "platform/controls/control_error.h"
#include "platform/tags/tag_component.h"
#include "tag_files.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::TagComponent;
using tagtest::python;

namespace {

// The helpers place files under the fixture's site root and turn outcomes into values that compare
// easily: a map of frames for a file, a number for an error.
class TagComponentTest : public testsupport::TestSiteFixture {
protected:
    // Builds the name only and creates nothing, so a test can also use it for a file that must not
    // exist.
    QString path(const QString& name) const { return site.root() + u"/"_s + name; }

    // Calling it twice with the same name in one test gives the same path, so a test needing two
    // sounds must name them apart.
    QString mp3(const QString& name = u"son.mp3"_s) {
        const QString p = path(name);
        tagtest::makeMp3(p);
        return p;
    }

    // Frame lines of mutagen's reading: "ID" -> text (the last one of an identifier).
    static QMap<QString, QString> mutagenFrames(const QString& file) {
        // A map keeps one entry for each identifier, so a frame written twice does not show in its
        // size.
        QMap<QString, QString> frames;
        for (const QString& line : python(tagtest::kMutagenReader, {file}).split(u'\n')) {
            // Only the first '=' separates, so "TIT2=a=b" gives "TIT2" and "a=b". A line without
            // one has index -1, for which left() and mid(0) both return the whole line, and it
            // lands in the map as its own key and value.
            const qsizetype eq = line.indexOf(u'=');
            frames.insert(line.left(eq), line.mid(eq + 1));
        }
        return frames;
    }

    // Gives 0 when the call throws nothing, so a test expecting 53 or 75 also fails on a call that
    // quietly succeeds. Only ControlError is caught; another exception leaves the helper and fails
    // the test.
    static int errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const ControlError& e) {
            // The number is what the tests hold on to; the message of the error is not compared.
            return e.number();
        }
        return 0;
    }
};

// The two texts differ where the frame has a field besides its text: the component gives "Divers"
// for TXXX, while mutagen's line also shows the empty description before the bar, "|Divers".
struct FrameCase {
    const char* id;
    QString text;
    QString mutagen; // what mutagen reads back
};

// One table drives the writing and both readings, so a frame added to it is checked everywhere,
// including in the count at the end.
TEST_F(TagComponentTest, FramesWrittenAsId3v23ReadBackByMutagenAndByTheComponent) {
    const QString file = mp3();
    // The owner is stored in the UFID frame beside the identifier. Mutagen's line shows both,
    // while GetFrame must give back the identifier alone.
    const QString owner = QString::fromLatin1(platform::tags::kUfidOwner);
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
    // A fresh component has nothing in memory, so its answers can only come from the file.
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
    // The extra one is the "version" entry: 20 cases make 21 entries. A frame the table does not
    // name would raise the count and fail here.
    EXPECT_EQ(read.size(), static_cast<qsizetype>(cases.size()) + 1);
}

// The date here has no time part, and the genre is a plain name that must not turn into a number
// in the file.
TEST_F(TagComponentTest, ShortDateGenreNameAndEmptyTextRemoval) {
    const QString file = mp3();
    TagComponent tag;
    tag.SetFrame(u"TDAT"_s, u"31/01/2024"_s);
    tag.SetFrame(u"TCON"_s, u"Speech"_s);
    tag.SetFrame(u"TIT2"_s, u"Titre"_s);
    tag.WriteID3v2(file);
    EXPECT_EQ(mutagenFrames(file).value(u"TDAT"_s), u"31/01/2024"_s);
    EXPECT_EQ(mutagenFrames(file).value(u"TCON"_s), u"Speech"_s);

    TagComponent again;
    again.ReadFile(file, true);
    // A null text takes the frame out of memory; the file changes only at the WriteID3v2 that
    // follows. ReadFile comes first so that the other frames, such as TDAT, are in memory and
    // survive the rewrite.
    again.SetFrame(u"TIT2"_s, QString());
    again.WriteID3v2(file);
    const QMap<QString, QString> read = mutagenFrames(file);
    EXPECT_FALSE(read.contains(u"TIT2"_s));
    EXPECT_EQ(read.value(u"TDAT"_s), u"31/01/2024"_s);
    EXPECT_EQ(again.GetFrame(u"TIT2"_s), QString());
}

// The texts must come back as stored: "(101)Speech" keeps its number and "3101" is not turned into
// a full date.
TEST_F(TagComponentTest, FramesOfAnotherTaggerReadAsTheFileHoldsThem) {
    const QString file = mp3();
    python(tagtest::kMutagenTagger,
           {file, uR"({"TCON": "(101)Speech", "TYER": "2024", "TDAT": "3101", "USER": "Libre",
                      "UFID": "id-7", "TXXX": "Info", "TIT2": "Été"})"_s});
    TagComponent tag;
    tag.ReadFile(file, true);
    EXPECT_EQ(tag.GetFrame(u"TCON"_s), u"(101)Speech"_s);
    EXPECT_EQ(tag.GetFrame(u"TYER"_s), u"2024"_s);
    EXPECT_EQ(tag.GetFrame(u"TDAT"_s), u"3101"_s);
    EXPECT_EQ(tag.GetFrame(u"USER"_s), u"Libre"_s);
    EXPECT_EQ(tag.GetFrame(u"UFID"_s), u"id-7"_s);
    EXPECT_EQ(tag.GetFrame(u"TXXX"_s), u"Info"_s);
    EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Été"_s);

    // Written back, the dates replace TagLib's upgraded date rather than doubling it.
    tag.SetFrame(u"TDAT"_s, u"01/02/2024"_s);
    // Only TDAT was set since the reading, so the TYER and TCON found afterwards show that frames
    // left alone are carried through the write.
    tag.WriteID3v2(file);
    const QMap<QString, QString> read = mutagenFrames(file);
    EXPECT_EQ(read.value(u"TDAT"_s), u"01/02/2024"_s);
    EXPECT_EQ(read.value(u"TYER"_s), u"2024"_s);
    EXPECT_EQ(read.value(u"TCON"_s), u"(101)Speech"_s);
    EXPECT_FALSE(read.contains(u"TDRC"_s));
}

// Encoding 3 is UTF-8, which ID3v2 has only from version 2.4 on, and encoding 0 is Latin-1. The Ω
// has no Latin-1 code and the é of "Zoé" is a single byte there, so a reader using one encoding
// for both frames would fail on one of them.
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
    // This frame stays in memory only: WriteID3v1 must not carry it into the file, which the check
    // of HasID3v2 below confirms.
    tag.SetFrame(u"TIT2"_s, u"Seulement v2"_s);
    tag.setV1Title(u"Titre v1"_s);
    tag.setV1Artist(u"Artiste v1"_s);
    tag.setV1Album(u"Album v1"_s);
    tag.setV1Year(u"2024"_s);
    tag.setV1FifthField(QString());
    tag.WriteID3v1(file);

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
    // An ID3v1 tag is the last 128 bytes of the file and starts with "TAG".
    const QByteArray last = tagtest::fileBytes(file).right(128);
    ASSERT_TRUE(last.startsWith("TAG"));
    // The comment starts after the marker, three fields of 30 bytes and the year: 3 + 30 + 30 + 30
    // + 4 = 97. Only 28 of its 30 bytes are compared, as ID3v1.1 uses the last two for a zero and
    // the track number.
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

    // With translate=False mutagen shows the frames as stored instead of converting them to their
    // ID3v2.4 forms. The length and first four bytes of each picture are printed to be matched
    // with the image file it came from.
    const QString lister = uR"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
for f in t.getall('APIC'): print('APIC', f.desc, f.mime, len(f.data), f.data[:4].hex())
for f in t.getall('COMM'): print('COMM', f.desc, f.text[0])
)"_s;
    const QString pngHead = QString::fromLatin1(tagtest::fileBytes(png).left(4).toHex());
    const QString jpgHead = QString::fromLatin1(tagtest::fileBytes(jpg).left(4).toHex());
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
    ASSERT_EQ(back.Pictures().Count(), 2);
    // Items are numbered from 1 in the order they were added, so 2 is the JPEG and 3, asked for
    // below, is past the end and raises 9.
    EXPECT_EQ(back.Pictures().Item(2).Description(), u"Photo é"_s);
    EXPECT_EQ(back.Pictures().Item(1).MimeType(), u"image/png"_s);
    EXPECT_EQ(back.Pictures().Item(1).Size(), QFileInfo(png).size());
    EXPECT_EQ(back.Pictures().Item(1).Image().size(), QSize(40, 30));
    ASSERT_EQ(back.Comments().Count(), 2);
    EXPECT_EQ(back.Comments().Item(1).Description(), u"Résumé"_s);
    EXPECT_EQ(back.Comments().Item(2).Text(), u"Deuxième"_s);
    EXPECT_EQ(errorOf([&] { back.Pictures().Item(3); }), 9);

    // The first picture but the second comment goes, so a removal that ignored its index and took
    // the same end of both lists would be noticed.
    back.Pictures().Remove(1);
    back.Comments().Remove(2);
    back.WriteID3v2(file);
    EXPECT_EQ(python(lister, {file}), u"APIC Photo é image/jpeg %1 %2\nCOMM Résumé Premier texte"_s
                                          .arg(QFileInfo(jpg).size())
                                          .arg(jpgHead));
}

// The ID3v1, APEv2 and ID3v2 tags are put in by other tools, so the removals face tags that the
// component did not write itself.
TEST_F(TagComponentTest, RemovalsLeaveNoTagInTheFileAndKeepTheMemory) {
    const QString file = mp3();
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

    // Checked after all three removals, so the test fixes their joint result and not which call
    // takes which tag.
    EXPECT_EQ(tagtest::tagKinds(file), QString());
    EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Titre"_s);
    // The memory written back restores the tag.
    tag.WriteID3v2(file);
    EXPECT_EQ(mutagenFrames(file).value(u"TIT2"_s), u"Titre"_s);
}

// The component holds both an ID3v2 frame and an ID3v1 title, so each write has something to put
// in the file and must still refuse.
TEST_F(TagComponentTest, FilesOtherThanMpegAudioKeepTheirBytesAndRaise75) {
    const std::vector<std::pair<QString, QStringList>> sounds{
        {u"son.ogg"_s, {u"-c:a"_s, u"libvorbis"_s}},
        {u"son.wav"_s, {u"-c:a"_s, u"pcm_s16le"_s}},
        {u"son.wma"_s, {u"-c:a"_s, u"wmav2"_s}},
    };
    for (const auto& [name, args] : sounds) {
        const QString file = path(name);
        tagtest::makeSound(file, args);
        const QByteArray before = tagtest::fileBytes(file);
        // Without this, a sound that could not be made would compare as empty with empty and pass.
        ASSERT_FALSE(before.isEmpty()) << name.toStdString();
        TagComponent tag;
        tag.SetFrame(u"TIT2"_s, u"Titre"_s);
        tag.setV1Title(u"Titre"_s);
        const std::vector<std::function<void()>> writes{
            [&] { tag.WriteID3v2(file); }, [&] { tag.WriteID3v1(file); },
            [&] { tag.RemoveTagsA(file); }, [&] { tag.RemoveTagsC(file); },
            [&] { tag.RemoveTagsB(file); }};
        for (const auto& write : writes) {
            EXPECT_EQ(errorOf(write), 75) << name.toStdString();
        }
        // Compared once after the five calls: a single byte changed by one of them fails the test.
        EXPECT_EQ(tagtest::fileBytes(file), before) << name.toStdString();
    }
}

// Each call goes through errorOf on its own, so one wrong number does not keep the others from
// being tried. Adding a picture from an absent image follows the same rule as the calls on an
// absent sound.
TEST_F(TagComponentTest, MissingFileRaises53) {
    TagComponent tag;
    const QString missing = path(u"absent.mp3"_s);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { tag.ReadFile(missing, true); }, [&] { tag.WriteID3v2(missing); },
             [&] { tag.WriteID3v1(missing); }, [&] { tag.RemoveTagsA(missing); },
             [&] { tag.Pictures().Add(missing, {}); }}) {
        EXPECT_EQ(errorOf(call), 53);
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
    // The sound is made of whole frames of 1152 samples, about 26 ms each, and the encoder adds
    // some padding, so one second cannot come back exact.
    EXPECT_NEAR(tag.Duration(), 1.0, 0.1);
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
    // Confirms through another reader that the file really has the rate asked of the encoder, so
    // that the 192 above is not judged on the component's word alone.
    const tagtest::ToolRun ffprobe = tagtest::runToolApart(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=sample_rate,bit_rate"_s,
                       u"-of"_s, u"csv=p=0"_s, mp2});
    EXPECT_EQ(ffprobe.out.trimmed(), u"44100,192000"_s);
}

TEST_F(TagComponentTest, NoMpegHeaderInBytesWithoutTwoFramesInARow) {
    // These four bytes form a valid header: MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding,
    // hence a frame of 417 bytes. The 604 bytes reach past that point, but offset 417 holds 'x'
    // and no second header, so the lone match must be taken for chance.
    QByteArray lone("\xFF\xFB\x90\x64", 4);
    lone.append(QByteArray(600, 'x'));
    EXPECT_FALSE(platform::tags::readMpegHeader(lone).valid);
    // Zeros hold no sync pattern at all, so the search must reach the end of the bytes and report
    // nothing valid.
    EXPECT_FALSE(platform::tags::readMpegHeader(QByteArray(4000, '\0')).valid);
}

} // namespace
