// Tags made by hand with the codings other taggers use (extended headers, unsynchronisation,
// compressed, grouped and encrypted frames): what the component reads from them, and what a
// save leaves for the outside readers (mutagen, eyeD3, id3v2, ffprobe).
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/controls/control_error.h"
#include "platform/tags/tag_component.h"
#include "raised_by.h"
#include "tag_files.h"
#include "tags/tag_fields.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::ControlError;
using platform::tags::TagComponent;
using testsupport::refusedBy;

namespace {

// ---- A small builder of ID3v2 tags ------------------------------------------------------------

QByteArray bigEndian(uint32_t v) {
    QByteArray out;
    for (int shift : {24, 16, 8, 0}) {
        out.append(static_cast<char>((v >> shift) & 0xFF));
    }
    return out;
}

QByteArray syncSafe(uint32_t v) {
    QByteArray out;
    for (int shift : {21, 14, 7, 0}) {
        out.append(static_cast<char>((v >> shift) & 0x7F));
    }
    return out;
}

uint32_t crc32Of(const QByteArray& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A frame: `extras` are the bytes its format flags put before the data.
QByteArray frame(int version, const char* id, const QByteArray& data, unsigned char format = 0,
                 const QByteArray& extras = {}) {
    const auto size = static_cast<uint32_t>(extras.size() + data.size());
    QByteArray out(id, 4);
    out += version == 3 ? bigEndian(size) : syncSafe(size);
    out.append('\0');
    out.append(static_cast<char>(format));
    return out + extras + data;
}

QByteArray latin1Text(const QString& text) {
    return QByteArray(1, '\0') + text.toLatin1();
}

// An ID3v2.3 frame compressed with zlib (its extra bytes: the inflated size).
QByteArray compressedV23(const char* id, const QByteArray& data) {
    // qCompress gives the inflated size in four bytes, then the zlib stream: as ID3v2.3 wants.
    const QByteArray packed = qCompress(data);
    return frame(3, id, packed.mid(4), 0x80, packed.left(4));
}

// An ID3v2.4 frame compressed with zlib and its data length indicator (flags 0x09).
QByteArray compressedV24(const char* id, const QByteArray& data) {
    return frame(4, id, qCompress(data).mid(4), 0x09, syncSafe(static_cast<uint32_t>(data.size())));
}

// Inserts a zero after each 0xFF that a zero or a byte 0xE0 and over follows, and after a final
// 0xFF: the unsynchronisation scheme.
QByteArray unsynchronised(const QByteArray& data) {
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        const bool ff = static_cast<unsigned char>(data[i]) == 0xFF;
        const bool last = i + 1 == data.size();
        if (ff && (last || data[i + 1] == 0 ||
                   (static_cast<unsigned char>(data[i + 1]) & 0xE0) == 0xE0)) {
            out.append('\0');
        }
    }
    return out;
}

struct TagShape {
    int version = 3;
    int extendedHeader = 0; // 0, or its size: 6, or 10 with a CRC
    bool unsynchronised = false;
    // ID3v2.4 frame sizes written in plain bytes, as some taggers did.
    bool plainSizes = false;
};

// The ID3v2.4 frames with their sizes in plain bytes rather than synch-safe.
QByteArray withPlainSizes(QByteArray frames) {
    for (qsizetype at = 0; at + 10 <= frames.size();) {
        const auto* u = reinterpret_cast<const unsigned char*>(frames.constData() + at + 4);
        const uint32_t size =
            (uint32_t{u[0]} << 21) | (uint32_t{u[1]} << 14) | (uint32_t{u[2]} << 7) | u[3];
        frames.replace(at + 4, 4, bigEndian(size));
        at += 10 + size;
    }
    return frames;
}

QByteArray tagOf(const TagShape& shape, const QByteArray& frames) {
    constexpr int kPadding = 300;
    QByteArray body =
        (shape.plainSizes ? withPlainSizes(frames) : frames) + QByteArray(kPadding, '\0');
    unsigned char flags = 0;
    if (shape.extendedHeader != 0) {
        QByteArray extended;
        if (shape.version == 3) {
            const bool crc = shape.extendedHeader == 10;
            extended = bigEndian(static_cast<uint32_t>(shape.extendedHeader)) +
                       QByteArray(crc ? "\x80\x00" : "\x00\x00", 2) + bigEndian(kPadding);
            if (crc) {
                extended += bigEndian(crc32Of(frames));
            }
        } else {
            extended = syncSafe(6) + QByteArray("\x01\x00", 2);
        }
        body = extended + body;
        flags |= 0x40;
    }
    if (shape.unsynchronised) {
        body = unsynchronised(body);
        flags |= 0x80;
    }
    QByteArray out("ID3", 3);
    out.append(static_cast<char>(shape.version));
    out.append('\0');
    out.append(static_cast<char>(flags));
    return out + syncSafe(static_cast<uint32_t>(body.size())) + body;
}

// The cover: bytes with every value, 0xFF followed by zeros and by 0xE0 among them, so that an
// unsynchronised tag changes them.
QByteArray cover() {
    QByteArray data("\x89PNG\r\n\x1A\n", 8);
    for (int i = 0; i < 1500; ++i) {
        data.append(static_cast<char>((i * 7) % 256));
    }
    return data + QByteArray("\xFF\x00\xFF\xE0\xFF", 5);
}

// The frames that every fixture holds besides its title: the artist, the album, a cover, a
// comment, another tagger's private frame and described TXXX, and the year (TYER) if asked.
QByteArray commonFrames(int version, bool year) {
    QByteArray out = frame(version, "TPE1", latin1Text(u"Artiste"_s)) +
                     frame(version, "TALB", latin1Text(u"Album"_s));
    if (year) {
        out += frame(version, "TYER", latin1Text(u"2021"_s));
    }
    out +=
        frame(version, "APIC", QByteArray("\0image/png\0\x03", 12) + "Pochette" + '\0' + cover());
    out += frame(version, "COMM", QByteArray("\0fre", 4) + "Note" + '\0' + "Un commentaire");
    out += frame(version, "PRIV", QByteArray("autre.example") + '\0' + QByteArray("\x01\xFF\0", 3));
    out += frame(version, "TXXX", QByteArray(1, '\0') + "Autre" + '\0' + "Valeur");
    return out;
}

// ---- The outside readers --------------------------------------------------------------------

// Every frame as mutagen reads it (APIC by the MD5 of its data), and the identifiers of the
// frames it cannot read (their headers change with the tag's version).
const QString kMutagenFrames = uR"(
import sys, hashlib
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
for f in tag.values():
    if f.FrameID == 'APIC':
        print('APIC', f.desc, f.mime, f.type, hashlib.md5(f.data).hexdigest())
    else:
        print(f.HashKey, repr(f))
for u in tag.unknown_frames:
    print('unread', u[:4].decode('latin-1'))
)"_s;

