/*
 * Checks how the next episode's order number is derived from the last one, and which two keys
 * enclose a show's episodes.
 */
#include <gtest/gtest.h>

#include "qt_print.h"
#include "records/episode_order.h"

using namespace Qt::StringLiterals;

namespace {

TEST(EpisodeOrder, TheNextOrderFollowsTheShowsLastOne) {
    const struct {
        std::optional<QString> last;
        QString next;
    } kCases[] = {
        {std::nullopt, u"00001"_s},
        {u"00001"_s, u"00002"_s},
        {u"00009"_s, u"00010"_s},
        {u"00049"_s, u"00050"_s},
        {u"     "_s, u"00001"_s},
        {u"abcde"_s, u"00001"_s},
        {u"12ab "_s, u"00013"_s},
        // Five digits at most: past 99999 the leftmost digit goes.
        {u"99999"_s, u"00000"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.last.value_or(u"<none>"_s).toStdString());
        // Leading digits count and the rest is ignored: "12ab " reads as 12 and gives "00013". No
        // last order, blanks or letters read as 0 and give "00001".
        EXPECT_EQ(records::nextEpisodeOrder(c.last), c.next);
    }
}

TEST(EpisodeOrder, AShowsEpisodesLieBetweenItsTwoKeys) {
    const records::ShowEpisodeKeys keys = records::showEpisodeKeys(u"POD00001"_s);
    EXPECT_EQ(keys.first, u"POD00001"_s + QString(13, QChar(0)));
    EXPECT_EQ(keys.last, u"POD00001"_s + QString(13, QChar(0xFF)));
}

} // namespace
