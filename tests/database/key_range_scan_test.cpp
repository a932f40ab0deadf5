/*
 * Checks scans over a range of keys, where each record read is handed to a callback that says
 * whether to go on. The same scan exists as a series of engine calls and as one range read, and
 * the tests hold both to the same records, stops and call block. Tests on a real file 43 cover
 * order and text conversion; tests on a scripted engine set the status of each call to cover
 * failures, the end of the range and early stops.
 */
#include <QDir>
#include <algorithm>

#include <gtest/gtest.h>

#include "btrieve_fixture.h"
#include "catalogue_files.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

class KeyRangeScanTest : public testsupport::BtrieveTest {
protected:
    // File 43 made from the catalogue (key 1 the title, case-insensitive), open for zone 0.
    void openShows() {
        // The catalogue has to be filled first, since file 43 is created from its row.
        btr::InitGeneralData();
        QDir().mkpath(site.native(u"C:\\Tarvik\\Data\\"_s));
        ASSERT_EQ(testsupport::createCatalogueFile(43, u"C:\\Tarvik\\Data\\"_s,
                                                   btr::PbSBtrBlocPosition[0][43][1]),
                  st::Success);
        wantFile(43);
    }

    // Writes through the shared buffer of file 43, so the last inserted record stays there until a
    // read replaces it. Clearing it first keeps the fields of the previous show out of the new
    // one.
    static void insertShow(const QString& code, const QString& title) {
        btr::PbTBtrBuf043.clear();
        btr::PbTBtrBuf043.setText(btr::TBtrBuf043::Id, code);
        btr::PbTBtrBuf043.setText(btr::TBtrBuf043::Libelle, title);
        QString key;
        btr::BTRieve(0, op::Insert, key, 0, 43, 1, u"Test:Insert"_s);
        ASSERT_EQ(btr::PbIBtrStatus, st::Success) << title.toStdString();
    }

    // The titles that a scan of key 1 of file 43 reads, through the calls or in one read, up to
    // `stopAfter` of them when not 0; with the call block's status and key after it.
    static QStringList scanTitles(const QString& prefix, bool oneRead = false, int stopAfter = 0) {
        QStringList titles;
        // Both functions take the same request and callback, so one body can test either.
        const auto scan = oneRead ? &btr::readKeyRange : &btr::scanKeyRange;
        scan({.noZone = 0,
              .fileNo = 43,
              .keyNo = 1,
              .noStation = 1,
              .source = u"Test:Scan"_s,
              .range = btr::prefixRange(prefix, 60)},
             [&](int16_t status, const QString& key) {
                 EXPECT_EQ(status, st::Success);
                 titles << btr::PbTBtrBuf043.text(btr::TBtrBuf043::Libelle).trimmed();
                 EXPECT_EQ(key.left(60), btr::PbTBtrBuf043.text(btr::TBtrBuf043::Libelle));
                 // The title was added just above, so the size is at least 1 here and a stopAfter
                 // of 0 never matches.
                 return titles.size() == stopAfter ? btr::ScanStep::Stop : btr::ScanStep::Next;
             });
        // The status and key come after the titles, so callers cut the list with mid() when they
        // want the titles alone. With no title read, the status is the first element.
        titles << QString::number(btr::PbIBtrStatus) << btr::PbSBtrCle.left(60).trimmed();
        return titles;
    }
};

