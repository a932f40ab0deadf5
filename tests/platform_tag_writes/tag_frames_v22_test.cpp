// An ID3v2.2 tag keeps its frames through a save: each frame that ID3v2.3 holds under another name
// is written there with its fields as they were (RVA as RVAD, TSI as TSIZ), also those TagLib
// drops, and the frames of podcast downloads (PCS as PCST, WFD as WFED...); a frame that no
// ID3v2.3 frame can hold (a name ID3v2.2 does not define, LNK, TDR) stops the save with 75 and
// leaves the file byte for byte.
#include <QFile>
#include <algorithm>
#include <set>

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

#include "id3v22_bytes.h"
#include "platform/controls/control_error.h"
#include "platform/tags/id3_frames.h"
#include "platform/tags/tag_component.h"
#include "tag_change.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::TagComponent;
using tagtest::fileBytes;
using tagtest::python;
using testsupport::id3v22Frame;

namespace {

// mutagen's reading, without its upgrades: the tag's version, then one line per frame (the
// volume adjustment's values, the texts), then the frames it does not know. mutagen takes WFED
// for a link, where TagLib and the podcast tools hold a text after a coding byte: its text is
// read from the frame's bytes; a WFED stored as a bare link is read as mutagen's link.
const QString kReader = uR"(
import sys
from mutagen.id3 import ID3, Frames
known = dict(Frames)
del known['WFED']
t = ID3(sys.argv[1], translate=False, known_frames=known)
print('version=%d.%d' % t.version[:2])
for f in t.values():
    if f.FrameID == 'RVAD': print('RVAD=' + ','.join(str(a) for a in f.adjustments))
    elif f.FrameID == 'APIC': print('APIC=' + f.desc + '|' + str(len(f.data)))
    elif f.FrameID == 'COMM': print('COMM=' + f.desc + '|' + '/'.join(f.text))
    elif f.FrameID == 'PCST': print('PCST=%d' % f.value)
    elif hasattr(f, 'text'): print(f.FrameID + '=' + '/'.join(str(x) for x in f.text))
for u in t.unknown_frames:
    if u[:4] == b'WFED' and u[10] == 0: print('WFED=' + u[11:].decode('latin-1'))
    elif u[:4] == b'WFED': print('WFED link=' + ID3(sys.argv[1]).getall('WFED')[0].url)
    else: print('unknown=' + u[:3].decode('latin-1'))
)"_s;

class TagFramesV22Test : public testsupport::TestSiteFixture {};

