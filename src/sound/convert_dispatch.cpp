/*
 * Compares paths, maps a format name to the older converter's settings, and moves that converter's
 * output onto the requested target. A conversion refuses a target that sameFile finds equal to the
 * source, then takes its settings from v09Format. It calls placeOutput only when the output landed
 * under a name other than the target's. None of the three functions keeps state between calls.
 */
#include "sound/convert_dispatch.h"

#include <QFileInfo>
#include <filesystem>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_log.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace sound {

bool sameFile(const QString& a, const QString& b) {
    // The drive map already matches a name without regard to case where the exact one is
    // missing; beyond that, case tells files apart, as it does on this file system.
    const QString na = QFileInfo(platform::win::toNativePath(a)).absoluteFilePath();
    const QString nb = QFileInfo(platform::win::toNativePath(b)).absoluteFilePath();
    if (na == nb) {
        return true;
    }
    // With an error code the comparison does not throw: a path that cannot be examined, such as a
    // target not yet created, simply counts as a different file.
    std::error_code ec;
    return std::filesystem::equivalent(na.toStdString(), nb.toStdString(), ec);
}

std::optional<V09Format> v09Format(const QString& format, int32_t bitRate, int32_t frequency) {
    const QString f = format.toLower();
    if (f == u"mp2"_s) {
        return V09Format{
            u".mp2"_s,
            u"Mp2"_s,
            {{u"DMCMP2BitRate"_s, bitRate}, {u"DMCMP2Channels"_s, 0}, {u"DMCMP2Freq"_s, frequency}},
            u"Mp2"_s,
            false};
    }
    if (f == u"mp3"_s) {
        return V09Format{u".mp3"_s, {}, {}, u"Mp3"_s, true};
    }
    // The bit rate is not used here: "WAV" with 128 and 44100 gives 16 bits, 2 channels and
    // DMCWaveFreq 44100.
    if (f == u"wave"_s || f == u"wav"_s) {
        return V09Format{
            u".wav"_s,
            u"Wave"_s,
            {{u"DMCWaveBits"_s, 16}, {u"DMCWaveChannels"_s, 2}, {u"DMCWaveFreq"_s, frequency}},
            u"wave"_s,
            true};
    }
    return std::nullopt;
}

bool placeOutput(int16_t zone, const QString& output, const QString& target) {
    const auto incident = [zone](const QString& text) {
        Lib_Public::TraceLog(zone, -1, -1, text, true);
    };
    const QString caller = u"Frm_Main:ConvertSon"_s;
    if (!Lib_Main::File_Exist(output, caller, true)) {
        incident(u"Err: Convert: Unable to find temp file "_s + output);
        return false;
    }
    if (Lib_Main::File_Exist(target, caller, false)) {
        // The result is dropped because the existence test that follows decides whether the target
        // is really gone.
        static_cast<void>(Lib_Main::File_Delete(target));
    }
    if (Lib_Main::File_Exist(target, caller, false)) {
        incident(u"Err: Convert: Unable to delete target file "_s + target);
        return false;
    }
    static_cast<void>(Lib_Main::File_Copy(output, target));
    if (!Lib_Main::File_Exist(target, caller, false)) {
        return false;
    }
    static_cast<void>(Lib_Main::File_Delete(output));
    // A leftover output is only logged: the target is already in place, so the call still
    // succeeds.
    if (Lib_Main::File_Exist(output, caller, false)) {
        incident(u"Err: Convert: Unable to delete temp file "_s + output);
    }
    return true;
}

} // namespace sound
