#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "publishing/publication_names.h"
#include "publishing/upload_hand_off.h"

namespace publishing {

// The record writes of a publication. Each one reads its record again by key right before it
// writes, with no window event in between, and changes only its own fields: a record the user
// saved meanwhile keeps everything else. Results are not looked at beyond the call layer's own
// report. Every call uses base 0 and station 1.

void stampEpisode(const QString& episodeCode, const PublicationStamp& stamp);
void stampShow(const QString& showCode, const PublicationStamp& stamp);

// Gives each record its former stamp back, only where it still holds the request's stamp.
void putStampsBack(const StampBackup& backup);
// The episode's stamps alone: the show was published without the episode's sound.
void putEpisodeStampsBack(const StampBackup& backup);

// The sound fields of an episode whose sound was converted.
struct EpisodeSound {
    QString path;
    QString format;
    int32_t frequency = 0;
    int32_t bitRate = 0;
    // Unknown when the file's size does not fit the field: the field then stays as it was.
    std::optional<int32_t> size;
};
void writeEpisodeSound(const QString& episodeCode, const EpisodeSound& sound);

} // namespace publishing
