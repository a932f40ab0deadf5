// The automatic podcast of an on-air track: the per-track file's settings, the conversion of the
// track's sound, its tags, the one-item feed and the three uploads through the publication page.
#include <QListWidget>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "feed/frm_main_feed.h"
#include "feed/generator_text.h"
#include "mainwindow/direct_upload_options.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/session_end.h"
#include "publishing/ftp_error_flags.h"
#include "publishing/outside_name.h"
#include "publishing/owed_deletions.h"
#include "publishing/podcast_feed.h"
#include "publishing/podcast_names.h"
#include "publishing/track_settings.h"
#include "publishing/upload_name.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;

namespace {

const QString kVantorelCaller = u"Frm_Main:GestionPodCastVantorel"_s;
using Lib_Data_BTRieve::kTitlesFile;
constexpr int16_t kCodeFile = 21;
// Characters 652 to 691 of a "CAT_2" record's data: the category's long label.
constexpr qsizetype kLongLabelStart = 651;
constexpr qsizetype kLongLabelLength = 40;
constexpr int kDeletionDelaySeconds = 300;
// The track's sound is copied silently, files only, showing nothing (5764); the copy adds its
// own no-confirmation flag.
constexpr int32_t kCopyFlags = Lib_Main::FOF_SILENT | Lib_Main::FOF_FILESONLY |
                               Lib_Main::FOF_NOCONFIRMMKDIR | Lib_Main::FOF_NOERRORUI |
                               Lib_Main::FOF_NORECURSION;
static_assert(kCopyFlags == 5764);
constexpr int kPublicationPage = 2;
constexpr int16_t kConnectCommand = 0;
constexpr int16_t kUpload = 2;
constexpr int16_t kDisconnectCommand = 3;

using common::blank;

bool fileThere(const QString& path) {
    return Lib_Main::File_Exist(path, kVantorelCaller, true);
}

// The label that the pattern's category field takes: the track's category, its long label
// when it has one.
QString categoryLabel(int16_t z, const QString& trackCode) {
    using Lib_Data_BTRieve::getEqualKey0;
    const int32_t station = Lib_Data_BTRieve::stationOf(z);
    QString label = u"Lib Catégorie"_s;
    if (getEqualKey0(z, station, kTitlesFile, trackCode, kVantorelCaller) != 0) {
        return label;
    }
    const QString category =
        Lib_Data_BTRieve::PbTBtrBuf022.text(Lib_Data_BTRieve::TBtrBuf022::CodeCategorie);
    label = u"Catégorie: "_s + category;
    if (getEqualKey0(z, station, kCodeFile, u"CATEG"_s + category, kVantorelCaller) != 0) {
        return label;
    }
    label = common::trimBlanks(
        Lib_Data_BTRieve::PbTBtrBuf021.text(Lib_Data_BTRieve::TBtrBuf021::Libelle));
    if (getEqualKey0(z, station, kCodeFile, u"CAT_2"_s + category, kVantorelCaller) == 0) {
        const QString longLabel = common::trimBlanks(
            Lib_Data_BTRieve::PbTBtrBuf021.text(Lib_Data_BTRieve::TBtrBuf021::Donnees)
                .mid(kLongLabelStart, kLongLabelLength));
        if (!longLabel.isEmpty()) {
            label = longLabel;
        }
    }
    return label;
}

} // namespace

void Frm_MainPublishing::GestionPodCastVantorel(int16_t NoZone, const QString& FichierIni) {
    if (GestionPodCastVantorelObserver::observed()) {
        GestionPodCastVantorelObserver::notify(NoZone, FichierIni);
        return;
    }
    common::ErrorScope scope(kVantorelCaller, self().PvINoZone);
    const publishing::TrackSettings track = scope.step(
        [&] { return publishing::readTrackSettings(FichierIni); }, publishing::TrackSettings{});
    GestionPodCastVantorel(NoZone, FichierIni, track);
}

