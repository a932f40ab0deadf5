/*
 * Records the last error, writes it to the log and shows the program's numbered messages. Once
 * installErrorReporter has run, a reported common::Error is copied into the PbLErreur and
 * PbSErreur globals; GestionDesErreurs then filters it and writeEntry builds the log text from
 * those globals. GestErr and GestErr_Fra form a separate path: GestErr_Message turns a message
 * code into French text, which is shown in a box unless the caller asks for quiet.
 */
#include "common/lib_public_erreurs.h"

#include <limits>

#include "common/errors.h"
#include "common/lib_main_process.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_libelle.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/vb_text.h"
#include "platform/win/msgbox.h"
#include "platform/win/sysinfo.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

// Record of the last error: the reporter fills it and writeEntry reads it, so code that calls
// GestionDesErreurs directly must set these values first.
int32_t PbLErreurNumero = 0;
QString PbSErreurSource;
QString PbSErreurDescription;
int32_t PbLErreurLigne = 0;
// Highest zone number that GestionDesErreurs passes on to the log.
int16_t PbINbZones = 0;

namespace {

using common::trimBlanks;

// True while an error is being logged: an error met meanwhile is dropped, so a failing log
// write cannot start a loop.
bool reportingError = false;

void writeEntry(int16_t noZone, const QString& procedure) {
    int32_t number = PbLErreurNumero;
    QString description = PbSErreurDescription;
    bool programError = false;
    // Subtracted in 64 bits because the result may not fit in 32. Differences from 1 to 65534 mark
    // the program's own errors: kProgramErrorBase + 2002 is logged as 2002. Other numbers stay as
    // they are.
    const int64_t difference = int64_t{number} - int64_t{kProgramErrorBase};
    if (difference <= std::numeric_limits<int32_t>::max() && difference > 0 &&
        difference < 0xFFFF) {
        number = static_cast<int32_t>(difference);
        programError = true;
    }
    // Number 0 stands for no error, so nothing is written.
    if (number == 0) {
        return;
    }
    // In a long description each ". " ends up as two spaces: the full stop becomes a line break
    // here, and the break becomes a space further down.
    if (description.size() > 100) {
        description.replace(u". "_s, u"\n "_s);
    }
    QString text = u"Err:"_s + QString::number(number) + u" ("_s + description + u')';
    if (!trimBlanks(procedure).isEmpty()) {
        text += u"\n\nSource:"_s + procedure + u':' + QString::number(PbLErreurLigne);
    }
    if (programError && !trimBlanks(PbSErreurSource).isEmpty()) {
        text += u"\n(Source: "_s + PbSErreurSource + u')';
    }
    // Comes after all the parts are joined, so that no line break from any of them reaches the
    // log.
    text.replace(u'\n', u' ');
    TraceLogEncadre(noZone, -1, -1, text, u"="_s, true);
    // Compared after the base has been taken off. The log entry and the shortcut come before the
    // shutdown call, which may leave no time for them.
    if (number == kDisconnectedObjectError) {
        TraceLogEncadre(noZone, -1, -1, u"Reboot the Computer because of Automation Error, "_s,
                        u"="_s, false);
        int32_t delay = 10000;
        Lib_Main::CreateShortCutLaunchBroadcasting(true, delay, u"Lib_Public:GestionDesErreurs"_s);
        Lib_Main::ShutdownWindowsNT(2);
    }
}

} // namespace

// Also lowers the re-entry flag and sets the zone limit to 0; until the limit is set again, every
// zone from 0 up is logged as zone 0.
void resetErrorRecord() {
    PbLErreurNumero = 0;
    PbSErreurSource.clear();
    PbSErreurDescription.clear();
    PbLErreurLigne = 0;
    PbINbZones = 0;
    reportingError = false;
}