struct ReaderView {
    QString reader;
    int code = 0;
    QStringList lines;
};

QStringList linesOf(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// What each reader shows of the file's tags, each reader's lines sorted: the save of an ID3v2.4
// tag writes its frames in TagLib's order.
std::vector<ReaderView> readersOf(const QString& file) {
    std::vector<ReaderView> views;
    const auto add = [&](const QString& reader, const tagtest::ToolRun& run, QStringList lines) {
        lines.replaceInStrings(file, u"<fichier>"_s);
        lines.sort();
        views.push_back({reader, run.code, lines});
    };
    const tagtest::ToolRun mutagen =
        tagtest::runToolApart(u"/usr/bin/python3"_s, {u"-c"_s, kMutagenFrames, file});
    add(u"mutagen"_s, mutagen, linesOf(mutagen.out));

    const tagtest::ToolRun eyed3 = tagtest::runToolApart(u"eyeD3"_s, {u"--no-color"_s, file});
    // From the first rule on: the lines before it give the file's size; the tag's version
    // is written anew as ID3v2.3.
    QStringList eyed3Lines = linesOf(eyed3.out);
    while (!eyed3Lines.isEmpty() && !eyed3Lines.first().startsWith(u"---"_s)) {
        eyed3Lines.removeFirst();
    }
    eyed3Lines.removeIf([](const QString& l) { return l.startsWith(u"ID3 v2."_s); });
    add(u"eyeD3"_s, eyed3, eyed3Lines);

    // id3v2 ends its line of a registration frame (ENCR, GRID) without a line break.
    const tagtest::ToolRun id3v2 = tagtest::runToolApart(u"id3v2"_s, {u"-l"_s, file});
    static const QRegularExpression kGlued(uR"((bytes)(?=[A-Z0-9]{4} \())"_s);
    add(u"id3v2"_s, id3v2, linesOf(QString(id3v2.out).replace(kGlued, u"\\1\n"_s)));

    const tagtest::ToolRun ffprobe = tagtest::runToolApart(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format_tags"_s, file});
    add(u"ffprobe"_s, ffprobe, linesOf(ffprobe.out));
    return views;
}

QString md5Of(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

class TagFramesTest : public testsupport::TestSiteFixture {
protected:
    QString path(const QString& name) const { return site.root() + u"/"_s + name; }

    // A file of the tag's bytes, then the audio of an MP3 made by ffmpeg, then an ID3v1 tag that
    // the component writes with the fixture's values (a save writes one).
    QString fileWith(const QString& name, const QByteArray& tag, const QString& title,
                     const QString& year = u"2021"_s) {
        if (m_audio.isEmpty()) {
            const QString plain = path(u"plain.mp3"_s);
            tagtest::makeMp3(plain);
            m_audio = tagtest::fileBytes(plain);
        }
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(tag + m_audio), tag.size() + m_audio.size());
        f.close();
        TagComponent v1;
        v1.setV1Title(title);
        v1.setV1Artist(u"Artiste"_s);
        v1.setV1Album(u"Album"_s);
        v1.setV1Year(year);
        v1.WriteID3v1(file);
        return file;
    }

    // The window's save: the fields read from the file, `edit` applied, written back.
    static tags::TagFields save(const QString& file,
                                const std::function<void(tags::TagFields&)>& edit) {
        TagComponent tag;
        tag.ReadFile(file, true);
        tags::TagFields fields =
            tags::fieldsOfFrames([&tag](const QString& id) { return tag.GetFrame(id); });
        const tags::TagFields read = fields;
        edit(fields);
        common::ErrorScope scope(u"test"_s);
        EXPECT_TRUE(tags::saveTag(
            scope, [&tag]() -> TagComponent& { return tag; }, file, fields));
        return read;
    }

private:
    QByteArray m_audio;
};

struct Fixture {
    const char* name;
    TagShape shape;
    QByteArray titleFrames; // the frames that carry the title, and any registration they need
    QString title;          // the title they hold
    QByteArray unreadable;  // the bytes of a frame that cannot be read, as an ID3v2.3 save keeps it
    // For an ID3v2.4 tag, the ID3v2.3 frames a save writes in place of the title frames.
    QByteArray v23TitleFrames = {};

    // The year its ID3v2.3 tags hold, which the ID3v1 tag of the file then holds too.
    QString year() const { return shape.version == 3 ? u"2021"_s : QString(); }

    QByteArray tag() const {
        return tagOf(shape, titleFrames + commonFrames(shape.version, shape.version == 3));
    }
    // What a correct reader of the tag reads, as the outside readers read it best: the same
    // ID3v2.3 frames without extended header and unsynchronisation (mutagen reads past an
    // unsynchronised ID3v2.3 tag with an extended header by that header's size, then leaves
    // the unsynchronisation in place: a cut cover and no later frame), or the ID3v2.3 forms of
    // an ID3v2.4 tag's frames (id3v2 finds no tag in those ID3v2.4 tags).
    QByteArray reference() const {
        const QByteArray frames = shape.version == 3 ? titleFrames : v23TitleFrames;
        return tagOf({3, 0, false}, frames + commonFrames(3, shape.version == 3));
    }
};

std::vector<Fixture> fixtures() {
    const QByteArray secret("\x13\x37 chiffre \xFF\x00", 12);
    const QByteArray encr3 = frame(3, "ENCR", QByteArray("http://chiffre.example\0\x80", 24));
    const QByteArray encr4 = frame(4, "ENCR", QByteArray("http://chiffre.example\0\x80", 24));
    const QByteArray grid3 = frame(3, "GRID", QByteArray("http://groupe.example\0\x81", 23));
    const QByteArray grid4 = frame(4, "GRID", QByteArray("http://groupe.example\0\x81", 23));
    const QByteArray title3 = frame(3, "TIT2", latin1Text(u"Titre"_s));
    const QByteArray title4 = frame(4, "TIT2", latin1Text(u"Titre"_s));
    const QByteArray compressedTitle = latin1Text(u"Titre comprimé"_s);
    // The encrypted subtitle as an ID3v2.3 tag holds it: method byte, then its data.
    const QByteArray encryptedSubtitle = frame(3, "TIT3", secret, 0x40, "\x80");
    const QString t = u"Titre"_s;
    return {
        {"v2.3, extended header of 6 bytes", {3, 6, false}, title3, t, {}},
        {"v2.3, extended header of 10 bytes with its CRC", {3, 10, false}, title3, t, {}},
        {"v2.3, extended header of 6 bytes, unsynchronised", {3, 6, true}, title3, t, {}},
        {"v2.3, extended header of 10 bytes, unsynchronised", {3, 10, true}, title3, t, {}},
        {"v2.4, extended header", {4, 6, false}, title4, t, {}, title3},
        {"v2.4, frame sizes in plain bytes", {4, 0, false, true}, title4, t, {}, title3},
        {"v2.3, compressed title and subtitle",
         {3, 0, false},
         compressedV23("TIT2", compressedTitle) +
             compressedV23("TIT3", latin1Text(u"Sous-titre comprimé"_s)),
         u"Titre comprimé"_s,
         {}},
        {"v2.4, compressed title",
         {4, 0, false},
         compressedV24("TIT2", compressedTitle),
         u"Titre comprimé"_s,
         {},
         frame(3, "TIT2", compressedTitle)},
        {"v2.3, grouped title",
         {3, 0, false},
         grid3 + frame(3, "TIT2", latin1Text(u"Titre groupe"_s), 0x20, "\x81"),
         u"Titre groupe"_s,
         {}},
        {"v2.4, grouped title",
         {4, 0, false},
         grid4 + frame(4, "TIT2", latin1Text(u"Titre groupe"_s), 0x40, "\x81"),
         u"Titre groupe"_s,
         {},
         grid3 + frame(3, "TIT2", latin1Text(u"Titre groupe"_s))},
        {"v2.3, encrypted subtitle",
         {3, 0, false},
         encr3 + title3 + encryptedSubtitle,
         t,
         encryptedSubtitle},
        {"v2.4, encrypted subtitle with its data length",
         {4, 0, false},
         encr4 + title4 + frame(4, "TIT3", secret, 0x05, QByteArray("\x80") + syncSafe(40)),
         t,
         encryptedSubtitle,
         encr3 + title3 + encryptedSubtitle},
    };
}

// Whether a reader's line shows the title (ID3v2 or ID3v1).
bool showsTitle(const QString& line, const QString& oldTitle, const QString& newTitle) {
    // id3v2 writes the ID3v1 title ("Title  :") in Latin-1, which reads back mangled.
    return line.contains(u"TIT2"_s) || line.startsWith(u"title:"_s) ||
           line.startsWith(u"Title  :"_s) || line.startsWith(u"TAG:title="_s) ||
           line.contains(oldTitle) || line.contains(newTitle);
}

TEST_F(TagFramesTest, TheWindowReadsTheTitleCoverAndCommentOfEveryCoding) {
    for (const Fixture& c : fixtures()) {
        SCOPED_TRACE(c.name);
        const QString file = fileWith(u"lu.mp3"_s, c.tag(), c.title, c.year());
        TagComponent tag;
        tag.ReadFile(file, true);
        EXPECT_EQ(tag.GetFrame(u"TIT2"_s), c.title);
        EXPECT_EQ(tag.GetFrame(u"TPE1"_s), u"Artiste"_s);
        EXPECT_EQ(tag.GetFrame(u"TALB"_s), u"Album"_s);
        // Another tagger's described TXXX is not the window's information field.
        EXPECT_EQ(tag.GetFrame(u"TXXX"_s), QString());
        ASSERT_EQ(tag.Pictures().Count(), 1);
        EXPECT_EQ(tag.Pictures().Item(1).data(), cover());
        EXPECT_EQ(tag.Pictures().Item(1).Description(), u"Pochette"_s);
        ASSERT_EQ(tag.Comments().Count(), 1);
        EXPECT_EQ(tag.Comments().Item(1).Text(), u"Un commentaire"_s);
        // An encrypted subtitle shows as none.
        if (!c.unreadable.isEmpty()) {
            EXPECT_EQ(tag.GetFrame(u"TIT3"_s), QString());
        }
    }
}

// Expects each reader to show what it showed before but for the lines of the title, and then the
// title `now` wherever the reader reads the file.
void expectSameButTheTitle(const std::vector<ReaderView>& before,
                           const std::vector<ReaderView>& after, const QString& was,
                           const QString& now) {
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].reader.toStdString());
        QStringList kept = before[i].lines;
        QStringList lines = after[i].lines;
        const auto title = [&](const QString& l) { return showsTitle(l, was, now); };
        kept.removeIf(title);
        lines.removeIf(title);
        // A reader that cannot read the file before (id3v2 on compressed frames) still cannot:
        // the compressed subtitle stays as it was.
        EXPECT_EQ(after[i].code, before[i].code);
        EXPECT_EQ(lines, kept);
        if (after[i].code == 0) {
            EXPECT_TRUE(after[i].lines.join(u'\n').contains(now));
        }
    }
    EXPECT_TRUE(after[0].lines.join(u'\n').contains(md5Of(cover())));
}

