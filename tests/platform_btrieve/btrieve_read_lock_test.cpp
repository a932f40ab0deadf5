// A read under the lock inside a transaction keeps the file as read until the transaction ends:
// a station started meanwhile may read it but not write it, and writes it once the transaction
// ended. A plain read, or a read under the lock outside a transaction, holds nothing. The other
// station is a real child process.
#include <gtest/gtest.h>

#include "txn_pair.h"

using namespace Qt::StringLiterals;
namespace txntest {

namespace {

constexpr int kLockedPairRecords = 3;

class ReadLock : public PairFixture {};

} // namespace

TEST_F(ReadLock, AReadUnderTheLockKeepsTheFileUntilTheTransactionEnds) {
    struct Case {
        const char* name;
        bool transaction;
        int16_t read;
        QByteArray savedMeanwhile;
        QByteArray keptMeanwhile;
    };
    const Case cases[] = {
        {"under the lock in a transaction", true,
         static_cast<int16_t>(op::GetEqual + op::SingleWaitLock), "saved 85", "keep 85"},
        {"plain in a transaction", true, op::GetEqual, "saved 0", "keep 5"},
        {"under the lock without a transaction", false,
         static_cast<int16_t>(op::GetEqual + op::SingleWaitLock), "saved 0", "keep 5"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto [pathA, pathB] = takenPair(u"Lu%1"_s.arg(i), kLockedPairRecords);
        File reader;
        ASSERT_EQ(reader.open(pathA), st::Success);
        if (c.transaction) {
            ASSERT_EQ(begin(), st::Success);
        }
        reader.key = QByteArray("KEEP").leftJustified(255, ' ');
        reader.length = kLength;
        ASSERT_EQ(reader.call(c.read), st::Success);
        EXPECT_EQ(reader.title(), "keep");
        {
            Writer meanwhile(u"station"_s, pathA, pathB);
            EXPECT_EQ(meanwhile.next(), "open 0 0");
            EXPECT_EQ(meanwhile.next(), "state " + oldState(kLockedPairRecords) + " | " +
                                            oldState(kLockedPairRecords));
            EXPECT_EQ(meanwhile.next(), c.savedMeanwhile);
            EXPECT_EQ(meanwhile.next(), c.keptMeanwhile);
            EXPECT_TRUE(meanwhile.process().waitForFinished());
        }
        if (c.transaction) {
            ASSERT_EQ(end(), st::Success);
        }
        if (c.savedMeanwhile != "saved 0") {
            Writer after(u"station"_s, pathA, pathB);
            EXPECT_EQ(after.next(), "open 0 0");
            after.next();
            EXPECT_EQ(after.next(), "saved 0");
            EXPECT_EQ(after.next(), "keep 5");
            EXPECT_TRUE(after.process().waitForFinished());
        }
        btr::resetEngine();
    }
}

} // namespace txntest
