// The conversion's rules without a window: the older converter's handling of each format and
// the paths that name one file.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/win/paths.h"
#include "sound/convert_dispatch.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

// Format names are tried in capitals, small and mixed letters, and "Wave" and "wav" must give the
// same answer. The mp3 row expects an empty codec and no numbers, while MP2 and wave each name a
// codec with the registry values that go with it.
TEST(ConvertDispatch, OlderConverterFormats) {
    using Numbers = std::vector<std::pair<QString, int32_t>>;
    struct Case {
        QString format;
        QString extension, codec;
        Numbers numbers;
        QString compression;
        bool search;
    };
    const Case cases[] = {
        {u"MP2"_s,
         u".mp2"_s,
         u"Mp2"_s,
         {{u"DMCMP2BitRate"_s, 192}, {u"DMCMP2Channels"_s, 0}, {u"DMCMP2Freq"_s, 48000}},
         u"Mp2"_s,
         false},
        {u"mp3"_s, u".mp3"_s, {}, {}, u"Mp3"_s, true},
        {u"Wave"_s,
         u".wav"_s,
         u"Wave"_s,
         {{u"DMCWaveBits"_s, 16}, {u"DMCWaveChannels"_s, 2}, {u"DMCWaveFreq"_s, 48000}},
         u"wave"_s,
         true},
        {u"wav"_s,
         u".wav"_s,
         u"Wave"_s,
         {{u"DMCWaveBits"_s, 16}, {u"DMCWaveChannels"_s, 2}, {u"DMCWaveFreq"_s, 48000}},
         u"wave"_s,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        // Of these arguments, 192 comes back as DMCMP2BitRate and 48000 as DMCMP2Freq or
        // DMCWaveFreq; the wave rows carry no bit rate.
        const std::optional<sound::V09Format> f = sound::v09Format(c.format, 192, 48000);
        // Stops the test on an empty result, since the lines below dereference it.
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->extension, c.extension);
        EXPECT_EQ(f->codec, c.codec);
        EXPECT_EQ(f->codecNumbers, c.numbers);
        EXPECT_EQ(f->compression, c.compression);
        EXPECT_EQ(f->search, c.search);
    }
    // The name has to match whole: "mp3 " with its trailing space is refused, and so is an empty
    // name.
    for (const QString& other : {u"ogg"_s, u"flac"_s, QString(), u"mp3 "_s}) {
        EXPECT_FALSE(sound::v09Format(other, 128, 44100).has_value()) << other.toStdString();
    }
}

class SameFileTest : public testsupport::TestSiteFixture {};

TEST_F(SameFileTest, PathsNamingOneFile) {
    site.writeFile(u"D:\\Sons\\a.mp3"_s, "a");
    site.writeFile(u"D:\\Sons\\b.mp3"_s, "b");
    const QString native = platform::win::toNativePath(u"D:\\Sons\\a.mp3"_s);
    site.writeFile(u"D:\\Sons\\OK.mp2"_s, "OK");
    // Made by its native name: the drive map would take "ok.mp2" for the existing "OK.mp2".
    QFile lower(QFileInfo(native).path() + u"/ok.mp2"_s);
    // write() returns the number of bytes taken, so 2 confirms both letters; the close then
    // flushes them before the comparisons.
    ASSERT_TRUE(lower.open(QIODevice::WriteOnly) && lower.write("ok") == 2);
    lower.close();
    // On Linux this makes a symbolic link, so the lien.mp3 row passes only if sameFile sees
    // through it to a.mp3.
    ASSERT_TRUE(QFile::link(native, QFileInfo(native).path() + u"/lien.mp3"_s));
    struct Case {
        QString a, b;
        bool same;
    };
    const Case cases[] = {
        {u"D:\\Sons\\a.mp3"_s, u"d:\\SONS\\A.MP3"_s, true},
        {u"D:\\Sons\\a.mp3"_s, u"D:\\Sons\\..\\Sons\\a.mp3"_s, true},
        {u"D:\\Sons\\a.mp3"_s, u"D:\\Sons\\lien.mp3"_s, true},
        {u"D:\\Sons\\a.mp3"_s, u"D:\\Sons\\b.mp3"_s, false},
        {u"D:\\Sons\\a.mp3"_s, u"D:\\Sons\\absent.mp3"_s, false},
        {u"D:\\Sons\\absent.mp3"_s, u"D:\\Sons\\autre.mp3"_s, false},
        // Two files whose names differ only by case, as this file system allows.
        {u"D:\\Sons\\OK.mp2"_s, u"D:\\Sons\\ok.mp2"_s, false},
        {u"D:\\Sons\\OK.mp2"_s, u"d:\\sons\\OK.mp2"_s, true},
    };
    // A path to an absent file is the same as no other path here, even a second absent one, and a
    // detour through ".." still names the same file.
    for (const Case& c : cases) {
        EXPECT_EQ(sound::sameFile(c.a, c.b), c.same)
            << c.a.toStdString() << " " << c.b.toStdString();
    }
}

} // namespace
