#include "database/lib_data_btrieve_ouverture.h"

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_descriptions.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

ParZoneFichierStation<bool> PbBBtrFichierOuvert{};

namespace {

const QString kModule = u"Lib_Data_Pervasive:"_s;
constexpr int16_t kLongueurCleChemin = 255;

std::size_t idx(int valeur) {
    return static_cast<std::size_t>(valeur);
}

// The section of the podcast file that the opening creates when it is missing.
QString sectionCreation(int16_t noFichier) {
    switch (noFichier) {
    case 43:
        return u"FIC_VEDI043"_s;
    case 44:
        return u"FIC_VEDI044"_s;
    case 45:
        return u"FIC_VEDI045"_s;
    default:
        return {};
    }
}

QString sansBlancFinal(const QString& chemin) {
    return chemin.endsWith(u' ') ? chemin.left(chemin.size() - 1) : chemin;
}

} // namespace

bool OuvertureFichierBTrieve(int16_t noZone, int16_t noFichier, QString chemin,
                             int32_t& lngEnregistrement, int32_t station, int16_t modeOuverture,
                             const QString& dossier) {
    common::ErrorScope scope(kModule + u"OuvertureFichierBTrieve"_s, noZone);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones || noFichier < 0 || noFichier >= kNbFichiers ||
        station < 1 || station > kNbStations) {
        scope.report(common::err::SubscriptOutOfRange);
        return false;
    }
    const QString appelant = kModule + u"OuvertureFichierBTrieve"_s;
    const QString section = sectionCreation(noFichier);
    if (!section.isEmpty() && !Lib_Main::File_Exist(sansBlancFinal(chemin), appelant, false)) {
        const bool exporter = false;
        const QString extension;
        CreationStructureVide(noZone, noFichier, section, chemin, dossier, station, exporter,
                              extension);
    }

    bool ouvert = false;
    if (!Lib_Main::File_Exist(sansBlancFinal(chemin), appelant, false)) {
        PbIBtrStatus = platform::btrieve::status::FileNotFound;
    } else {
        scope.step([&] {
            platform::btrieve::PositionBlock bloc;
            bloc.fill(std::byte{' '});
            QByteArray local;
            QByteArray& donnees = ABuffer(noFichier) ? recordImage(noFichier) : local;
            QByteArray cle = platform::win::toAnsi(chemin);
            PbIBtrStatus = BTRCALL(platform::btrieve::op::Open, bloc, donnees, lngEnregistrement,
                                   cle, kLongueurCleChemin, modeOuverture);
            if (PbIBtrStatus == platform::btrieve::status::Success) {
                PbSBtrBlocPosition[idx(noZone)][idx(noFichier)][idx(station)] = bloc;
                PbIBtrLngEnregistrement[idx(noFichier)] =
                    common::toInt16(static_cast<double>(lngEnregistrement));
                ouvert = true;
            }
        });
    }
    if (ouvert) {
        return true;
    }

    QString ligne = u"File:"_s + Lib_Public::N2S(noFichier, 2, 0, u"0"_s);
    if (PbIBtrStatus == platform::btrieve::status::FileNotFound) {
        ligne += u" |"_s + chemin;
    }
    QString propre = chemin;
    ligne += u" Station:"_s + QString::number(station) + u" OP:"_s + u"00"_s + u" K:"_s + u"00"_s +
             u" ["_s + Lib_Public::ClearChaine(propre) + u"]"_s;
    pushHistoryLine(noZone, ligne);
    bool sansHistorique = false;
    bool information = false;
    ErreurBTrieve(noZone, noFichier, chemin,
                  u"Lib_Data_Pervasive"_s + u":"_s + u"OuvertureFichierBTrieve"_s, sansHistorique,
                  information);
    return false;
}

bool BTr_Ouverture(int16_t noZone, int16_t selecteurFichier, QString& dossier,
                   int16_t& selecteurStation) {
    common::ErrorScope scope(kModule + u"BTr_Ouverture"_s, noZone);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        scope.report(common::err::SubscriptOutOfRange);
        return false;
    }
    const QString repertoire =
        dossier.trimmed().isEmpty() ? Lib_Public::PbSDossierData[idx(noZone)] : dossier;
    int16_t premierFichier = 0;
    int16_t dernierFichier = kNbFichiers - 1;
    if (selecteurFichier == kFichierSeulParametrage) {
        dernierFichier = 0;
    } else if (selecteurFichier < 0) {
        premierFichier = static_cast<int16_t>(-selecteurFichier);
        dernierFichier = premierFichier;
    }
    int32_t premiereStation = 1;
    int32_t derniereStation = kNbStations;
    if (selecteurStation != -1) {
        premiereStation = selecteurStation;
        derniereStation = selecteurStation;
    }
    if (premierFichier < 0 || premierFichier >= kNbFichiers || premiereStation < 1 ||
        derniereStation > kNbStations) {
        scope.report(common::err::SubscriptOutOfRange);
        return false;
    }

    bool resultat = true;
    for (int16_t f = premierFichier; f <= dernierFichier; ++f) {
        for (int32_t s = premiereStation; s <= derniereStation; ++s) {
            if (PbIBtrFichierDemande[idx(noZone)][idx(f)][idx(s)] != -1 ||
                PbBBtrFichierOuvert[idx(noZone)][idx(f)][idx(s)]) {
                continue;
            }
            const std::optional<OpeningDescription> description = findDescription(noZone, f);
            if (!description) {
                resultat = false;
                continue;
            }
            const QString chemin = repertoire +
                                   stationFileName(description->fichier, description->dossier, s) +
                                   u".bt6 "_s;
            int32_t longueur = description->lngEnregistrement;
            if (!OuvertureFichierBTrieve(noZone, f, chemin, longueur, s, 0, repertoire)) {
                return false;
            }
            PbBBtrFichierOuvert[idx(noZone)][idx(f)][idx(s)] = true;
        }
        if (!resultat) {
            return false;
        }
    }
    return resultat;
}

} // namespace Lib_Data_BTRieve
