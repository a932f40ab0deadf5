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
constexpr qint64 kEcartDureeAdmis = 48;
// Nothing is shown while the profile is deleted.
constexpr int32_t kFenetreProprietaire = 0;

const QString kProcedure = u"Lib_DirectX:EnergieLit"_s;

// A record written short (full disk, size limit) drops the whole new profile: every later write
// and the commit then fail.
void ecrire(platform::win::WholeFile& profil, bool ouvert, const QByteArray& r) {
    if (ouvert) {
        static_cast<void>(profil.write(r));
    }
}

QString cause(const platform::win::WholeFile& profil) {
    return profil.failure() ? profil.failure()->cause : QString();
}

// The levels of the sound, read a few thousand blocks at a time; a last block that reaches past
// the end of the sound reads zeros there.
QByteArray niveauxDuSon(QFile& son, qint64 blocs) {
    QByteArray niveaux;
    niveaux.reserve(blocs);
    for (qint64 k = 0; k < blocs; k += kBlocsParLecture) {
        const qint64 n = std::min<qint64>(kBlocsParLecture, blocs - k);
        QByteArray lecture = son.isOpen() ? son.read(n * lp::kBlockSize) : QByteArray();
        lecture.resize(n * lp::kBlockSize, '\0');
        niveaux += lp::levelsOf(lecture);
    }
    return niveaux;
}

void construire(common::ErrorScope& scope, const QString& FichierSon, const QString& nomProfil,
                int32_t DureeMorceau, int32_t& NbEchantillon) {
    QFile son(platform::win::toNativePath(FichierSon));
    if (!son.open(QIODevice::ReadOnly)) {
        scope.report(common::err::FileNotFound, son.errorString());
    }
    const auto n = static_cast<int32_t>(lp::blockCount(son.isOpen() ? son.size() : 0));
    NbEchantillon = n;
    static_cast<void>(Lib_Main::File_Delete(nomProfil, 0, kFenetreProprietaire));
    Lib_Public::TraceLog(-1, -1, -1, u"Create Gpx Start: "_s + FichierSon);

    // Built under a temporary name and renamed once whole and on disk (each record written
    // straight, so that a short write shows at once): a full disk or a stop
    // leaves no profile, which the next display builds again.
    platform::win::WholeFile profil(platform::win::toNativePath(nomProfil));
    const bool ouvert = profil.open();
    if (!ouvert) {
        scope.report(common::err::PathFileAccessError, cause(profil));
    }
    const QByteArray niveaux = niveauxDuSon(son, n);
    for (qsizetype debut = 0; debut < niveaux.size(); debut += lp::kLevelsPerRecord) {
        ecrire(profil, ouvert,
               lp::record(DureeMorceau, n, niveaux.mid(debut, lp::kLevelsPerRecord)));
    }
    if (ouvert && !profil.commit()) {
        scope.report(common::err::DeviceIoError, cause(profil));
    }
    Lib_Public::TraceLog(-1, -1, -1, u"Create Gpx End"_s);
    son.close();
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
    const QString nomProfil = levelProfilePath(FichierSon);
    const QString natif = platform::win::toNativePath(nomProfil);

    // The profile is opened for writing too: a file the program may not change is an error.
    QByteArray contenu;
    lp::Contents etat = lp::Contents::Empty;
    {
        QFile profil(natif);
        if (!profil.open(QIODevice::ReadWrite)) {
            scope.report(common::err::PathFileAccessError, profil.errorString());
        } else {
            contenu = profil.readAll();
            etat = lp::contentsOf(contenu);
        }
    }
    if (etat == lp::Contents::Other) {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"Err: EnergieLit: Not a level profile, left as it is: "_s + nomProfil,
                             true);
        NbEchantillon = 0;
        TableEnergie = QByteArray(1, '\0');
        return;
    }
    // An incomplete profile is built again whatever its stored duration.
    if (etat == lp::Contents::Incomplete ||
        std::llabs(lp::storedDuration(contenu) - static_cast<qint64>(DureeMorceau)) >
            kEcartDureeAdmis) {
        construire(scope, FichierSon, nomProfil, DureeMorceau, NbEchantillon);
    }

    QFile profil(natif);
    if (!profil.open(QIODevice::ReadOnly)) {
        scope.report(common::err::FileNotFound, profil.errorString());
        NbEchantillon = 0;
        TableEnergie = QByteArray(1, '\0');
        return;
    }
    const lp::LevelTable lue = lp::levelTable(profil.readAll());
    NbEchantillon = lue.count;
    TableEnergie = lue.table;
}

} // namespace Lib_DirectX