TEST_F(TagFramesV22Test, ASaveWithoutAnEditKeepsEveryFrameOrIsRefusedWith75) {
    const QString sound = site.root() + u"/audio.mp3"_s;
    tagtest::makeMp3(sound, 1);
    const QByteArray audio = fileBytes(sound);
    const QByteArray title = id3v22Frame("TT2", QByteArray("\x00Titre v22", 10));
    // Increment flags, 16 bits, right and left, then their peaks.
    const QByteArray rva =
        id3v22Frame("RVA", QByteArray("\x03\x10\x12\x34\x05\x06\x00\x10\x00\x20", 10));
    const QByteArray size = id3v22Frame("TSI", QByteArray("\x00"
                                                          "12345",
                                                          6));
    const QByteArray comment = id3v22Frame("COM", QByteArray("\x00"
                                                             "freNote\x00Un commentaire",
                                                             23));
    const QByteArray picture = id3v22Frame(
        "PIC", QByteArray("\x00JPG\x03Pochette\x00\xFF\xD8\xFF\xE0", 18) + QByteArray(1000, 'p'));
    // The frames of podcast downloads, as the producers' tools write them in an ID3v2.2 tag.
    auto text = [](const char* id, const QByteArray& value) {
        return id3v22Frame(id, QByteArray(1, '\0') + value);
    };
    const QStringList titled{u"version=2.3"_s, u"TIT2=Titre v22"_s};
    const struct Case {
        const char* name;
        QByteArray frames;
        bool refused;
        QStringList after; // mutagen's lines after the save, when it is not refused
    } kCases[] = {
        {"a recording date, which ID3v2.3 has no frame for",
         title + id3v22Frame("TDR", QByteArray("\x00"
                                               "2024-05-06",
                                               11)),
         true,
         {}},
        {"the podcast flag", title + id3v22Frame("PCS", QByteArray("\x00\x00\x00\x01", 4)), false,
         titled + QStringList{u"PCST=1"_s}},
        {"a podcast's description", title + text("TDS", "Le premier \xE9pisode"), false,
         titled + QStringList{u"TDES=Le premier \u00E9pisode"_s}},
        {"a podcast's identifier", title + text("TID", "https://exemple.org/ep/1"), false,
         titled + QStringList{u"TGID=https://exemple.org/ep/1"_s}},
        {"a podcast's feed", title + text("WFD", "https://exemple.org/flux.xml"), false,
         titled + QStringList{u"WFED=https://exemple.org/flux.xml"_s}},
        {"a podcast's category", title + text("TCT", "Actualit\xE9s"), false,
         titled + QStringList{u"TCAT=Actualit\u00E9s"_s}},
        {"a grouping", title + text("GP1", "Matinale"), false,
         titled + QStringList{u"GRP1=Matinale"_s}},
        {"a movement's name and number", title + text("MVN", "Allegro") + text("MVI", "2"), false,
         titled + QStringList{u"MVNM=Allegro"_s, u"MVIN=2"_s}},
        {"every podcast frame with RVA",
         title + rva + id3v22Frame("PCS", QByteArray("\x00\x00\x00\x01", 4)) +
             text("TDS", "Description") + text("TID", "id-1") + text("WFD", "https://f/") +
             text("TCT", "Culture"),
         false,
         titled + QStringList{u"RVAD=4660,1286,16,32"_s, u"PCST=1"_s, u"TDES=Description"_s,
                              u"TGID=id-1"_s, u"WFED=https://f/"_s, u"TCAT=Culture"_s}},
        {"a podcast's feed stored as a bare link, without a coding byte",
         title + id3v22Frame("WFD", "https://exemple.org/flux.xml"), false,
         titled + QStringList{u"WFED link=https://exemple.org/flux.xml"_s}},
        // TagLib reads TOA as TOAL, TXT as TOLY and TRD as a recording time: each is saved once,
        // in the frame that holds it in ID3v2.3, as mutagen reads the ID3v2.2 tag.
        {"an original artist and a lyricist",
         title + text("TOA", "Artiste d'origine") + text("TXT", "Parolier"), false,
         titled + QStringList{u"TOPE=Artiste d'origine"_s, u"TEXT=Parolier"_s}},
        {"the four original and lyricist frames, two of them alike",
         title + text("TOA", "Pareil") + text("TOT", "Pareil") + text("TXT", "Parolier") +
             text("TOL", "Parolier d'origine"),
         false,
         titled + QStringList{u"TOPE=Pareil"_s, u"TOAL=Pareil"_s, u"TEXT=Parolier"_s,
                              u"TOLY=Parolier d'origine"_s}},
        {"recording dates beside a year",
         title + text("TRD", "4-7 juin 2024") + text("TYE", "2024"), false,
         titled + QStringList{u"TRDA=4-7 juin 2024"_s, u"TYER=2024"_s}},
        {"recording dates alone", title + text("TRD", "2024"), false,
         titled + QStringList{u"TRDA=2024"_s}},
        {"RVA and an unknown XYZ", title + rva + id3v22Frame("XYZ", "hello"), true, {}},
        {"a link to another file",
         title + id3v22Frame("LNK", QByteArray("TT2http://a/\x00", 13)),
         true,
         {}},
        {"RVA",
         title + rva,
         false,
         {u"version=2.3"_s, u"TIT2=Titre v22"_s, u"RVAD=4660,1286,16,32"_s}},
        {"RVA, TSI, a comment and a picture",
         title + rva + size + comment + picture,
         false,
         {u"version=2.3"_s, u"TIT2=Titre v22"_s, u"RVAD=4660,1286,16,32"_s, u"TSIZ=12345"_s,
          u"COMM=Note|Un commentaire"_s, u"APIC=Pochette|1004"_s}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = site.root() + u"/v22.mp3"_s;
        tagtest::writeFile(file, testsupport::id3v22Tag(c.frames) + audio);
        const QByteArray before = fileBytes(file);
        EXPECT_TRUE(python(kReader, {file}).startsWith(u"version=2.2"_s));

        int number = 0;
        try {
            TagComponent tag;
            tag.ReadFile(file, true);
            EXPECT_EQ(tag.GetFrame(u"TIT2"_s), u"Titre v22"_s);
            tag.WriteID3v1(file);
            tag.WriteID3v2(file);
        } catch (const ControlError& e) {
            number = e.number();
        }
        if (c.refused) {
            EXPECT_EQ(number, 75);
            EXPECT_TRUE(fileBytes(file) == before);
            continue;
        }
        EXPECT_EQ(number, 0);
        QStringList lines = python(kReader, {file}).split(u'\n');
        std::sort(lines.begin() + 1, lines.end());
        QStringList expected = c.after;
        std::sort(expected.begin() + 1, expected.end());
        EXPECT_EQ(lines.join(u'\n'), expected.join(u'\n'));
        // The audio is untouched; eyeD3 and ffprobe read the title.
        EXPECT_TRUE(fileBytes(file).endsWith(audio));
        const tagtest::ToolRun eyed3 = tagtest::runToolApart(u"eyeD3"_s, {u"--no-color"_s, file});
        EXPECT_TRUE(eyed3.out.contains(u"title: Titre v22"_s)) << eyed3.out.toStdString();
        const tagtest::ToolRun ffprobe = tagtest::runToolApart(
            u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format_tags=title"_s,
                           u"-of"_s, u"default=nw=1:nk=1"_s, file});
        EXPECT_EQ(ffprobe.out.trimmed(), u"Titre v22"_s);
        // A second save finds the frames in their ID3v2.3 places and leaves them.
        const QByteArray saved = fileBytes(file);
        TagComponent again;
        again.ReadFile(file, true);
        again.WriteID3v2(file);
        EXPECT_TRUE(fileBytes(file) == saved);
    }
}