// The record is filled before GestionDesErreurs is called, because writeEntry takes the details
// from the globals and not from arguments. It is overwritten even when the log entry is then
// dropped.
void installErrorReporter() {
    common::setErrorReporter(
        [](const common::Error& e, int32_t line, int16_t noZone, const QString& procedure) {
            PbLErreurNumero = e.number();
            PbSErreurSource = e.source();
            PbSErreurDescription = e.description();
            PbLErreurLigne = line;
            GestionDesErreurs(noZone, procedure);
        });
}

void GestionDesErreurs(int16_t noZone, const QString& procedure) {
    if (PbBFermetureEnCours || reportingError) {
        return;
    }
    reportingError = true;
    // With a limit of 4, zone 7 becomes 4, zone 2 stays, and a negative zone passes unchanged.
    if (noZone >= PbINbZones) {
        noZone = PbINbZones;
    }
    // The logger ignores its own errors.
    common::ErrorScope scope(u"Lib_Public:GestionDesErreurs"_s);
    scope.ignoring([&] { writeEntry(noZone, procedure); });
    // While the flag is up no error is logged, so it has to come down here. The early return above
    // leaves it alone because it belongs to the outer call.
    reportingError = false;
}

// Gives the text for a message code, with p inserted as it stands where the text has a place for
// it and ignored elsewhere. A new code needs its own case here, and one in GestErr_Fra only if the
// exclamation icon does not suit it.
QString GestErr_Message(int32_t code, const QString& p) {
    switch (code) {
    case 9:
        return u"N° station hors limite:"_s + p;
    case 1010:
        return u"Dossier '"_s + p + u"' non trouvé"_s;
    case 1015:
        return u"Dossier de config initialisé à '"_s + p + u"'"_s;
    case 2002:
        return u"Fichier "_s + p + u" inconnu"_s;
    case 2003:
        return u"Fichier "_s + p + u" non ouvert"_s;
    case 2005:
        return u"Problème à l'ouverture des fichiers de la base de données"_s;
    case 1:
        return u"Les informations système ne sont pas disponibles actuellement"_s;
    case 2:
        return u"Application encore chargée en mémoire"_s;
    case 3:
        return u"Pensez à mettre à jour la version "_s + p + u" de cet applicatif sur ce poste"_s;
    case 4:
        return u"P16R16.DLL absent"_s;
    case 5:
        return u"Version "_s + p + u" mise-à-jour"_s;
    case 6:
        return u"Pensez à mettre à jour la version "_s + p + u" du driver sur ce poste"_s;
    case 7:
        return u"Pensez à mettre à jour la version "_s + p + u" de la PCXTools sur ce poste"_s;
    case 8:
        return u"Pci-Dask.dll absent"_s;
    case 1000:
        return u"Fichier de paramètres défectueux"_s;
    case 1001:
        return u"Vous n'avez pas les droits ("_s + p + u")"_s;
    case 1002:
        return u"Mot de passe erroné"_s;
    case 1003:
        return u"Utilisateur inconnu"_s;
    case 1004:
        return u"Fichier de paramètres station "_s + p + u" défectueux"_s;
    case 1006:
        return u"Date incorrecte pour la station "_s + p;
    case 1007:
        return u"Saisissez un code 'Utilisateur' et son mot de passe"_s;
    case 1008:
        return u"Application '"_s + p + u"' non trouvée"_s;
    case 1009:
        return u"Processus en cours pour '"_s + p + u"'. Impossible"_s;
    case 1011:
        return u"Arrêt impossible pour l'instant"_s;
    case 1012:
        return u"Ecriture impossible dans "_s + p + u". Données non sauvegardées"_s;
    case 1013:
        return u"Problème Init User"_s;
    case 1014:
        return u"Problème avec le dossier '"_s + p + u"'"_s;
    // The caller supplies the whole message.
    case 2000:
        return p;
    case 2001:
        return u"Chargement de BTrieve impossible"_s;
    case 2004:
        return u"Vous n'êtes pas connecté au serveur"_s;
    case 10000:
        return u"Code "_s + p + u" inconnu"_s;
    case 10001:
        return u"Vous ne pouvez supprimer que le dernier spot"_s;
    case 10002:
        return u"Saisie interdite pour le "_s + p;
    case 10003:
        return u"Précision '"_s + p + u"' non en service. Ces données ne seront pas chargées"_s;
    case 10004:
        return u"Aucun niveau de précision paramétré"_s;
    case 10005:
        return u"Attention, date inférieure à la date du jour"_s;
    case 10006:
        return u"Vous devez saisir une date"_s;
    case 10007:
        return u"Produit "_s + p + u" inconnu"_s;
    case 10008:
        return u"Pour les promotions, vous n'avez pas à saisir de passages"_s;
    case 10009:
        return u"Exclusion "_s + p + u" inconnue"_s;
    case 10010:
        return u"Sales Rep. "_s + p + u" inconnu"_s;
    case 10011:
        return u"Client "_s + p + u" inconnu"_s;
    case 10012:
        return u"Code "_s + p + u" déjà créé"_s;
    // The code is known, so the "inconnue" text of the default does not appear; the message then
    // holds only what GestErr_Fra adds from the title and the caller.
    case 10013:
        return u""_s;
    case 10014:
        return u"Vous devez sélectionner le premier segment pour le déplacer"_s;
    case 10015:
        return u"Il faut au moins"_s + p + u" emplacement(s) de libre"_s;
    case 10016:
        return u"Plus de place, je mets à la poubelle"_s;
    case 10020:
        return u"Le code "_s + p + u" n'a pas 5 caractères"_s;
    case 10021:
        return u"Aucun écran publicitaire paramétré"_s;
    case 10022:
        return u"Vous devez donner un libellé à la campagne"_s;
    case 10023:
        return u"Pour les campagnes en floating, vous n'avez pas à saisir de passages"_s;
    case 11000:
        return u"Vous ne pouvez pas supprimer cet artiste car il a des morceaux"_s;
    case 11001:
        return u"Vous ne pouvez pas supprimer cette catégorie car il reste des morceaux"_s;
    case 11002:
        return u"Vous ne pouvez pas supprimer cette horloge car elle fait toujours partie d'une semaine"_s;
    case 11003:
        return u"Entête du code "_s + p + u" non conforme"_s;
    case 11004:
        return u"Insertion de l'horloge impossible"_s;
    case 11005:
        return u"Vous ne pouvez pas supprimer cet album car il reste des morceaux"_s;
    case 11006:
        return u"Vous ne pouvez pas supprimer ce lot car il reste des morceaux"_s;
    case 11007:
        return u"Vous devez saisir un titre"_s;
    case 11008:
        return u"Vous devez sélectionner une catégorie"_s;
    case 11009:
        return u"Vous devez saisir un '"_s + p + u"'"_s;
    case 11010:
        return u"Vous devez sélectionner au moins une voix"_s;
    case 11011:
        return u"Vous devez sélectionner au moins une sonorité"_s;
    case 11012:
        return u"Attention, spot '"_s + p +
               u"' sans Fichier son associé. Il ne sera pas dans le conducteur"_s;
    case 11013:
        return u"Le code de la catégorie '"_s + p + u"' n'existe plus"_s;
    case 11014:
        return u"Le code du sujet '"_s + p + u"' n'existe plus"_s;
    case 11015:
        return u"Le morceau '"_s + p + u"' n'existe plus dans le magnétophone"_s;
    case 11016:
        return u"Le morceau '"_s + p + u"' n'existe plus dans la pile"_s;
    case 11017:
        return u"Ce titre existe déjà dans la base ("_s + p + u")"_s;
    case 11018:
        return u"Vous ne pouvez pas supprimer ce groupe car il reste des morceaux"_s;
    case 11019:
        return u"Cet artiste existe déjà dans la base"_s;
    case 11020:
        return u"Vous devez saisir un libellé"_s;
    case 11021:
        return u"Ce libellé existe déjà dans la base"_s;
    case 11022:
        return u"Banque vide"_s;
    case 11023:
        return u"Impossible de créer une banque pour ces morceaux"_s;
    case 11025:
        return u"Vous ne pouvez pas supprimer cette catégorie car elle fait partie d'une horloge"_s;
    case 11026:
        return u"Vous ne pouvez pas supprimer ce sujet car il reste des morceaux"_s;
    case 11027:
        return u"Vous devez sélectionner un titre"_s;
    case 20000:
        return u"Vous utilisez trop de voix par rapport à la configuration du poste"_s;
    case 20001:
        return u"Voix non trouvée"_s;
    case 20002:
        return u"'"_s + p + u"' non enregistré"_s;
    case 20003:
        return u"Mauvaise position des pointeurs"_s;
    case 20004:
        return u"Pointeurs hors limites"_s;
    case 20005:
        return u"Stretch en cours, arrêt impossible"_s;
    case 20006:
        return u"Destruction du Fichier '"_s + p + u"' impossible"_s;
    case 20007:
        return u"Echec de la fonction 'StreamGetInfo'"_s;
    case 20100:
        return u""_s;
    case 30000:
        return u"'"_s + p + u"' appartient à une catégorie non modifiable en diffusion"_s;
    case 30001:
        return u"Démarrage hors délai ("_s + p + u"). Faites un 'Go'"_s;
    case 35000:
        return u"Le code '"_s + p + u"' n'existe plus dans le Fichier des morceaux"_s;
    case 35001:
        return u"Attention, il reste "_s + p + u" minutes sur le drive"_s;
    case 40000:
        return u"Problème de mise à jour des données pour '"_s + p + u"'"_s;
    // An unlisted code still gives a readable text: 77 becomes "Err:77 inconnue".
    default:
        return u"Err:"_s + QString::number(code) + u" inconnue"_s;
    }
}

