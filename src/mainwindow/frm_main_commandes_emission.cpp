// The show page's buttons and its change handlers.
#include <QPushButton>

#include "common/cls_time.h"
#include "common/date_vb.h"
#include "common/errors.h"
#include "common/maker.h"
#include "common/numbers.h"
#include "common/show_on_top.h"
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

// Runs the show page's numbered buttons and marks the page as changed when its other controls
// change. A button number picks one case, whose work runs inside a step of a shared error scope:
// it reads the show's boxes, opens a dialog or window, publishes, or writes a result back into a
// box. Such a write returns through the box's Change handler, which raises PbBEmissionModifiee.
// The row choice and the quit read that flag to ask about saving.
constexpr int16_t kFtpTab = 4;
constexpr int16_t kEpisodesTab = 1;

// Labels and patterns alternate between the bars, and semicolons part the patterns of one label:
// the first pair offers *.jpg and *.jpeg under jpeg.
const QString kImageFilter = u"jpeg|*.jpg; *.jpeg|gif|*.gif;|bmp|*.bmp;|tous|*.*;"_s;
const QString kNoShow = u"Il n'y a pas d'émission de sélectionnée"_s;

} // namespace

void Frm_Main::CommandEmission_Click(int16_t Index) {
    if (Index < 0 || Index > 13) {
        return;
    }
    common::ErrorScope scope(u"Frm_Main:CommandEmission_Click"_s, -1);
    const auto texte = [this](size_t i) { return TexteEmission.at(i)->Text(); };
    switch (Index) {
    case emission::commande::TesterLien:
    case emission::commande::TesterLienImage:
        scope.step([&] {
            // The address falls back in order: the box's own link, the setup's default web site,
            // then the maker's address. Trimming comes first, so a box of spaces counts as empty.
            QString address =
                texte(Index == emission::commande::TesterLien ? emission::texte::Lien
                                                              : emission::texte::LienImage)
                    .trimmed();
            if (address.isEmpty()) {
                address = FrmSetup::instance()->TexteDefaultWebSite->Text().trimmed();
            }
            if (address.isEmpty()) {
                address = common::kMakerWebAddress.toString();
            }
            commands::openAddress(this, address);
        });
        break;
    case emission::commande::DateGMT:
        scope.step([&] {
            // Built on the first request and kept in the member, so later date changes reuse it.
            if (!m_time) {
                m_time = std::make_unique<Cls_Time>();
            }
            TexteEmission[emission::texte::PublicationGMT]->setText(
                commands::gmtText(*m_time, DTPickerEmissionPublicationDate[publication::Date],
                                  DTPickerEmissionPublicationDate[publication::Heure]));
        });
        break;
    case emission::commande::TesterConnexion:
        scope.step([&] {
            FrmSetup* setup = FrmSetup::instance();
            setup->SftTabsOptions->setCurrentPage(kFtpTab);
            common::showOnTop(setup, this);
        });
        break;
    case emission::commande::Articles:
        scope.step([&] {
            const QString code = texte(emission::texte::Code);
            if (code.trimmed().isEmpty()) {
                commands::message(this, kNoShow, mb::vbCritical);
                // This return leaves only the step's lambda; control then reaches the break of the
                // case.
                return;
            }
            // Rows count from 1, below the header. A code found in no row leaves the tabs and the
            // episode page as they are.
            for (int32_t row = 1; row <= fpSpreadEmission->rowCount(); ++row) {
                if (fpSpreadEmission->cellText(1, row) == code.trimmed()) {
                    // The two writes below are the program's, not the user's edits, so the episode
                    // page's flag gets its earlier value back. Emptying the box first makes the
                    // second write a real change of text even when the box already held this code.
                    const bool changed = PbBArticleModifie;
                    TexteArticle[article::texte::CodeEmission]->setText(QString());
                    TexteArticle[article::texte::CodeEmission]->setText(code);
                    PbBArticleModifie = changed;
                    SftTabsMain->setCurrentPage(kEpisodesTab);
                    break;
                }
            }
        });
        break;
    case emission::commande::ChoisirServeur:
        scope.step([&] {
            FrmSetupFTPTest* test = FrmSetupFTPTest::showOver(FrmSetup::instance());
            // The port is the number the text starts with, and a half goes to the even neighbour:
            // 21 stays 21, 20.5 becomes 20.
            const auto port = static_cast<int32_t>(
                common::roundHalfEven(common::leadingNumber(texte(emission::texte::Port))));
            test->TesterCnx(texte(emission::texte::Serveur), port,
                            texte(emission::texte::Utilisateur), texte(emission::texte::MotDePasse),
                            texte(emission::texte::Dossier), -1);
        });
        break;
    case emission::commande::ChercherImage:
        scope.step([&] {
            commands::chooseFile(this, TexteEmission[emission::texte::FichierImage],
                                 PvSFichierImage, kImageFilter);
        });
        break;
    case emission::commande::SupprimerImage:
        scope.step([&] {
            // Yes empties only the path in the box; the image file stays on disk. The emptied box
            // then runs TexteEmission_Change, which clears the preview.
            if (commands::message(this, u"Voulez-vous supprimer le lien vers l'image ?"_s,
                                  mb::vbYesNo + mb::vbCritical) == mb::vbYes) {
                TexteEmission[emission::texte::FichierImage]->setText(QString());
            }
        });
        break;
    case emission::commande::Publier:
        scope.step([&] {
            const QString code = texte(emission::texte::Code);
            if (code.trimmed().isEmpty()) {
                commands::message(this, kNoShow, mb::vbCritical);
                return;
            }
            commands::publish(u"<POD><EmissionId:"_s + code + u">"_s);
        });
        break;
    case emission::commande::ChoisirModele:
        scope.step([&] {
            commands::chooseFile(this, TexteEmission[emission::texte::Modele], PvSFichierModele,
                                 commands::kTemplateFilter.toString());
        });
        break;
    case emission::commande::EditerModele:
        scope.step([&] {
            commands::editTemplate(this, texte(emission::texte::Modele),
                                   u"Frm_Main:CommandEmission_Click"_s);
        });
        break;
    case emission::commande::ViderModele:
        scope.step([&] { TexteEmission[emission::texte::Modele]->setText(QString()); });
        break;
    case emission::commande::ListeFormats:
        scope.step([&] { FrmListeFormats::showOwnedBy(this); });
        break;
    case emission::commande::TesterFormat:
        scope.step([&] {
            const QString format = texte(emission::texte::FormatSon);
            if (format.trimmed().isEmpty()) {
                commands::message(this, u"Vous devez saisir un format de fichier"_s,
                                  mb::vbCritical);
                return;
            }
            // Only the pattern and the current time are given; the seven other texts are empty, so
            // the sample carries no real show or episode values.
            const QString name =
                DetermineNomFichierSon(format, common::DateVb::now(), QString(), QString(),
                                       QString(), QString(), QString(), QString(), QString());
            commands::message(this, u"Le nom du fichier sera sous cette forme:\r\n\r\n"_s + name,
                              mb::vbInformation);
        });
        break;
    default:
        break;
    }
}

// The date and the time picker lead to the same recalculation, so Index is not used.
// GenereDateGMT(0) comes back into CommandEmission_Click as the DateGMT button, and the new text
// in the GMT box raises the changed flag through TexteEmission_Change.
void Frm_Main::DTPickerEmissionPublicationDate_Change(int16_t Index) {
    Q_UNUSED(Index);
    common::ErrorScope scope(u"Frm_Main:DTPickerEmissionPublicationDate_Change"_s, -1);
    scope.step([&] { GenereDateGMT(0); });
}

// While the flag is up, choosing another show asks about saving first; answering No clears it.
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
