// The publication's own writes into the episode and show records.
#include "publishing/publication_records.h"

#include <functional>

#include "common/numbers.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "platform/btrieve/btr_constants.h"
#include "publishing/publication_request.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;
using A = db::TBtrBuf044;
using S = db::TBtrBuf043;

namespace publishing {

namespace {

using db::kEpisodesFile;
using db::kProgramStation;
using db::kProgramZone;
using db::kShowsFile;

// Reads the record by key 0 and, when found and `change` agrees, writes it back with the change;
// a save by another station in between gets the same change over its own record.
void rewrite(int16_t file, const QString& code, const std::function<bool()>& change) {
    if (db::getEqualKey0(kProgramZone, kProgramStation, file, code, kArrivalProcedure) !=
        st::Success) {
        return;
    }
    if (!change()) {
        return;
    }
    db::PbSBtrCle = code;
    db::BTRieve(kProgramZone, op::Update, db::PbSBtrCle, 0, file, kProgramStation,
                kArrivalProcedure, [&] { static_cast<void>(change()); });
}

} // namespace

void stampEpisode(const QString& episodeCode, const PublicationStamp& stamp) {
    rewrite(kEpisodesFile, episodeCode, [&] {
        db::PbTBtrBuf044.setText(A::DateAPublier, stamp.date);
        db::PbTBtrBuf044.setText(A::HeureAPublier, stamp.time);
        return true;
    });
}

void stampShow(const QString& showCode, const PublicationStamp& stamp) {
    rewrite(kShowsFile, showCode, [&] {
        db::PbTBtrBuf043.setText(S::DateAPublier, stamp.date);
        db::PbTBtrBuf043.setText(S::HeureAPublier, stamp.time);
        return true;
    });
}

void putStampsBack(const StampBackup& backup) {
    putEpisodeStampsBack(backup);
    rewrite(kShowsFile, backup.showCode, [&] {
        db::TBtrBuf043& b = db::PbTBtrBuf043;
        if (b.text(S::DateAPublier) != backup.given.date ||
            b.text(S::HeureAPublier) != backup.given.time) {
            return false;
        }
        b.setText(S::DateAPublier, backup.showDate);
        b.setText(S::HeureAPublier, backup.showTime);
        return true;
    });
}

void putEpisodeStampsBack(const StampBackup& backup) {
    // The fields are compared and given back whole, as stored: a stamp never written (NUL bytes)
    // comes back as NUL bytes.
    rewrite(kEpisodesFile, backup.episodeCode, [&] {
        db::TBtrBuf044& b = db::PbTBtrBuf044;
        if (b.text(A::DateAPublier) != backup.given.date ||
            b.text(A::HeureAPublier) != backup.given.time) {
            return false;
        }
        b.setText(A::DateAPublier, backup.episodeDate);
        b.setText(A::HeureAPublier, backup.episodeTime);
        return true;
    });
}

void writeEpisodeSound(const QString& episodeCode, const EpisodeSound& sound) {
    rewrite(kEpisodesFile, episodeCode, [&] {
        db::TBtrBuf044& b = db::PbTBtrBuf044;
        b.setText(A::FichierLocal, sound.path);
        b.setInteger(A::IdxType, 2);
        b.setText(A::FormatSon, sound.format);
        b.setLong(A::FrequenceSon, sound.frequency);
        b.setInteger(A::BitRate, common::toInt16(sound.bitRate));
        if (sound.size) {
            b.setLong(A::TailleFichierSon, *sound.size);
        }
        return true;
    });
}

} // namespace publishing