void Frm_MainPublishing::GestionPodCastVantorel(int16_t NoZone, const QString& FichierIni,
                                                const publishing::TrackSettings& announced) {
    if (GestionPodCastVantorelObserver::observed()) {
        GestionPodCastVantorelObserver::notify(NoZone, FichierIni);
        return;
    }
    Frm_Main& main = self();
    // The run works on the window's base, whatever base the caller names.
    const int16_t z = main.PvINoZone;
    common::ErrorScope scope(kVantorelCaller, z);
    const auto log = [z](const QString& text) {
        Lib_Public::TraceLog(z, -1, -1, text, false, true);
    };
    const auto framed = [z](const QString& text) {
        Lib_Public::TraceLogEncadre(z, -1, -1, text, u"="_s, false);
    };
    publishing::DeferredDeletion::RunHold hold(PvDeletions);
    // What an earlier run cut short left behind goes first; a sound waiting for its deferred
    // deletion stays until then.
    const auto waiting = [this](const QString& path) { return PvDeletions.pending(path); };
    scope.step(
        [&] { publishing::settleOwedDeletions(publishing::owedDeletionFolders(), waiting); });

    const publishing::TrackSettings& track = announced;
    for (qsizetype i = 0; i < track.overflowingKeys.size(); ++i) {
        scope.report(common::err::Overflow);
    }
    const QString label =
        scope.step([&] { return categoryLabel(z, track.trackCode); }, u"Lib Catégorie"_s);

    framed(u"UDP: Upload Auto: Start"_s);
    const mainwindow::DirectUploadOptions options = scope.step(
        [] { return mainwindow::directUploadOptions(); }, mainwindow::DirectUploadOptions{});
    // The name comes from outside: whatever it holds, the sound stays in its folder.
    QString soundName = publishing::fileNameFromOutside(track.soundName);
    if (!blank(options.pattern)) {
        const QString built = scope.step(
            [&] {
                return main.DetermineNomFichierSon(options.pattern, common::DateVb::now(),
                                                   track.soundName, label, {}, {}, {}, {}, {});
            },
            soundName);
        soundName = publishing::namesOnlyAnExtension(built)
                        ? QString()
                        : publishing::fileNameFromOutside(built);
    }
    if (blank(track.server)) {
        log(u"UDP: Err: Server Name empty"_s);
    }
    if (blank(track.user)) {
        log(u"UDP: Err: User Name empty"_s);
    }
    if (blank(track.remoteFolder)) {
        log(u"UDP: Err: Folder Name empty"_s);
    }
    if (blank(soundName)) {
        log(u"UDP: Err: File Name empty"_s);
    }
    log(u"UDP: Upload Auto: Server: "_s + track.server + u" |User: "_s + track.user +
        u" |Folder: "_s + track.remoteFolder + u" |SoundFile: "_s + soundName);

    // A sound without a name would go as ".mp3", a file the servers hide and each run sends
    // over the last.
    if (blank(soundName)) {
        Lib_Public::TraceLog(z, -1, -1,
                             u"Err: UDP: Upload Auto: Sound file name empty: nothing converted"_s,
                             true, true);
        return;
    }

    // The sound: a copy of the track's sound converted into the local sound folder. Only what
    // this run converted goes further.
    // A built name carries the episodes' podcast format; the track's own format names the file.
    const publishing::PodcastSoundFiles files = publishing::podcastSoundFiles(
        Lib_Public::PbSDossierSonLocal.at(static_cast<size_t>(z)),
        blank(options.pattern)
            ? soundName
            : publishing::withoutBuiltExtension(soundName, options.podcastFormat),
        track.format);
    // A file already there under the target's or the working copy's name is someone else's (an
    // episode's sound in the same folder) unless this program made it and still owes its
    // deletion: the run never writes over it, and sends nothing.
    const auto othersFile = [&](const QString& path) {
        return Lib_Main::File_Exist(path, kVantorelCaller, false) && !PvDeletions.pending(path) &&
               !publishing::owesDeletion(path);
    };
    for (const QString& path : {files.target, files.workingCopy}) {
        if (scope.step([&] { return othersFile(path); }, true)) {
            Lib_Public::TraceLog(
                z, -1, -1,
                u"Err: UDP: Upload Auto: Not overwritten, not made by this program: "_s + path,
                true, true);
            return;
        }
    }
    // Both files are recorded before they are made, so that a run cut short leaves them to the
    // next; each is forgotten once it is gone.
    scope.step([&] {
        static_cast<void>(publishing::oweDeletion(files.workingCopy));
        static_cast<void>(publishing::oweDeletion(files.target));
    });
    const auto forgetGone = qScopeGuard([&] {
        for (const QString& path : {files.workingCopy, files.target}) {
            if (!Lib_Main::File_Exist(path, kVantorelCaller, false)) {
                publishing::forgetDeletion(path);
            }
        }
    });
    bool converted = false;
    scope.step([&] {
        if (!fileThere(track.sourceSound) ||
            !Lib_Main::File_Copy(track.sourceSound, files.workingCopy, kCopyFlags, 0)) {
            log(u"Err: UDP: Upload Auto: Unable to find: "_s + track.sourceSound);
            return;
        }
        log(u"Launch Convert: "_s + kVantorelCaller);
        bool wait = true;
        converted = main.ConvertSon(z, files.format, track.frequency, track.bitRate,
                                    files.workingCopy, files.target, wait);
        if (converted) {
            static_cast<void>(Lib_Main::File_Delete(files.workingCopy, 0, 0));
        } else {
            log(u"Err: UDP: Upload Auto: Unable to convert "_s + files.workingCopy + u" to "_s +
                files.target);
        }
    });
    if (!converted || !fileThere(files.target)) {
        return;
    }

    if (publishing::takesMp3Tags(files.format)) {
        // The tagging's own window: the program's "Tag mp3" window may be open in front of a
        // producer, with typed fields or a box waiting for an answer, and stays as it is.
        std::unique_ptr<FrmTagMP3> tags;
        log(u"UDP: Upload Auto: Load FrmTagMp3"_s);
        scope.step([&] {
            tags = FrmTagMP3::loadApart();
            tags->TxtMp3File.setText(files.target);
            log(u"UDP: Upload Auto: FrmTagMp3: Set Tag"_s);
            tags->TaggageAuto(z, track.trackCode);
        });
        log(u"UDP: Upload Auto: Unload FrmTagMp3"_s);
        tags.reset();
    } else {
        log(u"UDP: Upload Auto: FrmTagMp3: No tags for format: "_s + files.format);
    }

    // The publication page takes the account, the folder and the sound.
    scope.step([&] {
        TxtServer->setText(track.server);
        TextPort->setText(QString::number(track.port));
        TxtUser->setText(track.user);
        TxtPassword->setText(track.password);
    });
    scope.step([&] { ComboPublicationConnexion->setListIndex(track.connectionMode); });
    scope.step([&] {
        TextDossierFTP->setText(track.remoteFolder);
        TexteUploadDossierCible[2]->setText(track.remoteFolder);
        ListeUploadFichier->clear();
        ListeUploadFichier->addItem(files.target);
        ListeUploadFichier->setCurrentRow(0);
    });

    QString picture;
    if (!blank(track.pictureSwitch)) {
        picture = scope.step(
            [&] {
                return publishing::trackPicture(
                    Lib_Public::PbSDossierPartage.at(static_cast<size_t>(z)), track.trackCode,
                    fileThere);
            },
            QString());
    }

    QString feedPath;
    if (!blank(track.feedSwitch)) {
        scope.step([&] {
            const QString path =
                Lib_Public::PbSDossierLocal.at(static_cast<size_t>(z)) + u"Podcast.xml"_s;
            if (fileThere(path)) {
                static_cast<void>(Lib_Main::File_Delete(path, 0, 0));
            }
            if (fileThere(path)) {
                log(u"UDP: Unable to delete: "_s + path);
                return;
            }
            Cls_Time clock;
            const feed::FeedFile file = publishing::podcastFeed({
                .generator = feed::generatorText(options.stationName),
                .title = track.feedTitle,
                .description = track.feedDescription,
                .webSite = options.webSite,
                .dateText =
                    [&clock] { return clock.GetGlobalTimeString(clock.GetZoneTime(0), 0, true); },
            });
            if (const platform::Result<void> written = file.commit(path); !written) {
                scope.report(written.error());
                return;
            }
            feedPath = path;
        });
    }

    // A session end stops the sending: the program ends without waiting for the transfers.
    const auto ending = [] { return platform::win::SessionEnd::ending(); };
    scope.step([&] { main.SftTabsMain->setCurrentPage(kPublicationPage); });
    framed(u"UDP: Upload Auto: Open Connexion"_s);
    if (!ending()) {
        scope.step([&] { CommandPublication_Click(kConnectCommand); });
    }
    struct Upload {
        QString path;
        QString kind;
        QString fileLine;
    };
    const std::array<Upload, 3> uploads{{
        {files.target, u"Sound"_s, u"UDP: Upload Auto: Upload: Sound file: "_s},
        {picture, u"Image"_s, u"UDP: Upload Auto: Upload: Image file: "_s},
        {feedPath, u"Data"_s, u"UDP: Upload Auto: Upload: Data file  : "_s},
    }};
    for (size_t i = 0; i < uploads.size() && !ending(); ++i) {
        const Upload& upload = uploads.at(i);
        if (Lib_Public::PbBErrorUploadFTP && Lib_Public::PbBErrorSetCurrentDirectoryFTP) {
            Lib_Public::PbBErrorUploadFTP = false;
            Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
        }
        log(u"PbBErrorUploadFTP: "_s + common::trueFalse(Lib_Public::PbBErrorUploadFTP));
        log(u"PbBErrorSetCurrentDirectoryFTP: "_s +
            common::trueFalse(Lib_Public::PbBErrorSetCurrentDirectoryFTP));
        const QString dashes = u"+ %1 "_s.arg(i + 1) + QString(32, u'-');
        log(dashes);
        if (!upload.path.isEmpty()) {
            scope.step([&] {
                TextDossierCible->setText(track.remoteFolder);
                TxtFichier->setText(upload.path);
                log(u"UDP: Upload Auto: Upload: "_s + upload.kind);
                log(u"UDP: Upload Auto: Upload: FTP Folder: "_s + TextDossierCible->Text());
                log(upload.fileLine + TxtFichier->Text());
                CommandPublication_Click(kUpload);
            });
        } else {
            log(u"UDP: Upload Auto: No "_s + upload.kind + u" file to upload"_s);
        }
        log(dashes);
    }
    framed(u"UDP: Upload Auto: Close Connexion"_s);
    scope.step([&] { CommandPublication_Click(kDisconnectCommand); });

    // The converted sound goes five minutes after the run.
    scope.step([&] {
        if (!fileThere(files.target)) {
            return;
        }
        PvDeletions.arm(files.target, common::DateVb::now().addSeconds(kDeletionDelaySeconds));
        main.TimerDelete->start();
    });
    framed(u"UDP: Upload Auto: End"_s);
    Lib_Public::PbBErrorUploadFTP = false;
    Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
}
