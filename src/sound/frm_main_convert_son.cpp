/*
 * Converts a sound file by one of two roads, chosen at run time: a command-line converter, handed
 * to ConvertSonV13, or an older one driven through scripting objects in ConvertSonV09. ConvertSon
 * settles pending tag changes, refuses a target equal to the source, picks the road, and for the
 * older one moves the output into place and checks it. ConvertSonV09 goes through codec settings,
 * converter object, conversion and error query in that order, and reports the file it wrote
 * through its by-reference target path.
 */
#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_libelle.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/converter/scripting.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "settings/frm_setup_access.h"
#include "sound/convert_dispatch.h"
#include "sound/frm_setup_sound.h"
#include "sound/lib_public_son.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;
namespace conv = platform::converter;

namespace {

const QString kCodecsKey = u"Software\\Illustrate\\dBpowerAmp"_s;

// A scripting-object failure that ends the conversion.
bool isFatalError(int32_t number) {
    // These are the numbers that tryStep throws again. In ConvertSonV09's handler 75 is reported
    // to the scope, while the other two show a message box.
    return number == conv::kErrorObjectDisconnected || number == conv::kErrorModuleNotFound ||
           number == 75;
}

QString windowCaption() {
    return Frm_Main::isLoaded() ? Frm_Main::instance()->windowTitle() : QString();
}

} // namespace

// The dispatch logs each road it takes and checks the target after the older converter's road,
// whose output may land under another name: hence its length.
bool Frm_MainSound::ConvertSon(int16_t NoZone, const QString& FormatSon, int32_t Frequency,
                               int32_t BitRate, const QString& DossierFichierSource,
                               const QString& DossierFichierCible, bool& AttenteFinConvert) {
    common::ErrorScope scope(u"Frm_Main:ConvertSon"_s, NoZone);
    const auto journal = [NoZone](const QString& text, bool incident = false) {
        Lib_Public::TraceLog(NoZone, -1, -1, text, incident);
    };
    journal(u"Convert: Source file: "_s + DossierFichierSource);
    journal(u"Convert: Target file: "_s + DossierFichierCible);
    // The source as a whole: never with a tag that a killed save left torn.
    if (!tags::settleBeforeReading(NoZone, DossierFichierSource)) {
        return false;
    }
    // Checked before a road is chosen, because either converter would be writing the very file it
    // is reading.
    if (sound::sameFile(DossierFichierSource, DossierFichierCible)) {
        journal(u"Err: Convert: Target file is the source file: "_s + DossierFichierCible, true);
        return false;
    }

    bool commandLine = false;
    QString converter;
    // Fills in both the kind of converter and its path; on false neither may be used, and the
    // conversion ends here.
    if (!Lib_Public::ConvertSonDetermineVersion(commandLine, converter, true)) {
        return false;
    }
    if (commandLine) {
        journal(u"Convert: V13"_s);
        return ConvertSonV13(NoZone, converter, FormatSon, Frequency, BitRate, DossierFichierSource,
                             DossierFichierCible, AttenteFinConvert);
    }

    journal(u"Convert: V09"_s);
    // The older road always runs to its end before returning. The caller's own flag is set through
    // the reference, so it learns that the conversion was waited for.
    AttenteFinConvert = true;
    // Starts as the requested target and is changed by ConvertSonV09 only on success. After a
    // failure both paths are therefore equal and the placing below is skipped.
    QString sortie = DossierFichierCible;
    bool result = ConvertSonV09(NoZone, FormatSon, Frequency, BitRate, DossierFichierSource, sortie,
                                AttenteFinConvert);
    const QString caller = u"Frm_Main:ConvertSon"_s;
    // The older converter names its output after the source: a.wav converted to D:\out\b.mp3 comes
    // out as D:\out\a.mp3, which placeOutput then copies onto b.mp3 and deletes.
    if (!sound::sameFile(sortie, DossierFichierCible)) {
        journal(u"Convert: Created temp file: "_s + sortie);
        if (!sound::placeOutput(NoZone, sortie, DossierFichierCible)) {
            return false;
        }
    }
    // The converter's own success is not enough: the file must be found under the requested name,
    // whether or not it had to be moved there.
    if (result && !Lib_Main::File_Exist(DossierFichierCible, caller, true)) {
        journal(u"Err: Convert: Target file missing or empty: "_s + DossierFichierCible, true);
        result = false;
    }
    return result;
}

