// The general settings file TK7_Feedmill.Ini: read once into the options window's controls at its
// load, written back from them by each save of the general group. Every key is one step, so a bad
// value is logged and the next key goes on.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/file_lock.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/site_group.h"
#include "platform/win/whole_file.h"
#include "settings/frm_setup.h"
#include "settings/niveau_sortie.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;

namespace {

enum class Genre {
    Texte,  // a text box's text, unchanged
    Case,   // a check box's value, 0, 1 or 2
    Liste,  // a drop-down list's chosen index, -1 when none
    Device, // an output's device list: written only, the audio outputs read it
    Analog, // an output's first level, stored times 100
};

struct IniKey {
    QString section;
    QString key;
    Genre genre;
    QObject* control = nullptr;
    QString fallback;
    int index = 0;
};

QString N(std::size_t i) {
    return QString::number(i);
}

// The keys of the general group in the order they are read and written.
std::vector<IniKey> iniKeys(const FrmSetup& f) {
    std::vector<IniKey> t;
    const auto add = [&t](const QString& section, const QString& key, Genre genre, QObject* control,
                          const QString& fallback, int index = 0) {
        t.push_back({section, key, genre, control, fallback, index});
    };
    add(u"Windows"_s, u"Reboot"_s, Genre::Case, f.CheckReboot, u"0"_s);
    add(u"Windows"_s, u"RebootTempo"_s, Genre::Texte, f.TexteRebootTemporisation, u"10000"_s);
    add(u"Dossiers"_s, u"Upload"_s, Genre::Texte, f.TexteDossier[0],
        Lib_Public::PbSDossierLocalProgramme + u"Upload\\"_s);
    add(u"Dossiers"_s, u"Temp"_s, Genre::Texte, f.TexteDossier[1],
        Lib_Public::PbSDossierSettings + u"Temp\\"_s);
    add(u"Radio"_s, u"Nom"_s, Genre::Texte, f.TexteNomRadio, QString());
    add(u"Radio"_s, u"Proprietaire"_s, Genre::Texte, f.TexteProprietaireRadio, QString());
    add(u"Radio"_s, u"WebSite"_s, Genre::Texte, f.TexteDefaultWebSite, QString());
    add(u"Radio"_s, u"Langue"_s, Genre::Liste, f.ComboEmissionLangue, u"33"_s);
    add(u"Radio"_s, u"Encodage"_s, Genre::Liste, f.ComboEmissionEncodage, u"108"_s);
    const QString radioKeys[] = {u"EnvoiDirect"_s, u"UploaderUniquementArticle"_s, u"GenererHTML"_s,
                                 u"DateYYYYMMDD"_s};
    for (std::size_t i = 0; i < f.CheckRadioEnvoi.size(); ++i) {
        add(u"Radio"_s, radioKeys[i], Genre::Case, f.CheckRadioEnvoi[i], u"0"_s);
    }
    add(u"Radio"_s, u"EnvoiDirectFormatSon"_s, Genre::Texte, f.TextUploadFormatSon,
        u"<ddMMYYYY>_<Lib_TK>"_s);
    add(u"Emission"_s, u"WebMaster"_s, Genre::Texte, f.TexteEmissionWebMaster, QString());
    add(u"Emission"_s, u"CopyRight"_s, Genre::Texte, f.TexteEmissionCopyRight, QString());
    add(u"Emission"_s, u"Editeur"_s, Genre::Texte, f.TexteEmissionEditeur, QString());
    add(u"Emission"_s, u"Categorie"_s, Genre::Texte, f.TexteEmissionCategorie, QString());
    add(u"Emission"_s, u"Domaine"_s, Genre::Texte, f.TexteEmissionDomaine, QString());
    add(u"Emission"_s, u"Journaliste"_s, Genre::Texte, f.TexteEmissionJournaliste, QString());
    add(u"Emission"_s, u"FormatFichierSon"_s, Genre::Texte, f.TexteEmissionFormatSon,
        u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
    add(u"Emission"_s, u"NePublierQueLeSon"_s, Genre::Case, f.CheckEmissionNePublierQueLeSon,
        u"1"_s);
    add(u"Articles"_s, u"Type"_s, Genre::Liste, f.ComboArticleType, u"2"_s);
    add(u"Articles"_s, u"DossierSon"_s, Genre::Texte, f.TextArticleDossierSons,
        Lib_Public::PbSDossierSonLocal[0]);
    for (std::size_t i = 0; i < f.ComboPeripherique.size(); ++i) {
        const int index = static_cast<int>(i);
        add(u"Player_"_s + QString::number(i).rightJustified(2, u'0'), u"Device"_s, Genre::Device,
            f.ComboPeripherique[i], u"0"_s, index);
        add(u"Player_"_s + N(i), u"Analog"_s, Genre::Analog, nullptr, u"0"_s, index);
    }
    for (std::size_t i = 0; i < f.CheckArticleRecupDataTK.size(); ++i) {
        add(u"Article"_s, u"ImportTK_"_s + N(i), Genre::Case, f.CheckArticleRecupDataTK[i], u"1"_s);
    }
    // A listener's four keys come together: its box binds it with the label, address and port
    // read just before.
    for (std::size_t i = 0; i < f.TexteUDPIPSource.size(); ++i) {
        add(u"UDP_IN"_s, u"Lib_"_s + N(i), Genre::Texte, f.TexteUDPLibelleSource[i],
            u"UDP In #"_s + N(i + 1));
        add(u"UDP_IN"_s, u"IP_"_s + N(i), Genre::Texte, f.TexteUDPIPSource[i], u"0.0.0.0"_s,
            static_cast<int>(i));
        add(u"UDP_IN"_s, u"Port_"_s + N(i), Genre::Texte, f.TexteUDPPortSource[i], N(96 + i));
        add(u"UDP_IN"_s, u"Actif_"_s + N(i), Genre::Case, f.CheckUDPInActif[i], u"0"_s);
    }
    add(u"Convert"_s, u"Format"_s, Genre::Liste, f.ComboPodcastSonFormat, u"0"_s);
    add(u"Convert"_s, u"Frequence"_s, Genre::Liste, f.ComboPodCastSonFrequence, u"0"_s);
    add(u"Convert"_s, u"BitRate"_s, Genre::Liste, f.ComboPodCastSonBitRate, u"2"_s);
    add(u"Convert"_s, u"Mono"_s, Genre::Case, f.CheckConvertMono, u"0"_s);
    return t;
}

// The number at the start of a text, as a 16-bit whole number.
int16_t leadingInt16(const QString& text) {
    return common::toInt16(common::leadingNumber(text));
}

QString settingsFile() {
    return Lib_Public::NomFichierSettings(QString(), u".Ini"_s);
}

} // namespace

void FrmSetup::InitSettings() {
    common::ErrorScope scope(u"FrmSetup:InitSettings"_s);
    if (Lib_Public::PbSDossierSettings.trimmed().isEmpty()) {
        scope.step([] { Lib_Public::NomDossierSettings(); });
    }
    const QString path = settingsFile();
    for (const IniKey& c : iniKeys(*this)) {
        if (c.genre == Genre::Device) {
            continue;
        }
        scope.step([&] {
            const QString value = Lib_Main::LectureIni(path, c.section, c.key, c.fallback);
            switch (c.genre) {
            case Genre::Texte:
                static_cast<TextBox*>(c.control)->setText(value);
                break;
            case Genre::Case:
                static_cast<CheckBox*>(c.control)->setValue(leadingInt16(value));
                break;
            case Genre::Liste:
                static_cast<ComboBox*>(c.control)->setListIndex(leadingInt16(value));
                break;
            case Genre::Analog: {
                // The point is the decimal separator whatever the regional settings. Both levels
                // take it, so the level applied at start is the one the slider shows.
                Lib_Public::OutputLevel& n = Lib_Public::outputLevel(static_cast<int16_t>(c.index));
                n.Niveau1 = static_cast<float>(common::leadingNumber(value) / 100.0);
                n.Niveau2 = n.Niveau1;
                break;
            }
            case Genre::Device:
                break;
            }
        });
        if (c.section == u"Dossiers"_s && c.key == u"Temp"_s) {
            for (TextBox* dossier : TexteDossier) {
                scope.step([&] { Lib_Main::CheckAndCreateFolder(dossier->Text(), true); });
            }
        }
    }
    Lib_Public::PbBSetupModifGeneral = false;
}

void FrmSetup::SaveSettings() {
    common::ErrorScope scope(u"FrmSetup:SaveSettings"_s);
    const QString path = settingsFile();
    for (const IniKey& c : iniKeys(*this)) {
        scope.step([&] {
            QString value;
            switch (c.genre) {
            case Genre::Texte:
                value = static_cast<TextBox*>(c.control)->Text();
                break;
            case Genre::Case:
                value = QString::number(static_cast<CheckBox*>(c.control)->Value());
                break;
            case Genre::Liste:
            case Genre::Device:
                value = QString::number(static_cast<ComboBox*>(c.control)->ListIndex());
                break;
            case Genre::Analog: {
                // Through the level's text, as single precision shows it: -0.35 gives "-35",
                // where -0.35f times 100 would give -34.9999994.
                const float level =
                    Lib_Public::PbTNiveauSortie.at(static_cast<std::size_t>(c.index)).Niveau1;
                const double readBack =
                    common::leadingNumber(QString::number(static_cast<double>(level), 'g', 7));
                value = QString::number(readBack * 100.0, 'g', 15);
                break;
            }
            }
            if (c.section == u"UDP_IN"_s && c.key.startsWith(u"IP_"_s)) {
                value = addressToSave(c.index, value);
            }
            if (!Lib_Main::EcritureIni(path, c.section, c.key, value)) {
                common::raise(common::err::PathFileAccessError, path);
            }
        });
    }
    Lib_Public::PbBSetupModifGeneral = false;
}

namespace {

QString internetFile() {
    return Lib_Public::NomFichierSettings(u"_Internet"_s, u".Ini"_s);
}

// The FTP file holds the connections' passwords as typed: it is read and written by its owner
// and the settings folder's group (the site's) only, never by other users. A missing file is made
// so before its first key; an existing one not so is changed by its owner, or written again whole
// by any other member as a new file of its own for the group, its rows as they stand. The profile
// layer keeps that group and mode on each later write.
constexpr mode_t kFtpFileMode = 0660;

// Why the system refused, in the person's words.
QString refusalInFrench(int error) {
    return platform::win::isRightsRefusal(error)
               ? u"droits insuffisants pour l'utilisateur "_s + platform::win::currentUserName()
               : qt_error_string(error);
}

// Empty once the FTP file is for the site's group alone, else why not, in French: then nothing
// of the file was changed.
QString keepForSite(const QString& path) {
    const QString native = platform::win::toNativePath(path);
    const QString folder = QFileInfo(native).absolutePath();
    QDir().mkpath(folder);
    const auto refused = [&path](const QString& why) {
        return u"Les connexions FTP ne sont pas enregistrées: le fichier « "_s + path +
               u" » ne peut pas être réservé au groupe du site ("_s + why +
               u"). Les connexions qu'il contient restent inchangées."_s;
    };
    struct stat site {};
    if (::stat(QFile::encodeName(folder).constData(), &site) != 0) {
        return refused(refusalInFrench(errno));
    }
    // Open for writing where it may be: a network file system locks only such a descriptor.
    const QByteArray name = QFile::encodeName(native);
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && platform::win::isRightsRefusal(errno)) {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    }
    QByteArray bytes;
    if (fd < 0) {
        if (errno != ENOENT) {
            return refused(refusalInFrench(errno));
        }
    } else {
        // Read under the lock of the settings' writers: no key written meanwhile is lost.
        static_cast<void>(platform::win::lockOpenFile(fd, platform::win::FileLock::Kind::Exclusive,
                                                      /*wait=*/true));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int error = S_ISREG(st.st_mode) ? errno : EISDIR;
            ::close(fd);
            return refused(refusalInFrench(error));
        }
        if (st.st_gid == site.st_gid && (st.st_mode & 07777) == kFtpFileMode) {
            ::close(fd);
            return {};
        }
        if (st.st_uid == ::geteuid()) {
            // The owner narrows it where it stands; the group's bits only for the site's group.
            static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), site.st_gid));
            struct stat now {};
            const mode_t mode = ::fstat(fd, &now) == 0 && now.st_gid == site.st_gid
                                    ? kFtpFileMode
                                    : (kFtpFileMode & ~static_cast<mode_t>(S_IRWXG));
            if (::fchmod(fd, mode) == 0) {
                ::close(fd);
                return {};
            }
        }
        QFile file;
        const bool read = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) &&
                          (bytes = file.readAll(), file.error() == QFileDevice::NoError);
        file.close();
        ::close(fd);
        if (!read) {
            return refused(u"lecture impossible"_s);
        }
    }
    // Another user's file, or one whose mode its owner could not change: written again whole, a
    // new file of this user's for the site's group. The lock it had goes with the old file.
    platform::win::WholeFile out(native, {.durable = true, .refuseReadOnly = false});
    out.setSiteMode(kFtpFileMode);
    if (!out.open() || !out.write(bytes) || !out.commit()) {
        const std::optional<platform::win::CommitFailure>& failure = out.failure();
        return refused(failure ? refusalInFrench(failure->errorNumber) : qt_error_string(EIO));
    }
    return {};
}

} // namespace

