/*
 * Pins the byte layout of the three podcast record buffers and proves that the Btrieve engine
 * stores them unchanged. SetUp fills a show, an episode and an image record through their field
 * setters; the layout tests then compare fixed offsets of each 4000-byte image. The last test
 * inserts the same images into newly created files and reads them back by key. Fields left unset
 * on purpose show what an unwritten field looks like.
 */
#include <QDir>

#include <gtest/gtest.h>

#include "catalogue_files.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "platform/btrieve/btrcall.h"
#include "qt_print.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using namespace Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

// Takes ints so that values above 127, such as 0xAC, can be listed without a cast at each call.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) {
        b.append(static_cast<char>(v));
    }
    return b;
}

QByteArray zeros(int n) {
    return QByteArray(n, '\0');
}

// The stored images of the three podcast records, byte positions as the suite's files hold
// them.
class PodcastRecords : public testsupport::TestSiteFixture {
protected:
    // The numbers are chosen so that their bytes differ or can be recognised: 0x0102A3B4 has four
    // distinct bytes and would expose a wrong byte order.
    void SetUp() override {
        InitGeneralData();
        show.setText(TBtrBuf043::Id, u"POD00001"_s);
        show.setText(TBtrBuf043::Libelle, u"Émission test"_s);
        show.setText(TBtrBuf043::Publier, u"O"_s);
        show.setInteger(TBtrBuf043::FTPCnx, 1);
        show.setInteger(TBtrBuf043::IdxLangue, 33);
        show.setInteger(TBtrBuf043::IdxEncodage, 108);
        show.setText(TBtrBuf043::FTPNoPort, u"21"_s);

        episode.setText(TBtrBuf044::Id, u"ART00001"_s);
        episode.setText(TBtrBuf044::IdEmission, u"POD00001"_s);
        episode.setText(TBtrBuf044::Ordre, u"00001"_s);
        episode.setLong(TBtrBuf044::FrequenceSon, 44100);
        episode.setLong(TBtrBuf044::TailleFichierSon, 0x0102A3B4);
        episode.setText(TBtrBuf044::Publier, u"N"_s);
        episode.setText(TBtrBuf044::DateCreation, u"20240315140307"_s);
        episode.setText(TBtrBuf044::SonPublie, u"O"_s);

        image.setText(TBtrBuf045::IdEmission, u"POD00001"_s);
        image.setText(TBtrBuf045::URL, u"http://radio.example/logo.png"_s);
        image.setInteger(TBtrBuf045::TypeDimension, 2);
        image.setText(TBtrBuf045::Publier, u"O"_s);
        image.setLong(TBtrBuf045::Largeur, 144);
        image.setLong(TBtrBuf045::Hauteur, 400);
    }

    TBtrBuf043 show;
    TBtrBuf044 episode;
    TBtrBuf045 image;
};

TEST_F(PodcastRecords, ShowImageHasTheSuitesLayout) {
    const QByteArray& b = show.image();
    ASSERT_EQ(b.size(), 4000);
    EXPECT_EQ(b.mid(0, 8), "POD00001");
    // The accented capital takes a single byte, 0xC9, as in the ANSI code page; in UTF-8 it would
    // take two and shift the rest. One byte, 12 more characters and 47 spaces make up the 60 bytes
    // from 8 to 67.
    EXPECT_EQ(static_cast<unsigned char>(b[8]), 0xC9);
    EXPECT_EQ(b.mid(9, 12), "mission test");
    EXPECT_EQ(b.mid(21, 47), QByteArray(47, ' ')) << "padded with spaces up to byte 67";
    // A text field that was set is padded with spaces, while one never set keeps its zero bytes.
    EXPECT_EQ(b.mid(68, 100), zeros(100)) << "the subject was never written";
    EXPECT_EQ(b[168], 'O');
    EXPECT_EQ(b.mid(2726, 2), bytes({0x01, 0x00}));
    // Integers take two bytes, low byte first: 33 is 0x21 and 108 is 0x6C.
    EXPECT_EQ(b.mid(2928, 2), bytes({0x21, 0x00}));
    EXPECT_EQ(b.mid(2930, 2), bytes({0x6C, 0x00}));
    EXPECT_EQ(b.mid(3484, 5), "21   ");
    EXPECT_EQ(b.mid(3489), zeros(511)) << "the reserve up to byte 3999";
}

