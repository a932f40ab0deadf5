/*
 * Finds the external converter, shuts the sound outputs down and works out the folder that holds a
 * track's sound. For a folder, the caller chains three functions: SerieDeRepertoire turns the
 * code's prefix into a series, CheckDrive picks a slot in it, and DetermineDossierSon turns zone,
 * series and slot into a path. The last two read the same folder table, Lib_Sons::PbSDossierSon,
 * and the last one also remembers which folders it has already made sure of. The remaining
 * functions are small independent tests and conversions.
 */
#include "sound/lib_public_son.h"

#include <array>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_sons.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main_access.h"
#include "platform/audio/audio_component.h"
#include "platform/win/msgbox.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace {

// The folders made sure of in this run, per zone, each followed by ",".
std::array<QString, 9> PvSDossiersSonVerifies;

} // namespace

namespace Lib_Public {

namespace {

// The trailing backslash is needed, since the executable's name is appended directly to form the
// key.
const QString kAppPathsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"_s;

} // namespace

bool ConvertSonDetermineVersion(bool& IsNew, QString& Path, bool ShowMessage) {
    const QString caller = u"Lib_Public:ConvertSonDetermineVersion"_s;
    common::ErrorScope scope(caller);
    QString programmes;
    scope.step([&] {
        programmes = CheckRep(Lib_Main::GetSpecialFolderLocation(Lib_Main::CSIDL_PROGRAM_FILES));
    });
    // The command-line converter first, then the older one.
    for (const bool nouveau : {true, false}) {
        const QString executable = nouveau ? u"CoreConverter.exe"_s : u"MusicConverter.exe"_s;
        // Path is emptied for each candidate, so a lookup that fails midway cannot leave the
        // previous candidate's path in it.
        Path.clear();
        const bool found = scope.step(
            [&] {
                QString dossier;
                (void)Lib_Main::GetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, kAppPathsKey + executable,
                                            u"Path"_s, dossier);
                // A missing key and an empty value both leave the folder empty and lead to the
                // fallback under the program files.
                if (dossier.isEmpty()) {
                    dossier = programmes + u"Illustrate\\dBpowerAMP\\"_s;
                }
                Path = CheckRep(dossier) + executable;
                return Lib_Main::File_Exist(Path, caller, false);
            },
            false);
        if (found) {
            // IsNew is written only here, once the executable is known to exist, which is why a
            // failed search leaves the caller's value.
            IsNew = nouveau;
            return true;
        }
    }
    if (ShowMessage) {
        scope.step([&] {
            const QString title = mainwindow::mainWindowTitle();
            platform::win::MsgBox(
                u"dBPowerAmp n'est pas installé sur ce poste. Le Converter ne peut fonctionner"_s,
                platform::win::mb::vbCritical, title);
        });
    }
    return false;
}

// For each open output the order matters: the players are stopped while the component still holds
// the device, then it is released, then it is reset on the same device. Each call is a step of its
// own, so that an error on one player does not keep the others from being stopped. DoEvents
// between steps lets pending window events run.
void CloseSoundRessource() {
    program::entryReached(u"Lib_Public:CloseSoundRessource");
    common::ErrorScope scope(u"Lib_Public:CloseSoundRessource"_s);
    constexpr int16_t kNbSorties = 8;
    constexpr int16_t kNbPlayers = 4;
    for (int16_t sortie = 0; sortie < kNbSorties; ++sortie) {
        const Lib_DirectX::DirectXOutput& output =
            Lib_DirectX::PbTLecteurDirectX.at(static_cast<std::size_t>(sortie));
        if (!output.Ouvert) {
            continue;
        }
        Lib_Public::TraceLog(-1, sortie, -1, u"Unload: Stop Sound"_s);
        for (int16_t player = 0; player < kNbPlayers; ++player) {
            // A fade-out of 0 skips the fade setting, and the stop also closes the player's sound.
            scope.step([&] { (void)Lib_DirectX::DirectXOutStopSound(sortie, player, 0); });
            Lib_Main::DoEvents();
        }
        scope.step([&] { mainwindow::Amp3dj1(sortie).release(); });
        Lib_Main::DoEvents();
        const int16_t p = output.Peripherique;
        // The same device is given for each of the four players.
        scope.step([&] { (void)mainwindow::Amp3dj1(sortie).reset(kNbPlayers, 0, {p, p, p, p}); });
        Lib_Main::DoEvents();
    }
    Lib_Main::DoEvents();
}