void FrmSetup::InitSettingsInternet() {
    common::ErrorScope scope(u"FrmSetup:InitSettingsInternet"_s);
    const QString path = internetFile();
    for (std::size_t i = 0; i < TexteFTPServeur.size(); ++i) {
        const QString section = u"ServeurFTP_"_s + N(i);
        const auto readKey = [&](const QString& key, const QString& fallback) {
            return Lib_Main::LectureIni(path, section, key, fallback);
        };
        scope.step([&] { TexteFTPServeur[i]->setText(readKey(u"Serveur"_s, QString())); });
        if (TexteFTPServeur[i]->Text().trimmed().isEmpty()) {
            // A free slot: the rest of the row keeps what it holds.
            scope.step([&] { ComboFTPCnx[i]->setListIndex(0); });
            continue;
        }
        scope.step([&] { TexteFTPNoPort[i]->setText(readKey(u"NoPort"_s, u"21"_s)); });
        scope.step([&] { TexteFTPUser[i]->setText(readKey(u"User"_s, QString())); });
        scope.step([&] { TexteFTPPW[i]->setText(readKey(u"PW"_s, QString())); });
        scope.step([&] { ComboFTPCnx[i]->setListIndex(leadingInt16(readKey(u"Cnx"_s, u"0"_s))); });
        scope.step([&] { TexteFTPDossier[i]->setText(readKey(u"Dossier"_s, QString())); });
        scope.step([&] { CheckFTPRetry[i]->setValue(leadingInt16(readKey(u"Retry"_s, u"1"_s))); });
    }
    Lib_Public::PbBSetupModifInternet = false;
}