TEST_F(TagFramesTest, ASaveWithoutAnEditLeavesEveryReadersFramesAsTheyWere) {
    for (const Fixture& c : fixtures()) {
        SCOPED_TRACE(c.name);
        const QString file = fileWith(u"sans_modif.mp3"_s, c.tag(), c.title, c.year());
        const QByteArray bytes = tagtest::fileBytes(file);
        // An ID3v2.4 tag is written in its ID3v2.3 forms: the readers then show what they show
        // of those.
        const std::vector<ReaderView> before = readersOf(
            c.shape.version == 3 ? file
                                 : fileWith(u"reference.mp3"_s, c.reference(), c.title, c.year()));
        save(file, [](tags::TagFields&) {});
        if (c.shape.version == 3) {
            // The tags' bytes are the file's own: nothing held differs from what it read.
            EXPECT_EQ(tagtest::fileBytes(file), bytes);
        }
        const std::vector<ReaderView> after = readersOf(file);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].reader.toStdString());
            EXPECT_EQ(after[i].code, before[i].code);
            EXPECT_EQ(after[i].lines, before[i].lines);
        }
        if (c.shape.version == 4) {
            // mutagen reads the cover's very bytes.
            EXPECT_TRUE(after[0].lines.join(u'\n').contains(md5Of(cover())));
        }
        if (!c.unreadable.isEmpty()) {
            EXPECT_TRUE(tagtest::fileBytes(file).contains(c.unreadable));
        }
    }
}

