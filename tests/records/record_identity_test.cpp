#include <gtest/gtest.h>

#include "records/record_identity.h"

using namespace Qt::StringLiterals;
using records::RecordIdentity;

namespace {

// A record under the page's code is the page's own only when every part known on both sides
// agrees: the engine's id, never given twice by this engine, and an episode's creation stamp,
// which tells apart a record to which an older engine gave the deleted one's id.
TEST(RecordIdentityTest, ARecordIsThePagesOnlyWhenWhatBothKnowAgrees) {
    const struct {
        const char* name;
        RecordIdentity page;
        RecordIdentity stored;
        bool same;
    } cases[] = {
        {"same id and stamp", {7, u"20261214101520"_s}, {7, u"20261214101520"_s}, true},
        {"same id, a show", {7, {}}, {7, {}}, true},
        {"another id", {7, {}}, {8, {}}, false},
        {"another id, one stamp copied", {7, u"20261214101520"_s}, {8, u"20261214101520"_s}, false},
        {"one id given twice, another stamp",
         {7, u"20261214101520"_s},
         {7, u"20261214113000"_s},
         false},
        {"no id, another stamp", {0, u"20261214101520"_s}, {0, u"20261214113000"_s}, false},
        {"the page's stamp unknown", {7, {}}, {7, u"20261214113000"_s}, true},
        {"nothing known", {0, {}}, {0, {}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records::sameRecord(c.page, c.stored), c.same);
    }
}

} // namespace
