// The level profile of a sound file: one level per 768-byte block, kept in a ".gpx" file of
// 4096-byte records beside the sound and rebuilt only when the sound's duration changes.
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdlib>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "platform/win/paths.h"
#include "platform/win/whole_file.h"
#include "sound/level_profile.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace Lib_DirectX {

namespace {

namespace lp = sound::levelprofile;

// Blocks read from the sound at a time.
constexpr qint64 kBlocsParLecture = 4096;
// A stored duration within this many milliseconds of the sound's (two frames) keeps the profile.
constexpr qint64 kAllowedDurationGap = 48;
// Nothing is shown while the profile is deleted.
constexpr int32_t kOwnerWindow = 0;

const QString kProcedure = u"Lib_DirectX:EnergieLit"_s;

// A record written short (full disk, size limit) drops the whole new profile: every later write
// and the commit then fail.
void write(platform::win::WholeFile& profile, bool open, const QByteArray& r) {
    if (open) {
        static_cast<void>(profile.write(r));
    }
}

QString cause(const platform::win::WholeFile& profile) {
    return profile.failure() ? profile.failure()->cause : QString();
}

// The levels of the sound, read a few thousand blocks at a time; a last block that reaches past
// the end of the sound reads zeros there.
QByteArray soundLevels(QFile& son, qint64 blocs) {
    QByteArray levels;
    levels.reserve(blocs);
    for (qint64 k = 0; k < blocs; k += kBlocsParLecture) {
        const qint64 n = std::min<qint64>(kBlocsParLecture, blocs - k);
        QByteArray lecture = son.isOpen() ? son.read(n * lp::kBlockSize) : QByteArray();
        lecture.resize(n * lp::kBlockSize, '\0');
        levels += lp::levelsOf(lecture);
    }
    return levels;
}

// True when the new profile is on disk; a failure is reported here, once.
bool build(common::ErrorScope& scope, const QString& FichierSon, const QString& profileName,
           int32_t DureeMorceau, int32_t& NbEchantillon) {
    QFile son(platform::win::toNativePath(FichierSon));
    if (!son.open(QIODevice::ReadOnly)) {
        scope.report(common::err::FileNotFound, son.errorString());
    }
    const auto n = static_cast<int32_t>(lp::blockCount(son.isOpen() ? son.size() : 0));
    NbEchantillon = n;
    static_cast<void>(Lib_Main::File_Delete(profileName, 0, kOwnerWindow));
    Lib_Public::TraceLog(-1, -1, -1, u"Create Gpx Start: "_s + FichierSon);

    // Built under a temporary name and renamed once whole and on disk (each record written
    // straight, so that a short write shows at once): a full disk or a stop
    // leaves no profile, which the next display builds again.
    platform::win::WholeFile profile(platform::win::toNativePath(profileName));
    const bool open = profile.open();
    if (!open) {
        scope.report(common::err::PathFileAccessError, cause(profile));
    }
    const QByteArray levels = soundLevels(son, n);
    for (qsizetype debut = 0; debut < levels.size(); debut += lp::kLevelsPerRecord) {
        write(profile, open, lp::record(DureeMorceau, n, levels.mid(debut, lp::kLevelsPerRecord)));
    }
    const bool built = open && profile.commit();
    if (open && !built) {
        scope.report(common::err::DeviceIoError, cause(profile));
    }
    Lib_Public::TraceLog(-1, -1, -1, u"Create Gpx End"_s);
    son.close();
    return built;
}

} // namespace

QString levelProfilePath(const QString& FichierSon) {
    Lib_Public::EclateRepFicExt(FichierSon);
    return Lib_Public::PbTRepFicExt.Rep + Lib_Public::PbTRepFicExt.Fic + u".gpx"_s;
}

// Reads what the ".gpx" holds, builds it again when it is stale or cut short, and reads the
// levels back, each file failure reported on its own: hence the length.
void EnergieLit(int32_t& NbEchantillon, const QString& FichierSon, int32_t DureeMorceau,
                QByteArray& TableEnergie) {
    common::ErrorScope scope(kProcedure);
    if (FichierSon.trimmed().isEmpty()) {
        return;
    }
    const QString profileName = levelProfilePath(FichierSon);
    const QString native = platform::win::toNativePath(profileName);

    // The profile is opened for writing too: a file the program may not change is an error.
    QByteArray contents;
    lp::Contents state = lp::Contents::Empty;
    {
        QFile profile(native);
        if (!profile.open(QIODevice::ReadWrite)) {
            scope.report(common::err::PathFileAccessError, profile.errorString());
        } else {
            contents = profile.readAll();
            state = lp::contentsOf(contents);
        }
    }
    if (state == lp::Contents::Other) {
        Lib_Public::TraceLog(
            -1, -1, -1, u"Err: EnergieLit: Not a level profile, left as it is: "_s + profileName,
            true);
        NbEchantillon = 0;
        TableEnergie = QByteArray(1, '\0');
        return;
    }
    // An incomplete profile is built again whatever its stored duration.
    bool buildFailed = false;
    if (state == lp::Contents::Incomplete ||
        std::llabs(lp::storedDuration(contents) - static_cast<qint64>(DureeMorceau)) >
            kAllowedDurationGap) {
        buildFailed = !build(scope, FichierSon, profileName, DureeMorceau, NbEchantillon);
    }

    QFile profile(native);
    if (!profile.open(QIODevice::ReadOnly)) {
        // A build that failed was reported with its cause; the profile it did not leave is the
        // same failure, not a second one.
        if (!buildFailed) {
            scope.report(common::err::FileNotFound, profile.errorString());
        }
        NbEchantillon = 0;
        TableEnergie = QByteArray(1, '\0');
        return;
    }
    const lp::LevelTable readTable = lp::levelTable(profile.readAll());
    NbEchantillon = readTable.count;
    TableEnergie = readTable.table;
}

} // namespace Lib_DirectX