bool EstCeQueLaCategorieEstActive() {
    namespace db = Lib_Data_BTRieve;
    constexpr qsizetype kMarkOffset = 621;
    const QString data = db::PbTBtrBuf021.text(db::TBtrBuf021::Donnees);
    // Data too short to hold the mark gives a null character, which matches neither letter, so the
    // category counts as inactive.
    const QChar mark = data.size() > kMarkOffset ? data.at(kMarkOffset).toUpper() : QChar();
    return mark == u'O' || mark == u'Y';
}

QString ModeAffichageTitreArtiste(int16_t Mode, const QString& text) {
    Q_UNUSED(Mode);
    return text;
}

int16_t SerieDeRepertoire(const QString& prefix) {
    // The search starts at 1 because 0 is the answer for no match. Case counts: "JIN" gives 1 but
    // "jin" gives 0.
    for (int16_t candidate = 1; candidate < Lib_Sons::kNbGenres; ++candidate) {
        if (prefix == QStringView(Lib_Sons::kCodesGenres.at(static_cast<size_t>(candidate)))) {
            return candidate;
        }
    }
    return 0;
}

QString CheckDrive(int16_t NoZone, int16_t series, const QString& Lecteur,
                   const QString& CodeMorceau) {
    const auto& dossiers =
        Lib_Sons::PbSDossierSon.at(static_cast<size_t>(NoZone)).at(static_cast<size_t>(series));
    const QString slot = Lecteur.trimmed().isEmpty() ? u"0"_s : Lecteur;
    if (slot == u"-"_s) {
        return slot;
    }
    // isDigit also accepts the digits of other scripts; the test below 128 keeps them out of the
    // subtraction, which would give an index far beyond the slots.
    if (slot.size() == 1 && slot.at(0).isDigit() && slot.at(0).unicode() < 128 &&
        !dossiers.at(static_cast<size_t>(slot.at(0).unicode() - u'0')).isEmpty()) {
        return slot;
    }
    int32_t filled = 0;
    // Only the unbroken run of filled slots from 0 is counted. With slots 0, 1 and 3 filled the
    // count is 2, so slot 3 is reached only when Lecteur names it.
    while (filled < Lib_Sons::kNbDossiersParGenre &&
           !dossiers.at(static_cast<size_t>(filled)).trimmed().isEmpty()) {
        ++filled;
    }
    // This also keeps the modulo below from dividing by 0.
    if (filled == 0) {
        return u"0"_s;
    }
    // With four filled slots, the code "JIN00123" gives 123, and 123 modulo 4 is slot "3". The
    // same code keeps its slot as long as the count of filled slots does not change.
    const int32_t number = common::toInt32(common::leadingNumber(CodeMorceau.mid(3)));
    return Lib_Public::N2S(number % filled, 1, 0, u"0"_s);
}

QString DetermineDossierSon(int16_t NoZone, int16_t series, int16_t Lecteur) {
    common::ErrorScope scope(u"Lib_Public:DetermineDossierSon"_s, NoZone);
    return scope.step(
        [&] {
            // The error is raised inside the step, so it is reported there and the caller gets the
            // empty string given as fallback.
            if (series < 0 || series >= Lib_Sons::kNbGenres || Lecteur < 0 ||
                Lecteur >= Lib_Sons::kNbDossiersParGenre) {
                common::raise(common::err::SubscriptOutOfRange);
            }
            const QString dossier = CheckRep(Lib_Sons::PbSDossierSon.at(static_cast<size_t>(NoZone))
                                                 .at(static_cast<size_t>(series))
                                                 .at(static_cast<size_t>(Lecteur)));
            QString& verifies = PvSDossiersSonVerifies.at(static_cast<size_t>(NoZone));
            // Case is ignored because Windows folder names ignore it. An empty folder is contained
            // in any text, so a slot without one creates nothing.
            if (!verifies.contains(dossier, Qt::CaseInsensitive)) {
                Lib_Main::CheckAndCreateFolder(dossier, true);
                // Noted only after the check, so a folder whose creation raised an error is tried
                // again at its next use.
                verifies += dossier + u","_s;
            }
            return dossier;
        },
        QString());
}

void resetDossiersSonVerifies() {
    PvSDossiersSonVerifies = {};
}

} // namespace Lib_Public

namespace Lib_Public {

float EnergieCoefCorrectionLevel(float Correction) {
    const double coef = 1.0 + 0.033 * static_cast<double>(Correction);
    // A correction of 10 gives 1.33 and -30 gives about 0.01; -31 would give -0.023, so 0.01 is
    // returned and the factor stays above 0.
    return coef > 0.0 ? static_cast<float>(coef) : 0.01f;
}

} // namespace Lib_Public