// Passes its arguments on unchanged; GestErr_Fra does the work.
void GestErr(int32_t code, const QString& parameter, const QString& title, bool quiet,
             const QString& caller) {
    GestErr_Fra(code, parameter, title, quiet, caller);
}

// Builds the message and the box title in one step and shows the box in another. With quiet set it
// stops between the two, so nothing is displayed and the text is dropped.
void GestErr_Fra(int32_t code, const QString& parameter, const QString& title, bool quiet,
                 const QString& caller) {
    namespace mb = platform::win::mb;
    common::ErrorScope scope(u"Lib_Public:GestErr_Fra"_s, -1);
    QString message;
    QString boxTitle;
    scope.step([&] {
        QString p = parameter;
        p = trimBlanks(ClearChaine(p));
        message = GestErr_Message(code, p);
        // A caller's "Source:..." title, one character in, belongs with the message.
        if (title.indexOf(u"Source:"_s, 0, Qt::CaseInsensitive) == 1) {
            // A title such as "(Source:Main)" moves to a new line of the message and the box gets
            // the default label. "Source:Main" matches at position 0, not 1, and stays the title.
            message += u"\r\n"_s + title;
            boxTitle = Libelle(u"Droits"_s, 3, 0);
        } else if (trimBlanks(title).isEmpty()) {
            boxTitle = Libelle(u"Droits"_s, 3, 0);
        } else {
            boxTitle = title;
        }
        if (!trimBlanks(caller).isEmpty()) {
            message += u"\n(Sub: "_s + caller + u')';
        }
    });
    if (quiet) {
        return;
    }
    scope.step([&] {
        // Button and icon constants are summed, so each case must add just one icon.
        int32_t style = mb::vbOKOnly;
        switch (code) {
        case 5:
            style += mb::vbInformation;
            // Replaces the title chosen above, even one given by the caller, with the company name
            // from the program's own version resource.
            boxTitle = platform::win::ownVersionResource().companyName;
            break;
        case 9:
        case 1001:
            style += mb::vbCritical;
            break;
        default:
            style += mb::vbExclamation;
            break;
        }
        // The answer is dropped because the box offers only OK.
        static_cast<void>(platform::win::MsgBox(trimBlanks(message), style, boxTitle));
    });
}

} // namespace Lib_Public
