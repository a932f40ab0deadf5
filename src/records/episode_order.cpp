#include "records/episode_order.h"

#include "common/lib_public_texte.h"
#include "common/numbers.h"

using namespace Qt::StringLiterals;

namespace records {

namespace {

// What follows the show code in key 1: the order and the track code.
constexpr int kKeyAfterShow = 13;

} // namespace

ShowEpisodeKeys showEpisodeKeys(const QString& showId) {
    return {.first = showId + QString(kKeyAfterShow, QChar(0)),
            .last = showId + QString(kKeyAfterShow, QChar(0xFF))};
}

QString nextEpisodeOrder(const std::optional<QString>& lastOrder) {
    if (!lastOrder) {
        return u"00001"_s;
    }
    return Lib_Public::N2S(common::leadingNumber(*lastOrder) + 1, 5, 0, u"0"_s);
}

} // namespace records
