#include "site_fixture.h"

#include <QDir>
#include <QtGlobal>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "common/program_end.h"
#include "database/frm_select_base.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_site.h"
#include "database/lib_sons.h"
#include "log_capture.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;

namespace sitetest {
namespace {

QByteArray cleChemin(const QString& chemin) {
    return platform::win::toAnsi(chemin + u" "_s);
}

struct Ouvert {
    platform::btrieve::PositionBlock bloc{};
    bool ok = false;
};

Ouvert ouvre(const QString& chemin, int32_t lng) {
    Ouvert o;
    QByteArray donnees(lng, '\0');
    int32_t longueur = lng;
    QByteArray cle = cleChemin(chemin);
    o.ok = BTRCALL(platform::btrieve::op::Open, o.bloc, donnees, longueur, cle, 255, 0) == 0;
    return o;
}

void ferme(platform::btrieve::PositionBlock& bloc) {
    QByteArray donnees;
    int32_t longueur = 0;
    QByteArray cle;
    static_cast<void>(BTRCALL(platform::btrieve::op::Close, bloc, donnees, longueur, cle, 0, 0));
}

// What the database tests expect of the program besides its state at start.
void prepareEtat() {
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    // Where an immediate end writes the log lines of the test.
    Lib_Public::PbSDossierLog = u"C:\\Tarvik\\Logs\\"_s;
    Lib_Public::PbLNoStation.fill(1);
}

} // namespace

void DatabaseSiteTest::SetUp() {
    prepareEtat();
    // The drives the fixtures use exist, as on a workstation of the suite.
    for (const char* lecteur : {"/drives/d", "/drives/e"}) {
        QDir().mkpath(site.root() + QLatin1String(lecteur));
    }
    seams.set(&platform::win::setMsgBoxAnswerer,
              [this](const platform::win::MsgBoxRequest& demande) {
                  msgBoxes.push_back(demande);
                  if (reponsesMsgBox.empty()) {
                      return platform::win::mb::vbOK;
                  }
                  const int32_t reponse = reponsesMsgBox.front();
                  reponsesMsgBox.erase(reponsesMsgBox.begin());
                  return reponse;
              });
    seams.set(&platform::win::setFileDialogAnswerer,
              [this](const platform::win::FileDialogRequest& demande) -> std::optional<QString> {
                  dossiersDemandes.push_back(demande);
                  if (reponsesDossier.empty()) {
                      return std::nullopt;
                  }
                  const std::optional<QString> reponse = reponsesDossier.front();
                  reponsesDossier.erase(reponsesDossier.begin());
                  return reponse;
              });
    seams.set(&FrmSelectBase::setAnswererForTests,
              [](FrmSelectBase&) { ADD_FAILURE() << "unexpected base chooser"; });
    seams.set(&Lib_Public::setEndProgramNowForTests, [this] { ++finsImmediates; });
}

QStringList DatabaseSiteTest::lignesLog() const {
    QStringList lignes;
    for (const QString& l : testsupport::logListLines()) {
        lignes << testsupport::logColumnsAndText(l);
    }
    return lignes;
}

bool DatabaseSiteTest::logContient(const QString& texte, int16_t colonne) const {
    const QString colonnes = colonne < 0 ? u" : : :"_s : u"%1: : :"_s.arg(colonne);
    return lignesLog().contains(colonnes + texte);
}

QStringList DatabaseSiteTest::lignesLogCommencant(const QString& debut) const {
    QStringList resultat;
    for (const QString& l : lignesLog()) {
        const qsizetype at = l.indexOf(debut);
        if (at >= 0) {
            resultat << l.mid(at);
        }
    }
    return resultat;
}

void DatabaseSiteTest::creeFichierBase(const QString& chemin, int32_t lngEnregistrement,
                                       int16_t longueurCle) {
    const platform::btrieve::SegmentSpec cle0[] = {{1, longueurCle, 2}};
    QByteArray buffer = platform::btrieve::makeCreateBuffer(static_cast<int16_t>(lngEnregistrement),
                                                            1024, 1, cle0, 0);
    platform::btrieve::PositionBlock bloc{};
    int32_t longueur = platform::btrieve::kCreateBufferSize;
    QByteArray cle = cleChemin(chemin);
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Create, bloc, buffer, longueur, cle,
                      static_cast<int16_t>(cle.size()), 0),
              0)
        << chemin.toStdString();
}

int16_t DatabaseSiteTest::insereEnregistrement(const QString& chemin, int32_t lngEnregistrement,
                                               const QByteArray& cle) {
    Ouvert o = ouvre(chemin, lngEnregistrement);
    if (!o.ok) {
        return -1;
    }
    QByteArray donnees(lngEnregistrement, ' ');
    donnees.replace(0, cle.size(), cle);
    int32_t longueur = lngEnregistrement;
    QByteArray tampon = cle;
    const int16_t status = BTRCALL(platform::btrieve::op::Insert, o.bloc, donnees, longueur, tampon,
                                   static_cast<int16_t>(tampon.size()), 0);
    ferme(o.bloc);
    return status;
}

void DatabaseSiteTest::construitBase(const QString& dossierConfig, const QString& dossierData,
                                     const std::vector<int16_t>& absents) {
    std::vector<Section> sections;
    for (const int16_t f : {0, 20, 21, 22, 24, 26, 27, 28, 29}) {
        const QString numero = QString::number(f).rightJustified(3, u'0');
        const bool parStation = f != 0;
        sections.push_back({u"FIC_Vedi"_s + numero,
                            {{u"Libelle"_s, u"Fichier "_s + numero},
                             {u"Fichier"_s, u"VEDI"_s + numero},
                             {u"Dossier"_s, parStation ? u"O"_s : u"N"_s},
                             {u"Compression"_s, u"N"_s},
                             {u"Lng_Enregistrement"_s, u"0100"_s},
                             {u"Lng_Page"_s, u"1024"_s},
                             {u"Nb_Cle"_s, u"1"_s},
                             {u"CLE_00"_s, u"POS:0001 LNG:0008 FLG:0002"_s}}});
        if (std::find(absents.begin(), absents.end(), f) == absents.end()) {
            const QString nom = parStation ? u"VEDIA"_s + numero.mid(1) : u"VEDI"_s + numero;
            QDir().mkpath(site.native(dossierData));
            creeFichierBase(dossierData + nom + u".bt6"_s);
        }
    }
    site.writeFile(dossierConfig + u"ZB_BTR.ini"_s, ini(sections));
}

int DatabaseSiteTest::compteEnregistrements(const QString& chemin, int32_t lngEnregistrement) {
    Ouvert o = ouvre(chemin, lngEnregistrement);
    if (!o.ok) {
        return -1;
    }
    int compte = 0;
    QByteArray donnees(lngEnregistrement, '\0');
    int32_t longueur = lngEnregistrement;
    QByteArray cle(255, '\0');
    int16_t status =
        BTRCALL(platform::btrieve::op::GetFirst, o.bloc, donnees, longueur, cle, 255, 0);
    while (status == 0) {
        ++compte;
        longueur = lngEnregistrement;
        status = BTRCALL(platform::btrieve::op::GetNext, o.bloc, donnees, longueur, cle, 255, 0);
    }
    ferme(o.bloc);
    return compte;
}

} // namespace sitetest