void FrmSetup::SaveSettingsInternet() {
    common::ErrorScope scope(u"FrmSetup:SaveSettingsInternet"_s);
    const QString path = internetFile();
    const QString refusal = scope.step([&] { return keepForSite(path); }, QString());
    if (!refusal.isEmpty()) {
        // The settings stay marked as changed: nothing of them was written. The log names the
        // file only, as every error of this save.
        scope.step([&] { common::raise(common::err::PathFileAccessError, path); });
        scope.step([&] {
            static_cast<void>(Lib_Public::Question(
                refusal, this, platform::win::mb::vbOKOnly + platform::win::mb::vbExclamation,
                windowTitle()));
        });
        return;
    }
    for (std::size_t i = 0; i < TexteFTPServeur.size(); ++i) {
        const QString section = u"ServeurFTP_"_s + N(i);
        const std::pair<QString, std::function<QString()>> keys[] = {
            {u"Serveur"_s, [&] { return TexteFTPServeur[i]->Text(); }},
            {u"NoPort"_s, [&] { return TexteFTPNoPort[i]->Text(); }},
            {u"User"_s, [&] { return TexteFTPUser[i]->Text(); }},
            {u"PW"_s, [&] { return TexteFTPPW[i]->Text(); }},
            {u"Cnx"_s, [&] { return QString::number(ComboFTPCnx[i]->ListIndex()); }},
            {u"Dossier"_s, [&] { return TexteFTPDossier[i]->Text(); }},
            {u"Retry"_s, [&] { return QString::number(CheckFTPRetry[i]->Value()); }},
        };
        for (const auto& [key, value] : keys) {
            // The error names the file only: a password never reaches the log.
            scope.step([&] {
                if (!Lib_Main::EcritureIni(path, section, key, value())) {
                    common::raise(common::err::PathFileAccessError, path);
                }
            });
        }
    }
    Lib_Public::PbBSetupModifInternet = false;
}

