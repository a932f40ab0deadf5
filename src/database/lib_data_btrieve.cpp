#include "database/lib_data_btrieve.h"

#include <QThread>
#include <algorithm>
#include <limits>

#include "common/errors.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "platform/win/ansi.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

int16_t PbIBtrOperation = 0;
int16_t PbIBtrNoCle = 0;
int16_t PbIBtrNoFichier = 0;
QString PbSBtrCle;
int16_t PbIBtrStatus = 0;

ParZoneFichierStation<platform::btrieve::PositionBlock> PbSBtrBlocPosition{};
std::array<int16_t, kNbFichiers> PbIBtrLngEnregistrement{};
ParZoneFichierStation<int16_t> PbIBtrFichierDemande{};
ParZoneFichier<QString> PbSBtrLibelleFichier;
std::array<std::array<QString, kNbLignesHistorique>, kNbZones> PbSBtrHistorique;
bool PbBBtrTransaction = false;

namespace {

namespace op = platform::btrieve::op;
namespace mb = platform::win::mb;

constexpr int16_t kStatusConflict = 80;
constexpr int kMaxSilentTries = 10;
constexpr int kConflictWaitMs = 500;
constexpr int kLockWaitMs = 1000;
constexpr int16_t kStatusNotOpenAtStart = 20;
// The files whose get position and get direct carry the position in their leading field.
constexpr int16_t kLastFileWithPositionField = 42;
constexpr int kPositionBytes = 4;

// The position saved by the last get position, for a later get direct.
QByteArray PvSPositionSauvee;

Sleeper& sleeper() {
    static Sleeper s;
    return s;
}

void attendre(int milliseconds) {
    if (sleeper()) {
        sleeper()(milliseconds);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// Busy and locked statuses: the same call is tried again a second later.
bool statutAttente(int16_t status) {
    switch (status) {
    case 36:
    case 37:
    case 38:
    case 39:
    case 81:
    case 83:
    case 84:
    case 85:
    case 92:
        return true;
    default:
        return false;
    }
}

bool estLecture(int16_t operation) {
    return operation == op::GetNext || operation == op::GetPrevious;
}

QString deuxChiffres(int value) {
    return Lib_Public::N2S(value, 2, 0, u"0"_s);
}

QString ligneHistorique(int16_t noFichier, int32_t noStation, int16_t operation, int16_t noCle,
                        const QString& cle, const QString& source) {
    QString cleNettoyee = cle;
    Lib_Public::ClearChaine(cleNettoyee);
    return u"File:"_s + deuxChiffres(noFichier) + u" Station:"_s + QString::number(noStation) +
           u" OP:"_s + deuxChiffres(operation) + u" K:"_s + deuxChiffres(noCle) + u" ["_s +
           cleNettoyee + u"] ["_s + source + u']';
}

void ajouterHistorique(int16_t noZone, const QString& ligne) {
    auto& historique = PbSBtrHistorique[noZone];
    std::shift_right(historique.begin(), historique.end(), 1);
    historique[0] = ligne;
}

void BTRieveCorps(int16_t noZone, int16_t operation, QString& cle, int16_t noCle, int16_t noFichier,
                  int32_t noStation, const QString& source) {
    if ((operation == op::EndTransaction || operation == op::AbortTransaction) &&
        !PbBBtrTransaction) {
        return;
    }
    if (noZone < 0 || noZone >= kNbZones || noFichier < 0 || noFichier >= kNbFichiers) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    if (operation == op::GetLess || operation == op::GetLessOrEqual) {
        cle.replace(QChar(0xFF), u'z');
    }
    noStation = std::max(noStation, 1);
    if (!source.trimmed().isEmpty()) {
        ajouterHistorique(noZone,
                          ligneHistorique(noFichier, noStation, operation, noCle, cle, source));
    }
    if (Lib_Public::PbBModeDeveloppement) {
        BTrieveTestCle(operation, cle, noCle, noFichier, source);
    }

    bool nonSilencieux = false;
    QString aucunAppelant;
    if (noStation > kNbStations) {
        Lib_Public::GestErr(9, QString::number(noStation), u"BTrieve |Source:"_s + source,
                            nonSilencieux, aucunAppelant);
        PbIBtrStatus = operation == op::GetEqual ? platform::btrieve::status::KeyNotFound
                                                 : platform::btrieve::status::EndOfFile;
        return;
    }

    const QString sourceCouche = u"Lib_Data_Pervasive:BTRieve"_s;
    if (PbIBtrFichierDemande[noZone][noFichier][noStation] != -1) {
        const QString libelle = PbSBtrLibelleFichier[noZone][noFichier].trimmed().isEmpty()
                                    ? u"#: "_s + QString::number(noFichier)
                                    : PbSBtrLibelleFichier[noZone][noFichier];
        Lib_Public::GestErr(2003, libelle, u" |Source:"_s + source, nonSilencieux, aucunAppelant);
        PbIBtrStatus = kStatusNotOpenAtStart;
        bool sansHistorique = false;
        bool information = false;
        ErreurBTrieve(noZone, noFichier, cle, sourceCouche, sansHistorique, information);
        Lib_Public::endProgramNow();
        return;
    }

    auto& blocFichier = PbSBtrBlocPosition[noZone][noFichier][noStation];
    int16_t dernierStatutMoteur = 0;
    const auto appeler = [&](int16_t operationAppel) {
        int16_t lngDonnees = PbIBtrLngEnregistrement[noFichier];
        platform::btrieve::PositionBlock bloc = blocFichier;
        if (cle.isEmpty()) {
            cle = QString(100, u' ');
        }
        const int16_t status =
            BTRieve_Reel(noFichier, operationAppel, bloc, lngDonnees, cle, noCle);
        PbIBtrLngEnregistrement[noFichier] = lngDonnees;
        blocFichier = bloc;
        return status;
    };
    const auto rapporter = [&](bool final80 = false) {
        return detail::report(noZone, noFichier, cle, sourceCouche, false, false, final80);
    };
    // A retried update or delete first reads its record again to refresh the position; the
    // caller's record image then goes back into the buffer, so the update still writes it.
    const bool garderImage =
        (operation == op::Update || operation == op::Delete) && ABuffer(noFichier);
    const QByteArray imageAppelant = garderImage ? ImageBuffer(noFichier) : QByteArray();

    int essais = 0;
    for (;;) {
        PbIBtrStatus = appeler(operation);
        dernierStatutMoteur = PbIBtrStatus;
        const int16_t status = PbIBtrStatus;
        if (status == 0) {
            if (operation == op::BeginTransaction || operation == op::BeginConcurrentTransaction) {
                PbBBtrTransaction = true;
            } else if (operation == op::EndTransaction || operation == op::AbortTransaction) {
                PbBBtrTransaction = false;
            }
            break;
        }
        if (status == kStatusConflict) {
            if (++essais > kMaxSilentTries) {
                rapporter(true);
                break;
            }
            attendre(kConflictWaitMs);
            if (garderImage) {
                static_cast<void>(appeler(op::GetEqual));
                ImageBuffer(noFichier) = imageAppelant;
            }
            continue;
        }
        if (statutAttente(status)) {
            if (++essais > kMaxSilentTries && rapporter() != mb::vbRetry) {
                break;
            }
            attendre(kLockWaitMs);
            continue;
        }
        if (status == platform::btrieve::status::DifferentKeyNumber) {
            if ((operation == op::Update && noFichier == 35) ||
                (estLecture(operation) && noFichier == 34)) {
                break;
            }
            if (estLecture(operation)) {
                if (appeler(op::GetEqual) == 0) {
                    PbIBtrStatus = status;
                    break;
                }
                PbIBtrStatus = status;
            }
            if (rapporter() != mb::vbRetry) {
                break;
            }
            continue;
        }
        if (status == 54) {
            if (operation == op::Update && noFichier == 35) {
                PbIBtrStatus = 0;
            } else {
                rapporter();
            }
            break;
        }
        const bool attendu = (operation == op::Insert || operation == op::Update)
                                 ? status == platform::btrieve::status::DuplicateKey
                                 : (status == platform::btrieve::status::KeyNotFound ||
                                    status == platform::btrieve::status::DuplicateKey ||
                                    status == platform::btrieve::status::EndOfFile);
        if (!attendu) {
            rapporter();
        }
        break;
    }

    auto& ligne0 = PbSBtrHistorique[noZone][0];
    if (!ligne0.startsWith(u"S:")) {
        ligne0 = u"S:%1 "_s.arg(dernierStatutMoteur) + ligne0;
    }
}

} // namespace

void BTRieve(int16_t noZone, int16_t operation, QString& cle, int16_t noCle, int16_t noFichier,
             int32_t noStation, const QString& source) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:BTRieve"_s, -1);
    scope.step([&] { BTRieveCorps(noZone, operation, cle, noCle, noFichier, noStation, source); });
}

int16_t BTRieve_Reel(int16_t noFichier, int16_t operation,
                     platform::btrieve::PositionBlock& blocPosition, int16_t& lngDonnees,
                     QString& cle, int16_t noCle) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:BTRieve_Reel"_s, -1);
    return scope.step(
        [&]() -> int16_t {
            if (!ABuffer(noFichier)) {
                return 0;
            }
            QByteArray& image = ImageBuffer(noFichier);
            const bool champPosition = noFichier <= kLastFileWithPositionField;
            if (operation == op::GetDirect && champPosition && !PvSPositionSauvee.isEmpty()) {
                image.replace(0, PvSPositionSauvee.size(), PvSPositionSauvee);
            }
            QByteArray cleAnsi = platform::win::toAnsi(cle);
            int32_t longueur = lngDonnees;
            const int16_t status =
                BTRCALL(operation, blocPosition, image, longueur, cleAnsi, 255, noCle);
            lngDonnees = static_cast<int16_t>(
                std::clamp<int32_t>(longueur, 0, std::numeric_limits<int16_t>::max()));
            cle = platform::win::fromAnsi(cleAnsi);
            if (operation == op::GetPosition && champPosition) {
                PvSPositionSauvee = image.left(kPositionBytes);
            }
            return status;
        },
        int16_t{0});
}

void setSleeperForTests(Sleeper s) {
    sleeper() = std::move(s);
}

} // namespace Lib_Data_BTRieve
