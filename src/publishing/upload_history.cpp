#include "publishing/upload_history.h"

#include <vector>

#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_texte.h"

using namespace Qt::StringLiterals;

namespace publishing {
namespace {

const QString kCreation = u"DateCreation"_s;
const QString kModification = u"DateModification"_s;
const QString kPicture = u"YYYYMMDDhhmmss"_s;

} // namespace

SoundDates UploadHistory::stored(const QString& songCode) const {
    return {Lib_Main::LectureIni(path_, songCode, kCreation, QString()),
            Lib_Main::LectureIni(path_, songCode, kModification, QString())};
}

bool UploadHistory::record(const QString& songCode, const SoundDates& sent) const {
    const std::vector<platform::win::profile::ProfileEntry> keys{
        {kCreation, sent.creation}, {kModification, sent.modification}};
    return Lib_Main::writeIniKeys(path_, songCode, keys);
}

SoundDates datesOfFile(const QString& path) {
    Lib_Public::TInformationsFichier infos;
    Lib_Public::InformationsFichier(path, infos, false, false);
    return {Lib_Public::Date2StringEx(infos.DateCreation, kPicture),
            Lib_Public::Date2StringEx(infos.DateModification, kPicture)};
}

} // namespace publishing
