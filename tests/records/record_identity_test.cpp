#include <gtest/gtest.h>

#include "records/record_identity.h"

using namespace Qt::StringLiterals;
using records::RecordIdentity;

namespace {

// A record under the page's code is the page's own only when every part known on both sides
// agrees: the engine's id, never given twice by this engine, and an episode's creation stamp,
// which tells apart a record to which an older engine gave the deleted one's id. A page that
// knows nothing of its record never takes the one under its code for it.
TEST(RecordIdentityTest, ARecordIsThePagesOnlyWhenWhatBothKnowAgrees) {
    const struct {
        const char* name;
        RecordIdentity page;
        RecordIdentity stored;
        bool same;
    } cases[] = {
        {"same id and stamp", {7, u"20261214101520"_s, {}}, {7, u"20261214101520"_s, {}}, true},
        {"same id, a show", {7, {}, {}}, {7, {}, {}}, true},
        {"another id", {7, {}, {}}, {8, {}, {}}, false},
        {"another id, one stamp copied",
         {7, u"20261214101520"_s, {}},
         {8, u"20261214101520"_s, {}},
         false},
        {"one id given twice, another stamp",
         {7, u"20261214101520"_s, {}},
         {7, u"20261214113000"_s, {}},
         false},
        {"no id, another stamp", {0, u"20261214101520"_s, {}}, {0, u"20261214113000"_s, {}}, false},
        {"the page's stamp unknown", {7, {}, {}}, {7, u"20261214113000"_s, {}}, true},
        {"the page knows nothing", {0, {}, {}}, {7, u"20261214113000"_s, {}}, false},
        {"nothing known on either side", {0, {}, {}}, {0, {}, {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records::sameRecord(c.page, c.stored), c.same);
    }
}

// An episode deleted and made again elsewhere keeps its creation stamp and its show under another
// id: that is the page's episode, not another record; a show has no stamp to tell it by.
TEST(RecordIdentityTest, AnEpisodeMadeAgainIsKnownByItsStamp) {
    const struct {
        const char* name;
        RecordIdentity page;
        RecordIdentity stored;
        bool madeAgain;
    } cases[] = {
        {"same stamp and show, another id",
         {7, u"20261214101520"_s, u"POD00002"_s},
         {9, u"20261214101520"_s, u"POD00002"_s},
         true},
        {"same stamp, same id",
         {7, u"20261214101520"_s, u"POD00002"_s},
         {7, u"20261214101520"_s, u"POD00002"_s},
         false},
        {"another stamp",
         {7, u"20261214101520"_s, u"POD00002"_s},
         {9, u"20261214113000"_s, u"POD00002"_s},
         false},
        {"made in the same second under another show",
         {7, u"20261214101520"_s, u"POD00002"_s},
         {9, u"20261214101520"_s, u"POD00003"_s},
         false},
        {"a show", {7, {}, {}}, {9, {}, {}}, false},
        {"the page's id unknown",
         {0, u"20261214101520"_s, u"POD00002"_s},
         {9, u"20261214101520"_s, u"POD00002"_s},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records::madeAgain(c.page, c.stored), c.madeAgain);
    }
}

} // namespace
