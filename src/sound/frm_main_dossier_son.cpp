// The suite sound folder of a track.
#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "platform/btrieve/btr_constants.h"
#include "sound/frm_main_sound.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int16_t kRecorderTable = 26;

} // namespace

// The record of table 26 whose key equals CodeMorceau gives the drive, and the first three
// characters of the code give the series; both together select the folder.
QString Frm_MainSound::DetermineDossierSonTK(const QString& CodeMorceau, int16_t NoZone) {
    namespace db = Lib_Data_BTRieve;
    namespace st = platform::btrieve::status;
    const QString source = u"Frm_Main:DetermineDossierSonTK"_s;
    common::ErrorScope scope(source, NoZone);
    return scope.step(
        [&] {
            QString key = CodeMorceau;
            db::BTRieve(NoZone, platform::btrieve::op::GetEqual, key, 0, kRecorderTable,
                        Lib_Public::PbLNoStation.at(static_cast<size_t>(NoZone)), source);
            // A code without a record is an ordinary case and gives an empty folder with no
            // report. Any other status except Success is also answered with an empty folder, but
            // goes through reportUnlessReported first.
            if (db::PbIBtrStatus == st::KeyNotFound) {
                return QString();
            }
            if (db::PbIBtrStatus != st::Success) {
                db::reportUnlessReported(NoZone, kRecorderTable, key, source);
                return QString();
            }
            const int16_t series = Lib_Public::SerieDeRepertoire(CodeMorceau.left(3));
            const QString slot = Lib_Public::CheckDrive(
                NoZone, series, db::PbTBtrBuf026.text(db::TBtrBuf026::Lecteur), CodeMorceau);
            // Only the number at the start of the CheckDrive result counts; it becomes the slot
            // passed on with the series.
            const int16_t slotNumber = common::toInt16(common::leadingNumber(slot));
            return Lib_Public::DetermineDossierSon(NoZone, series, slotNumber);
        },
        QString());
}