TEST(KeyRange, BoundsAndByteComparison) {
    // The length counts the padding added after the prefix, not the whole key: 8 characters and 21
    // bytes of padding make 29. Zero bytes sort before any real text and 0xff bytes after it.
    const btr::KeyRange range = btr::prefixRange(u"POD00001"_s, 21);
    EXPECT_EQ(platform::win::toAnsi(range.start), QByteArray("POD00001") + QByteArray(21, '\0'));
    EXPECT_EQ(platform::win::toAnsi(range.end), QByteArray("POD00001") + QByteArray(21, '\xff'));

    // The comparison must be made on the converted bytes. Œ is code 0x152 in a QString, above ÿ at
    // 0xff, but a single byte 0x8c once converted, so comparing the strings directly would put it
    // past the end. A key shorter than the end and equal so far, such as POD0000, is not past it.
    const btr::KeyRange all = btr::prefixRange(QString(), 60);
    const struct {
        QString key;
        QString end;
        bool past;
    } kCases[] = {
        {u"Œuvre"_s.leftJustified(60), all.end, false},
        {u"€uro"_s.leftJustified(60), all.end, false},
        {u"“Citation”"_s.leftJustified(60), all.end, false},
        {u"ÿÿ"_s.leftJustified(60), all.end, false},
        {u"POD00001"_s + u"00001ART00001"_s, range.end, false},
        {u"POD00002"_s + QString(21, u' '), range.end, true},
        {u"POD0000"_s, range.end, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(btr::keyPastEnd(c.key, c.end), c.past);
    }
}

// Titles whose first character lies above code 255 once converted still come back.
TEST_F(KeyRangeScanTest, FullScanReadsEveryTitleAndAPrefixOnlyItsOwn) {
    openShows();
    const QStringList titles = {u"Alpha"_s, u"Œuvre"_s, u"€uro"_s,    u"“Citation”"_s,
                                u"zèbre"_s, u"Bravo"_s, u"Alphabet"_s};
    for (int i = 0; i < titles.size(); ++i) {
        insertShow(u"POD%1"_s.arg(i + 1, 5, 10, QChar(u'0')), titles[i]);
    }
    QStringList all = scanTitles(QString()).mid(0, titles.size());
    QStringList expected = titles;
    // Both lists are sorted, so this checks that no title is lost or doubled and says nothing
    // about the order of the key.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);

    EXPECT_EQ(scanTitles(u"Alph"_s).mid(0, 2), (QStringList{u"Alpha"_s, u"Alphabet"_s}));
    EXPECT_EQ(scanTitles(u"Œ"_s).mid(0, 1), QStringList{u"Œuvre"_s});
    // The first read lands on zèbre, since case is ignored and è sorts after z. It succeeds but
    // lies past the end of the range, so the callback is not called and the list starts with
    // status 0.
    EXPECT_EQ(scanTitles(u"Zz"_s).mid(0, 1), QStringList{u"0"_s}) << "zèbre, past the range";
    // The range read in one read gives the same records, the same stops and the same call block
    // after it, and get next goes on from where it stopped.
    for (const QString& prefix : {QString(), u"Alph"_s, u"Œ"_s, u"Zz"_s, u"B"_s}) {
        for (const int stopAfter : {0, 1, 3}) {
            SCOPED_TRACE(prefix.toStdString() + " " + std::to_string(stopAfter));
            const QStringList calls = scanTitles(prefix, false, stopAfter);
            QString key;
            // One more get next shows where the scan left the file's position. It is compared with
            // the same call after the one-read scan, which must leave the file at the same record.
            btr::BTRieve(0, op::GetNext, key, 1, 43, 1, u"Test:Next"_s);
            const int16_t nextAfterCalls = btr::PbIBtrStatus;
            const QString titleAfterCalls = btr::PbTBtrBuf043.text(btr::TBtrBuf043::Libelle);
            EXPECT_EQ(scanTitles(prefix, true, stopAfter), calls);
            btr::BTRieve(0, op::GetNext, key, 1, 43, 1, u"Test:Next"_s);
            EXPECT_EQ(btr::PbIBtrStatus, nextAfterCalls);
            // After a failed get next the buffer holds no new record, so there is no title to
            // compare.
            if (nextAfterCalls == st::Success) {
                EXPECT_EQ(btr::PbTBtrBuf043.text(btr::TBtrBuf043::Libelle), titleAfterCalls);
            }
        }
    }
    EXPECT_TRUE(boxes.empty()) << "nothing to report";
}

TEST_F(KeyRangeScanTest, EmptyFileEndsAtOnce) {
    openShows();
    // The end-of-file status 9 comes first in the list, so the callback was given no record.
    EXPECT_EQ(scanTitles(QString()).mid(0, 1), QStringList{u"9"_s});
    EXPECT_EQ(scanTitles(QString(), true).mid(0, 1), QStringList{u"9"_s});
}

// Where the engine's calls are scripted, the range read makes them one by one.
TEST_F(KeyRangeScanTest, RangeReadGoesThroughTheCallsOfAScriptedEngine) {
    // Two good reads and an end of file make three engine calls but only two callbacks, because
    // the end is not handed on.
    engine.statuses = {0, 0, 9};
    engine.install();
    int reads = 0;
    btr::readKeyRange({.noZone = 0,
                       .fileNo = 44,
                       .keyNo = 2,
                       .noStation = 1,
                       .source = u"Test:Scan"_s,
                       .range = btr::prefixRange(QString(), 60)},
                      [&](int16_t, const QString&) {
                          ++reads;
                          return btr::ScanStep::Next;
                      });
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(engine.calls.size(), 3u);
    EXPECT_EQ(engine.calls[0].operation, op::GetGreaterOrEqual);
}

// A failed read is handed to the caller; the scan goes on after one, ends after two in a row,
// and always reads on from the key of the last good read.
TEST_F(KeyRangeScanTest, RepeatedFailuresEndTheScan) {
    // The status 9 ends a scan without reaching the callback, which is why seen is one shorter
    // than the calls in the first and third cases. In the third, the good read between the two
    // failures starts the count again. In the last, the third good key belongs to POD00002, so it
    // costs a call but is not handed over.
    const struct {
        const char* name;
        std::deque<int16_t> statuses;
        std::vector<int16_t> seen;
        size_t engineCalls;
    } kCases[] = {
        {"one failure, then good reads to the end", {0, 2, 0, 9}, {0, 2, 0}, 4},
        {"two failures in a row end it", {0, 2, 2, 0}, {0, 2, 2}, 3},
        {"failures apart do not", {2, 0, 2, 0, 9}, {2, 0, 2, 0}, 5},
        {"a key past the end ends it", {0, 0, 0, 0}, {0, 0}, 3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        engine.calls.clear();
        engine.statuses = c.statuses;
        // Good reads return the episodes of POD00001 in order; the third good one is past it.
        int good = 0;
        engine.onCall = [&](const testsupport::EngineCall&, QByteArray&, QByteArray& key) {
            // Looks at the status without removing it, taking it as that of the call in progress.
            // A failed call leaves the key alone and is not counted as good.
            const int16_t status = engine.statuses.empty() ? 0 : engine.statuses.front();
            if (status != 0) {
                return;
            }
            ++good;
            const QByteArray show = good >= 3 ? "POD00002" : "POD00001";
            // Eight, five and eight characters make the 21-byte key of an episode: the first good
            // read gives POD00001, 00001, MOR00001.
            key = show + QByteArray::number(good).rightJustified(5, '0') + "MOR00001";
        };
        engine.install();
        std::vector<int16_t> seen;
        QStringList keys;
        btr::scanKeyRange({.noZone = 0,
                           .fileNo = 44,
                           .keyNo = 1,
                           .noStation = 1,
                           .source = u"Test:Scan"_s,
                           .range = btr::prefixRange(u"POD00001"_s, 21)},
                          [&](int16_t status, const QString& key) {
                              seen.push_back(status);
                              keys << key;
                              return btr::ScanStep::Next;
                          });
        EXPECT_EQ(seen, c.seen);
        // Stops the test here if the count is wrong, because the checks below index into the
        // calls.
        ASSERT_EQ(engine.calls.size(), c.engineCalls);
        EXPECT_EQ(engine.calls[0].operation, op::GetGreaterOrEqual);
        EXPECT_EQ(engine.calls[0].key, QByteArray("POD00001") + QByteArray(21, '\0'));
        EXPECT_EQ(engine.calls[0].keyNumber, 1);
        for (size_t i = 1; i < engine.calls.size(); ++i) {
            EXPECT_EQ(engine.calls[i].operation, op::GetNext);
        }
        // Only the cases that start with a good read and then a failure have a last good key to go
        // back to. Call 2 must carry the key of call 0, the first episode.
        if (c.statuses[0] == 0 && c.statuses[1] == 2 && c.engineCalls >= 3) {
            EXPECT_EQ(engine.calls[2].key.left(13), "POD0000100001")
                << "after a failure, the next read starts from the last good key";
        }
    }
}

TEST_F(KeyRangeScanTest, CallerStopsTheScanAndSetsTheCallBlock) {
    // No status is scripted and no file is created; the fixture has already marked file 44 as
    // wanted.
    engine.install();
    int reads = 0;
    btr::scanKeyRange({.noZone = 0,
                       .fileNo = 44,
                       .keyNo = 2,
                       .noStation = 1,
                       .source = u"Test:Scan"_s,
                       .range = btr::prefixRange(QString(), 60)},
                      [&](int16_t, const QString&) {
                          ++reads;
                          return reads == 2 ? btr::ScanStep::Stop : btr::ScanStep::Next;
                      });
    EXPECT_EQ(reads, 2);
    // The stop takes effect at once, with no third call to look ahead.
    EXPECT_EQ(engine.calls.size(), 2u);
    // The call block must look as if the caller had made the last read itself, including its
    // source in the history, since later code reads these globals.
    EXPECT_EQ(btr::PbIBtrOperation, op::GetNext);
    EXPECT_EQ(btr::PbIBtrNoCle, 2);
    EXPECT_EQ(btr::PbIBtrNoFichier, 44);
    EXPECT_TRUE(btr::PbSBtrHistorique[0][0].contains(u"[Test:Scan]"_s));
}

} // namespace
