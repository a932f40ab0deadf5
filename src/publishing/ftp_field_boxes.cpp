/*
 * Gathers the six controls of one FTP connection and writes text into such boxes. The options
 * window's controls are looked up by name, the show page's by their place in the main window's
 * arrays. The pointers are borrowed: the controls belong to their windows and must not be used
 * once those are gone. A name that is not found leaves a null pointer in the set, so complete()
 * should be asked before the boxes are used.
 */
#include "publishing/ftp_field_boxes.h"

#include <QWidget>

#include "common/field_width.h"
#include "common/form_instance.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_champs.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;
using platform::controls::ComboBox;
using platform::controls::TextBox;

namespace publishing {

bool FtpFieldBoxes::complete() const {
    return server != nullptr && port != nullptr && user != nullptr && password != nullptr &&
           folder != nullptr && mode != nullptr;
}

QWidget* optionsWindow() {
    for (const common::LoadedForm& form : common::loadedForms()) {
        // An entry can carry the right name and a null window; it is passed over and the search
        // goes on.
        if (form.name == u"FrmSetup"_s && form.window != nullptr) {
            return form.window.data();
        }
    }
    return nullptr;
}

FtpFieldBoxes optionsFtpRow(int16_t row) {
    QWidget* options = optionsWindow();
    if (options == nullptr) {
        return {};
    }
    // The rows' controls carry the system's names, "TexteFTPServeur(3)".
    const auto box = [&](const QString& name) {
        return options->findChild<TextBox*>(u"%1(%2)"_s.arg(name).arg(row));
    };
    FtpFieldBoxes boxes;
    boxes.server = box(u"TexteFTPServeur"_s);
    boxes.port = box(u"TexteFTPNoPort"_s);
    boxes.user = box(u"TexteFTPUser"_s);
    boxes.password = box(u"TexteFTPPW"_s);
    boxes.folder = box(u"TexteFTPDossier"_s);
    // The mode is a combo box, which the helper above cannot find because it looks for text boxes
    // only.
    boxes.mode = options->findChild<ComboBox*>(u"ComboFTPCnx(%1)"_s.arg(row));
    return boxes;
}

FtpFieldBoxes showPageFtpBoxes() {
    // This check must come first, as the line below takes a reference to the main window's pages.
    if (!mainwindow::mainWindowLoaded()) {
        return {};
    }
    Frm_MainPages& pages = mainwindow::mainWindow<Frm_MainPages>();
    FtpFieldBoxes boxes;
    boxes.server = pages.TexteEmission.at(emission::texte::Serveur);
    boxes.port = pages.TexteEmission.at(emission::texte::Port);
    boxes.user = pages.TexteEmission.at(emission::texte::Utilisateur);
    boxes.password = pages.TexteEmission.at(emission::texte::MotDePasse);
    boxes.folder = pages.TexteEmission.at(emission::texte::Dossier);
    boxes.mode = pages.ComboEmission.at(emission::combo::Connexion);
    return boxes;
}

void writeField(TextBox* box, const QString& text) {
    // The box is used without a null test, so the caller must pass a real one.
    if (box->fits(text)) {
        box->setText(text);
        return;
    }
    static_cast<void>(Lib_Public::tooLongForField(text, box->maxLength()));
}

} // namespace publishing
