#pragma once

// The indexes of the show page's and the episode page's control arrays, by what each element
// holds: `TexteArticle[article::texte::FichierSon]`,
// `CommandEmission[emission::commande::Publier]`. A record field's column in the grids is another
// numbering.

namespace emission {

// TexteEmission.
namespace texte {
enum : int {
    Code = 0,  // read-only; empty for a show not yet saved
    Titre = 1, // "Libellé"
    Sujet = 2,
    Lien = 3,           // "Lien sur le web"
    PublicationGMT = 4, // built by its button, never stored
    Serveur = 5,        // FTP
    Utilisateur = 6,
    MotDePasse = 7,
    Dossier = 8, // remote folder
    WebMaster = 9,
    Copyright = 10,
    Editeur = 11,
    Categorie = 12,
    Domaine = 13,
    Journaliste = 14,
    TitreImage = 15,
    LienImage = 16,
    FichierImage = 17, // local file, read-only
    UrlImage = 18,
    LargeurImage = 19, // the preview's size, read-only
    HauteurImage = 20,
    Modele = 21,    // specific feed template file
    FormatSon = 22, // sound file-name pattern, "Nom des fichiers son"
    Port = 23,
};
} // namespace texte

// ComboEmission.
namespace combo {
enum : int { Connexion = 0, Langue = 1, Encodage = 2 };
} // namespace combo

// CheckEmission.
namespace coche {
enum : int {
    APublier = 0,
    ProportionsImage = 1, // "Verrouiller les proportions"
    ImageAPublier = 2,
    FluxStandard = 3,
    SonSeulement = 4, // "Ne publier que le son"
};
} // namespace coche

// CommandEmission.
namespace commande {
enum : int {
    TesterLien = 0,
    DateGMT = 1,
    TesterConnexion = 2,
    Articles = 3, // hidden
    ChoisirServeur = 4,
    ChercherImage = 5,
    SupprimerImage = 6,
    TesterLienImage = 7,
    Publier = 8,
    ChoisirModele = 9,
    EditerModele = 10,
    ViderModele = 11, // hidden
    ListeFormats = 12,
    TesterFormat = 13,
};
} // namespace commande

// RTFEmission.
namespace riche {
enum : int { Description = 0, DescriptionImage = 1 };
} // namespace riche

// OptionEmissionImageTaille.
namespace taille {
enum : int { Recommandee = 0, Maximale = 1, Libre = 2 };
} // namespace taille

} // namespace emission

namespace article {

// TexteArticle.
namespace texte {
enum : int {
    Code = 0,  // read-only; empty for an episode not yet saved
    Titre = 1, // "Libellé"
    Sujet = 2,
    CodeEmission = 3, // read-only
    Ordre = 4,
    CodeMorceau = 5, // the linked title of the radio database, read-only
    Lien = 6,
    PublicationGMT = 7, // built by its button, never stored
    Auteur = 8,
    Commentaires = 9, // comments address
    Source = 10,
    Url = 11,
    Categorie = 12,
    Domaine = 13,
    Guid = 14,
    Journaliste = 15,
    FichierSon = 16, // local sound file, read-only
    NomUrl = 17,
    TitreMorceau = 18, // read-only
    Modele = 19,       // specific feed template file
    DernierePublication = 20,
};
} // namespace texte

// ComboArticle.
namespace combo {
enum : int { Type = 0, Frequence = 1, Format = 2, BitRate = 3, ModePublication = 4 };
} // namespace combo

// CheckArticle.
namespace coche {
enum : int { LienPermanent = 0, APublier = 1, FluxStandard = 2, SonPublie = 3 };
} // namespace coche

// CommandArticle.
namespace commande {
enum : int {
    ChargerMorceau = 0,
    TesterLien = 1,
    DateGMT = 2,
    TesterCommentaires = 3,
    CreerGuid = 4,
    ChercherSon = 5,
    SupprimerSon = 6,
    Convertir = 7,
    Publier = 8,
    ChoisirModele = 9,
    EditerModele = 10,
    ViderModele = 11, // hidden
    Spectre = 12,
    TagMp3 = 13,
};
} // namespace commande

// RTFArticle.
namespace riche {
enum : int { Description = 0 };
} // namespace riche

} // namespace article

// DTPickerEmissionPublicationDate and DTPickerArticlePublicationDate.
namespace publication {
enum : int { Date = 0, Heure = 1 };
} // namespace publication
