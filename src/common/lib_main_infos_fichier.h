#pragma once

#include <QString>
#include <cstdint>

#include "common/date_vb.h"

namespace Lib_Public {

// What the file manager shows of a file in its detail columns, with path facts and the exact
// size. Sizes are 64-bit: a 4 GiB sound is not "missing".
struct TInformationsFichier {
    QString Nom;
    int64_t Taille = 0;
    QString Type;
    common::DateVb DateModification;
    common::DateVb DateCreation;
    common::DateVb DateAcces;
    QString Drapeaux;
    QString Statut;
    QString Proprietaire;
    QString Auteur;
    QString Titre;
    QString Sujet;
    QString Categorie;
    QString Pages;
    QString Commentaires;
    QString MentionLegale;
    QString Artiste;
    QString Album;
    int16_t Annee = 0;
    int16_t Piste = 0;
    QString Genre;
    QString Duree;
    QString DebitBinaire;
    QString Protege;
    QString ModeleAppareil;
    common::DateVb DatePriseDeVue;
    QString Dimensions;
    QString Colonne27;
    QString Colonne28;
    QString Colonne29;
    QString Societe;
    QString Description;
    QString VersionFichier;
    QString NomProgramme;
    QString VersionProgramme;
    QString CheminComplet;
    QString DossierParent;
    QString NomDeBase;
    QString Extension;
    QString CheminCourt;
    QString NomCourt;
};

// Fills the record for the file; a missing file clears it (texts empty, numbers 0, dates now).
// `datesOnly`: only the modification date; `sizeAndDate`: the size and that date.
void InformationsFichier(const QString& path, TInformationsFichier& infos, bool datesOnly,
                         bool sizeAndDate);

} // namespace Lib_Public

namespace Lib_Main {

// Size of the file in bytes; -1 when it cannot be opened.
int64_t TailleDuFichier(const QString& path);
// The program's version text: major.minor.YYYY.MMDD.HHNN from the build date, else
// major.minor.rrr.
QString VersionApplication();
// The same text for given version numbers and file description (the build date and time).
QString versionTextOf(uint16_t major, uint16_t minor, uint16_t revision,
                      const QString& fileDescription);

} // namespace Lib_Main
