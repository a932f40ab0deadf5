/*
 * Holds what the buttons of the show and episode pages have in common, and connects those pages'
 * controls to the main window's handlers. The helpers work on the fields and values handed to
 * them, while publish passes its request through a hidden label of the options window.
 * connectCommands binds an index to each connection, so that one handler can serve a whole array
 * of controls; the controls must exist before it runs.
 */
#include "mainwindow/frm_main_commandes.h"

#include <QPushButton>

#include "common/cls_time.h"
#include "common/date_vb.h"
#include "common/errors.h"
#include "common/field_width.h"
#include "common/hidden_label.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_process.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "platform/win/text_viewer.h"
#include "publishing/frm_setup_publishing.h"
#include "settings/frm_setup_access.h"

using namespace Qt::StringLiterals;

namespace commands {

int32_t message(Frm_Main* main, const QString& texte, int32_t style) {
    return platform::win::MsgBox(texte, style, main->windowTitle(), main);
}

QString gmtText(Cls_Time& temps, const platform::controls::DTPicker* date,
                const platform::controls::DTPicker* hour) {
    const std::optional<QDateTime> day = date->Value();
    const std::optional<QDateTime> moment = hour->Value();
    // The seconds count only in the fallback, where dividing by 60.0 keeps the fraction: 31
    // seconds give 0.52 and so 1 minute, while the tie at 30 goes to the even 0. An hour picker
    // without a value gives no shift.
    const int seconds = moment ? moment->time().second() : 0;
    if (day && moment) {
        const QDate d = day->date();
        const QTime t = moment->time();
        // An empty result from fromParts falls through to the fallback below.
        if (const std::optional<common::DateVb> publication =
                common::DateVb::fromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), 0)) {
            return temps.GetGlobalTimeString(temps.GetGMT(*publication), 0, true);
        }
    }
    // No date to read: Greenwich time now, moved by the picker's seconds rounded to minutes.
    const auto minutes = static_cast<int32_t>(common::roundHalfEven(seconds / 60.0));
    return temps.GetGlobalTimeString(temps.GetZoneTime(minutes), 0, true);
}

bool chooseFile(Frm_Main* main, platform::controls::TextBox* champ, QString& remembered,
                const QString& filter) {
    // The field's text replaces the remembered path before the dialog opens, so it stays as the
    // next starting point even after a cancel.
    if (!champ->Text().trimmed().isEmpty()) {
        remembered = champ->Text();
    }
    if (remembered.trimmed().isEmpty()) {
        remembered = Lib_Public::CheckRep(Lib_Public::PbSDossierProgramme);
    }
    Lib_Public::EclateRepFicExt(remembered);
    // The split leaves its parts in a global, so they are copied at once, before another split can
    // change them.
    const Lib_Public::TRepFicExt tracks = Lib_Public::PbTRepFicExt;
    platform::win::FileDialogRequest dialogue;
    QString chosen =
        Lib_Public::SelectionFichier(tracks.Rep + tracks.Fic + tracks.Ext, filter, main, dialogue);
    if (chosen.trimmed().isEmpty()) {
        chosen = u"*"_s;
    }
    // A blank answer has become "*" by now, so one test covers both forms of no choice, and the
    // width is checked only for a real path.
    if (chosen == u"*"_s || Lib_Public::tooLongForField(chosen, kPathWidth)) {
        return false;
    }
    remembered = chosen;
    champ->setText(chosen);
    return true;
}

void openAddress(Frm_Main* main, const QString& address) {
    static_cast<void>(
        Lib_Main::ExecuterProgrammeExterne(main, u"Open"_s, address, QString(), QString(), 1));
}

void editTemplate(Frm_Main* main, const QString& file, const QString& caller) {
    // Stays empty for a blank field. A missing file ends the function before the viewer starts,
    // and a viewer that does not start is raised as an error, which the calling handler has to
    // expect.
    QString toOpen;
    if (!file.trimmed().isEmpty()) {
        if (!Lib_Main::File_Exist(file, caller, false)) {
            message(main, u"Fichier '"_s + file + u"' non trouvé"_s,
                    platform::win::mb::vbInformation);
            return;
        }
        toOpen = file;
    }
    if (!platform::win::openInTextViewer(toOpen)) {
        common::raise(common::err::FileNotFound, u"Le visualiseur de texte ne démarre pas"_s);
    }
}

void publish(const QString& request) {
    HiddenLabel* label = settings::setupWindow<FrmSetupPublishing>().LabelDataArrivalUDP[0];
    // The caption is emptied first so that a request equal to the last one still changes it.
    label->setCaption(QString());
    label->setCaption(request);
}

} // namespace commands

void Frm_Main::connectCommands() {
    // CommandEmission's size bounds both arrays, so CommandArticle needs at least as many entries;
    // the index lists of both run from 0 to 13. Calling this method twice would run each handler
    // twice per signal.
    for (size_t i = 0; i < CommandEmission.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(CommandEmission[i], &QPushButton::clicked, this,
                [this, index] { CommandEmission_Click(index); });
        connect(CommandArticle[i], &QPushButton::clicked, this,
                [this, index] { CommandArticle_Click(index); });
    }
    for (size_t i = 0; i < DTPickerEmissionPublicationDate.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(DTPickerEmissionPublicationDate[i], &platform::controls::DTPicker::Change, this,
                [this, index] { DTPickerEmissionPublicationDate_Change(index); });
        connect(DTPickerArticlePublicationDate[i], &platform::controls::DTPicker::Change, this,
                [this, index] { DTPickerArticlePublicationDate_Change(index); });
    }
    for (size_t i = 0; i < CheckEmission.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(CheckEmission[i], &platform::controls::CheckBox::Click, this,
                [this, index] { CheckEmission_Click(index); });
    }
    for (size_t i = 0; i < ComboEmission.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(ComboEmission[i], &platform::controls::ComboBox::Click, this,
                [this, index] { ComboEmission_Click(index); });
    }
    // Qt sends textChanged for changes made by the program as well, so filling the field from code
    // also calls the handler.
    for (size_t i = 0; i < RTFEmission.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(RTFEmission[i], &QTextEdit::textChanged, this,
                [this, index] { RTFEmission_Change(index); });
    }
    for (size_t i = 0; i < TexteArticle.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(TexteArticle[i], &platform::controls::TextBox::Change, this,
                [this, index] { TexteArticle_Change(index); });
    }
    for (size_t i = 0; i < ComboArticle.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(ComboArticle[i], &platform::controls::ComboBox::Click, this,
                [this, index] { ComboArticle_Click(index); });
    }
    for (size_t i = 0; i < CheckArticle.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(CheckArticle[i], &platform::controls::CheckBox::Click, this,
                [this, index] { CheckArticle_Click(index); });
    }
    // Index 0 is the one named for this array, so the connection needs neither a loop nor a
    // captured index.
    connect(RTFArticle[article::riche::Description], &QTextEdit::textChanged, this,
            [this] { RTFArticle_Change(article::riche::Description); });
}