// The older converter's road is one run of scripting calls, each of which may fail and let the
// next one go on, under one handler for the failures that end it: it stays one member.
bool Frm_MainSound::ConvertSonV09(int16_t NoZone, const QString& FormatSon, int32_t Frequency,
                                  int32_t BitRate, const QString& DossierFichierSource,
                                  QString& DossierFichierCible, bool /*AttenteFinConvert*/) {
    common::ErrorScope scope(u"Frm_Main:ConvertSonV09"_s, NoZone);
    const auto journal = [NoZone](const QString& text, bool incident = false) {
        Lib_Public::TraceLog(NoZone, -1, -1, text, incident);
    };
    // A failing member is logged and the next statement runs, except for the failures that end
    // the conversion, which reach the handler below.
    const auto tryStep = [&scope](auto&& statement) {
        // Catches only ScriptingError; an exception of another type passes through this step and
        // through the outer attempt as well.
        const platform::Result<void> done = platform::attempt<conv::ScriptingError>(statement);
        if (done) {
            return;
        }
        const common::Error& e = done.error();
        if (isFatalError(e.number())) {
            // Thrown again as the type that the outer attempt catches, so that the remaining steps
            // are skipped.
            throw conv::ScriptingError(e.number(), e.description(), e.where());
        }
        scope.report(e);
    };

    // EclateRepFicExt leaves its parts in the shared PbTRepFicExt, so the source's title must be
    // copied out before the second call overwrites them.
    Lib_Public::EclateRepFicExt(DossierFichierSource);
    const QString sourceTitle = Lib_Public::PbTRepFicExt.Fic;
    Lib_Public::EclateRepFicExt(DossierFichierCible);
    const QString targetFolder = Lib_Public::CheckRep(Lib_Public::PbTRepFicExt.Rep);
    // The converter is given only a folder and takes the file name from the source, so this is the
    // path it will write, less the extension.
    const QString base = targetFolder + sourceTitle;

    QString folder = targetFolder;
    if (!Lib_Main::CheckFolderFound(folder, false)) {
        Lib_Main::CheckAndCreateFolder(targetFolder, true);
    }
    journal(u"Convert: Source: "_s + DossierFichierSource);
    journal(u"Convert: Target: "_s + DossierFichierCible);
    journal(u"Convert: FormatSon: "_s + FormatSon);

    const std::optional<sound::V09Format> codecSetup =
        sound::v09Format(FormatSon, BitRate, Frequency);
    // An unsupported format, "flac" for example, ends here, before the registry or the converter
    // is touched.
    if (!codecSetup) {
        journal(u"Err: Convert: Format not handled by the converter: "_s + FormatSon, true);
        return false;
    }
    const QString sortie = base + codecSetup->extension;
    // The converter picks the name itself, so a clash must be found before it runs. With source
    // a.wav and target b.mp3 the output is a.mp3: an a.mp3 already there is refused. If a.mp3 is
    // itself the target it may exist, since replacing it is what was asked.
    if (sound::sameFile(sortie, DossierFichierSource) ||
        (!sound::sameFile(sortie, DossierFichierCible) &&
         Lib_Main::File_Exist(sortie, u"Frm_Main:ConvertSonV09"_s, false))) {
        journal(u"Err: Convert: The converter's output would replace another file: "_s + sortie,
                true);
        return false;
    }

    // Leaves the registry alone when the format has no codec entry, as for mp3, or when the
    // converter's key does not exist; the key itself is never created here.
    const auto writeCodecs = [&] {
        if (codecSetup->codec.isEmpty() ||
            !platform::win::registry::keyExists(Lib_Main::HKEY_CURRENT_USER, kCodecsKey)) {
            return;
        }
        scope.step([&] {
            // A non-zero return is an error code. It is reported and the remaining values are
            // still written.
            if (const int32_t e = Lib_Main::SetRegValue(Lib_Main::HKEY_CURRENT_USER, kCodecsKey,
                                                        u"dMCLastCodec"_s, codecSetup->codec, 1)) {
                scope.report(e);
            }
            for (const auto& [name, value] : codecSetup->codecNumbers) {
                if (const int32_t e = Lib_Main::SetRegValue(Lib_Main::HKEY_CURRENT_USER, kCodecsKey,
                                                            name, QString::number(value), 4)) {
                    scope.report(e);
                }
            }
        });
    };

    // Declared outside the lambda so that both objects live until the function returns; the mp3
    // settings object thus stays alive for the whole conversion.
    std::unique_ptr<conv::ScriptingObject> mp3Settings;
    std::unique_ptr<conv::ScriptingObject> converterObject;
    bool result = false;
    // A scripting object's failure that `tryStep` lets through ends the conversion here; anything
    // else goes on up to the caller's scope.
    const platform::Result<void> ran = platform::attempt<conv::ScriptingError>([&] {
        // A format gets its settings by one way only: writeCodecs returns at once on an empty
        // codec, and the branch below runs only on an empty one. Both come before the converter is
        // created.
        writeCodecs();
        if (codecSetup->codec.isEmpty()) {
            tryStep([&] { mp3Settings = conv::CreateObject(conv::kProgIdMp3Settings); });
            // If creation failed without a fatal error the pointer is null, the cast gives null
            // too, and the conversion goes on without setting rate or channels.
            if (auto* mp3 = dynamic_cast<conv::Mp3Settings*>(mp3Settings.get())) {
                const bool mono =
                    settings::setupWindow<FrmSetupSound>().CheckConvertMono->Value() == 1;
                int32_t rate = BitRate;
                int32_t sampleRate = Frequency;
                tryStep([&] { mp3->Set(rate, sampleRate, mono ? 1 : 0, 0); });
                journal(u"Convert: Parameters: BitRate: %1 |Frequency: %2 |%3"_s.arg(
                    QString::number(BitRate), QString::number(Frequency),
                    mono ? u"Mono"_s : u"Stereo"_s));
            }
        }

        tryStep([&] { converterObject = conv::CreateObject(conv::kProgIdConverter); });
        // Null when creation failed: `started` then stays false, no converter call is made and the
        // result is false.
        auto* converter = dynamic_cast<conv::Converter*>(converterObject.get());
        bool started = false;
        if (converter != nullptr) {
            converter->VolumeNormalize = false;
            converter->PreserveTags = false;
            converter->DeleteSourceFiles = false;
            // These two make the output land in the target's folder, which the computed `sortie`
            // relies on.
            converter->ConvertToFolder = true;
            converter->ToFolder = targetFolder;
            QString source = DossierFichierSource;
            tryStep([&] { converter->AddFromFile(source); });
            if (!codecSetup->search) {
                tryStep([&] {
                    converter->GoConversion(codecSetup->compression, true, true, true, true);
                });
                // Records that the conversion was asked for, not that it worked: a failure that
                // tryStep only logs still gets here, and WasConvError is asked afterwards.
                started = true;
            } else {
                // An empty name marks the end of the list. `name` is new in each round, so a call
                // that fails without setting it ends the search too, instead of repeating the last
                // name.
                for (int16_t i = 0;; ++i) {
                    QString name;
                    tryStep([&] { name = converter->GetCompressions(i); });
                    if (name.isEmpty()) {
                        break;
                    }
                    // Part of the name is enough: "Mp3" finds an entry such as "mp3 (Lame)". The
                    // first match is used, and without one nothing is started.
                    if (name.contains(codecSetup->compression, Qt::CaseInsensitive)) {
                        tryStep([&] { converter->GoConversion(name, true, true, true, true); });
                        started = true;
                        break;
                    }
                }
            }
        }
        if (self().isVisible()) {
            self().activateWindow();
        }
        if (started) {
            bool failed = false;
            tryStep([&] { failed = converter->WasConvError(); });
            if (failed) {
                // Goes through the messages until an empty one; each is logged as an incident and
                // also shown to the user.
                for (int16_t i = 0;; ++i) {
                    QString text;
                    tryStep([&] { converter->GetConversionError(i, text); });
                    if (text.isEmpty()) {
                        break;
                    }
                    Lib_Public::TraceLogEncadre(NoZone, -1, -1, text, u"="_s, true);
                    static_cast<void>(platform::win::MsgBox(
                        u"Erreur de conversion: "_s + DossierFichierSource + u"\r\n\r\n"_s + text,
                        platform::win::mb::vbCritical, windowCaption()));
                }
            } else {
                // The only place that changes the caller's path, so a changed path means a
                // reported success.
                DossierFichierCible = sortie;
                result = true;
            }
        }
    });
    if (!ran) {
        const common::Error& e = ran.error();
        if (e.number() == 75) {
            scope.report(e);
        } else {
            // Text 25 is for a disconnected object; every other number but 75 gets text 28. That
            // is not limited to what tryStep lets through: the property assignments above run
            // outside it, so a ScriptingError from one of them arrives here whatever its number.
            const int32_t labelNumber = e.number() == conv::kErrorObjectDisconnected ? 25 : 28;
            static_cast<void>(platform::win::MsgBox(Lib_Public::Libelle(u"Grabber"_s, labelNumber),
                                                    platform::win::mb::vbExclamation,
                                                    windowCaption()));
        }
        result = false;
    }
    return result;
}
