/*
 * Builds ASF files byte by byte, checks what Cls_WMATag reads from them, and compares its reading
 * of a file made by ffmpeg with those of ffprobe and mutagen. The builders nest: le and guid give
 * the primitives, field and descriptors the payloads, object puts a GUID and a size before a
 * payload, and header puts a count before the objects. The fixture writes the bytes under the test
 * site and reads them while a watchdog runs, so a walk without end aborts the binary. Sizes and
 * counts can be forged apart from the bytes they describe, which is how the crafted files are
 * made.
 */
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "tag_files.h"
#include "tags/cls_wma_tag.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

// Reaches the reader's private GUID text.
struct WmaTagProbe {
    // The span has a fixed extent of 16 and does not check it, so `b` must hold at least 16 bytes.
    // It views them without a copy, so `b` must also outlive the call.
    static QString guid(Cls_WMATag& tag, const QByteArray& b) {
        return tag.ByteArrayToGUID(
            std::span<const std::byte, 16>(reinterpret_cast<const std::byte*>(b.constData()), 16));
    }
};

namespace {

// Upper case and without braces: the tests compare this text directly with the reader's, and
// QUuid::fromString takes it in this form too.
const QString kHeader = u"75B22630-668E-11CF-A6D9-00AA0062CE6C"_s;
const QString kContent = u"75B22633-668E-11CF-A6D9-00AA0062CE6C"_s;
const QString kExtended = u"D2D0A440-E307-11D2-97F0-00A0C95EA850"_s;
// The ASF File Properties Object: an object of another kind, passed over.
const QString kFileProperties = u"8CABDCA1-A947-11CF-8EE4-00C00C205365"_s;

// Gives the low `width` bytes of `v`, lowest first: le(300, 2) is 2C 01. Higher bytes are dropped
// silently, so a length that does not fit its width would wrap.
QByteArray le(uint64_t v, int width) {
    QByteArray b;
    for (int i = 0; i < width; ++i) {
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    return b;
}

QByteArray guid(const QString& text) {
    // The first three groups are stored little-endian, the last eight bytes as written.
    const QByteArray b = QUuid::fromString(text).toRfc4122();
    QByteArray out;
    // Reverses the groups of 4, 2 and 2 bytes and copies the rest: 75B22630-668E-11CF is stored as
    // 30 26 B2 75 8E 66 CF 11.
    for (const int i : {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15}) {
        out.append(b[i]);
    }
    return out;
}

// A text field: UTF-16LE and its two-byte terminator.
QByteArray field(const QString& text) {
    // size() counts UTF-16 units, hence the doubling: "Titre" gives 10 bytes, 12 with the
    // terminator. An empty text still gives the two terminator bytes, while an empty QByteArray
    // passed to content() means a field of length 0.
    QByteArray b(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b + QByteArray(2, '\0');
}

// An object: GUID, size over the whole object (unless `size` says otherwise), then the body.
QByteArray object(const QString& id, const QByteArray& body, std::optional<uint64_t> size = {}) {
    // The 24 is the object's own head, 16 bytes of GUID and 8 of size: a body of 80 bytes is
    // declared as 104. A given `size` changes only the declared number, never the bytes that
    // follow.
    return guid(id) + le(size.value_or(24 + static_cast<uint64_t>(body.size())), 8) + body;
}

// Five 16-bit byte lengths come first, then the texts in the same order; the last three are 0, so
// only title and author follow. The parameters are raw bytes and not text so that a case can give
// a field an odd or truncated length.
QByteArray content(const QByteArray& title, const QByteArray& author) {
    return object(kContent, le(static_cast<uint64_t>(title.size()), 2) +
                                le(static_cast<uint64_t>(author.size()), 2) + le(0, 2) + le(0, 2) +
                                le(0, 2) + title + author);
}

struct Descriptor {
    QString name;
    // 0 marks a UTF-16 text. The cases below expect entries of this type alone to be kept, the
    // others only to be stepped over.
    uint16_t type = 0;
    QByteArray value;
};

// Each entry is name length, name, type, value length, value, with both lengths in bytes. The name
// "n" therefore counts 4, terminator included.
QByteArray descriptors(const std::vector<Descriptor>& list) {
    QByteArray b;
    for (const Descriptor& d : list) {
        const QByteArray name = field(d.name);
        b += le(static_cast<uint64_t>(name.size()), 2) + name + le(d.type, 2) +
             le(static_cast<uint64_t>(d.value.size()), 2) + d.value;
    }
    return b;
}

QByteArray extended(const std::vector<Descriptor>& list) {
    // The count field has 16 bits, so lists up to 65535 entries are described correctly.
    return object(kExtended, le(list.size(), 2) + descriptors(list));
}

// The Header Object head: GUID, size, number of header objects, two reserved bytes.
QByteArray header(int64_t count, const QByteArray& objects) {
    // The 30 is the head itself: 16 + 8 + 4 + 2. `count` is independent of `objects` so that a
    // test can declare more or fewer than there are; -1 is written as FF FF FF FF.
    return guid(kHeader) + le(30 + static_cast<uint64_t>(objects.size()), 8) +
           le(static_cast<uint64_t>(count), 4) + QByteArray("\x01\x02", 2) + objects;
}

// The truthful form: the declared count is the number of objects given.
QByteArray header(const std::vector<QByteArray>& objects) {
    QByteArray all;
    for (const QByteArray& o : objects) {
        all += o;
    }
    return header(static_cast<int64_t>(objects.size()), all);
}

// Aborts the test binary when a read runs longer than two minutes: a walk that loops fails the
// test instead of hanging it, while a long walk on a loaded machine (seconds) still ends.
class Watchdog {
public:
    Watchdog()
        : m_thread([this] {
            std::unique_lock lock(m_mutex);
            // The predicate is looked at before the first wait and after each wake-up, so a read
            // that ends before this thread waits is not missed and a spurious wake-up ends
            // nothing. The result is false only when the time ran out with m_over still unset.
            if (!m_done.wait_for(lock, std::chrono::seconds(120), [this] { return m_over; })) {
                std::fprintf(stderr, "ReadWMATags did not return within 120 s\n");
                // A thread caught in a loop cannot be stopped from outside, so the whole process
                // has to end.
                std::abort();
            }
        }) {}
    ~Watchdog() {
        {
            // Set under the mutex, the flag cannot change between the thread's look at it and its
            // going to sleep, which would lose the notification. The inner block frees the mutex
            // before the notification, so the woken thread can take it at once.
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        // Destroying a std::thread that is still joinable terminates the program, and the thread
        // uses the other members until it ends.
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    // Must stay the last member: members are initialised in declaration order, and the thread uses
    // the three above as soon as it starts.
    std::thread m_thread;
};

class ClsWMATagTest : public testsupport::TestSiteFixture {
protected:
    // WriteOnly truncates, so cases can reuse one name. The file is closed when `f` goes out of
    // scope, which puts the bytes on disk before the reader opens it.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = site.root() + u"/"_s + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    bool read(Cls_WMATag& tag, const QString& path) {
        tag.setFilename(path);
        // Needs a name: an unnamed temporary would be destroyed at the end of this statement,
        // before the read. As a local it lives until the result is computed.
        const Watchdog watchdog;
        return tag.ReadWMATags();
    }
};

TEST(ClsWMATagGuid, TextOfTheHeaderObjectBytes) {
    Cls_WMATag tag;
    // Written out by hand in stored order, so this check does not depend on the guid() helper, as
    // the second one does.
    const QByteArray bytes = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
    EXPECT_EQ(WmaTagProbe::guid(tag, bytes), kHeader);
    // The buffer is emptied after each GUID: a second one is not appended to the first.
    EXPECT_EQ(WmaTagProbe::guid(tag, guid(kExtended)), kExtended);
}

TEST(ClsWMATagNew, EmptyUntilRead) {
    Cls_WMATag tag;
    EXPECT_EQ(tag.Filename(), QString());
    EXPECT_EQ(tag.TagCount(), 0);
    EXPECT_TRUE(tag.TagDescriptors().isEmpty());
    EXPECT_EQ(tag.TagByDescriptor(u"WM/Title"_s), QString());
    EXPECT_FALSE(tag.ReadWMATags());
}

// `names` lists the expected entries in file order, duplicates included. `values` pairs a name to
// look up with the text expected, and may hold absent names; QString() compares equal to an empty
// text, so it serves for both absent and empty.
struct BuiltCase {
    const char* name;
    QByteArray bytes;
    bool found;
    QStringList names;
    std::vector<std::pair<QString, QString>> values;
};

TEST_F(ClsWMATagTest, FilesBuiltByteByByte) {
    const QByteArray titled = header({content(field(u"Titre"_s), field(u"Auteur"_s))});
    // The cases fix the reader's limits: a header starting at offset 1999 is found, one at 2000 is
    // not. A title of length 0 gives no entry, but one of length 1 gives an entry with an empty
    // text, and the author after it is still read from the right place. In a 7-byte title the odd
    // last byte is ignored. Lookups disregard case, and of two entries with one name the later
    // wins.
    const std::vector<BuiltCase> cases{
        {"header at 0",
         titled,
         true,
         {u"WM/Title"_s, u"WM/Artist"_s},
         {{u"WM/Title"_s, u"Titre"_s}, {u"WM/Artist"_s, u"Auteur"_s}}},
        {"header at 1999",
         QByteArray(1999, 'x') + titled,
         true,
         {u"WM/Title"_s, u"WM/Artist"_s},
         {{u"WM/Title"_s, u"Titre"_s}}},
        {"header at 2000", QByteArray(2000, 'x') + titled, false, {}, {}},
        {"empty title and an author",
         header({content({}, field(u"Zoé"_s))}),
         true,
         {u"WM/Artist"_s},
         {{u"WM/Artist"_s, u"Zoé"_s}, {u"WM/Title"_s, QString()}}},
        {"title of length 2",
         header({content(field({}), {})}),
         true,
         {u"WM/Title"_s},
         {{u"WM/Title"_s, QString()}}},
        {"title of odd length",
         header({content(field(u"Ab"_s) + 'z', {})}),
         true,
         {u"WM/Title"_s},
         {{u"WM/Title"_s, u"Ab"_s}}},
        {"title of length 1, then the author",
         header({content("z", field(u"Auteur"_s))}),
         true,
         {u"WM/Title"_s, u"WM/Artist"_s},
         {{u"WM/Title"_s, QString()}, {u"WM/Artist"_s, u"Auteur"_s}}},
        {"a 32-bit number then a string",
         header({extended(
             {{u"WM/TrackNumber"_s, 3, le(7, 4)}, {u"WM/AlbumTitle"_s, 0, field(u"Album"_s)}})}),
         true,
         {u"WM/AlbumTitle"_s},
         {{u"WM/AlbumTitle"_s, u"Album"_s}}},
        {"every other data type read past",
         header({extended({{u"a"_s, 1, "xyz"},
                           {u"b"_s, 2, le(1, 4)},
                           {u"c"_s, 4, le(9, 8)},
                           {u"d"_s, 5, le(9, 2)},
                           {u"e"_s, 0, field(u"E"_s)}})}),
         true,
         {u"e"_s},
         {{u"E"_s, u"E"_s}}},
        {"two entries of one name, and a lookup by case",
         header({content(field(u"Premier"_s), {}),
                 extended({{u"WM/Title"_s, 0, field(u"Second"_s)}})}),
         true,
         {u"WM/Title"_s, u"WM/Title"_s},
         {{u"wm/title"_s, u"Second"_s}, {u"WM/TITLE"_s, u"Second"_s}, {u"WM/Genre"_s, QString()}}},
        {"objects of other kinds passed over",
         header({object(kFileProperties, QByteArray(80, '\x07')), content(field(u"T"_s), {})}),
         true,
         {u"WM/Title"_s},
         {{u"WM/Title"_s, u"T"_s}}},
        {"no header objects", header(0, content(field(u"T"_s), {})), true, {}, {}},
        {"a negative number of header objects",
         header(-1, content(field(u"T"_s), {})),
         true,
         {},
         {}},
        {"not ASF", QByteArray(5000, '\0'), false, {}, {}},
        {"shorter than a head", guid(kHeader), false, {}, {}},
    };
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so nothing read from the previous file can satisfy the
        // checks.
        Cls_WMATag tag;
        EXPECT_EQ(read(tag, write(u"built.wma"_s, c.bytes)), c.found);
        EXPECT_EQ(tag.TagDescriptors(), c.names);
        EXPECT_EQ(tag.TagCount(), c.names.size());
        for (const auto& [name, value] : c.values) {
            EXPECT_EQ(tag.TagByDescriptor(name), value) << name.toStdString();
        }
    }
}

// Files made to trap the walk: each read returns at once, True, with what it read before.
TEST_F(ClsWMATagTest, CraftedFilesStopTheWalkAndKeepWhatWasRead) {
    // "Avant" stands before the trap and must survive; "Jamais" stands behind it and must not be
    // reached.
    const QByteArray first = content(field(u"Avant"_s), {});
    const QByteArray after = content(field(u"Jamais"_s), {});
    // The middle object really takes 64 bytes, 24 + 40, whatever size it declares. A size of 0
    // would bring a naive walk back to the same object; taken as signed 64-bit numbers, 2^63 is
    // negative and 2^64 - 1 is -1, which would move it backwards.
    const auto sized = [&](uint64_t size) {
        return first + object(kFileProperties, QByteArray(40, '\0'), size) + after;
    };
    // Declares 65535 bytes of name where 4 follow.
    const QByteArray bigName = le(0xFFFF, 2) + field(u"n"_s);
    // The 400 zero bytes at the end of the last two cases keep the declared 200-byte value and
    // 300-byte title inside the file. What they overrun is their object, so a check against the
    // end of the file alone would let them through.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"object size 0", header(3, sized(0))},
        {"object size 10", header(3, sized(10))},
        {"object size beyond the end", header(3, sized(1'000'000))},
        {"object size of 2^63", header(3, sized(uint64_t{1} << 63))},
        {"object size of 2^64 - 1", header(3, sized(~uint64_t{0}))},
        {"2147483647 header objects", header(2147483647, first)},
        {"65535 descriptors at the end",
         header(2,
                first + object(kExtended, le(0xFFFF, 2) + descriptors({{u"x"_s, 3, le(1, 4)}})))},
        {"a name length of 65535 at the end",
         header(2, first + object(kExtended, le(1, 2) + bigName))},
        {"a value running past its object",
         header(2, first +
                       object(kExtended, le(1, 2) + le(4, 2) + field(u"n"_s) + le(0, 2) +
                                             le(200, 2) + field(u"v"_s)) +
                       QByteArray(400, '\0'))},
        {"a title running past its object",
         header(2, first + object(kContent, le(300, 2) + QByteArray(8, '\0') + field(u"T"_s)) +
                       QByteArray(400, '\0'))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Cls_WMATag tag;
        EXPECT_TRUE(read(tag, write(u"crafted.wma"_s, bytes)));
        EXPECT_EQ(tag.TagDescriptors(), QStringList{u"WM/Title"_s});
        EXPECT_EQ(tag.TagByDescriptor(u"WM/Title"_s), u"Avant"_s);
    }
}

TEST_F(ClsWMATagTest, KeepsAtMost32767Entries) {
    // 40000 fits the unsigned 16-bit count but exceeds the limit on entries; taken as a signed
    // number it would be -25536.
    std::vector<Descriptor> list(40000, Descriptor{u"k"_s, 0, field(u"v"_s)});
    // Since the last entry of a name wins a lookup, finding "v" and not "dernier" shows that it is
    // the entries past the limit that are dropped.
    list.back().value = field(u"dernier"_s);
    Cls_WMATag tag;
    EXPECT_TRUE(
        read(tag, write(u"many.wma"_s,
                        header({object(kExtended, le(list.size(), 2) + descriptors(list))}))));
    EXPECT_EQ(tag.TagCount(), Cls_WMATag::kMaxEntries);
    EXPECT_EQ(tag.TagDescriptors().size(), Cls_WMATag::kMaxEntries);
    EXPECT_EQ(tag.TagByDescriptor(u"k"_s), u"v"_s);
}

TEST_F(ClsWMATagTest, EachReadStartsAgainAndBadNamesKeepOrClear) {
    Cls_WMATag tag;
    // Two files without a common name: anything of the first left after the second read would show
    // in the list or in the title lookup.
    ASSERT_TRUE(read(tag, write(u"a.wma"_s, header({content(field(u"A"_s), field(u"B"_s))}))));
    ASSERT_TRUE(read(tag, write(u"b.wma"_s, header({extended({{u"Seul"_s, 0, field(u"S"_s)}})}))));
    EXPECT_EQ(tag.TagDescriptors(), QStringList{u"Seul"_s});
    EXPECT_EQ(tag.TagByDescriptor(u"WM/Title"_s), QString());

    // An empty name reads nothing and keeps the entries.
    tag.setFilename(QString());
    EXPECT_FALSE(tag.ReadWMATags());
    EXPECT_EQ(tag.TagDescriptors(), QStringList{u"Seul"_s});

    // A missing file gives False, no entries, and is not created.
    const QString missing = site.root() + u"/absent.wma"_s;
    EXPECT_FALSE(read(tag, missing));
    EXPECT_EQ(tag.TagCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(ClsWMATagTest, ReadsWhatFfmpegWrites) {
    const QString path = site.root() + u"/son.wma"_s;
    tagtest::makeSound(path,
                       {u"-c:a"_s, u"wmav2"_s, u"-metadata"_s, u"title=Titre é"_s, u"-metadata"_s,
                        u"artist=Auteur"_s, u"-metadata"_s, u"album=Album"_s});
    Cls_WMATag tag;
    ASSERT_TRUE(read(tag, path));
    // WM/Title and WM/Artist are the names the reader gives to the content object's two fields;
    // the rest are extended descriptors under the names ffmpeg wrote. Title and author therefore
    // appear twice, and the exact list depends on the ffmpeg in use.
    EXPECT_EQ(tag.TagDescriptors(),
              (QStringList{u"WM/Title"_s, u"WM/Artist"_s, u"title"_s, u"Author"_s,
                           u"WM/AlbumTitle"_s, u"WM/EncodingSettings"_s}));

    // The outside readers' values of the same file.
    const tagtest::ToolRun probe =
        tagtest::runToolApart(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                                             u"format_tags"_s, u"-of"_s, u"json"_s, path});
    ASSERT_EQ(probe.code, 0) << probe.err.toStdString();
    // A missing key gives an undefined value whose toString() is empty, so a tag ffprobe does not
    // report fails its comparison below instead of stopping the test here.
    const QJsonObject tags = QJsonDocument::fromJson(probe.out.toUtf8())
                                 .object()[u"format"_s]
                                 .toObject()[u"tags"_s]
                                 .toObject();
    const QString mutagen = tagtest::python(uR"(
import sys
from mutagen.asf import ASF
t = ASF(sys.argv[1]).tags
print('|'.join(str(t[k][0]) for k in ('Title', 'Author', 'WM/AlbumTitle')))
)"_s,
                                            {path});
    const QStringList byMutagen = mutagen.split(u'|');
    // Must hold before the indexing below. The split works only while none of the three values
    // contains a '|'.
    ASSERT_EQ(byMutagen.size(), 3);
    EXPECT_EQ(tag.TagByDescriptor(u"wm/title"_s), u"Titre é"_s);
    EXPECT_EQ(tag.TagByDescriptor(u"wm/title"_s), tags[u"title"_s].toString());
    EXPECT_EQ(tag.TagByDescriptor(u"wm/title"_s), byMutagen[0]);
    EXPECT_EQ(tag.TagByDescriptor(u"WM/Artist"_s), u"Auteur"_s);
    EXPECT_EQ(tag.TagByDescriptor(u"WM/Artist"_s), tags[u"artist"_s].toString());
    EXPECT_EQ(tag.TagByDescriptor(u"WM/Artist"_s), byMutagen[1]);
    EXPECT_EQ(tag.TagByDescriptor(u"WM/AlbumTitle"_s), u"Album"_s);
    EXPECT_EQ(tag.TagByDescriptor(u"WM/AlbumTitle"_s), tags[u"album"_s].toString());
    EXPECT_EQ(tag.TagByDescriptor(u"WM/AlbumTitle"_s), byMutagen[2]);
}

} // namespace
