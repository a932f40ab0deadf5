// The level profile's bytes: levels from the blocks' peak values, the records' layout, what a
// ".gpx" file holds and the level table read back.
#include <gtest/gtest.h>

#include "sound/level_profile.h"

namespace lp = sound::levelprofile;

namespace {

// A block whose peak values are `left` and `right`, its other bytes 0xAA.
QByteArray block(int left, int right) {
    QByteArray b(768, '\xAA');
    // The peaks sit big-endian in the last five bytes, left at 763 and right at 766, with a filler
    // at 765. The fillers 0xAA and 0x33 would spoil the level if other bytes were read.
    const char tail[] = {static_cast<char>(left >> 8), static_cast<char>(left & 0xFF), '\x33',
                         static_cast<char>(right >> 8), static_cast<char>(right & 0xFF)};
    b.replace(763, 5, QByteArray(tail, sizeof tail));
    return b;
}

TEST(LevelProfileCodec, BlockLevelsAreTheMeanPeakInHundredths) {
    struct Case {
        int left, right, level;
    };
    // The level is the mean of both peaks as a share of 65535, in hundredths: 0x1234 and 0x5678
    // are 4660 and 22136, mean 13398, which is 20.4 and gives 20. The peaks 655 and 656 give
    // 1.0002, hence 1.
    const Case cases[] = {
        {0, 0, 0},      {65535, 65535, 100}, {0x1234, 0x5678, 20},
        {65535, 0, 50}, {655, 656, 1},       {327, 328, 0}, // 0.4999...: down
        {983, 983, 1},  {32767, 32768, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
        EXPECT_EQ(lp::levelsOf(block(c.left, c.right)), QByteArray(1, static_cast<char>(c.level)));
    }
    // A partial block gives no level.
    EXPECT_EQ(lp::levelsOf(block(65535, 65535).left(767)), QByteArray());
}

TEST(LevelProfileCodec, BlockCountRoundsHalfToEvenAndPaddingReadsZeros) {
    // Sizes are divided by 768 and a half goes to the even neighbour: 384 is 0.5 and gives 0, 1152
    // is 1.5 and gives 2, 1920 is 2.5 and gives 2. The padded sound follows this count, so a short
    // tail can be cut off instead of filled up.
    const std::pair<qint64, qint64> cases[] = {{0, 0},   {383, 0},  {384, 0},  {385, 1},
                                               {768, 1}, {1152, 2}, {1920, 2}, {1921, 3}};
    for (const auto& [size, blocks] : cases) {
        EXPECT_EQ(lp::blockCount(size), blocks) << size;
        EXPECT_EQ(lp::paddedBlocks(QByteArray(size, '\x01')).size(), blocks * 768) << size;
    }
    // The half block past the end reads zeros: level 0.
    const QByteArray sound = block(65535, 65535) + block(65535, 65535).left(400);
    // 1168 bytes are 1.52 blocks, so two are made; the second's peaks, from byte 763 on, fall in
    // the zeros.
    EXPECT_EQ(lp::levelsOf(lp::paddedBlocks(sound)), QByteArray("\x64\x00", 2));
}

TEST(LevelProfileCodec, RecordsHoldFourThousandLevelsEach) {
    const QByteArray levels = QByteArray(4000, '\x14') + QByteArray(1000, '\x15');
    const QByteArray p = lp::profile(120000, levels);
    ASSERT_EQ(p.size(), 2 * 4096);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        // Layout: 30 bytes of header, 4000 of levels padded with spaces and 66 NULs, 4096 in all.
        // The header repeats the duration and the total of 5000, while its third field counts the
        // levels of this record.
        const QByteArray e = p.mid(r * 4096, 4096);
        const int held = r == 0 ? 4000 : 1000;
        EXPECT_EQ(e.left(30), "0000120000"
                              "0000005000" +
                                  QByteArray::number(held).rightJustified(10, '0'));
        EXPECT_EQ(e.mid(30, held), QByteArray(held, r == 0 ? '\x14' : '\x15'));
        EXPECT_EQ(e.mid(30 + held, 4000 - held), QByteArray(4000 - held, ' '));
        EXPECT_EQ(e.mid(4030), QByteArray(66, '\0'));
    }
    EXPECT_EQ(lp::profile(0, QByteArray()), QByteArray());
    EXPECT_EQ(lp::record(7, 3, "\x01\x02\x03").left(33), QByteArray("0000000007000000000300000000"
                                                                    "03\x01\x02\x03"));
}

TEST(LevelProfileCodec, ContentsOfAGpxFile) {
    const QByteArray whole = lp::profile(96, QByteArray(4, '\x10'));
    QByteArray understated = whole;
    // The count now claims 9 levels where the record holds 4.
    understated.replace(10, 10, "0000000009");
    QByteArray twoCut = lp::profile(480000, QByteArray(8000, '\x10'));
    twoCut.chop(4096);
    // A header with a blank in it or cut below 30 bytes is Other; a readable header with too
    // little behind it is Incomplete.
    const std::pair<QByteArray, lp::Contents> cases[] = {
        {QByteArray(), lp::Contents::Empty},
        {whole, lp::Contents::Whole},
        {"<?xml version=\"1.0\"?><gpx></gpx>", lp::Contents::Other},
        {whole.left(29), lp::Contents::Other},
        {QByteArray("00000000960000000004 000000004"), lp::Contents::Other},
        {whole.left(4000), lp::Contents::Incomplete},
        {understated, lp::Contents::Incomplete},
        {twoCut, lp::Contents::Incomplete},
    };
    int n = 0;
    for (const auto& [bytes, contents] : cases) {
        EXPECT_EQ(lp::contentsOf(bytes), contents) << "case " << n++;
    }
    EXPECT_EQ(lp::storedDuration(whole), 96);
    EXPECT_EQ(lp::storedDuration(QByteArray()), 0);
}

TEST(LevelProfileCodec, TheLevelTableReadsNulAsOneAndKeepsToWhatRecordsHold) {
    const lp::LevelTable t = lp::levelTable(lp::profile(96, QByteArray("\x05\x00\x07", 3)));
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(t.table, QByteArray("\x00\x05\x01\x07", 4));

    // A count larger than one record can hold is bounded by the records.
    QByteArray swollen = lp::profile(96, QByteArray(2, '\x09'));
    swollen.replace(10, 10, "0000099999");
    const lp::LevelTable b = lp::levelTable(swollen);
    EXPECT_EQ(b.count, 4000);
    EXPECT_EQ(b.table.size(), 4001);
    // Beyond the two stored levels the record holds spaces, and these read as 0, unlike a stored
    // NUL, which reads as 1.
    EXPECT_EQ(b.table.mid(1, 3), QByteArray("\x09\x09\x00", 3));

    const lp::LevelTable none = lp::levelTable(QByteArray());
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.table, QByteArray(1, '\0'));
}

} // namespace
