/*
 * Turns a section name and a number into a French label. Libelle passes its arguments to
 * Libelle_Fra, which asks lookup for the section's finder; the finder searches a constant table or
 * builds the text itself. An empty optional means that no label exists, and the caller then gets a
 * marker naming the section and number, while an empty string is a valid label. Some labels depend
 * on shared state, as they use the clock and the program's date and time formats.
 */
#include "common/lib_public_libelle.h"

#include <QDateTime>
#include <optional>
#include <span>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_texte.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {
namespace {

// One table row. The number is a key and not a position, so tables may have gaps; the text points
// to a literal that lasts as long as the program.
struct Label {
    int32_t number;
    const char16_t* text;
};

// The day count of "Divers00" 57, which nothing in this program sets.
constexpr int32_t kDaysRunning = 0;

// Serves the section "Droits", where 3 is the one known number.
constexpr Label kRightsLabels[] = {
    {3, u"Erreur"},
};

// Numbers start at 8, so 1 to 7 give the unknown marker. Entry 8 is also the title of the
// open-file dialog in SelectionFichier.
constexpr Label kInternet[] = {
    {8, u"Fichier"},      {9, u"Date: Web"},      {10, u"Taille: Web"},
    {11, u"Date: Local"}, {12, u"Taille: Local"},
};

// The two adjacent literals form one text; the space before the break is what separates "quelques"
// from "fenêtres".
constexpr Label kMenu[] = {
    {10, u"L'erreur 372 se produit lorsque vous voulez ouvrir trop de fenêtres. Fermez quelques "
         u"fenêtres"},
};

// Both texts end with a colon and no space, so a caller that appends a name directly gets it right
// against the colon.
constexpr Label kSetup[] = {
    {30, u"Fichier non trouvé:"},
    {31, u"Clé non trouvée:"},
};

// Not the whole section: priorityLabel answers 43 to 48, 52 to 54 and 59 to 68 before it searches
// here, so rows added with those numbers would not be reached. Numbers 49 to 51, 55 and 1009 are
// in neither place and give the unknown marker. Rows 1 to 10 also supply the first part of labels
// 59 to 68, so a change to one of them shows in two labels.
constexpr Label kPriorityLabels[] = {
    {1, u"Liaisons de couleur"},
    {2, u"Liaisons de puissance"},
    {3, u"Liaisons de style"},
    {4, u"Liaisons de type"},
    {5, u"Liaisons de tempo"},
    {6, u"Affinités de couleur"},
    {7, u"Affinités de puisance"},
    {8, u"Affinités de style"},
    {9, u"Affinités de type"},
    {10, u"Affinités de tempo"},
    {11, u"Sujet"},
    {12, u"Voix"},
    {13, u"Sonorité"},
    {14, u"B.P.M."},
    {15, u"Timing"},
    {16, u"Quotas"},
    {17, u"Exclusions (Morceaux)"},
    {18, u"Vérification Matin/Après-Midi"},
    {19, u"Vérification du titre d'hier"},
    {20, u"Vérification de l'artiste d'hier"},
    {21, u"Vérification du morceau d'hier"},
    {22, u"Vérification du titre du jour d'avant"},
    {23, u"Vérification de l'artiste du jour d'avant"},
    {24, u"Vérification du morceau du jour d'avant"},
    {25, u"Séparation d'album"},
    {26, u"Séparation de titre"},
    {27, u"Séparation d'artiste"},
    {28, u"Séparation de groupe"},
    {29, u"Séparation d'artiste protégé"},
    {30, u"Séparation du morceau"},
    {31, u"Artiste dans l'horloge"},
    {32, u"Sonorité dans l'horloge"},
    {33, u"Voix dans l'horloge"},
    {34, u"Sujet dans l'horloge"},
    {35, u"Couleur dans l'horloge"},
    {36, u"Puissance dans l'horloge"},
    {37, u"Style dans l'horloge"},
    {38, u"Type dans l'horloge"},
    {39, u"Tempo dans l'horloge"},
    {40, u"B.P.M. dans l'horloge"},
    {41, u"Dernier(s) passage(s)"},
    {42, u"Artiste: maximum dans la journée"},
    {56, u"Artistes interdits"},
    {57, u"Morceaux interdits"},
    {58, u"Exclusions (Artistes)"},
    {69, u"Open Air"},
    {70, u"Live"},
    {71, u"Durée"},
    {72, u"Loop"},
    {73, u"Vérification du titre dans la semaine"},
    {74, u"Vérification de l'artiste dans la semaine"},
    {75, u"Vérification du morceau dans la semaine"},
    {1000, u"Liaisons"},
    {1001, u"Affinités"},
    {1002, u"Nombre et juxtaposition"},
    {1003, u"Vérification"},
    {1004, u"Matin/Après-Midi"},
    {1005, u"Hier"},
    {1006, u"Jour d'avant"},
    {1007, u"Séparation"},
    {1008, u"Dans l'horloge"},
    {1010, u"Tranche"},
    {1011, u"Interdits"},
    {1101, u"Couleur"},
    {1102, u"Puissance"},
    {1103, u"Style"},
    {1104, u"Type"},
    {1105, u"Tempo"},
    {1106, u"Morceau"},
    {1107, u"Artiste"},
    {1108, u"Titre"},
    {1109, u"Album"},
    {1110, u"Groupe"},
    {1111, u"Artiste protégé"},
    {1112, u"Exclusions"},
    {1113, u"Semaine"},
    {1114, u"Type"},
    {1115, u"Vérification des sons non enregistrés"},
    {1116, u"Groupe"},
};

// Numbers 18 and 57 are left out because divers00 builds them; the other gaps, such as 2 or 64,
// give the unknown marker. The space at the end of "Station " and "Version: " is part of the label
// and keeps an appended value apart.
constexpr Label kDivers00[] = {
    {1, u"Station "},
    {4, u"Version: "},
    {5, u"Date mise à jour"},
    {6, u"Stratégie"},
    {8, u"Données inexistantes, correction de la base..."},
    {9, u"Répertoire de l'application"},
    {12, u"N'oubliez pas de faire des sauvegardes de la Base de données"},
    {13, u"Cela fait plus de 3 jours que vous n'avez pas fait de sauvegarde"},
    {14, u"Exportation impossible car il y a des stations en diffusion"},
    {15, u"Vous ne pouvez pas repasser en automatique sur ce Pipe"},
    {16, u"N'oubliez pas de relancez la diffusion pour qu'elle prenne en compte la nouvelle date"},
    {17, u"Patientez SVP..."},
    {28, u"Site WEB"},
    {29, u"Site de l'artiste"},
    {33,
     u"Sauvegarde impossible pour le moment : conducteur en cours de lecture par la diffusion."},
    {34, u"Faîtes une restauration de ce fichier"},
    {35, u"Lecteur non prêt: "},
    {36, u"Sélectionnez un dossier: "},
    {37, u"Il y a un fichier de morceaux créés ou modifiés par le Système Tiers. Importer "
         u"maintenant ?"},
    {38, u"Il n'y a pas de fichier de morceaux créés ou modifiés par le Système Tiers."},
    {39, u"Importation complète terminée."},
    {40, u"Importation partielle terminée."},
    {41, u"Fichier d'importation non détruit:"},
    {42, u"Fichier d'historisation non créé:"},
    {43, u"Fichier d'import en cours d'utilisation par un autre poste ou une autre application:"},
    {44, u"Fin de l'application"},
    {45, u"Chevauchement des périodes. Duplication impossible"},
    {46, u"Record ..."},
    {47, u"Sauvegarde terminée"},
    {48, u"Listes de nature différente"},
    {49, u"Vérification terminée"},
    {50, u"Vérification en cours"},
    {52, u"Impossible"},
    {53, u"Ouverture"},
    {54, u"Fichier d'export en cours d'utilisation par un autre poste ou une autre application:"},
    {55, u"Trop de fichiers sélectionnés"},
    {56, u"Vous devez sélectionner une ligne dans le conducteur"},
    {58, u"Pitch"},
    {59, u"Backup des données en cours. Veuillez recommencer plus tard"},
    {60, u"Backup des données imminant. Veuillez recommencer plus tard"},
    {61, u"Sauvegarde du conducteur en cours. Déblocage dans quelques secondes..."},
    {62, u"Sinon, déblocage automatique à"},
    {63, u"Pas de fichier d'export"},
    {65, u"Sauvegarde en cours"},
    {66, u"Suppression en cours"},
    {67, u"Import du conducteur de secours en cours. Déblocage dans quelques secondes..."},
    {68, u"Import automatique en cours"},
};

// Numbers run from 1 to 23 and then from 100 to 124. The same text may stand under two numbers, as
// "Produit" does under 3 and 7, and each can be changed alone. Entry 19 is a line of column
// headings whose runs of spaces set the column widths: "Date" and its seven spaces take eleven
// characters. Trimming or retyping it moves the columns. Entries such as " du " and " au " carry
// their own spaces for use between two values.
constexpr Label kDivers02[] = {
    {1, u"Contrat:"},
    {2, u"Date de début"},
    {3, u"Produit"},
    {4, u"Commercial"},
    {5, u"Exclusions"},
    {6, u"Spot :"},
    {7, u"Produit"},
    {8, u"Nombre de messages"},
    {9, u"Nombre de rotations"},
    {10, u"Durée"},
    {11, u"Voix de début"},
    {12, u"Voix de fin"},
    {13, u"Nb réactualisations"},
    {14, u"Segment :"},
    {15, u"HH:MM"},
    {16, u"Page "},
    {17, u" éditée le "},
    {18, u" à "},
    {19, u"Date       HH:MM Contrat   Libellé                                  Client   Produit    "
         u"Durée"},
    {20, u" du "},
    {21, u" au "},
    {22, u"Edition des passages pour "},
    {23, u"Date de fin"},
    {100, u"Inconnu"},
    {101, u"Programmation des publicités"},
    {102, u"Passages du client"},
    {103, u"Critère de recherche"},
    {104, u"Recherche"},
    {105, u"Date d'édition :"},
    {106, u"Mois :"},
    {107, u"Date"},
    {108, u"Mot de passe"},
    {109, u"Historique des spots diffusés"},
    {110, u"Tri de la poubelle"},
    {111, u"Création"},
    {112, u"Destruction"},
    {113, u"Libellé"},
    {114, u"Libellé du spot"},
    {115, u"Commentaire"},
    {116, u"Montant"},
    {117, u"Liste des contrats détruits"},
    {118, u"Liste des contrats diffusés"},
    {119, u"Liste des contrats diffusés par client"},
    {120, u"Vous devez paramétrer l'historisation par jour"},
    {121, u"Vous devez paramétrer l'historisation par client"},
    {122, u"Modification"},
    {123, u"Consultation"},
    {124, u"Act."},
};

// Here 0 is a real entry, so it cannot stand for "no label". Numbers run from 0 to 61 and from 101
// to 126; 62 to 100 give the unknown marker. Entry 52 begins with a space, which leaves room for a
// count in front of it.
constexpr Label kDivers06[] = {
    {0, u"Général"},
    {1, u"Son"},
    {2, u"Evénement"},
    {3, u"Pub"},
    {4, u"Horloge"},
    {5, u"Musique"},
    {6, u"Break"},
    {7, u"Catégorie"},
    {8, u"Sujet"},
    {9, u"Artiste"},
    {10, u"Jingle"},
    {11, u"Liner"},
    {12, u"Rubrique"},
    {13, u"Information"},
    {14, u"Donner l'heure"},
    {15, u"Présentation"},
    {16, u"Attendre l'heure"},
    {17, u"Attendre un délai"},
    {18, u"Attente sur périphérique"},
    {19, u"Emission sur périphérique"},
    {20, u"Optimisation"},
    {21, u"Attente seule"},
    {22, u"Attente et diffusion"},
    {23, u"Horloge aléatoire"},
    {24, u"Horloge cyclique"},
    {25, u"Timing Libre"},
    {26, u"Début"},
    {27, u"Fin"},
    {28, u"Timing Précis"},
    {29, u"Point de reprise"},
    {30, u"Point de reprise (non réception)"},
    {31, u"Fenêtre d'attente:"},
    {32, u"Attente jusqu'à HH:"},
    {33, u"Recherche multi-critères"},
    {34, u"Hook"},
    {35, u"Morceaux testés"},
    {36, u"Intervention"},
    {37, u"Note"},
    {38, u"Température"},
    {39, u"Attente jusqu'à "},
    {40, u"Publicité"},
    {41, u"Ecran"},
    {42, u"Spots"},
    {43, u"Temporaire"},
    {44, u"Donnez un titre pour cette présentation"},
    {45, u"Emission d'un bip"},
    {46, u"Emission sur une durée"},
    {47, u"Emission 'On'"},
    {48, u"Emission 'Off'"},
    {49, u"Point de reprise (réception)"},
    {50, u"orphelin"},
    {51, u"Problème avec"},
    {52, u" doublon(s) dans les piles par catégorie. Détruisez et recréez les fiches"},
    {53, u"Attente sur timing"},
    {54, u"Attente à partir de HH:"},
    {55, u"Attente à partir de "},
    {56, u"Morceau"},
    {57, u"Texte libre"},
    {58, u"Export terminé"},
    {59, u"Import terminé"},
    {60, u"Recorder numérique"},
    {61, u"Morceaux trouvés"},
    {101, u"Timing"},
    {102, u"Durée"},
    {103, u"Temps"},
    {104, u"Périph."},
    {105, u"Durée et comblage"},
    {106, u"Comblage"},
    {107, u"Sans comblage"},
    {108, u"Disques"},
    {109, u"Nombre"},
    {110, u"Ecart"},
    {111, u"Minutes"},
    {112, u"Secondes"},
    {113, u"Algorithme n° "},
    {114, u"B.P.M."},
    {115, u"BPM"},
    {116, u"Périphériques"},
    {117, u"Pause Animation"},
    {118, u"Son extérieur"},
    {119, u"Talents"},
    {120, u"Time Marker"},
    {121, u"Stop and Go"},
    {122, u"Nouvelles productions"},
    {123, u"Ecran Fictif"},
    {124, u"Export non géré"},
    {125, u"Spécifique"},
    {126, u"Méthode d'optimisation"},
};

// Runs from 1 to 33 without 11, which divers08 builds from the current time.
constexpr Label kDivers08[] = {
    {1, u"Titre"},
    {2, u"Artiste"},
    {3, u"Catégorie"},
    {4, u"Sujet"},
    {5, u"Album"},
    {6, u"Lot"},
    {7, u"Durée"},
    {8, u"Mn"},
    {9, u"Mot"},
    {10, u"Banque"},
    {12, u"Année"},
    {13, u"B.P.M."},
    {14, u"Début"},
    {15, u"Fin"},
    {16, u"Label"},
    {17, u"Distributeur"},
    {18, u"Groupe"},
    {19, u"Historique de l'artiste"},
    {20, u"Historique du morceau"},
    {21, u"Historique de l'album"},
    {22, u"Historique du groupe"},
    {23, u"Auteurs"},
    {24, u"Compositeurs"},
    {25, u"Interprètes"},
    {26, u"Morceaux non diffusés"},
    {27, u"Identification système tiers"},
    {28, u"Saisissez le n° de contrat"},
    {29, u"Série"},
    {30, u"Aucun nombre de passages activé"},
    {31, u"Attention, nombre de passages > nombre souhaité. Continuer ?"},
    {32, u"Attention, nombre de passages < nombre souhaité. Continuer ?"},
    {33, u"Classifications diverses"},
};

// Starts at 0, the banner for the start of a session, whose padding is part of the text. Numbers
// 75 to 78 and 97 to 199 have no row. Entries 28 and 46 share one text but remain separate keys,
// so a new wording for one leaves the other unchanged.
constexpr Label kPCX[] = {
    {0, u" **********           Démarrage de la session          **********"},
    {1, u"Chargement de la DLL PCX impossible"},
    {2, u"Echec de la fonction TOOLRegister. Redémarrez le poste."},
    {3, u"Echec de la fonction TOOLUnregister"},
    {4, u"Echec de la fonction TOOLGetBoardInfos"},
    {5, u"Echec de la fonction TOOLHowManyTotalOutputs"},
    {6, u"Echec de la fonction TOOLAllocatePipe (Out)"},
    {7, u"Echec de la fonction TOOLReleasePipe"},
    {8, u"Echec de la fonction TOOLAllocatePipe (In)"},
    {9, u"Echec de la fonction TOOLGetInputInfosEx"},
    {10, u"Nombre de voies en entrée"},
    {11, u"Nombre de voies en sortie"},
    {12, u"Echec de la fonction TOOLPipeSetLevel"},
    {13, u"Fichier son au format inconnu (non enregistré ?) :"},
    {14, u"Echec de la fonction TOOLPlayFile"},
    {15, u"Initialisation impossible pour"},
    {16, u"Faders (Out)"},
    {17, u"Echec de la fonction TOOLPipeGetVuMeter"},
    {18, u"Mur de cartouches (Out)"},
    {19, u"Chrono. (Out)"},
    {20, u"Pré-Ecoute (Out)"},
    {21, u"Echec de la fonction TOOLPipeStop (Out)"},
    {22, u"Echec de la fonction TOOLStreamStop"},
    {23, u"Echec de la fonction TOOLStreamGetInfo"},
    {24, u"Echec de la fonction TOOLStreamStart"},
    {25, u"Echec de la fonction TOOLPipeSetSpeed"},
    {26, u"Corbeille"},
    {27, u"Morceaux en attente"},
    {28, u"Morceaux en liste"},
    {29, u"Pas de voie libre..."},
    {30, u"Durée"},
    {31, u"Fade"},
    {32, u"Plus de ligne libre"},
    {33, u"Conducteur antenne"},
    {34, u"Automation:"},
    {35, u"Echec de la fonction TOOLPipeStop (In)"},
    {36, u"Note"},
    {37, u"Passer en Live"},
    {38, u"Passer en Automatique"},
    {39, u"Echec de la fonction TOOLPipeScrubFile"},
    {40, u"Faders (In)"},
    {41, u"Chrono. (In)"},
    {42, u"Magnétophone"},
    {43, u"Compression inconnue"},
    {44, u"Echec de la fonction TOOLPipeSetMonitoringMute"},
    {45, u"Problème de MAJ des données"},
    {46, u"Morceaux en liste"},
    {47, u"Cartouche Pub (Out)"},
    {48, u"Cartouche Automation (Out)"},
    {49, u"Enchaînements"},
    {50, u"Echec de la fonction TOOLStreamGoToLevel"},
    {51, u"Les 2 fichiers son sont incompatibles"},
    {52, u"Volume des cartouches (Out)"},
    {53, u"Echec de la fonction TOOLGetOutputInfosEx"},
    {54, u"Fichier source manquant"},
    {55, u"Fichier cible manquant"},
    {56, u"Fichier source identique au Fichier cible"},
    {57, u"Conversion terminée"},
    {58, u"Conversion abandonnée"},
    {59, u"Type de carte inconnu"},
    {60, u"Echec de la fonction TOOLPipeStart"},
    {61, u"Machine à Pub."},
    {62, u"Non alloué"},
    {63, u"Stoppé"},
    {64, u"Prêt"},
    {65, u"En cours de jeu"},
    {66, u"Problème"},
    {67, u"En pause"},
    {68, u"CD Player"},
    {69, u"Changement de fréquence des sons:"},
    {70, u"Continuer ?"},
    {71, u"Echec de la fonction TOOLStreamSetMpegEqualization"},
    {72, u"Conversion impossible. Installez le VX Convert (à partir du driver NP)"},
    {73, u"Echec de la fonction ToolConvertSetLevel"},
    {74, u"Format(s) autorisé(s)"},
    {79, u"Son en cours de jeu"},
    {80, u"Rien à couper"},
    {81, u"Echec de la fonction TOOLPipeDefineDigitalInput"},
    {82, u"Echec de la fonction TOOLPipeSetClockEx (In)"},
    {83, u"Echec de la fonction TOOLPipeDefineDigitalOutput"},
    {84, u"Echec de la fonction TOOLPipeSetClockEx (Out)"},
    {85, u"Data et clock sur la même entrée"},
    {86, u"Data et clock sur 2 entrées"},
    {87, u"Attention, ce son peut ne pas être diffusé à l'antenne"},
    {88, u"Echec de la fonction TOOLPipeSetLimiterCompressor (In)"},
    {89, u"Echec de la fonction TOOLPipeSetMaximizer (Out)"},
    {90, u"Echec de la fonction TOOLPipeSetEqualization (Out)"},
    {91, u"Multi-Zone:"},
    {92, u"Fichier verrouillé:"},
    {93, u"Veuillez réenregistrer le son de ce morceau"},
    {94, u"Durée trop courte"},
    {95, u"Réinitialisation de la carte son"},
    {96, u"Nombre de streams trop faible"},
    {200, u"Vous devez augmenter le nombre de buffers de la carte dans le Digigram Control Center"},
};

// Numbers run from 1 to 28 without a gap. Labels such as "Durée: " and "Copie de la piste " end
// with a space for the value that follows, while "Piste:" and "ID:" do not.
constexpr Label kGrabber[] = {
    {1, u"Lecture du CD impossible"},
    {2, u"Oui"},
    {3, u"Non"},
    {4, u"Détection..."},
    {5, u"CD Inséré"},
    {6, u"Durée: "},
    {7, u"Piste:"},
    {8, u"Aucun CD"},
    {9, u"Aucune piste audio sélectionnée"},
    {10, u"Il y a des erreurs, copie incomplète"},
    {11, u"Fermer"},
    {12, u"Processus de copie interrompu par l'utilisateur"},
    {13, u"Copie terminée sans problème"},
    {14, u"Disque plein, écriture impossible"},
    {15, u"Annuler"},
    {16, u"Copie de la piste "},
    {17, u"Lecture piste "},
    {18, u"Lecture"},
    {19, u"Normalisation"},
    {20, u"ID:"},
    {21, u"Conversion impossible pour "},
    {22, u"Fichier non trouvé pour "},
    {23, u"Impossible de charger le Grabber sur ce poste. Vérifiez sa configuration"},
    {24, u"Impossible d'ouvrir le périphérique (CD ROM)"},
    {25, u"Impossible de répérer la piste sur ce poste"},
    {26, u"Impossible de lire la piste. C'est un CD Audio 'Copy controlled'"},
    {27, u"Détection automatique"},
    {28, u"Erreur Automation: veuillez-(ré)installer Music Converter"},
};

// Monday comes first, at index 0, so day numbers 1 to 7 map to number - 1. Unlike the label
// tables, this one is read by position and its order matters.
constexpr const char16_t* kDayNames[] = {u"Lundi",    u"Mardi",  u"Mercredi", u"Jeudi",
                                         u"Vendredi", u"Samedi", u"Dimanche"};
// Must keep the same order and the same seven entries as kDayNames, since dayName uses one index
// for both.
constexpr const char16_t* kShortDayNames[] = {u"Lun", u"Mar", u"Mer", u"Jeu",
                                              u"Ven", u"Sam", u"Dim"};

QString unknownLabel(const QString& section, int32_t number) {
    return u"???:"_s + section + u':' + QString::number(number) + u":???"_s;
}

// Searches from the top and stops at the first match, so a second row with the same number would
// stay hidden. Rows need not be sorted, and the table length comes from the span, so adding a row
// needs no other change.
std::optional<QString> find(std::span<const Label> table, int32_t number) {
    for (const Label& l : table) {
        if (l.number == number) {
            return QString::fromUtf16(l.text);
        }
    }
    // Kept distinct from an empty text: only this result leads to the unknown marker.
    return std::nullopt;
}

// Handles the number ranges that share a rule, then falls back to the table. The ranges do not
// overlap, so their order does not matter, but they must come before the search.
std::optional<QString> priorityLabel(int32_t number) {
    if (number >= 43 && number <= 48) {
        // An optional that holds an empty string: the caller gets a blank label for 43 to 48 and
        // not the unknown marker.
        return QString();
    }
    if (number >= 52 && number <= 54) {
        // Three numbers share this one text, so 52, 53 and 54 cannot be told apart by their label.
        return u"Dans l'horloge"_s;
    }
    if (number >= 59 && number <= 68) {
        // Number 59 takes the text of row 1, "Liaisons de couleur", and 68 that of row 10,
        // "Affinités de tempo"; a second label follows in brackets. The nested call re-enters this
        // function with 1 to 10, which no range above catches, so it goes to the table and the
        // recursion ends.
        return Libelle_Fra(u"Priorite"_s, number - 58, 0) + u" ("_s +
               Libelle_Fra(u"Precision"_s, 3, 0) + u')';
    }
    return find(kPriorityLabels, number);
}

// Numbers 18 and 57 are put together from parts, and the rest come from the table. The switch is
// tested first, so a table row for either number would have no effect.
std::optional<QString> divers00(int32_t number) {
    switch (number) {
    case 18:
        return u"Fichier "_s + u"Vedi"_s + u"000 endommagé. Récupération du Fichier de Backup"_s;
    case 57:
        return u"Cela fait plus de "_s + QString::number(kDaysRunning) +
               u" jours que le poste est allumé. Veuillez le redémarrer"_s;
    default:
        return find(kDivers00, number);
    }
}

// Label 11 changes from call to call, so a caller that needs the same text twice must keep it.
std::optional<QString> divers08(int32_t number) {
    if (number == 11) {
        // The clock is read once for both parts; with two readings around midnight, the date of
        // one day could be joined to the time of the next.
        const common::DateVb now = common::DateVb::now();
        // Uses the shared formats as they stand at the time of the call, so changing PbSFormatDate
        // or PbSFormatHeure changes this label too.
        return u"Nouvelle banque :"_s + Date2StringEx(now, PbSFormatDate) + u' ' +
               Date2StringEx(now, PbSFormatHeure);
    }
    return find(kDivers08, number);
}

std::optional<QString> dayName(int32_t number, int16_t option) {
    // Guards the array access below: 0 would read index -1 and 8 would read past the seventh name.
    if (number < 1 || number > 7) {
        return std::nullopt;
    }
    // Option 3 selects the short names and any other value the full ones: day 3 gives "Mer" with
    // option 3 and "Mercredi" with option 0.
    return QString::fromUtf16(option == 3 ? kShortDayNames[number - 1] : kDayNames[number - 1]);
}

// Finds the section by name and lets its finder resolve the number. A new section needs a row in
// the list below; without it, its labels come out as unknown markers.
std::optional<QString> lookup(const QString& section, int32_t number, int16_t option) {
    struct Section {
        QStringView name;
        // One signature for all sections, so the finders fit in one list. Lambdas without captures
        // convert to this plain pointer; one that captured a variable would not compile here.
        std::optional<QString> (*find)(int32_t, int16_t);
    };
    // Static, so it is built at the first call and then reused. Only the "Jour" row passes the
    // option on; the others ignore it.
    static const Section kSections[] = {
        {u"Droits", [](int32_t n, int16_t) { return find(kRightsLabels, n); }},
        {u"Internet", [](int32_t n, int16_t) { return find(kInternet, n); }},
        {u"Menu", [](int32_t n, int16_t) { return find(kMenu, n); }},
        {u"Setup", [](int32_t n, int16_t) { return find(kSetup, n); }},
        {u"Priorite", [](int32_t n, int16_t) { return priorityLabel(n); }},
        {u"Jour", [](int32_t n, int16_t o) { return dayName(n, o); }},
        {u"Divers00", [](int32_t n, int16_t) { return divers00(n); }},
        {u"Divers02", [](int32_t n, int16_t) { return find(kDivers02, n); }},
        {u"Divers06", [](int32_t n, int16_t) { return find(kDivers06, n); }},
        {u"Divers08", [](int32_t n, int16_t) { return divers08(n); }},
        {u"PCX", [](int32_t n, int16_t) { return find(kPCX, n); }},
        {u"Grabber", [](int32_t n, int16_t) { return find(kGrabber, n); }},
    };
    for (const Section& s : kSections) {
        // The comparison is exact and case-sensitive: "menu" does not find "Menu".
        if (s.name == section) {
            return s.find(number, option);
        }
    }
    // An unknown section gives the same result as an unknown number, so the caller treats both
    // alike.
    return std::nullopt;
}

} // namespace

// Adds nothing of its own: the error scope and the unknown marker come from Libelle_Fra.
QString Libelle(const QString& section, int32_t number, int16_t option) {
    return Libelle_Fra(section, number, option);
}

// Also called from priorityLabel to compose labels, so calls can nest, each with its own error
// scope.
QString Libelle_Fra(const QString& section, int32_t number, int16_t option) {
    common::ErrorScope scope(u"Lib_Public:Libelle_Fra"_s, -1);
    // Set before the search so that a usable text exists whatever happens next: when nothing is
    // found, or the step fails before the assignment, the marker is returned.
    QString text = unknownLabel(section, number);
    scope.step([&] {
        // Tests whether a label exists, not whether it has text, so an empty label replaces the
        // marker as well.
        if (auto found = lookup(section, number, option)) {
            text = *found;
        }
    });
    return text;
}

} // namespace Lib_Public
