// An ID3v2.2 tag keeps its frames through a save: each frame that ID3v2.3 holds under another name
// is written there with its fields as they were (RVA as RVAD, TSI as TSIZ), also those TagLib
// drops; a frame that no ID3v2.3 frame can hold (a name ID3v2.2 does not define, LNK) stops the
// save with 75 and leaves the file byte for byte.
#include <QFile>
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/controls/control_error.h"
#include "platform/tags/tag_component.h"
#include "tag_change.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::TagComponent;
using tagtest::fileBytes;
using tagtest::python;

namespace {

QByteArray v22Frame(const QByteArray& id, const QByteArray& body) {
    QByteArray out = id;
    out.append(static_cast<char>(body.size() >> 16));
    out.append(static_cast<char>(body.size() >> 8));
    out.append(static_cast<char>(body.size()));
    return out + body;
}

// An ID3v2.2 tag of those frames with some padding, before the audio.
QByteArray v22File(const QByteArray& frames, const QByteArray& audio) {
    const QByteArray body = frames + QByteArray(256, '\0');
    const auto n = static_cast<unsigned>(body.size());
    QByteArray out("ID3\x02\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0}) {
        out.append(static_cast<char>((n >> shift) & 0x7F));
    }
    return out + body + audio;
}

// mutagen's reading, without its upgrades: the tag's version, then one line per frame (the
// volume adjustment's values, the texts), then the frames it does not know.
const QString kReader = uR"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
print('version=%d.%d' % t.version[:2])
for f in t.values():
    if f.FrameID == 'RVAD': print('RVAD=' + ','.join(str(a) for a in f.adjustments))
    elif f.FrameID == 'APIC': print('APIC=' + f.desc + '|' + str(len(f.data)))
    elif f.FrameID == 'COMM': print('COMM=' + f.desc + '|' + '/'.join(f.text))
    elif hasattr(f, 'text'): print(f.FrameID + '=' + '/'.join(str(x) for x in f.text))
for u in t.unknown_frames: print('unknown=' + u[:3].decode('latin-1'))
)"_s;

class TagFramesV22Test : public testsupport::TestSiteFixture {};

TEST_F(TagFramesV22Test, ASaveWithoutAnEditKeepsEveryFrameOrIsRefusedWith75) {
    const QString sound = site.root() + u"/audio.mp3"_s;
    tagtest::makeMp3(sound, 1);
    const QByteArray audio = fileBytes(sound);
    const QByteArray title = v22Frame("TT2", QByteArray("\x00Titre v22", 10));
    // Increment flags, 16 bits, right and left, then their peaks.
    const QByteArray rva =
        v22Frame("RVA", QByteArray("\x03\x10\x12\x34\x05\x06\x00\x10\x00\x20", 10));
    const QByteArray size = v22Frame("TSI", QByteArray("\x00"
                                                       "12345",
                                                       6));
    const QByteArray comment = v22Frame("COM", QByteArray("\x00"
                                                          "freNote\x00Un commentaire",
                                                          23));
    const QByteArray picture = v22Frame(
        "PIC", QByteArray("\x00JPG\x03Pochette\x00\xFF\xD8\xFF\xE0", 18) + QByteArray(1000, 'p'));
    const struct Case {
        const char* name;
        QByteArray frames;
        bool refused;
        QStringList after; // mutagen's lines after the save, when it is not refused
    } kCases[] = {
        {"RVA and an unknown XYZ", title + rva + v22Frame("XYZ", "hello"), true, {}},
        {"a link to another file",
         title + v22Frame("LNK", QByteArray("TT2http://a/\x00", 13)),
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
        tagtest::writeFile(file, v22File(c.frames, audio));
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

} // namespace