// TagLib itself, asked for every three-character name an ID3v2.2 frame may carry: each frame it
// writes back in an ID3v2.3 tag, a save keeps (it has an ID3v2.3 name), so no frame is refused
// that TagLib would keep, whatever TagLib learns to convert. PIC is kept apart, as a picture.
// Where TagLib's name is another frame's (TOA as TOAL, TXT as TOLY, TRD as TYER), the frame
// goes under its own name instead of TagLib's.
TEST(TagFramesV22Names, EveryFrameTagLibWritesBackHasItsId3v23Name) {
    auto writtenBack = [](const QByteArray& id, const QByteArray& fields) {
        const QByteArray frames =
            id3v22Frame("TT2", QByteArray("\x00Titre", 6)) + id3v22Frame(id, fields);
        const QByteArray sound = testsupport::id3v22Tag(frames) + QByteArray(1024, '\0');
        TagLib::ByteVector bytes(sound.constData(), static_cast<unsigned>(sound.size()));
        TagLib::ByteVectorStream stream(bytes);
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        const TagLib::ByteVector rendered = file.ID3v2Tag(true)->render(TagLib::ID3v2::v3);
        std::set<QByteArray> ids;
        for (const platform::tags::Id3Frame& f :
             platform::tags::parseId3Tag(QByteArray(rendered.data(), rendered.size())).frames) {
            if (f.id != "TIT2") {
                ids.insert(f.id);
            }
        }
        return ids;
    };
    // A text with a language, a description and a value, which every frame kind reads in its
    // way, and a link, which link frames need.
    const QByteArray contents[] = {QByteArray("\x00engvalue\x00value", 15), "http://a.b/c"};
    const QByteArray characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::set<QByteArray> kept;
    for (const char first : characters.first(26)) {
        for (const char second : characters) {
            for (const char third : characters) {
                const QByteArray id = QByteArray(1, first) + second + third;
                if (id == "TT2" || id == "PIC") {
                    continue;
                }
                for (const QByteArray& fields : contents) {
                    if (!writtenBack(id, fields).empty()) {
                        kept.insert(id);
                        EXPECT_FALSE(platform::tags::v23IdOfV22(id).isEmpty()) << id.constData();
                    }
                }
            }
        }
    }
    // The reading holds: TagLib writes back the frames of podcast downloads and the common ones,
    // not those without an ID3v2.3 form.
    for (const char* id : {"PCS", "TDS", "TID", "WFD", "TCT", "GP1", "MVN", "COM", "TAL", "WXX"}) {
        EXPECT_TRUE(kept.contains(id)) << id;
    }
    for (const char* id : {"TDR", "LNK", "CRM", "XYZ"}) {
        EXPECT_FALSE(kept.contains(id)) << id;
    }
}

} // namespace
