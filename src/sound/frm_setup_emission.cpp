/*
 * Answers four buttons of the options window: two open the list of file name formats, and two show
 * what a typed format gives as a file name. For the latter, the format text is checked for blanks,
 * then passed to the main window's DetermineNomFichierSon with the current date, and the result
 * appears in a message box.
 */
#include <QPushButton>

#include "common/date_vb.h"
#include "common/errors.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup.h"
#include "sound/frm_liste_formats.h"

using namespace Qt::StringLiterals;

void FrmSetupSound::CommandEmission_Click(int16_t Index) {
    common::ErrorScope scope(u"FrmSetup:CommandEmission_Click"_s, -1);
    if (Index == 0 || Index == 12) {
        scope.step([&] { FrmListeFormats::showOwnedBy(&self()); });
        return;
    }
    if (Index != 1 && Index != 13) {
        return;
    }
    Frm_Main* window = Frm_Main::instance();
    const QString caption = window->windowTitle();
    const QString format =
        Index == 1 ? self().TextUploadFormatSon->Text() : self().TexteEmissionFormatSon->Text();
    if (format.trimmed().isEmpty()) {
        static_cast<void>(platform::win::MsgBox(u"Vous devez saisir un format de fichier"_s,
                                                platform::win::mb::vbCritical, caption, &self()));
        return;
    }
    // Button 1 supplies sample labels for the track and the category. Button 13 leaves them empty,
    // and for empty arguments the naming method falls back on the main window's page boxes.
    const QString libTK = Index == 1 ? u"Libellé Tarvik"_s : QString();
    const QString categoryLabel = Index == 1 ? u"Libellé Catégorie"_s : QString();
    const QString name = scope.step(
        [&] {
            return window->DetermineNomFichierSon(format, common::DateVb::now(), libTK,
                                                  categoryLabel, {}, {}, {}, {}, {});
        },
        QString());
    static_cast<void>(
        platform::win::MsgBox(u"Le nom du fichier sera sous cette forme:\r\n\r\n"_s + name,
                              platform::win::mb::vbInformation, caption, &self()));
}
