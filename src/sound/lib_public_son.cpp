#include "sound/lib_public_son.h"

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/win/msgbox.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

namespace {

const QString kCleAppPaths = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"_s;

} // namespace

bool ConvertSonDetermineVersion(bool& IsNew, QString& Path, bool ShowMessage) {
    const QString appelant = u"Lib_Public:ConvertSonDetermineVersion"_s;
    common::ErrorScope scope(appelant);
    QString programmes;
    scope.step([&] {
        programmes = CheckRep(Lib_Main::GetSpecialFolderLocation(Lib_Main::CSIDL_PROGRAM_FILES));
    });
    // The command-line converter first, then the older one.
    for (const bool nouveau : {true, false}) {
        const QString executable = nouveau ? u"CoreConverter.exe"_s : u"MusicConverter.exe"_s;
        Path.clear();
        const bool trouve = scope.step(
            [&] {
                QString dossier;
                (void)Lib_Main::GetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, kCleAppPaths + executable,
                                            u"Path"_s, dossier);
                if (dossier.isEmpty()) {
                    dossier = programmes + u"Illustrate\\dBpowerAMP\\"_s;
                }
                Path = CheckRep(dossier) + executable;
                return Lib_Main::File_Exist(Path, appelant, false);
            },
            false);
        if (trouve) {
            IsNew = nouveau;
            return true;
        }
    }
    if (ShowMessage) {
        scope.step([&] {
            const QString titre =
                Frm_Main::isLoaded() ? Frm_Main::instance()->windowTitle() : QString();
            platform::win::MsgBox(
                u"dBPowerAmp n'est pas installé sur ce poste. Le Converter ne peut fonctionner"_s,
                platform::win::mb::vbCritical, titre);
        });
    }
    return false;
}

void CloseSoundRessource() {
    program::entryReached(u"Lib_Public:CloseSoundRessource");
    common::ErrorScope scope(u"Lib_Public:CloseSoundRessource"_s);
    constexpr int16_t kNbSorties = 8;
    constexpr int16_t kNbPlayers = 4;
    for (int16_t sortie = 0; sortie < kNbSorties; ++sortie) {
        const Lib_DirectX::TLecteurDirectX& lecteur =
            Lib_DirectX::PbTLecteurDirectX.at(static_cast<std::size_t>(sortie));
        if (!lecteur.Ouvert) {
            continue;
        }
        Lib_Public::TraceLog(-1, sortie, -1, u"Unload: Stop Sound"_s);
        for (int16_t player = 0; player < kNbPlayers; ++player) {
            scope.step([&] { (void)Lib_DirectX::DirectXOutStopSound(sortie, player, 0); });
            Lib_Main::DoEvents();
        }
        scope.step([&] { Frm_Main::Amp3dj1(sortie).release(); });
        Lib_Main::DoEvents();
        const int16_t p = lecteur.Peripherique;
        scope.step([&] { (void)Frm_Main::Amp3dj1(sortie).reset(kNbPlayers, 0, {p, p, p, p}); });
        Lib_Main::DoEvents();
    }
    Lib_Main::DoEvents();
}

bool EstCeQueLaCategorieEstActive() {
    namespace db = Lib_Data_BTRieve;
    constexpr qsizetype kMarque = 621;
    const QString donnees = db::PbTBtrBuf021.text(db::TBtrBuf021::Donnees);
    const QChar marque = donnees.size() > kMarque ? donnees.at(kMarque).toUpper() : QChar();
    return marque == u'O' || marque == u'Y';
}

QString ModeAffichageTitreArtiste(int16_t Mode, const QString& Texte) {
    Q_UNUSED(Mode);
    return Texte;
}

} // namespace Lib_Public
