/*
 * Checks the label lookup Libelle, which turns a section, a number and an option into a French
 * text. A table covers fixed, shortened, composed and unknown labels, and a second test fixes the
 * clock for a label that carries the current time.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "common/lib_public_libelle.h"
#include "platform/win/clock.h"
#include "qt_print.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
using Lib_Public::Libelle;

TEST(LibPublicLibelle, KnownAndUnknownLabels) {
    struct Case {
        QString section;
        int32_t number;
        int16_t option;
        QString text;
    };
    const Case cases[] = {
        {u"Jour"_s, 1, 0, u"Lundi"_s},
        {u"Jour"_s, 1, 3, u"Lun"_s},
        {u"Jour"_s, 7, 3, u"Dim"_s},
        {u"Jour"_s, 8, 0, u"???:Jour:8:???"_s},
        {u"jour"_s, 1, 0, u"???:jour:1:???"_s},
        {u"Droits"_s, 3, 0, u"Erreur"_s},
        {u"Internet"_s, 8, 0, u"Fichier"_s},
        {u"Setup"_s, 30, 0, u"Fichier non trouvé:"_s},
        {u"Divers00"_s, 36, 0, u"Sélectionnez un dossier: "_s},
        {u"Grabber"_s, 28, 0, u"Erreur Automation: veuillez-(ré)installer Music Converter"_s},
        {u"Priorite"_s, 45, 0, QString()},
        {u"Priorite"_s, 50, 0, u"???:Priorite:50:???"_s},
        {u"Priorite"_s, 53, 0, u"Dans l'horloge"_s},
        {u"Priorite"_s, 60, 0, u"Liaisons de puissance (???:Precision:3:??\?)"_s},
        {u"Priorite"_s, 1116, 0, u"Groupe"_s},
        {u"Divers00"_s, 18, 0, u"Fichier Vedi000 endommagé. Récupération du Fichier de Backup"_s},
        {u"Divers00"_s, 57, 0,
         u"Cela fait plus de 0 jours que le poste est allumé. Veuillez le redémarrer"_s},
        {u"Divers02"_s, 19, 0,
         u"Date       HH:MM Contrat   Libellé                                  Client   Produit    Durée"_s},
        {u"PCX"_s, 0, 0, u" **********           Démarrage de la session          **********"_s},
        {u"PCX"_s, 200, 0,
         u"Vous devez augmenter le nombre de buffers de la carte dans le Digigram Control Center"_s},
        {u"Menu"_s, 11, 0, u"???:Menu:11:???"_s},
        {QString(), 4, 0, u"???::4:???"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u"%1 %2 %3"_s.arg(c.section).arg(c.number).arg(c.option).toStdString());
        EXPECT_EQ(Libelle(c.section, c.number, c.option), c.text);
    }
}

TEST(LibPublicLibelle, NewBankCarriesTheDateAndTime) {
    // Without a fixed clock the expected text would change every second.
    const testsupport::SeamGuard nowSeam(&platform::win::clock::setNowSource, [] {
        return QDateTime(QDate(2026, 3, 5), QTime(14, 30, 5));
    });
    // The date is written day first, with two digits for day and month: 5 March gives 05/03.
    EXPECT_EQ(Libelle(u"Divers08"_s, 11), u"Nouvelle banque :05/03/2026 14:30:05"_s);
}