TEST_F(TagFramesTest, ASaveWithATitleEditChangesTheTitleOnly) {
    const QString newTitle = u"Nouveau titre"_s;
    for (const Fixture& c : fixtures()) {
        SCOPED_TRACE(c.name);
        const std::vector<ReaderView> before =
            readersOf(fileWith(u"reference.mp3"_s, c.reference(), c.title, c.year()));
        const QString file = fileWith(u"titre.mp3"_s, c.tag(), c.title, c.year());
        const tags::TagFields read =
            save(file, [&](tags::TagFields& fields) { fields.title = newTitle; });
        expectSameButTheTitle(before, readersOf(file), c.title, newTitle);
        // The component reads the new title and every other field as before.
        TagComponent tag;
        tag.ReadFile(file, true);
        tags::TagFields now =
            tags::fieldsOfFrames([&tag](const QString& id) { return tag.GetFrame(id); });
        EXPECT_EQ(now.title, newTitle);
        now.title = read.title;
        EXPECT_EQ(now, read);
        ASSERT_EQ(tag.Pictures().Count(), 1);
        EXPECT_EQ(tag.Pictures().Item(1).data(), cover());
        if (!c.unreadable.isEmpty()) {
            EXPECT_TRUE(tagtest::fileBytes(file).contains(c.unreadable));
        }
    }
}

