// The start-up read of the radio database's categories into the main window's hidden lists.
#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/vb_text.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;

namespace {

constexpr int16_t kFichierCodes = 21;
constexpr int16_t kCleTypeLibelle = 1;
const QString kCategorie = u"CATEG"_s;

} // namespace

void Frm_Main::InitGeneralCategories(int16_t NoZone) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralCategories"_s, NoZone);
    // Only base 0's lists exist on the window.
    if (NoZone < 0 || static_cast<size_t>(NoZone) >= ListeCategorie.size()) {
        scope.report(common::err::SubscriptOutOfRange);
        return;
    }
    QStringList& categories = ListeCategorie[static_cast<size_t>(NoZone)];
    QStringList& inactives = ListeCategorieInactive[static_cast<size_t>(NoZone)];
    ListeTriee.clear();
    inactives.clear();
    categories.clear();

    // Key 1 is the type followed by the first ten characters of the label: the categories lie
    // between the type followed by ten characters of code 0 and ten of code 255.
    const db::TBtrBuf021& enregistrement = db::PbTBtrBuf021;
    db::scanKeyRange({.noZone = NoZone,
                      .fileNo = kFichierCodes,
                      .keyNo = kCleTypeLibelle,
                      .noStation = Lib_Public::PbLNoStation[static_cast<size_t>(NoZone)],
                      .source = scope.procedure(),
                      .range = db::prefixRange(kCategorie, 10)},
                     [&](int16_t status, const QString&) {
                         // A read that failed leaves the previous record in the buffer.
                         if (status != platform::btrieve::status::Success) {
                             return db::ScanStep::Next;
                         }
                         scope.step([&] {
                             if (enregistrement.text(db::TBtrBuf021::Type) != kCategorie) {
                                 return;
                             }
                             const QString code = enregistrement.text(db::TBtrBuf021::Code);
                             categories << code + common::trimBlanks(
                                                      enregistrement.text(db::TBtrBuf021::Libelle));
                             if (!Lib_Public::EstCeQueLaCategorieEstActive()) {
                                 inactives << code;
                             }
                         });
                         return db::ScanStep::Next;
                     });
}
