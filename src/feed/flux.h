#pragma once

#include <QString>
#include <array>
#include <cstdint>

// One show's image, every value the text a feed writer puts out.
struct TFluxImage {
    QString FichierLocal;
    QString Titre;
    QString Description;
    QString Lien;
    QString URL;
    QString Largeur;
    QString Hauteur;
};

// One dated episode, every value the text a feed writer puts out.
struct TFluxArticle {
    QString Id;
    QString Titre;
    QString Sujet;
    QString Description;
    QString FluxSpecifique;
    QString PubDate;
    QString NomURL;
    QString Lien;
    QString URL;
    QString FichierLocal;
    QString TailleFichierSon;
    QString IdxType;
    QString FormatSon;
    QString FrequenceSon;
    QString BitRate;
    QString Auteur;
    QString Categorie;
    QString Domaine;
    QString Commentaires;
    QString LienPermanent;
    QString GUID;
    QString Source;
    QString SourceURL;
    QString Journaliste;
};

// One show with its image and up to 512 dated episodes.
struct TFlux {
    static constexpr int16_t kNbArticlesMax = 512;

    QString IdEmission;
    QString Titre;
    QString Sujet;
    QString Description;
    QString FluxSpecifique;
    QString FluxStandard;
    QString FormatFichierSon;
    QString FTPServeur;
    int16_t FTPNoPort = 0;
    QString FTPUser;
    QString FTPPW;
    QString FTPDossier;
    int16_t FTPCnx = 0;
    QString Lien;
    QString PubDate;
    QString Copyright;
    QString Editeur;
    QString Categorie;
    QString Domaine;
    QString Langue;
    QString Encodage;
    QString WebMaster;
    QString Journaliste;
    TFluxImage Image;
    int16_t NbArticles = 0;
    // Slots 0 to NbArticles - 1 hold the loaded episodes; later slots keep what an earlier load
    // left and are never read.
    std::array<TFluxArticle, kNbArticlesMax> Articles{};
};

// The feed record: filled by FrmDetailDonnees::TransfertFile2Structure right before each use,
// read by the feed writers and the publication. Lives for the program's life.
extern TFlux PbTFlux;

namespace feed {
// Puts the feed record back as at start (texts empty, counts 0).
void resetFeedRecord();
} // namespace feed
