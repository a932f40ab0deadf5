// The publication pipeline of one request: the episode, its stamps, its sound, the show image and
// the feed file, then the hand-off to the uploads.
#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "common/numbers.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/record_files.h"
#include "feed/flux.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/win/session_end.h"
#include "publishing/episode_choice.h"
#include "publishing/feed_record_hold.h"
#include "publishing/ftp_error_flags.h"
#include "publishing/interrupted_publication.h"
#include "publishing/outside_name.h"
#include "publishing/owed_deletions.h"
#include "publishing/publication_names.h"
#include "publishing/publication_readiness.h"
#include "publishing/publication_records.h"
#include "publishing/publication_request.h"
#include "publishing/publication_settings.h"
#include "publishing/upload_hand_off.h"
#include "publishing/upload_name.h"
#include "publishing/upload_queue.h"
#include "records/frm_detail_donnees.h"
#include "sound/show_pattern.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace st = platform::btrieve::status;
using A = db::TBtrBuf044;
using S = db::TBtrBuf043;

namespace publishing {

namespace {

using db::kProgramStation;
using db::kProgramZone;
constexpr int16_t kCodes = 21;
using db::kCodeLength;
using db::kEpisodesFile;
using db::kShowsFile;
using db::kTitlesFile;
// The main window owns the file operations; no dialog is ever shown.
constexpr int32_t kMainWindowOwner = 0;

void trace(const QString& text) {
    Lib_Public::TraceLog(kProgramZone, -1, -1, text, false, true);
}

bool presentAndNotEmpty(const QString& path) {
    return Lib_Main::File_Exist(path, kArrivalProcedure, true);
}

// A working copy recorded as owed a deletion while the request handles it: a program ended
// meanwhile (a kill, a session end) leaves it to the next start. The request deletes it, or
// keeps it on purpose after a failed conversion of the track.
class OwedWorkingCopy {
public:
    explicit OwedWorkingCopy(QString path)
        : m_path(std::move(path)) {
        static_cast<void>(oweDeletion(m_path));
    }
    ~OwedWorkingCopy() {
        if (m_kept || !Lib_Main::File_Exist(m_path, kArrivalProcedure, false)) {
            forgetDeletion(m_path);
        }
    }
    OwedWorkingCopy(const OwedWorkingCopy&) = delete;
    OwedWorkingCopy& operator=(const OwedWorkingCopy&) = delete;

    // The copy stays where it is, no longer owed a deletion.
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// What the scan keeps of the episode it publishes and of its show.
struct ChosenEpisode {
    EpisodeFacts facts;
    PublicationMode mode = PublicationMode::AtSetDate;
    QString title;
    QString order;
    QString showTitle;
    QString showPattern;
    QString songTitle;
    QString category;
};

// One request through the pipeline. A program end stops it at its next step, and whatever ends
// it without the feed file on the server gives the stamps back.
class Publication {
public:
    explicit Publication(const PublicationRequest& request)
        : m_request(request)
        , m_stamp(stampOf(request.time)) {}

    void run();

private:
    std::optional<ChosenEpisode> chooseEpisode();
    // The mode, then the show, then the stamps; false when the episode is passed over.
    bool takeEpisode(ChosenEpisode& chosen);
    void readSongAndCategory(ChosenEpisode& chosen);
    void prepareEpisodeSound(const ChosenEpisode& chosen);
    void convertTrack(const QString& target);
    // False when the HTML page was not written: the request then publishes nothing.
    bool writeFeed(const ChosenEpisode& chosen);
    void convertQueuedSounds();
    // `episodeLeftOut`: the feed went without the episode's own new sound.
    void finish(bool published, bool episodeLeftOut = false);
    // True when the program is ending: the request stops here.
    bool stopping();
    QString workingCopy(const QString& source);

    const PublicationRequest& m_request;
    const PublicationStamp m_stamp;
    common::ErrorScope m_scope{kArrivalProcedure, kProgramZone};
    PublicationSettings m_settings;
    Frm_Main* m_main = nullptr;
    std::optional<StampBackup> m_backup;
    bool m_stopped = false;

