/*
 * Joins program, version, maker's address and station into the feed's generator text; a blank
 * station leaves it ending in "Pour: ".
 */
#include "feed/generator_text.h"

#include "common/lib_main_infos_fichier.h"
#include "common/maker.h"
#include "common/vb_text.h"

using namespace Qt::StringLiterals;

namespace feed {

QString generatorText(const QString& stationName) {
    return u"Tarvik "_s + Lib_Main::VersionApplication() + u' ' +
           common::kMakerWebAddress.toString() + u" Pour: "_s + common::trimBlanks(stationName);
}

} // namespace feed
