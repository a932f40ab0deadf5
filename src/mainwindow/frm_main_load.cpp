/*
 * Brings the main window from a bare start to a filled one. Form_Initialize sets the program
 * folder. Form_Load handles the command line, shows the splash, runs InitGeneral, then places the
 * window, clicks the first show and completes the title. From the options window on, InitGeneral
 * goes from step to step through timedStep, which names the step on the splash and in the log and
 * tells whether the start must stop. InitGeneral returns no result, so Form_Load asks
 * startStopping again afterwards. One tick count, taken in Form_Load, is passed down so that the
 * logged times share the same origin.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/frm_msg.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_site.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/fp_spread.h"
#include "platform/win/box_owner.h"
#include "platform/win/paths.h"
#include "platform/win/session_end.h"
#include "records/frm_detail_donnees.h"
#include "records/frm_select_data.h"
#include "records/lib_detail_donnees.h"
#include "settings/frm_setup.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;

namespace {

using mainwindow::kMainWindowModule;

QString caption() {
    return u"Tarvik: Feedmill - "_s + Lib_Main::VersionApplication();
}

} // namespace

// Sets the development flag first, then the program folder, so the flag is set even when the
// folder lookup gives nothing and the method returns early.
void Frm_Main::Form_Initialize() {
    common::ErrorScope scope(kMainWindowModule + u"Form_Initialize"_s);
    // Development mode shows extra boxes and the options window's "Test": only when asked for.
    Lib_Public::PbBModeDeveloppement = platform::win::developmentMode();
    const QString folder = platform::win::programFolder();
    // A blank folder and a lone backslash both count as not found. The fixed folder is stored
    // before the error is reported, so PbSDossierProgramme already holds it when the report is
    // made.
    if (folder.trimmed().isEmpty() || folder == u"\\"_s) {
        // The common services then work from the fixed installation folder.
        Lib_Public::PbSDossierProgramme = u"C:\\Brennick\\Tarvik\\"_s;
        scope.report(common::err::PathNotFound);
        return;
    }
    Lib_Public::PbSDossierProgramme = Lib_Public::CheckRep(folder);
}

// True when this window was asked to unload or when the session is ending. Waits and start-up
// steps ask it afresh each time, since either can come true while events are being handled.
bool Frm_Main::startStopping() const {
    return unloadRequested() || platform::win::SessionEnd::ending();
}

// The splash is shown before InitGeneral, because timedStep writes to it, and is removed only
// after the window has been placed. When the start is to stop, all that follows InitGeneral here
// is skipped: placement, standby, the first selection, the final title and the call that ends the
// options window's start-up.
void Frm_Main::Form_Load() {
    common::ErrorScope scope(kMainWindowModule + u"Form_Load"_s);
    // An unload asked for meanwhile waits until the load has returned, whatever loop runs.
    m_loading = true;
    // The guard clears the flag on every way out, including the early return after InitGeneral. A
    // flag left set would keep an unload waiting for good.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    TimerMain->start();
    scope.step([&] { setWindowTitle(caption()); });
    // The boxes of windows closed but still loaded (the options window) open on this one.
    platform::win::setMainBoxOwner(this);
    scope.step([&] { Lib_Look::InitGeneralLook(-1); });
    scope.step([&] { Lib_Look::LookFenetre(this, 1); });
    // Taken before the command line is handled, so a wait asked for with /Wait counts in the
    // logged durations.
    const int64_t StartTicks = Lib_Main::GetTickCount64();

    // Argument 0 is the program itself and is dropped. The others are joined by single spaces, so
    // the switches are searched for in one string.
    PbSLigneCommande = QCoreApplication::arguments().mid(1).join(u' ');
    if (!PbSLigneCommande.trimmed().isEmpty()) {
        scope.step([&] { AnalyseChaineCommand(PbSLigneCommande); });
    }

    scope.step([&] {
        FrmMsg* splash = FrmMsg::instance();
        splash->show();
        Lib_Main::DoEvents();
    });

    InitGeneral(StartTicks);
    if (startStopping()) {
        return;
    }

    scope.step([&] {
        if (Lib_Public::PbBMsgInitAffiche) {
            FrmMsg::instance()->LabelMsgInit->setText(u"Feedmill: Init: Display"_s);
            Lib_Main::DoEvents();
            Lib_Public::TraceLog(
                -1, -1, -1, u"----- "_s + FrmMsg::instance()->LabelMsgInit->text() + u" -----"_s,
                false, true);
        }
    });
    scope.step([&] { Lib_Public::PositionFeuille(this, QString()); });
    // The flag is cleared together with the splash, so a later timedStep would only write to the
    // log.
    scope.step([&] {
        if (Lib_Public::PbBMsgInitAffiche) {
            FrmMsg::unload();
            Lib_Public::PbBMsgInitAffiche = false;
        }
    });
    Lib_Public::TraceLogEncadre(-1, -1, -1,
                                u"----- Init: Duration: "_s +
                                    QString::number(Lib_Main::GetTickCount64() - StartTicks) +
                                    u" ms"_s,
                                u"="_s, false);

    if (PbSLigneCommande.contains(u"/Veille=True"_s, Qt::CaseInsensitive)) {
        PvBVeilleDemandee = true;
        TimerVeille->start();
    }
    // The change mark is cleared after the date is generated, not before, so the show page starts
    // as unmodified whatever that call did to the mark. The episode page below follows the same
    // order.
    scope.step([&] {
        GenereDateGMT(0);
        PbBEmissionModifiee = false;
    });
    scope.step([&] {
        GenereDateGMT(1);
        PbBArticleModifie = false;
    });
    // Rows count from 1, so this acts as a click on the first show. With an empty grid no show is
    // selected.
    scope.step([&] {
        if (fpSpreadEmission->rowCount() >= 1) {
            fpSpreadEmission_Click(1, 1);
        }
    });
    const QString identity = Lib_Site::stationIdentity();
    setWindowTitle(caption() + u" - "_s + identity);
    Lib_Public::TraceLogEncadre(-1, -1, -1, u"Id Radio: "_s + identity, u"="_s, false);
    // Requests that the listeners received during the start-up run now.
    scope.step([&] {
        if (FrmSetup::isLoaded()) {
            FrmSetup::instance()->endOfStartup();
        }
    });
}

// Looks for /Wait= in any letter case and holds the start for that many milliseconds. For
// "/wait=1500 /Veille=True" the rest is "1500 /Veille=True", the digits stop at the space and the
// delay is 1500. Other switches are left alone; Form_Load reads /Veille itself.
void Frm_Main::AnalyseChaineCommand(const QString& Chaine) {
    common::ErrorScope scope(kMainWindowModule + u"AnalyseChaineCommand"_s);
    Lib_Public::TraceLogEncadre(-1, -1, -1, u"CommandTest Line: '"_s + Chaine + u"'"_s, u"="_s,
                                false);
    const QString marker = u"/Wait="_s;
    const qsizetype at = Chaine.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return;
    }
    // Trimming allows blanks after the equals sign: "/Wait= 500" also gives 500.
    const QString rest = Chaine.mid(at + marker.size()).trimmed();
    QString digits;
    for (const QChar c : rest) {
        if (c < u'0' || c > u'9') {
            break;
        }
        digits += c;
    }
    // Without a leading digit the delay stays 0 and the loop below ends at once, as with
    // "/Wait=abc" or "/Wait=-5".
    int64_t delay = 0;
    if (!digits.isEmpty()) {
        bool ok = false;
        // The largest value accepted is 2147483647; 2147483648 already fails the conversion.
        const int32_t value = digits.toInt(&ok);
        if (!ok) {
            // More digits than a 32-bit number holds: logged, and no wait.
            scope.report(common::err::Overflow);
            return;
        }
        delay = value;
    }
    Lib_Public::TraceLog(-1, -1, -1, u"WaitDuration: "_s + QString::number(delay), false, true);
    const int64_t T = Lib_Main::GetTickCount64();
    // Events are handled on each turn, so a request to stop can arrive during the wait and cut it
    // short.
    while (std::llabs(Lib_Main::GetTickCount64() - T) < delay && !startStopping()) {
        Lib_Main::DoEvents();
        Lib_Main::shortPause();
    }
}

// Announces the step about to run and returns false when the caller must not run it. The time
// logged is the total since StartTicks, not the length of one step: 1200 ms then 1500 ms means
// that about 300 ms passed between the two calls.
bool Frm_Main::timedStep(const QString& text, int64_t StartTicks) {
    QString shown = text;
    if (Lib_Public::PbBMsgInitAffiche && FrmMsg::isLoaded()) {
        FrmMsg::instance()->LabelMsgInit->setText(text);
        Lib_Main::DoEvents();
        shown = FrmMsg::instance()->LabelMsgInit->text();
    }
    // Asked after the events were handled, so a stop that came in with them counts for this very
    // step. The line is logged either way.
    const bool stopping = startStopping();
    Lib_Public::TraceLog(-1, -1, -1,
                         u"----- "_s + shown + u" ----- |"_s +
                             QString::number(Lib_Main::GetTickCount64() - StartTicks) + u" ms"_s,
                         false, true);
    return !stopping;
}

// The order matters: base numbers and paths come before the data is opened, and the data before
// the settings, the grids and the lists. A stop leaves the remaining steps undone.
void Frm_Main::InitGeneral(int64_t StartTicks) {
    common::ErrorScope scope(kMainWindowModule + u"InitGeneral"_s, 0);
    Lib_Public::TraceLog(-1, -1, -1, u"FrmMain: Init General: Start"_s, false, true);
    // Tag saves that an earlier end cut short are set right before anything reads their sounds.
    scope.step([&] {
        tags::logSettledTagChanges();
        tags::settleTagChangesAtStart();
    });
    scope.step([&] { FrameEmissionImage->lower(); });
    scope.step([&] {
        // The publication pickers of both pages start on the present moment.
        const QDateTime now = QDateTime::currentDateTime();
        // The date pickers get today at midnight, the time pickers the full present moment, both
        // from one reading of the clock so that they cannot fall on different days.
        const QDateTime aujourdhui(now.date(), QTime(0, 0));
        DTPickerEmissionPublicationDate[publication::Date]->setValue(aujourdhui);
        DTPickerArticlePublicationDate[publication::Date]->setValue(aujourdhui);
        DTPickerEmissionPublicationDate[publication::Heure]->setValue(now);
        DTPickerArticlePublicationDate[publication::Heure]->setValue(now);
    });
    scope.step([&] { InitGeneralBalises(); });
    scope.step([&] { InitGeneralLV(); });
    PvINoZone = 0;
    PvINoLecteur = 0;
    PvINoPiste = 0;
    for (int16_t zone = 0; zone < Lib_Public::kNbZones; ++zone) {
        scope.setZone(zone);
        // A station number of 0 becomes 1; any other number is kept.
        if (Lib_Public::PbLNoStation[static_cast<std::size_t>(zone)] == 0) {
            Lib_Public::PbLNoStation[static_cast<std::size_t>(zone)] = 1;
        }
    }
    scope.setZone(Lib_Public::kNbZones);
    PbLNoLigneCourante = {-1, -1};
    scope.step([&] { InitGeneralSysteme(); });
    scope.step([&] {
        int16_t all = -1;
        Lib_Site::InitGeneralPath(all);
    });
    scope.step([&] { Lib_Site::InitGeneralSite(); });
    // From here on timedStep also writes to the splash; before this only the log is used.
    Lib_Public::PbBMsgInitAffiche = true;

    // Timed steps 1 and 2 still carry the base counter as the loop left it. A start that is to
    // stop goes on to here all the same: the options window's load sets the log folder that
    // the end writes to, and no box is shown any more.
    static_cast<void>(timedStep(u"Feedmill: Init: Load FrmSetup"_s, StartTicks));
    scope.step([&] { FrmSetup::instance(); });
    if (!timedStep(u"Feedmill: Init: Data"_s, StartTicks)) {
        return;
    }
    scope.step([&] { Lib_Data_BTRieve::InitGeneralData(); });
    scope.setZone(0);
    if (!timedStep(u"Feedmill: Init: Données"_s, StartTicks)) {
        return;
    }
    scope.step([&] { InitGeneralDonnees(0); });
    // Files of the base that could not be opened were reported once, with the cause: the steps
    // that read them are left out, each would only report the same files as not open.
    const bool filesOpen = Lib_Data_BTRieve::wantedFilesOpen(0);
    if (!timedStep(u"Feedmill: Init: InitGeneralSettings"_s, StartTicks)) {
        return;
    }
    // The cancel answer is not looked at: the start goes on whatever it is.
    scope.step([&] {
        bool cancel = false;
        InitGeneralSettings(0, cancel);
    });
    if (!timedStep(u"Feedmill: Init: Load FrmDetailDonnees"_s, StartTicks)) {
        return;
    }
    scope.step([&] { FrmDetailDonnees::instance(); });
    if (!timedStep(u"Feedmill: Init: Create Object"_s, StartTicks)) {
        return;
    }
    scope.step([&] { CreationDesObjets(); });
    if (!timedStep(u"Feedmill: Init: InitGeneralTableurs"_s, StartTicks)) {
        return;
    }
    scope.step([&] {
        InitGeneralTableurs();
        // Qt signals a tab change only when the index really changes. Going to tab 1 and back to 0
        // makes both changes happen and leaves the first tab in front.
        SftTabsMain->setCurrentIndex(1);
        SftTabsMain->setCurrentIndex(0);
    });
    if (filesOpen) {
        if (!timedStep(u"Feedmill: Init: InitGeneralCategories"_s, StartTicks)) {
            return;
        }
        scope.step([&] { InitGeneralCategories(PvINoZone); });
        if (!timedStep(u"Feedmill: Init: InitGeneralArtistes"_s, StartTicks)) {
            return;
        }
        scope.step([&] { Lib_DetailDonnees::InitGeneralArtistes(PvINoZone); });
        if (!timedStep(u"Feedmill: Init: Load FrmSelectData"_s, StartTicks)) {
            return;
        }
        scope.step([&] { FrmSelectData::instance(); });
    }
    // Cleared last, so that filling the pages above does not count as a change to be saved.
    PbBEmissionModifiee = false;
    PbBArticleModifie = false;
    // Created only when the whole sequence has run; each early return above leaves m_time as it
    // was.
    m_time = std::make_unique<Cls_Time>();
}

void Frm_Main::InitGeneralSysteme() {
    common::ErrorScope scope(kMainWindowModule + u"InitGeneralSysteme"_s);
    QString value;
    scope.step([&] {
        static_cast<void>(
            Lib_Main::GetRegValue(Lib_Main::HKEY_CURRENT_USER,
                                  u"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager"_s,
                                  u"ThemeActive"_s, value));
    });
    // Text that is empty or not a number converts to 0, so a missing registry value is treated as
    // themes off. A number other than 0 or 1 leaves both the theme flag and the border height as
    // they were.
    const int32_t theme = value.trimmed().toInt();
    if (theme == 0) {
        Lib_Public::PbLThemesActifs = 0;
        PbLHauteurBordure = 450;
    } else if (theme == 1) {
        Lib_Public::PbLThemesActifs = 1;
        PbLHauteurBordure = 550;
    }
    scope.step([&] {
        Lib_Public::PbTVersionOS.dwOSVersionInfoSize = 148;
        Lib_Public::fillOsVersion(Lib_Public::PbTVersionOS);
    });
    Lib_Public::PbSFormatDate = u"dd/MM/yyyy"_s;
    Lib_Public::PbSFormatHeure = u"HH:MM:SS"_s;
    // A settings folder that is already set is kept; it is worked out only when blank.
    if (Lib_Public::PbSDossierSettings.trimmed().isEmpty()) {
        scope.step([&] { Lib_Public::NomDossierSettings(); });
    }
}