TEST_F(PodcastRecords, EpisodeImageHasTheSuitesLayout) {
    // Cut to 4000 bytes, so anything the buffer holds beyond that is not compared.
    const QByteArray b = episode.image().left(4000);
    EXPECT_EQ(b.mid(0, 8), "ART00001");
    EXPECT_EQ(b.mid(8, 8), "POD00001");
    EXPECT_EQ(b.mid(16, 5), "00001");
    EXPECT_EQ(b.mid(3022, 2), zeros(2)) << "alignment before the Long";
    // 44100 is 0xAC44, stored low byte first. The two filler bytes before it bring the Long to
    // 3024, a multiple of four.
    EXPECT_EQ(b.mid(3024, 4), bytes({0x44, 0xAC, 0x00, 0x00}));
    EXPECT_EQ(b[3472], 'N');
    EXPECT_EQ(b.mid(3473, 3), zeros(3)) << "alignment before the Long";
    EXPECT_EQ(b.mid(3476, 4), bytes({0xB4, 0xA3, 0x02, 0x01}));
    EXPECT_EQ(b.mid(3751, 14), "20240315140307");
    EXPECT_EQ(b[3779], 'O');
    EXPECT_EQ(b.mid(3780), zeros(220)) << "the reserve up to byte 3999";
}

TEST_F(PodcastRecords, ImageRecordHasTheSuitesLayout) {
    const QByteArray& b = image.image();
    ASSERT_EQ(b.size(), 4000);
    EXPECT_EQ(b.mid(0, 8), "POD00001");
    EXPECT_EQ(b.mid(2626, 29), "http://radio.example/logo.png");
    // A zero, not a padding space, so the URL text has ended by here and the Integer starts at the
    // even offset 2882.
    EXPECT_EQ(b[2881], '\0');
    EXPECT_EQ(b.mid(2882, 2), bytes({0x02, 0x00}));
    EXPECT_EQ(b[2890], 'O');
    EXPECT_EQ(b[2891], '\0');
    EXPECT_EQ(b.mid(2892, 4), bytes({0x90, 0x00, 0x00, 0x00}));
    // 400 is 0x190, hence 0x90 then 0x01; 144 fits in the single byte 0x90.
    EXPECT_EQ(b.mid(2896, 4), bytes({0x90, 0x01, 0x00, 0x00}));
    EXPECT_EQ(b.mid(2900), zeros(1100)) << "reserve and the last six bytes";
}

// The same images, inserted into files made from the catalogue, come back byte for byte.
TEST_F(PodcastRecords, ImagesSurviveTheEngineByteForByte) {
    QDir().mkpath(site.native(u"D:\\Base\\"_s));
    const struct {
        int16_t file;
        RecordBuffer* buffer;
        // The first eight bytes of each record, which are the value looked up through key 0.
        QByteArray key0;
    } kCases[] = {{43, &show, "POD00001"}, {44, &episode, "ART00001"}, {45, &image, "POD00001"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        platform::btrieve::PositionBlock block{};
        // The block comes back ready for use: the Insert below works on it without a separate
        // Open.
        ASSERT_EQ(testsupport::createCatalogueFile(c.file, u"D:\\Base\\"_s, block), st::Success);
        // Copied before the insert, because the call gets data as a buffer it may change.
        const QByteArray stored = c.buffer->image().left(4000);
        QByteArray data = c.buffer->image();
        int32_t length = 4000;
        QByteArray key = c.key0;
        ASSERT_EQ(BTRCALL(op::Insert, block, data, length, key, 255, 0), st::Success);

        // Overwrites the buffer so that a read that delivers nothing cannot pass by finding the
        // inserted bytes still there. Length and key are set again because the insert had them as
        // in-out arguments.
        data.fill('\x5a');
        length = 4000;
        key = c.key0;
        ASSERT_EQ(BTRCALL(op::GetEqual, block, data, length, key, 255, 0), st::Success);
        EXPECT_EQ(length, 4000);
        EXPECT_EQ(data.left(4000), stored);
    }
}

} // namespace