    QString m_publicationCode;
    QString m_soundName;
    bool m_soundNameless = false;
    QString m_soundPath;
    bool m_soundPathRefused = false;
    QString m_imageName;
    QString m_imagePath;
    QString m_feedPath;
    QString m_dataPath;
};

bool Publication::stopping() {
    if (!m_stopped) {
        m_stopped = platform::win::SessionEnd::ending() ||
                    (Frm_Main::isLoaded() && Frm_Main::instance()->unloadRequested());
    }
    return m_stopped;
}

void Publication::run() {
    m_main = Frm_Main::instance();
    m_settings = readPublicationSettings(m_scope);
    const std::optional<ChosenEpisode> chosen = chooseEpisode();
    if (!chosen || stopping()) {
        finish(false);
        return;
    }
    const QString showCode = chosen->facts.showId;

    // The names.
    m_publicationCode = m_settings.singleEpisode ? chosen->facts.id : QString();
    m_scope.step([&] {
        m_soundName = m_main->DetermineNomFichierSon(
            chosen->showPattern.trimmed(), m_request.time, chosen->songTitle, chosen->category,
            chosen->facts.showId, chosen->showTitle.trimmed(), m_publicationCode,
            chosen->title.trimmed(), chosen->order);
    });
    // A pattern that gives no title would name the sound ".mp3", a file the servers hide and
    // each publication sends over the last. The episode published alone in its feed is then
    // not published; a feed of every episode names each sound itself, and this one is not
    // looked for.
    m_soundNameless = namesOnlyAnExtension(m_soundName);
    if (m_soundNameless && !m_publicationCode.isEmpty()) {
        Lib_Public::TraceLog(kProgramZone, -1, -1,
                             u"UDP: Err: Sound file name empty, pattern: "_s +
                                 chosen->showPattern.trimmed(),
                             true, true);
        finish(false);
        return;
    }
    m_soundPath = m_settings.uploadFolder + m_soundName;
    // The record field would cut a longer path: such a sound is refused, never cut.
    if (m_soundPath.size() > kSoundPathWidth) {
        m_soundPathRefused = true;
        trace(u"UDP: Err: Sound path too long (255 max): "_s + m_soundPath);
    }
    m_imageName = imageName(showCode, m_request.time);
    m_imagePath = m_settings.uploadFolder + m_imageName;
    m_feedPath = m_settings.uploadFolder +
                 feedName(showCode, m_request.time,
                          {.datedName = m_settings.datedFeedName, .html = m_settings.htmlFeed});

    // From here to the request's end the feed record is the request's.
    const FeedRecordHold hold;
    // The feed record.
    m_scope.step([&] {
        FrmDetailDonnees::instance()->TransfertFile2Structure(kProgramZone, showCode,
                                                              m_publicationCode);
    });
    // The show image.
    m_scope.step([&] {
        const QString image = PbTFlux.Image.FichierLocal;
        if (presentAndNotEmpty(image)) {
            static_cast<void>(Lib_Main::File_Copy(image, m_imagePath, 0));
        }
    });
    if (stopping()) {
        finish(false);
        return;
    }
    prepareEpisodeSound(*chosen);
    if (stopping()) {
        finish(false);
        return;
    }
    if (!writeFeed(*chosen)) {
        finish(false);
        return;
    }

    // Readiness.
    const Readiness ready = m_scope.step(
        [&] {
            return readinessOf({.soundPath = m_soundPath,
                                .soundFile = !m_soundNameless && presentAndNotEmpty(m_soundPath),
                                .queuedSounds = m_settings.queue[0]->ListCount(),
                                .dataPath = m_dataPath,
                                .dataFile = presentAndNotEmpty(m_dataPath),
                                .imagePath = m_imagePath,
                                .imageFile = presentAndNotEmpty(m_imagePath)});
        },
        Readiness());
    for (const QString& line : ready.lines) {
        trace(line);
    }
    Lib_Public::PbBErrorUploadFTP = false;

    convertQueuedSounds();
    if (stopping()) {
        finish(false);
        return;
    }

    UploadHandOff handOff{.job = {.NoZone = kProgramZone,
                                  .uploadFolder = m_settings.uploadFolder,
                                  .soundPath = m_soundPath,
                                  .imagePath = m_imagePath,
                                  .dataPath = m_dataPath,
                                  .soundReady = ready.sound,
                                  .imageReady = ready.image,
                                  .dataReady = ready.data,
                                  .queue = uploadListOf(m_settings.queue),
                                  .episodeCode = chosen->facts.id},
                          .previousStamps = m_backup.value_or(StampBackup{}),
                          .feedSent = false};
    // The stamps stand once the feed file is on the server, whatever happens afterwards.
    const bool sent = m_scope.step([&] { return handToUpload(handOff); }, false);
    finish(sent, handOff.episodeLeftOut);
}

std::optional<ChosenEpisode> Publication::chooseEpisode() {
    std::optional<ChosenEpisode> chosen;
    const db::KeyRangeScan scan{.noZone = kProgramZone,
                                .fileNo = kEpisodesFile,
                                .keyNo = 0,
                                .noStation = kProgramStation,
                                .source = kArrivalProcedure,
                                .range = db::prefixRange(QString(), kCodeLength)};
    m_scope.step([&] {
        db::scanKeyRange(scan, [&](int16_t status, const QString& key) {
            if (status != st::Success) {
                // Reported once; the buffer still holds the record read before.
                db::reportUnlessReported(kProgramZone, kEpisodesFile, key, m_settings.setupTitle);
                return db::ScanStep::Next;
            }
            if (stopping()) {
                return db::ScanStep::Stop;
            }
            const db::TBtrBuf044& e = db::PbTBtrBuf044;
            ChosenEpisode candidate;
            candidate.facts = {.id = e.text(A::Id),
                               .showId = e.text(A::IdEmission),
                               .songId = e.text(A::IdMorceau),
                               .publish = e.text(A::Publier),
                               .mode = e.text(A::Publication),
                               .stampedDate = e.textToLength(A::DateAPublier)};
            if (!matchesRequest(m_request, candidate.facts)) {
                return db::ScanStep::Next;
            }
            if (const std::optional<QString> line =
                    episodeRefusalLine(m_request, candidate.facts)) {
                trace(*line);
                return db::ScanStep::Next;
            }
            candidate.mode = publicationModeOf(candidate.facts.mode);
            candidate.title = e.textToLength(A::Libelle);
            candidate.order = e.text(A::Ordre);
            if (!takeEpisode(candidate)) {
                return db::ScanStep::Next;
            }
            chosen = std::move(candidate);
            return db::ScanStep::Stop;
        });
    });
    return chosen;
}

bool Publication::takeEpisode(ChosenEpisode& chosen) {
    // The mode comes first.
    if (!modeAllows(chosen.mode, chosen.facts.stampedDate)) {
        return false;
    }
    const QString episodeDate = db::PbTBtrBuf044.text(A::DateAPublier);
    const QString episodeTime = db::PbTBtrBuf044.text(A::HeureAPublier);
    // The show, read and tested before any stamp.
    if (db::getEqualKey0(kProgramZone, kProgramStation, kShowsFile, chosen.facts.showId,
                         kArrivalProcedure) != st::Success) {
        return false;
    }
    const db::TBtrBuf043& show = db::PbTBtrBuf043;
    if (const std::optional<QString> line = showRefusalLine(m_request, show.text(S::Publier))) {
        trace(*line);
        return false;
    }
    chosen.showTitle = show.textToLength(S::Libelle);
    // A show saved without a pattern of its own is named after the default its page shows.
    chosen.showPattern = sound::showPattern(show.textToLength(S::FormatFichierSon));
    m_backup = StampBackup{.episodeCode = chosen.facts.id,
                           .showCode = chosen.facts.showId,
                           .episodeDate = episodeDate,
                           .episodeTime = episodeTime,
                           .showDate = show.text(S::DateAPublier),
                           .showTime = show.text(S::HeureAPublier),
                           .given = m_stamp};
    // Written before the first stamp, so that a killed process leaves what to put back.
    if (!m_scope.step([&] { return recordPublicationInProgress(*m_backup); }, false)) {
        trace(u"Err: Unable to write: "_s + interruptedPublicationFile());
    }
    if (modeStamps(chosen.mode)) {
        m_scope.step([&] { stampEpisode(chosen.facts.id, m_stamp); });
    }
    // The song's title and its category's label.
    readSongAndCategory(chosen);
    // The show's stamp.
    m_scope.step([&] { stampShow(chosen.facts.showId, m_stamp); });
    return true;
}

void Publication::readSongAndCategory(ChosenEpisode& chosen) {
    if (chosen.facts.songId.trimmed().isEmpty()) {
        return;
    }
    m_scope.step([&] {
        if (db::getEqualKey0(kProgramZone, kProgramStation, kTitlesFile, chosen.facts.songId,
                             kArrivalProcedure) != st::Success) {
            return;
        }
        chosen.songTitle = db::PbTBtrBuf022.textToLength(db::TBtrBuf022::Titre).trimmed();
        const QString categoryKey =
            u"CATEG"_s + db::PbTBtrBuf022.text(db::TBtrBuf022::CodeCategorie);
        if (db::getEqualKey0(kProgramZone, kProgramStation, kCodes, categoryKey,
                             kArrivalProcedure) == st::Success) {
            chosen.category = db::PbTBtrBuf021.textToLength(db::TBtrBuf021::Libelle).trimmed();
        }
    });
}

QString Publication::workingCopy(const QString& source) {
    // The source's title may come from a per-track file: whatever it holds, the copy stays in
    // the upload folder.
    Lib_Public::EclateRepFicExt(source);
    return m_settings.uploadFolder + fileNameFromOutside(Lib_Public::PbTRepFicExt.Fic) + u".mp2"_s;
}

void Publication::convertTrack(const QString& target) {
    const QString copy = m_scope.step([&] { return workingCopy(m_request.trackSound); }, QString());
    // Only a program ended before the copy's fate is known leaves it to the next start.
    OwedWorkingCopy owed(copy);
    m_scope.step([&] {
        if (tags::settleBeforeReading(kProgramZone, m_request.trackSound)) {
            static_cast<void>(Lib_Main::File_Copy(m_request.trackSound, copy, 0));
        }
    });
    if (stopping()) {
        return;
    }
    bool wait = true;
    const bool converted = m_scope.step(
        [&] {
            return m_main->ConvertSon(kProgramZone, m_settings.format, m_settings.frequency,
                                      m_settings.bitRate, copy, target, wait);
        },
        false);
    if (!converted) {
        // The working copy stays in the upload folder, unless the program is ending.
        if (!stopping()) {
            owed.keep();
        }
        return;
    }
    m_scope.step([&] {
        if (presentAndNotEmpty(target)) {
            EpisodeSound sound{.path = target,
                               .format = m_settings.format,
                               .frequency = m_settings.frequency,
                               .bitRate = m_settings.bitRate,
                               .size = std::nullopt};
            m_scope.step([&] {
                sound.size =
                    common::toInt32(static_cast<double>(Lib_Main::GetFileInfo(target).Taille));
            });
            writeEpisodeSound(m_backup->episodeCode, sound);
        }
    });
    m_scope.step([&] { static_cast<void>(Lib_Main::File_Delete(copy, 0, kMainWindowOwner)); });
}

void Publication::prepareEpisodeSound(const ChosenEpisode& chosen) {
    // The episode read again, since the feed record's load read other episodes.
    const bool found = m_scope.step(
        [&] {
            return db::getEqualKey0(kProgramZone, kProgramStation, kEpisodesFile, chosen.facts.id,
                                    kArrivalProcedure) == st::Success;
        },
        false);
    const QString localSound =
        found ? db::PbTBtrBuf044.textToLength(A::FichierLocal).trimmed() : QString();
    const PublicationMode mode =
        found ? publicationModeOf(db::PbTBtrBuf044.text(A::Publication)) : chosen.mode;
    // One article when the feed holds the published episode only, none otherwise.
    if (m_publicationCode.isEmpty()) {
        return;
    }
    for (int16_t i = 0; i < PbTFlux.NbArticles; ++i) {
        TFluxArticle& article = PbTFlux.Articles.at(static_cast<size_t>(i));
        if (article.Id != m_publicationCode || m_soundPathRefused) {
            continue;
        }
        if (m_request.form == PublicationRequest::Form::Track) {
            const bool again =
                mode == PublicationMode::EachBroadcast || mode == PublicationMode::Unstamped;
            if (!article.FichierLocal.trimmed().isEmpty() && !again) {
                continue;
            }
            article.FichierLocal = m_soundPath;
            convertTrack(m_soundPath);
        } else {
            article.FichierLocal = m_soundPath;
            m_scope.step([&] {
                if (!presentAndNotEmpty(localSound)) {
                    return;
                }
                Lib_Public::TraceLog(-1, -1, -1,
                                     u"File_Copy: "_s + localSound + u" to "_s + m_soundPath, false,
                                     true);
                // A sound whose tag a killed save left torn is set right first, or not copied.
                if (!tags::settleBeforeReading(kProgramZone, localSound)) {
                    return;
                }
                if (localSound.compare(m_soundPath, Qt::CaseInsensitive) != 0) {
                    static_cast<void>(Lib_Main::File_Copy(localSound, m_soundPath, 0));
                }
            });
        }
        if (stopping()) {
            return;
        }
    }
}

bool Publication::writeFeed(const ChosenEpisode& chosen) {
    // The queue emptied, then the feed file.
    for (common::HiddenListBox* list : m_settings.queue) {
        list->Clear();
    }
    if (m_settings.htmlFeed) {
        trace(u"html file: "_s + m_feedPath);
        m_dataPath = m_scope.step(
            [&] {
                return m_main->FluxGenererHTML(true, m_feedPath, m_imageName, m_publicationCode);
            },
            QString());
        // Without its page the request publishes nothing: the writer said why in an incident,
        // and the sound stays off the server with the stamps given back.
        if (m_dataPath.isEmpty()) {
            trace(u"UDP: Err: HTML file not written: "_s + m_feedPath);
            return false;
        }
    } else {
        trace(u"xml file: "_s + m_feedPath);
        const bool convert = false;
        m_dataPath = m_scope.step(
            [&] {
                return m_main->FluxGenereXML(
                    chosen.facts.showId, m_publicationCode, m_feedPath, m_imagePath, m_imageName,
                    m_settings.singleEpisode ? m_soundName : u"*"_s, convert);
            },
            QString());
    }
    return true;
}

void Publication::convertQueuedSounds() {
    // Queued sounds with no local file are made from the suite's sound.
    const QStringList locals = m_settings.queue[1]->lines();
    const QStringList songs = m_settings.queue[2]->lines();
    for (qsizetype j = 0; j < locals.size() && j < songs.size(); ++j) {
        if (stopping()) {
            return;
        }
        const QString local = locals.at(j);
        if (presentAndNotEmpty(local)) {
            continue;
        }
        const QString song = songs.at(j);
        // A track whose folder is unknown (a row without a song code among them) has no suite
        // sound: its name is never looked for in the current folder.
        const QString folder =
            song.trimmed().isEmpty()
                ? QString()
                : m_scope.step([&] { return m_main->DetermineDossierSonTK(song, kProgramZone); },
                               QString());
        const QString suiteSound = folder + song.trimmed() + u".s48"_s;
        if (folder.isEmpty() || !presentAndNotEmpty(suiteSound)) {
            trace(u"UDP: Sound file to convert not found: "_s + suiteSound);
            continue;
        }
        trace(u"UDP: Sound file to convert: "_s + suiteSound);
        const QString copy = m_scope.step([&] { return workingCopy(suiteSound); }, QString());
        const OwedWorkingCopy owed(copy);
        m_scope.step([&] {
            if (tags::settleBeforeReading(kProgramZone, suiteSound)) {
                static_cast<void>(Lib_Main::File_Copy(suiteSound, copy, 0));
            }
        });
        bool wait = true;
        const bool converted = m_scope.step(
            [&] {
                return m_main->ConvertSon(kProgramZone, m_settings.format, m_settings.frequency,
                                          m_settings.bitRate, copy, local, wait);
            },
            false);
        if (!converted) {
            trace(u"UDP: Err: Convert: "_s + suiteSound + u" to "_s + local);
        }
        m_scope.step([&] { static_cast<void>(Lib_Main::File_Delete(copy, 0, kMainWindowOwner)); });
    }
}

void Publication::finish(bool published, bool episodeLeftOut) {
    if (!m_backup) {
        return;
    }
    if (!published) {
        m_scope.step([&] { putStampsBack(*m_backup); });
        trace(u"UDP: Not published: stamp put back: "_s + m_backup->episodeCode);
    } else if (episodeLeftOut) {
        m_scope.step([&] { putEpisodeStampsBack(*m_backup); });
        trace(u"UDP: Sound not published: stamp put back: "_s + m_backup->episodeCode);
    }
    m_scope.step([] { clearPublicationInProgress(); });
}

} // namespace

void publishEpisode(const PublicationRequest& request) {
    if (PublishEpisodeObserver::observed()) {
        PublishEpisodeObserver::notify(request);
        return;
    }
    Publication(request).run();
}

} // namespace publishing
