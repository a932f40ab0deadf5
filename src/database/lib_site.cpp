/*
 * Brings up the site at start. InitGeneralSite finds the suite configuration file, reads how many
 * bases it lists, asks the user for one when there are two or more, and has loadBase fill the
 * record. The results stay in global variables shared across the namespace. A chosen base goes
 * into slot 0 whatever its own number, so slot index and base number can differ from then on.
 * PbSFichierConfigGlobal has to be set before readSiteKey is used, and slot 0 of PbSDossierBase
 * before loadBase.
 */
#include "database/lib_site.h"

#include <QComboBox>

#include "common/errors.h"
#include "common/frm_msg.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_config.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_log.h"
#include "common/numbers.h"
#include "common/program_end.h"
#include "database/frm_select_base.h"
#include "database/lib_site_base.h"
#include "platform/win/session_end.h"

using namespace Qt::StringLiterals;

namespace Lib_Site {

QString PbSFichierConfigGlobal;
std::array<QString, kNbSlotsBase> PbSDossierBase;
int16_t PbINbBase = 0;
int16_t PbINoBase = 0;
QString PbSDossierSettingsLocal;
SiteParameters PbTParametresSite;
std::array<TBase, kNbSlotsBase> PbTBase;

// Blanking the path and the folders makes InitGeneralSite and DetermineFichierSysteme look them up
// again, as both do so only when the value is blank.
void resetSiteGlobals() {
    PbSFichierConfigGlobal.clear();
    PbSDossierBase.fill(QString());
    PbINbBase = 0;
    PbINoBase = 0;
    PbSDossierSettingsLocal.clear();
    PbTParametresSite = {};
    PbTBase = {};
}

namespace {

const QString kModule = u"Lib_Site:"_s;

// The user chose to stop: the program ends at once, its log written. When the session ends
// meanwhile, the chooser closed without a choice: the start-up stops and the orderly unload
// follows instead.
void quitProgram() {
    if (platform::win::SessionEnd::ending()) {
        return;
    }
    Lib_Public::endProgramNow(0);
}

QString readSiteKey(const QString& key, const QString& fallback) {
    return Lib_Main::LectureIni(PbSFichierConfigGlobal, u"Site"_s, key, fallback);
}

// [Site] NbBase as the site's count of bases.
int16_t baseCount() {
    return common::toInt16(common::leadingNumber(readSiteKey(u"NbBase"_s, u"1"_s)));
}

std::size_t idx(int value) {
    return static_cast<std::size_t>(value);
}

// The chooser: its answer is the base number of the chosen entry, 0 when abandoned.
int16_t chooseBase() {
    common::ErrorScope scope(kModule + u"InitGeneralSite"_s, -1);
    FrmSelectBase* window = FrmSelectBase::instance();
    window->ComboBase->clear();
    window->baseByPosition.clear();
    const QString current = Lib_Public::CheckRep(readSiteKey(u"Dossier_Config_Global"_s, {}));
    int preselected = 0;
    // A site has at most as many bases as base slots.
    const int last = std::min<int>(PbINbBase, kNbSlotsBase);
    if (PbINbBase > kNbSlotsBase) {
        scope.report(common::err::SubscriptOutOfRange);
    }
    for (int16_t n = 1; n <= last; ++n) {
        const QString dossier =
            Lib_Public::DetermineDossierConfig_Bases_Dossier(PbSFichierConfigGlobal, n, true);
        if (dossier.trimmed().isEmpty()) {
            continue;
        }
        // count() before addItem is the row this entry is about to take, so the base saved by the
        // last choice is preselected; without a match row 0 stays.
        if (dossier == current) {
            preselected = window->ComboBase->count();
        }
        // The name falls back in steps: for base 3, Lib of [Base_03], then of [Base_01] in the
        // same file, then "Base 03".
        const QString systemIni = dossier + u"TK7_Systeme.ini"_s;
        QString label = Lib_Main::LectureIni(systemIni, baseSection(n), u"Lib"_s, QString());
        if (label.trimmed().isEmpty()) {
            label = Lib_Main::LectureIni(systemIni, baseSection(1), u"Lib"_s, QString());
        }
        if (label.trimmed().isEmpty()) {
            label = u"Base "_s + common::twoDigits(n);
        }
        window->ComboBase->addItem(label);
        // Rows and base numbers part once a blank folder is skipped: with base 2 blank, rows 0 and
        // 1 stand for bases 1 and 3.
        window->baseByPosition.push_back(n);
    }
    if (window->ComboBase->count() == 0) {
        // No base to show: the preselection fails and Valider answers nothing.
        scope.report(common::err::InvalidProcedureCall);
    } else {
        window->ComboBase->setCurrentIndex(preselected);
    }

    const bool splash = FrmMsg::isLoaded() && FrmMsg::instance()->isVisible();
    if (splash) {
        FrmMsg::instance()->hide();
    }
    window->showModal(common::mainWindow());
    if (splash && FrmMsg::isLoaded()) {
        FrmMsg::instance()->show();
    }
    FrmSelectBase::unload();
    // An abandoned choice leaves -1, which becomes 0, the value InitGeneralSite takes as a wish to
    // stop.
    return static_cast<int16_t>(PbINoBase + 1);
}

} // namespace

void InitGeneralPath(int16_t& index) {
    common::ErrorScope scope(kModule + u"InitGeneralPath"_s, -1);
    PbSFichierConfigGlobal = Lib_Public::DetermineDossierConfig(1);
    int first = index;
    int last = index;
    // With -1 and no count yet, NbBase is read here: 3 gives slots 0 to 2. Slot i asks for the
    // folder of base i + 1, so running this after a choice would replace the chosen folder in slot
    // 0 with that of base 1.
    if (index == -1) {
        first = 0;
        last = PbINbBase - 1;
        if (last < 0) {
            last = scope.step([] { return baseCount(); }, int16_t{1}) - 1;
        }
    }
    if (first < 0 || last >= kNbSlotsBase) {
        scope.report(common::err::SubscriptOutOfRange);
        first = std::max(first, 0);
        last = std::min(last, kNbSlotsBase - 1);
    }
    for (int i = first; i <= last; ++i) {
        scope.step([&] {
            QString dossier = Lib_Public::DetermineDossierConfig_Bases_Dossier(
                PbSFichierConfigGlobal, static_cast<int16_t>(i + 1), true);
            PbSDossierBase[idx(i)] = dossier;
            if (!Lib_Main::CheckFolderFound(dossier, false)) {
                Lib_Main::CheckAndCreateFolder(dossier, true);
            }
        });
    }
}

QString DetermineFichierSysteme(int16_t index) {
    common::ErrorScope scope(kModule + u"DetermineFichierSysteme"_s, -1);
    if (index < 0 || index >= kNbSlotsBase) {
        scope.report(common::err::SubscriptOutOfRange);
        return u"TK7_Systeme.ini"_s;
    }
    // After a choice slot 0 is already filled and is left alone; a blank slot would get the folder
    // of base index + 1.
    if (PbSDossierBase[idx(index)].trimmed().isEmpty()) {
        int16_t indexCopy = index;
        InitGeneralPath(indexCopy);
    }
    QString dossier = PbSDossierBase[idx(index)];
    if (!dossier.trimmed().isEmpty() && !Lib_Main::CheckFolderFound(dossier, false)) {
        Lib_Main::CheckAndCreateFolder(dossier, true);
    }
    return PbSDossierBase[idx(index)] + u"TK7_Systeme.ini"_s;
}

void InitGeneralSite() {
    common::ErrorScope scope(kModule + u"InitGeneralSite"_s, -1);
    if (PbSFichierConfigGlobal.trimmed().isEmpty()) {
        PbSFichierConfigGlobal = Lib_Public::DetermineDossierConfig(1);
    }

    const int16_t count = scope.step([] { return baseCount(); }, int16_t{0});
    PbTParametresSite.NbMaxBasesUtilisees = count;
    Lib_Public::TraceLog(-1, -1, -1, u"NbMaxBasesUtilisees: "_s + QString::number(count));
    PbINbBase = count;
    PbTParametresSite.identities[0] = readSiteKey(u"Lib"_s, QString());

    int16_t noBaseSlot0 = 1;
    if (PbINbBase >= 2) {
        const int16_t chosen = chooseBase();
        if (chosen <= 0) {
            // quitProgram comes back when the Windows session is ending, so the return is needed
            // to keep the start from going on without a base.
            quitProgram();
            return;
        }
        // Saving the folder lets chooseBase preselect this base at the next start. Filling slot 0
        // keeps DetermineFichierSysteme from looking up base 1 there.
        scope.step([&] {
            const QString dossier = Lib_Public::DetermineDossierConfig_Bases_Dossier(
                PbSFichierConfigGlobal, chosen, true);
            static_cast<void>(Lib_Main::EcritureIni(PbSFichierConfigGlobal, u"Site"_s,
                                                    u"Dossier_Config_Global"_s, dossier));
            static_cast<void>(Lib_Main::EcritureIni(PbSFichierConfigGlobal, u"Site"_s, u"NoBase"_s,
                                                    QString::number(chosen)));
            PbSDossierBase[0] = dossier;
        });
        noBaseSlot0 = chosen;
        // From here one base is in use: after choosing 3 of 4, slot 0 holds it, noBaseSlot0 is 3
        // and NbMaxBasesUtilisees still says 4.
        PbINbBase = 1;
        PbINoBase = 0;
    }

    // loadBase does not set DossierConfig but reads ZB_SYS.ini from it for the notes folders, so
    // it is filled first.
    if (PbTBase[0].DossierConfig.trimmed().isEmpty()) {
        PbTBase[0].DossierConfig =
            Lib_Public::DetermineDossierConfig_Fichier(PbSFichierConfigGlobal, 1);
    }

    scope.step([] {
        PbSDossierSettingsLocal = Lib_Public::CheckRep(
            readSiteKey(u"Settings_Local_Folder"_s, u"C:\\Brennick\\Tarvik\\Settings\\_Local\\"_s));
        Lib_Main::CheckAndCreateFolder(PbSDossierSettingsLocal, true);
    });

    int last = PbINbBase - 1;
    if (last >= kNbSlotsBase) {
        scope.report(common::err::SubscriptOutOfRange);
        last = kNbSlotsBase - 1;
    }
    // After a choice PbINbBase is 1, so only slot 0 is loaded; a count of 0 loads nothing.
    for (int i = 0; i <= last; ++i) {
        const auto slot = static_cast<int16_t>(i);
        if (!loadBase(slot, i == 0 ? noBaseSlot0 : static_cast<int16_t>(i + 1))) {
            quitProgram();
            return;
        }
    }
}

QString stationIdentity() {
    return PbTParametresSite.identities[0];
}

} // namespace Lib_Site
