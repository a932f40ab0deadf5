/*
 * Fills one TrackSettings from an INI file, key by key. Texts are kept as the INI reader returns
 * them, while numbers are also rounded and range-checked. A number out of range does not stop the
 * reading: its key is noted in the result and the remaining keys are still read.
 */
#include "publishing/track_settings.h"

#include <cmath>
#include <limits>
#include <optional>

#include "common/lib_main_ini.h"
#include "common/numbers.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

// The leading number of a value; nothing when it does not fit in 32 bits.
std::optional<int32_t> number(const QString& text) {
    // Rounding comes before the range test: 2147483647.4 becomes 2147483647 and fits, 2147483647.6
    // becomes 2147483648 and does not.
    const double value = std::round(common::leadingNumber(text));
    // The negated form also turns away a NaN, which fails both comparisons.
    if (!(value >= std::numeric_limits<int32_t>::min() &&
          value <= std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return common::toInt32(value);
}

} // namespace

TrackSettings readTrackSettings(const QString& iniPath) {
    const auto read = [&](const QString& section, const QString& key, const QString& fallback) {
        return Lib_Main::LectureIni(iniPath, section, key, fallback);
    };
    TrackSettings s;
    const auto readNumber = [&](const QString& section, const QString& key,
                                const QString& fallback) {
        const std::optional<int32_t> value = number(read(section, key, fallback));
        if (!value) {
            s.overflowingKeys << key;
        }
        // An overflowing port becomes 0, not the 21 of its fallback or of the struct's
        // initializer; overflowingKeys alone tells it from a 0 written in the file.
        return value.value_or(0);
    };
    s.trackCode = read(u"CodeMorceau"_s, u"Id"_s, {});
    s.sourceSound = read(u"FichierSon"_s, u"Serveur"_s, {});
    s.server = read(u"FTP"_s, u"Server"_s, {});
    s.user = read(u"FTP"_s, u"User"_s, {});
    s.password = read(u"FTP"_s, u"Pw"_s, {});
    s.port = readNumber(u"FTP"_s, u"NoPort"_s, u"21"_s);
    s.connectionMode = readNumber(u"FTP"_s, u"Cnx"_s, u"0"_s);
    s.soundName = read(u"Son"_s, u"NomExport"_s, {});
    s.remoteFolder = read(u"Son"_s, u"DossierExport"_s, {});
    s.format = read(u"Son"_s, u"Format"_s, u"MP3"_s);
    s.frequency = readNumber(u"Son"_s, u"Fréquence"_s, u"44100"_s);
    s.bitRate = readNumber(u"Son"_s, u"BitRate"_s, u"128"_s);
    s.pictureSwitch = read(u"Image"_s, u"NomExport"_s, {});
    s.feedSwitch = read(u"XML"_s, u"NomExport"_s, {});
    s.feedTitle = read(u"XML"_s, u"Emission"_s, {});
    s.feedDescription = read(u"XML"_s, u"Description"_s, {});
    return s;
}

} // namespace publishing
