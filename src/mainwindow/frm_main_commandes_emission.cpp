// The show page's buttons and its change handlers.
#include <QPushButton>
#include <QWindow>

#include "common/cls_time.h"
#include "common/date_vb.h"
#include "common/errors.h"
#include "common/maker.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_commandes.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "publishing/frm_setup_ftp_test.h"
#include "settings/frm_setup.h"
#include "sound/frm_liste_formats.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

constexpr size_t kCode = 0;
constexpr size_t kLien = 3;
constexpr size_t kTexteGMT = 4;
constexpr size_t kServeur = 5;
constexpr size_t kUtilisateur = 6;
constexpr size_t kMotDePasse = 7;
constexpr size_t kDossierDistant = 8;
constexpr size_t kLienImage = 16;
constexpr size_t kFichierImage = 17;
constexpr size_t kModele = 21;
constexpr size_t kFormatSon = 22;
constexpr size_t kPort = 23;
constexpr size_t kCodeEmissionArticle = 3;
constexpr int16_t kOngletFTP = 4;
constexpr int16_t kOngletArticles = 1;

const QString kFiltreImage = u"jpeg|*.jpg; *.jpeg|gif|*.gif;|bmp|*.bmp;|tous|*.*;"_s;
const QString kAucuneEmission = u"Il n'y a pas d'émission de sélectionnée"_s;

// A window shown modeless above its owner.
void montrerAuDessus(QWidget* fenetre, QWidget* proprietaire) {
    fenetre->winId();
    proprietaire->winId();
    fenetre->windowHandle()->setTransientParent(proprietaire->windowHandle());
    fenetre->show();
    fenetre->raise();
    fenetre->activateWindow();
}

} // namespace

void Frm_Main::CommandEmission_Click(int16_t Index) {
    if (Index < 0 || Index > 13) {
        return;
    }
    common::ErrorScope scope(u"Frm_Main:CommandEmission_Click"_s, -1);
    const auto texte = [this](size_t i) { return TexteEmission.at(i)->Text(); };
    switch (Index) {
    case 0:
    case 7:
        scope.step([&] {
            QString adresse = texte(Index == 0 ? kLien : kLienImage).trimmed();
            if (adresse.isEmpty()) {
                adresse = FrmSetup::instance()->TexteDefaultWebSite->Text().trimmed();
            }
            if (adresse.isEmpty()) {
                adresse = common::kMakerWebAddress.toString();
            }
            commandes::ouvrirAdresse(this, adresse);
        });
        break;
    case 1:
        scope.step([&] {
            if (!m_time) {
                m_time = std::make_unique<Cls_Time>();
            }
            TexteEmission[kTexteGMT]->setText(commandes::texteGMT(
                *m_time, DTPickerEmissionPublicationDate[0], DTPickerEmissionPublicationDate[1]));
        });
        break;
    case 2:
        scope.step([&] {
            FrmSetup* setup = FrmSetup::instance();
            setup->SftTabsOptions->setCurrentPage(kOngletFTP);
            montrerAuDessus(setup, this);
        });
        break;
    case 3:
        scope.step([&] {
            const QString code = texte(kCode);
            if (code.trimmed().isEmpty()) {
                commandes::message(this, kAucuneEmission, mb::vbCritical);
                return;
            }
            for (int32_t row = 1; row <= fpSpreadEmission->rowCount(); ++row) {
                if (fpSpreadEmission->cellText(1, row) == code.trimmed()) {
                    const bool modifie = PbBArticleModifie;
                    TexteArticle[kCodeEmissionArticle]->setText(QString());
                    TexteArticle[kCodeEmissionArticle]->setText(code);
                    PbBArticleModifie = modifie;
                    SftTabsMain->setCurrentPage(kOngletArticles);
                    break;
                }
            }
        });
        break;
    case 4:
        scope.step([&] {
            FrmSetupFTPTest* test = FrmSetupFTPTest::instance();
            montrerAuDessus(test, FrmSetup::instance());
            const auto port =
                static_cast<int32_t>(common::roundHalfEven(common::leadingNumber(texte(kPort))));
            test->TesterCnx(texte(kServeur), port, texte(kUtilisateur), texte(kMotDePasse),
                            texte(kDossierDistant), -1);
        });
        break;
    case 5:
        scope.step([&] {
            commandes::choisirFichier(this, TexteEmission[kFichierImage], PvSFichierImage,
                                      kFiltreImage);
        });
        break;
    case 6:
        scope.step([&] {
            if (commandes::message(this, u"Voulez-vous supprimer le lien vers l'image ?"_s,
                                   mb::vbYesNo + mb::vbCritical) == mb::vbYes) {
                TexteEmission[kFichierImage]->setText(QString());
            }
        });
        break;
    case 8:
        scope.step([&] {
            const QString code = texte(kCode);
            if (code.trimmed().isEmpty()) {
                commandes::message(this, kAucuneEmission, mb::vbCritical);
                return;
            }
            commandes::publier(u"<POD><EmissionId:"_s + code + u">"_s);
        });
        break;
    case 9:
        scope.step([&] {
            commandes::choisirFichier(this, TexteEmission[kModele], PvSFichierModele,
                                      commandes::kFiltreModele.toString());
        });
        break;
    case 10:
        scope.step([&] {
            commandes::editerModele(this, texte(kModele), u"Frm_Main:CommandEmission_Click"_s);
        });
        break;
    case 11:
        scope.step([&] { TexteEmission[kModele]->setText(QString()); });
        break;
    case 12:
        scope.step([&] { FrmListeFormats::showOwnedBy(this); });
        break;
    case 13:
        scope.step([&] {
            const QString format = texte(kFormatSon);
            if (format.trimmed().isEmpty()) {
                commandes::message(this, u"Vous devez saisir un format de fichier"_s,
                                   mb::vbCritical);
                return;
            }
            const QString nom =
                DetermineNomFichierSon(format, common::DateVb::now(), QString(), QString(),
                                       QString(), QString(), QString(), QString(), QString());
            commandes::message(this, u"Le nom du fichier sera sous cette forme:\r\n\r\n"_s + nom,
                               mb::vbInformation);
        });
        break;
    default:
        break;
    }
}

void Frm_Main::DTPickerEmissionPublicationDate_Change(int16_t Index) {
    Q_UNUSED(Index);
    common::ErrorScope scope(u"Frm_Main:DTPickerEmissionPublicationDate_Change"_s, -1);
    scope.step([&] { GenereDateGMT(0); });
}

void Frm_Main::CheckEmission_Click(int16_t Index) {
    Q_UNUSED(Index);
    PbBEmissionModifiee = true;
}

void Frm_Main::ComboEmission_Click(int16_t Index) {
    Q_UNUSED(Index);
    PbBEmissionModifiee = true;
}

void Frm_Main::RTFEmission_Change(int16_t Index) {
    Q_UNUSED(Index);
    PbBEmissionModifiee = true;
}