namespace {

// Chooses the button of that index in its group; an index with no button is an error.
template <std::size_t N>
void chooseButton(const std::array<QRadioButton*, N>& buttons, int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    buttons[static_cast<std::size_t>(index)]->setChecked(true);
}

// The index of the first chosen button of a group, nothing when none is.
template <std::size_t N>
std::optional<std::size_t> chosenButton(const std::array<QRadioButton*, N>& buttons) {
    for (std::size_t i = 0; i < N; ++i) {
        if (buttons[i]->isChecked()) {
            return i;
        }
    }
    return std::nullopt;
}

// A slider takes the whole number read; a value outside its range is an error that leaves it
// (the slider itself would clamp it silently).
void setSliderValue(QSlider* slider, const QString& text) {
    const int16_t value = leadingInt16(text);
    if (value < slider->minimum() || value > slider->maximum()) {
        common::raise(common::err::InvalidPropertyValue);
    }
    slider->setValue(value);
}

} // namespace

void FrmSetup::InitSettingsConvert() {
    common::ErrorScope scope(u"FrmSetup:InitSettingsConvert"_s);
    const QString path = settingsFile();
    const auto readKey = [&](const QString& section, const QString& key, const QString& fallback) {
        return Lib_Main::LectureIni(path, section, key, fallback);
    };
    const QString cut = u"Effet_Cut"_s;
    const QString norm = u"Effet_Normalisation"_s;
    scope.step(
        [&] { CheckEffectActif[0]->setValue(leadingInt16(readKey(cut, u"Active"_s, u"0"_s))); });
    scope.step(
        [&] { CheckEffetCutDebut->setValue(leadingInt16(readKey(cut, u"Debut"_s, u"0"_s))); });
    scope.step([&] { CheckEffetCutFin->setValue(leadingInt16(readKey(cut, u"Fin"_s, u"0"_s))); });
    scope.step([&] { TexteEffetCutSeuil[0]->setText(readKey(cut, u"SeuildB"_s, u"-50"_s)); });
    scope.step([&] { TexteEffetCutSeuil[1]->setText(readKey(cut, u"SeuilDuree"_s, u"100"_s)); });
    scope.step(
        [&] { chooseButton(OptionEffetTrim, leadingInt16(readKey(cut, u"Silence"_s, u"0"_s))); });
    scope.step(
        [&] { CheckEffectActif[1]->setValue(leadingInt16(readKey(norm, u"Active"_s, u"0"_s))); });
    // A file without the mode leaves none chosen, as at design: the normalisation keeps no
    // mode until the user picks one.
    scope.step([&] {
        const QString nature = readKey(norm, u"Nature"_s, QString());
        if (!nature.isEmpty()) {
            chooseButton(OptionEffetNormalise, leadingInt16(nature));
        }
    });
    const QString sliders[] = {u"ValeurDesiree"_s, u"ValeurFixe"_s};
    for (std::size_t i = 0; i < SliderEffetNormalisation.size(); ++i) {
        scope.step([&] {
            QSlider* s = SliderEffetNormalisation[i];
            setSliderValue(s, readKey(norm, sliders[i], QString::number(s->value())));
        });
    }
    scope.step([&] { TexteEffetNormalisationMax->setText(readKey(norm, u"ValeurMax"_s, u"8"_s)); });
    // The effects need the command-line converter: with only the older one their pages are off.
    // No converter at all leaves the window as it is, without a message.
    bool newVersion = false;
    QString converterPath;
    const bool installed = scope.step(
        [&] { return Lib_Public::ConvertSonDetermineVersion(newVersion, converterPath, false); },
        false);
    if (!installed) {
        return;
    }
    if (newVersion) {
        scope.step([&] {
            Lib_Main::VersionDesFichiers(converterPath);
            LabelConvertVersion[1]->setText(Lib_Main::PbSVersionFichier);
        });
    } else {
        scope.step([&] { SftTabsConvert->setEnabled(false); });
        for (int tab : {0, 1}) {
            scope.step([&] { SftTabsConvert->setTabEnabled(tab, false); });
        }
    }
}

