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
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "platform/win/paths.h"
#include "platform/win/whole_file.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace Lib_DirectX {

namespace {

// One block is one frame of an MPEG-1 audio file at 48000 Hz and 256 kbit/s: 24 ms of sound.
constexpr qint64 kTailleBloc = 768;
// The two 16-bit values of a block, most significant byte first, at 763-764 and 766-767.
constexpr int kOctetG = 763;
constexpr int kOctetD = 766;
// Blocks read from the sound at a time.
constexpr qint64 kBlocsParLecture = 4096;

constexpr qint64 kTailleEnregistrement = 4096;
constexpr int kLargeurNombre = 10;
constexpr int kPosDuree = 0;
constexpr int kPosNbNiveaux = 10;
constexpr int kPosNbNiveauxEnregistrement = 20;
constexpr int kPosNiveaux = 30;
constexpr int kNiveauxParEnregistrement = 4000;
constexpr int kPosReserve = kPosNiveaux + kNiveauxParEnregistrement;
// A stored duration within this many milliseconds of the sound's (two frames) keeps the profile.
constexpr qint64 kEcartDureeAdmis = 48;
// Nothing is shown while the profile is deleted.
constexpr int32_t kFenetreProprietaire = 0;

const QString kProcedure = u"Lib_DirectX:EnergieLit"_s;

// The number formed by a field's leading decimal digits; NUL characters or blanks read as 0.
qint64 lireNombre(const QByteArray& enregistrement, int position) {
    qint64 valeur = 0;
    for (int k = position; k < position + kLargeurNombre && k < enregistrement.size(); ++k) {
        const char c = enregistrement.at(k);
        if (c < '0' || c > '9') {
            break;
        }
        valeur = valeur * 10 + (c - '0');
    }
    return valeur;
}

bool champDecimal(const QByteArray& enregistrement, int position) {
    if (enregistrement.size() < position + kLargeurNombre) {
        return false;
    }
    return std::all_of(enregistrement.begin() + position,
                       enregistrement.begin() + position + kLargeurNombre,
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A file that holds something and does not start with three ten-digit numbers is not one of our
// profiles (".gpx" also names GPS tracks).
bool estAutreFichier(QFile& profil) {
    if (profil.size() == 0) {
        return false;
    }
    profil.seek(0);
    const QByteArray premier = profil.read(kPosNiveaux);
    return !(champDecimal(premier, kPosDuree) && champDecimal(premier, kPosNbNiveaux) &&
             champDecimal(premier, kPosNbNiveauxEnregistrement));
}

// A profile cut short (by a full disk or a stopped program, before profiles were built whole)
// holds fewer levels than its first record states: it is built again.
bool estIncomplet(QFile& profil) {
    if (profil.size() == 0) {
        return false;
    }
    if (profil.size() % kTailleEnregistrement != 0) {
        return true;
    }
    profil.seek(0);
    const qint64 annonce = lireNombre(profil.read(kPosNiveaux), kPosNbNiveaux);
    qint64 tenus = 0;
    for (qint64 pos = 0; pos < profil.size(); pos += kTailleEnregistrement) {
        if (!profil.seek(pos + kPosNbNiveauxEnregistrement)) {
            return true;
        }
        tenus +=
            std::min<qint64>(lireNombre(profil.read(kLargeurNombre), 0), kNiveauxParEnregistrement);
    }
    return tenus < annonce;
}

QByteArray enregistrement(int32_t duree, int32_t total, const QByteArray& niveaux) {
    QByteArray r;
    r.reserve(kTailleEnregistrement);
    const QString zero = u"0"_s;
    r += Lib_Public::N2S(duree, kLargeurNombre, 0, zero).toLatin1();
    r += Lib_Public::N2S(total, kLargeurNombre, 0, zero).toLatin1();
    r += Lib_Public::N2S(static_cast<double>(niveaux.size()), kLargeurNombre, 0, zero).toLatin1();
    r += niveaux;
    r += QByteArray(kNiveauxParEnregistrement - niveaux.size(), ' ');
    r += QByteArray(kTailleEnregistrement - kPosReserve, '\0');
    return r;
}

uint8_t niveauDuBloc(const uchar* bloc) {
    const int g = bloc[kOctetG] * 256 + bloc[kOctetG + 1];
    const int d = bloc[kOctetD] * 256 + bloc[kOctetD + 1];
    return static_cast<uint8_t>(common::roundHalfEven((g + d) / 2.0 * 100.0 / 65535.0));
}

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

void construire(common::ErrorScope& scope, const QString& FichierSon, const QString& nomProfil,
                int32_t DureeMorceau, int32_t& NbEchantillon) {
    QFile son(platform::win::toNativePath(FichierSon));
    if (!son.open(QIODevice::ReadOnly)) {
        scope.report(common::err::FileNotFound, son.errorString());
    }
    const qint64 taille = son.isOpen() ? son.size() : 0;
    const auto n = static_cast<int32_t>(
        common::roundHalfEven(static_cast<double>(taille) / static_cast<double>(kTailleBloc)));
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
    QByteArray niveaux;
    niveaux.reserve(kNiveauxParEnregistrement);
    QByteArray lecture;
    int32_t k = 0;
    while (k < n) {
        const qint64 blocs = std::min<qint64>(kBlocsParLecture, n - k);
        lecture = son.isOpen() ? son.read(blocs * kTailleBloc) : QByteArray();
        // A last block that reaches past the end of the sound reads zeros there.
        if (lecture.size() < blocs * kTailleBloc) {
            lecture.append(QByteArray(blocs * kTailleBloc - lecture.size(), '\0'));
        }
        const auto* octets = reinterpret_cast<const uchar*>(lecture.constData());
        for (qint64 b = 0; b < blocs; ++b, ++k) {
            niveaux.append(static_cast<char>(niveauDuBloc(octets + b * kTailleBloc)));
            if (niveaux.size() == kNiveauxParEnregistrement) {
                ecrire(profil, ouvert, enregistrement(DureeMorceau, n, niveaux));
                niveaux.clear();
            }
        }
    }
    if (!niveaux.isEmpty()) {
        ecrire(profil, ouvert, enregistrement(DureeMorceau, n, niveaux));
    }
    if (ouvert && !profil.commit()) {
        scope.report(common::err::DeviceIoError, cause(profil));
    }
    Lib_Public::TraceLog(-1, -1, -1, u"Create Gpx End"_s);
    son.close();
}

void lire(common::ErrorScope& scope, QFile& profil, int32_t& NbEchantillon,
          QByteArray& TableEnergie) {
    if (!profil.isOpen()) {
        NbEchantillon = 0;
        TableEnergie = QByteArray(1, '\0');
        return;
    }
    const qint64 r = static_cast<qint64>(common::roundHalfEven(
        static_cast<double>(profil.size()) / static_cast<double>(kTailleEnregistrement)));
    // A damaged count cannot size the table beyond what the records hold.
    const qint64 n = std::min(lireNombre(profil.read(kPosNiveaux), kPosNbNiveaux),
                              r * kNiveauxParEnregistrement);
    NbEchantillon = static_cast<int32_t>(n);
    TableEnergie = QByteArray(static_cast<qsizetype>(n) + 1, '\0');
    qint64 i = 0;
    for (qint64 rec = 0; rec < r && i < n; ++rec) {
        if (!profil.seek(rec * kTailleEnregistrement)) {
            scope.report(common::err::DeviceIoError, profil.errorString());
            break;
        }
        const QByteArray e = profil.read(kTailleEnregistrement);
        const qint64 c =
            std::min<qint64>(lireNombre(e, kPosNbNiveauxEnregistrement), kNiveauxParEnregistrement);
        for (qint64 j = 0; j < c && i < n; ++j) {
            ++i;
            const qsizetype pos = kPosNiveaux + static_cast<qsizetype>(j);
            const char v = pos < e.size() ? e.at(pos) : '\0';
            TableEnergie[static_cast<qsizetype>(i)] = v == '\0' ? '\1' : v;
        }
    }
}

} // namespace

QString levelProfilePath(const QString& FichierSon) {
    Lib_Public::EclateRepFicExt(FichierSon);
    return Lib_Public::PbTRepFicExt.Rep + Lib_Public::PbTRepFicExt.Fic + u".gpx"_s;
}

void EnergieLit(int32_t& NbEchantillon, const QString& FichierSon, int32_t DureeMorceau,
                QByteArray& TableEnergie) {
    common::ErrorScope scope(kProcedure);
    if (FichierSon.trimmed().isEmpty()) {
        return;
    }
    const QString nomProfil = levelProfilePath(FichierSon);
    const QString natif = platform::win::toNativePath(nomProfil);

    qint64 dureeStockee = 0;
    {
        QFile profil(natif);
        if (!profil.open(QIODevice::ReadWrite)) {
            scope.report(common::err::PathFileAccessError, profil.errorString());
        } else if (estAutreFichier(profil)) {
            Lib_Public::TraceLog(
                -1, -1, -1, u"Err: EnergieLit: Not a level profile, left as it is: "_s + nomProfil,
                true);
            NbEchantillon = 0;
            TableEnergie = QByteArray(1, '\0');
            return;
        } else if (estIncomplet(profil)) {
            // A stored duration that can never match forces the build.
            dureeStockee = -1 - std::llabs(static_cast<qint64>(DureeMorceau)) - kEcartDureeAdmis;
        } else {
            profil.seek(0);
            dureeStockee = lireNombre(profil.read(kPosNiveaux), kPosDuree);
        }
    }
    if (std::llabs(dureeStockee - static_cast<qint64>(DureeMorceau)) > kEcartDureeAdmis) {
        construire(scope, FichierSon, nomProfil, DureeMorceau, NbEchantillon);
    }

    QFile profil(natif);
    if (!profil.open(QIODevice::ReadOnly)) {
        scope.report(common::err::FileNotFound, profil.errorString());
    }
    lire(scope, profil, NbEchantillon, TableEnergie);
}

} // namespace Lib_DirectX