TEST_F(TagFramesTest, AnUnreadableFrameGivesWayOnlyToAValueTheUserWrote) {
    const QByteArray encrypted = frame(3, "TIT2", QByteArray("\x55\x66 secret", 9), 0x40, "\x80");
    const QByteArray tag =
        tagOf({3, 0, false}, frame(3, "ENCR", QByteArray("http://chiffre.example\0\x80", 24)) +
                                 encrypted + commonFrames(3, true));
    struct Case {
        const char* name;
        QString title; // the window's title when saved
        bool kept;     // whether the encrypted title is still in the file
    };
    const std::vector<Case> cases{{"title left empty", {}, true},
                                  {"title written", u"Titre écrit"_s, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fileWith(u"chiffre.mp3"_s, tag, {});
        save(file, [&](tags::TagFields& fields) {
            EXPECT_EQ(fields.title, QString());
            fields.title = c.title;
        });
        EXPECT_EQ(tagtest::fileBytes(file).contains(encrypted), c.kept);
        const QString frames = tagtest::python(kMutagenFrames, {file});
        EXPECT_EQ(frames.contains(u"unread"_s), c.kept) << frames.toStdString();
        EXPECT_EQ(frames.contains(u"\nTIT2 "_s), !c.kept) << frames.toStdString();
        if (!c.kept) {
            EXPECT_TRUE(frames.contains(c.title)) << frames.toStdString();
        }
    }
}

TEST_F(TagFramesTest, FramesThatCannotBeKeptStopTheSaveAndLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        QByteArray tag;
    };
    // An ID3v2.2 tag flagged compressed: no frame of it can be told apart.
    QByteArray v22("ID3\x02\x00\x40", 6);
    const QByteArray v22Body = QByteArray("TT2\x00\x00\x06\x00Titre", 12) + QByteArray(100, '\0');
    v22 += syncSafe(static_cast<uint32_t>(v22Body.size())) + v22Body;
    const std::vector<Case> cases{
        {"v2.2, compressed", v22},
        // Compressed and encrypted, without the data length that an ID3v2.3 header needs.
        {"v2.4, compressed frame without its length",
         tagOf({4, 0, false}, frame(4, "TIT2", latin1Text(u"Titre"_s)) +
                                  frame(4, "PRIV", QByteArray("\x12\x34", 2), 0x0C, "\x80"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fileWith(u"refus.mp3"_s, c.tag, u"Titre"_s);
        const QByteArray before = tagtest::fileBytes(file);
        TagComponent tag;
        tag.ReadFile(file, true);
        tag.SetFrame(u"TIT2"_s, u"Autre titre"_s);
        EXPECT_EQ(refusedBy([&] { tag.WriteID3v2(file); }), 75);
        EXPECT_EQ(tagtest::fileBytes(file), before);
    }
}

TEST_F(TagFramesTest, MpegAudioAfterZerosIsTaggedAndAProgramStreamAfterThemIsNot) {
    struct Case {
        const char* name;
        QStringList args; // ffmpeg's codec and container
        bool tagged;
    };
    const std::vector<Case> cases{
        {"MP3", {u"-c:a"_s, u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s, u"-f"_s, u"mp3"_s}, true},
        {"MPEG program stream of Layer II", {u"-c:a"_s, u"mp2"_s, u"-f"_s, u"mpeg"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString made = path(u"fait.mp3"_s);
        tagtest::makeSound(made, c.args);
        const QString file = path(u"zeros.mp3"_s);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = QByteArray(2048, '\0') + tagtest::fileBytes(made);
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        TagComponent tag;
        tag.SetFrame(u"TIT2"_s, u"Titre"_s);
        EXPECT_EQ(refusedBy([&] { tag.WriteID3v2(file); }), c.tagged ? 0 : 75);
        if (c.tagged) {
            EXPECT_EQ(tagtest::python(tagtest::kMutagenReader, {file}).split(u'\n').first(),
                      u"TIT2=Titre"_s);
        } else {
            EXPECT_EQ(tagtest::fileBytes(file), bytes);
        }
    }
}

} // namespace