void FrmSetup::SaveSettingsConvert() {
    common::ErrorScope scope(u"FrmSetup:SaveSettingsConvert"_s);
    const QString path = settingsFile();
    const auto writeKey = [&](const QString& section, const QString& key, const QString& value) {
        scope.step([&] {
            if (!Lib_Main::EcritureIni(path, section, key, value)) {
                common::raise(common::err::PathFileAccessError, path);
            }
        });
    };
    const QString cut = u"Effet_Cut"_s;
    const QString norm = u"Effet_Normalisation"_s;
    writeKey(cut, u"Active"_s, QString::number(CheckEffectActif[0]->Value()));
    writeKey(cut, u"Debut"_s, QString::number(CheckEffetCutDebut->Value()));
    writeKey(cut, u"Fin"_s, QString::number(CheckEffetCutFin->Value()));
    writeKey(cut, u"SeuildB"_s, TexteEffetCutSeuil[0]->Text());
    writeKey(cut, u"SeuilDuree"_s, TexteEffetCutSeuil[1]->Text());
    // No chosen button writes no key: the file keeps what it held.
    if (const auto silence = chosenButton(OptionEffetTrim)) {
        writeKey(cut, u"Silence"_s, N(*silence));
    }
    writeKey(norm, u"Active"_s, QString::number(CheckEffectActif[1]->Value()));
    if (const auto nature = chosenButton(OptionEffetNormalise)) {
        writeKey(norm, u"Nature"_s, N(*nature));
    }
    writeKey(norm, u"ValeurDesiree"_s, QString::number(SliderEffetNormalisation[0]->value()));
    writeKey(norm, u"ValeurFixe"_s, QString::number(SliderEffetNormalisation[1]->value()));
    writeKey(norm, u"ValeurMax"_s, TexteEffetNormalisationMax->Text());
    Lib_Public::PbBSetupModifConvert = false;
}
