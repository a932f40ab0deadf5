// The last stage of a publication request: the sounds, the show image and the feed file go to
// the show's FTP server through the publication page, with the history of the sounds sent.
#include "publishing/upload_stage.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "common/frm_msg.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/vb_text.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_site.h"
#include "database/record_files.h"
#include "feed/export_file.h"
#include "feed/feed_file.h"
#include "feed/flux.h"
#include "mainwindow/frm_main_access.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/win/paths.h"
#include "platform/win/session_end.h"
#include "publishing/frm_main_publishing.h"
#include "publishing/ftp_error_flags.h"
#include "publishing/publication_request.h"
#include "publishing/upload_history.h"
#include "publishing/upload_name.h"
#include "sound/frm_main_sound.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;

namespace publishing {
namespace {

namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

using db::kEpisodesFile;
const QString kPrefix = u"UDP: Upload Auto: "_s;

using common::trueFalse;

class UploadStage {
public:
    explicit UploadStage(const UploadJob& job)
        : job_(job)
        , scope_(kArrivalProcedure, job.NoZone)
        , development_(Lib_Public::PbBModeDeveloppement)
        , history_(Lib_Site::PbTBase[0].DossierShared) {}

    UploadOutcome run() {
        scope_.step([&] {
            if (!development_) {
                log(kPrefix + u"Open Connection"_s);
            }
            page().LaunchUpLoad(0, QString());
        });
        framed(kPrefix + u"Start"_s);
        if (!Lib_Public::PbBErrorUploadFTP) {
            scope_.step([&] {
                FrmMsg::instance()->show();
                Lib_Main::DoEvents();
            });
            soundSent_ = false;
            scope_.step([&] { sounds(); });
            scope_.step([&] { leaveOutWhatDidNotGo(); });
            scope_.step([&] { image(); });
            scope_.step([&] { data(); });
            scope_.step([&] { FrmMsg::unload(); });
            scope_.step([&] {
                if (!development_) {
                    log(kPrefix + u"Close Connection"_s);
                    page().LaunchUpLoad(3, QString());
                }
            });
        }
        framed(kPrefix + u"End"_s);
        Lib_Public::PbBErrorUploadFTP = false;
        return {.feedSent = feedSent_, .episodeLeftOut = feedSent_ && episodeLeftOut_};
    }

private:
    static Frm_MainPublishing& page() { return mainwindow::mainWindow<Frm_MainPublishing>(); }

    void log(const QString& text) const {
        Lib_Public::TraceLog(job_.NoZone, -1, -1, text, false, true);
    }
    void framed(const QString& text) const {
        Lib_Public::TraceLogEncadre(job_.NoZone, -1, -1, text, u"="_s, false);
    }
    void splash(const QString& text) const {
        FrmMsg::instance()->LabelMsgInit->setText(text);
        UploadSplashObserver::notify(text);
    }
    void folderLine() const { log(kPrefix + u"Upload: FTP Folder: "_s + PbTFlux.FTPDossier); }

    // True when the file reached the server. A session end sends nothing more.
    bool send(const QString& path) const {
        if (platform::win::SessionEnd::ending()) {
            return false;
        }
        return page().LaunchUpLoad(2, path);
    }

    void stepFlags() const {
        if (Lib_Public::PbBErrorUploadFTP && Lib_Public::PbBErrorSetCurrentDirectoryFTP) {
            Lib_Public::PbBErrorUploadFTP = false;
            Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
        }
        log(u"PbBErrorUploadFTP: "_s + trueFalse(Lib_Public::PbBErrorUploadFTP));
        log(u"PbBErrorSetCurrentDirectoryFTP: "_s +
            trueFalse(Lib_Public::PbBErrorSetCurrentDirectoryFTP));
    }

    void sounds() {
        stepFlags();
        log(u"-Sounds Files-----------------------: Start"_s);
        if (!job_.soundReady) {
            log(kPrefix + u"No Sound file to upload"_s);
        } else {
            splash(u"Feedmill: Upload son"_s);
            Lib_Main::DoEvents();
            log(kPrefix + u"Upload: Sound: Nb sound files: "_s +
                QString::number(job_.queue.size()));
            folderLine();
            if (job_.queue.empty()) {
                episodeSound();
            } else {
                for (const UploadEntry& row : job_.queue) {
                    scope_.step([&] { queuedSound(row); });
                }
            }
        }
        log(u"-Sounds Files-----------------------: End"_s);
    }

    // No queue row: the published episode's own sound at the sound path.
    void episodeSound() {
        log(kPrefix + u"Upload: Sound file: "_s + job_.soundPath);
        splash(job_.soundPath);
        if (development_) {
            soundSent_ = true;
            return;
        }
        if (send(job_.soundPath)) {
            soundSent_ = true;
            markEpisode();
        } else {
            sendFailed();
        }
    }

    void queuedSound(const UploadEntry& row) {
        if (!isPlainFileName(row.soundName)) {
            log(kPrefix + u"Sound file not uploaded: "_s + row.soundName + u": Not a file name"_s);
            leaveOut(row, u"not a file name: "_s + row.soundName);
            return;
        }
        const QString uploadPath = job_.uploadFolder + row.soundName;
        const QString& code = row.songCode;
        // The suite sound decides for a sound made from it: a track whose folder is unknown has
        // none, and its name is never looked for in the current folder.
        const QString suiteSound = suiteSoundOf(code);
        std::optional<SoundDates> dates;
        if (!suiteSound.isEmpty() && Lib_Main::File_Exist(suiteSound, kArrivalProcedure, true)) {
            dates = datesOfFile(suiteSound);
            log(u"UDP: File: "_s + history_.path() + u" |CodeMorceau: "_s + code);
            const SoundDates stored = history_.stored(code);
            log(u"UDP: File: "_s + suiteSound + u" |Creation: Found: "_s + dates->creation +
                u" |Read: "_s + stored.creation);
        } else {
            log(u"UDP: File not found: "_s +
                (suiteSound.isEmpty() ? code.trimmed() + u".s48"_s : suiteSound));
        }
        // What went to this server and folder under that name decides, not the track alone: two
        // episodes of one track, another folder, another day's name each go once.
        const QString signature =
            soundSignature(row.localFile, job_.uploadFolder, dates ? suiteSound : QString());
        const std::optional<UploadHistory::SentSound> there =
            development_ ? std::nullopt : history_.sentSound(target(), row.soundName);
        if (!signature.isEmpty() && there && there->signature == signature &&
            there->episode == row.episodeCode.trimmed()) {
            log(kPrefix + u"Sound file not uploaded: "_s + row.localFile + u": Same dates"_s);
            return;
        }
        if (!Lib_Main::File_Exist(row.localFile, kArrivalProcedure, true)) {
            log(kPrefix + u"Sound file not found: "_s + row.localFile);
            soundFailed_ = true;
            leaveOut(row, u"sound file not found: "_s + row.localFile);
            return;
        }
        // A copy that failed would send what an earlier request left under that name; a sound
        // whose tag a killed save left torn is not copied.
        if (!tags::settleBeforeReading(job_.NoZone, row.localFile) ||
            (row.localFile != uploadPath && !Lib_Main::File_Copy(row.localFile, uploadPath))) {
            sendFailed();
            leaveOut(row, u"sound file not copied: "_s + row.localFile);
            return;
        }
        log(kPrefix + u"Upload: Sound file: "_s + uploadPath);
        splash(uploadPath);
        if (development_) {
            soundSent_ = true;
            return;
        }
        if (!send(uploadPath)) {
            sendFailed();
            leaveOut(row, u"upload failed: "_s + row.soundName);
            return;
        }
        soundSent_ = true;
        if (dates) {
            if (history_.record(code, *dates)) {
                log(u"UDP: "_s + code + u": DateCreation: "_s + dates->creation +
                    u" |DateModification: "_s + dates->modification);
            } else {
                historyNotWritten();
            }
        }
        if (!history_.recordSound(target(), row.soundName,
                                  {.episode = row.episodeCode.trimmed(), .signature = signature})) {
            historyNotWritten();
        }
        if (isEpisodeSound(uploadPath, row.localFile)) {
            markEpisode();
        }
    }

    void historyNotWritten() {
        if (!historyFailed_) {
            historyFailed_ = true;
            scope_.report(common::err::PathFileAccessError,
                          u"Upload history not written: "_s + history_.path());
        }
    }

    // A sound of the feed's items that is not on the server as named: once the sounds are done,
    // its item names the file the server holds for that episode, or goes. Once the feed is
    // written so, an incident names the episode and why, and the published episode's stamps go
    // back.
    void leaveOut(const UploadEntry& row, const QString& why) {
        if (development_) {
            return;
        }
        const QString episode = row.episodeCode.trimmed();
        const QString held = episode.isEmpty() ? QString() : history_.heldName(target(), episode);
        changes_.push_back({row.soundName, held});
        const QString who = episode.isEmpty() ? row.soundName : episode;
        leftOut_ << (held.isEmpty() ? u"Episode left out of the feed: "_s + who + u": "_s + why
                                    : u"Episode keeps its sound already on the server ("_s + held +
                                          u"): "_s + who + u": "_s + why);
        if ((!episode.isEmpty() && episode == job_.episodeCode.trimmed()) ||
            isEpisodeSound(job_.uploadFolder + row.soundName, row.localFile)) {
            ownSoundLeftOut_ = true;
        }
    }

    // The feed file written again without the sounds that are not on the server. A feed that
    // cannot be (a page that names its sounds otherwise, a file that cannot be rewritten) stays
    // back as before when a sound failed on its way; one left without any episode does too.
    void leaveOutWhatDidNotGo() {
        if (changes_.empty() || !job_.dataReady) {
            return;
        }
        QFile in(platform::win::toNativePath(job_.dataPath));
        if (!in.open(QIODevice::ReadOnly)) {
            return;
        }
        const feed::ItemSoundsChanged changed = feed::withItemSounds(in.readAll(), changes_);
        in.close();
        if (!changed.unmatched.isEmpty()) {
            log(kPrefix + u"Upload: Data file: Not written again: sound not found in it: "_s +
                changed.unmatched.join(u", "_s));
            return;
        }
        if (changed.items == 0) {
            log(kPrefix + u"Upload: Data file: No episode left with its sound on the server"_s);
            soundLost_ = true;
            return;
        }
        if (!writeData(changed.bytes)) {
            return;
        }
        log(kPrefix + u"Upload: Data file: Written again with the sounds on the server only"_s);
        for (const QString& text : leftOut_) {
            scope_.report(common::err::FileNotFound, text);
        }
        soundLost_ = false;
        soundFailed_ = false;
        episodeLeftOut_ = ownSoundLeftOut_;
    }

    [[nodiscard]] bool isEpisodeSound(const QString& uploadPath, const QString& localFile) const {
        return !job_.soundPath.isEmpty() &&
               (uploadPath.compare(job_.soundPath, Qt::CaseInsensitive) == 0 ||
                localFile.compare(job_.soundPath, Qt::CaseInsensitive) == 0);
    }

    // The published episode itself, read again by its key: the buffer may hold whatever record
    // the feed writers read last. Nothing runs between the read and the update.
    void markEpisode() const {
        if (job_.episodeCode.isEmpty()) {
            return;
        }
        const int32_t station = db::stationOf(job_.NoZone);
        if (db::getEqualKey0(job_.NoZone, station, kEpisodesFile, job_.episodeCode,
                             kArrivalProcedure) != st::Success) {
            db::reportUnlessReported(job_.NoZone, kEpisodesFile, job_.episodeCode,
                                     kArrivalProcedure);
            return;
        }
        const auto mark = [] { db::PbTBtrBuf044.setText(db::TBtrBuf044::SonPublie, u"O"_s); };
        mark();
        QString key = job_.episodeCode;
        db::BTRieve(job_.NoZone, op::Update, key, 0, kEpisodesFile, station, kArrivalProcedure,
                    mark);
    }

    // What the request publishes to, as the page connects and joins the remote paths: the image
    // and the feed file of the last publication are remembered by it, and the sounds it holds.
    [[nodiscard]] static UploadHistory::SendTarget target() { return feedRecordTarget(); }

    // A sound of this request that was to go did not reach the server: the next request sends
    // it again, since its history is written only once it went.
    void sendFailed() {
        soundFailed_ = true;
        soundLost_ = true;
    }

    // Whether the image or the feed file goes; the line that says why not when it does not.
    bool goes(UploadHistory::FeedFile file, const QString& what) {
        if (heldBack(file, what)) {
            return false;
        }
        if (soundSent_ || sendsAgain(file, what) ||
            (file == UploadHistory::FeedFile::Image && goesWithTheFeed())) {
            return true;
        }
        log(kPrefix + u"Upload: "_s + what + u" file: No Export because no sound file uploaded"_s);
        return false;
    }

    // True when the file stays back because a sound of this request did not reach the server:
    // the feed would name that sound, and the image goes with the feed that names it. The
    // publication then fails. Where other sounds went, the server's feed no longer names all it
    // holds: both files are owed to the next request, which sends the missing sound and them, or
    // them alone when it finds no sound to send.
    bool heldBack(UploadHistory::FeedFile file, const QString& what) {
        if (!soundLost_) {
            return false;
        }
        if (!soundSent_) {
            log(kPrefix + u"Upload: "_s + what +
                u" file: No Export because no sound file uploaded"_s);
            return true;
        }
        log(kPrefix + u"Upload: "_s + what +
            u" file: No Export because a sound file upload failed"_s);
        if (!development_) {
            remember(file, false);
        }
        return true;
    }

    // True when the file goes although no sound went: its last send to this target failed, and
    // the server holds an older one (or none). Not while a sound of this request is missing on
    // the server: the feed would announce it.
    [[nodiscard]] bool sendsAgain(UploadHistory::FeedFile file, const QString& what) const {
        if (!owedAgain(file)) {
            return false;
        }
        log(kPrefix + u"Upload: "_s + what + u" file: Last upload failed: sent again"_s);
        return true;
    }
    [[nodiscard]] bool owedAgain(UploadHistory::FeedFile file) const {
        return !development_ && !soundFailed_ && history_.lastSendFailed(target(), file);
    }
    // The image goes along when the feed file goes again: the feed names the image of this
    // request's day, which the server may lack.
    [[nodiscard]] bool goesWithTheFeed() const {
        if (!job_.dataReady || !owedAgain(UploadHistory::FeedFile::Data)) {
            return false;
        }
        log(kPrefix + u"Upload: Image file: Sent again with the data file"_s);
        return true;
    }

    // Sends a file sent after the sounds and remembers whether it reached the server. The send
    // counts as failed until it ended well, so that a program stopped during it (a kill, a power
    // cut) sends the file again at the next request.
    bool sendRemembered(const QString& path, UploadHistory::FeedFile file) {
        remember(file, false);
        const bool reached = send(path);
        if (reached) {
            remember(file, true);
        }
        return reached;
    }
    // A history that cannot be written is said once per request.
    void remember(UploadHistory::FeedFile file, bool reached) {
        if (!history_.recordSend(target(), file, reached)) {
            historyNotWritten();
        }
    }

    // The image that failed is not named by the feed: its image block names the image the
    // server holds, or goes when the server holds none.
    void linkHeldImage() {
        if (!imageLost_) {
            return;
        }
        const QString name = fileName(job_.imagePath);
        QString held = history_.heldImage(target());
        if (held == name) {
            held.clear();
        }
        QFile in(platform::win::toNativePath(job_.dataPath));
        if (!in.open(QIODevice::ReadOnly)) {
            return;
        }
        const std::optional<QByteArray> changed = feed::withImageLink(in.readAll(), name, held);
        in.close();
        if (!changed) {
            return;
        }
        if (!writeData(*changed)) {
            return;
        }
        log(kPrefix + u"Upload: Data file: Image link: "_s +
            (held.isEmpty() ? u"left out"_s : held));
    }

    // The feed file replaced, as the feed writers write it, once its new version is whole; the
    // old one stays when it cannot be, and the error is reported.
    bool writeData(const QByteArray& bytes) {
        feed::FeedFile file;
        QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_s);
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        for (const QString& line : lines) {
            file.addLine(line);
        }
        if (const platform::Result<void> written = file.commit(job_.dataPath); !written) {
            scope_.report(written.error());
            return false;
        }
        return true;
    }

    static QString fileName(const QString& path) {
        return path.mid(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
    }

    void image() {
        stepFlags();
        log(u"-Image File-------------------------: Start"_s);
        if (!job_.imageReady) {
            log(kPrefix + u"No Image file to upload"_s);
        } else if (goes(UploadHistory::FeedFile::Image, u"Image"_s)) {
            splash(u"Feedmill: Upload image"_s);
            Lib_Main::DoEvents();
            log(kPrefix + u"Upload: Image"_s);
            folderLine();
            log(kPrefix + u"Upload: Image file: "_s + job_.imagePath);
            splash(job_.imagePath);
            if (!development_) {
                const QString name = fileName(job_.imagePath);
                if (!sendRemembered(job_.imagePath, UploadHistory::FeedFile::Image)) {
                    imageLost_ = true;
                } else if (!history_.recordImage(target(), name)) {
                    historyNotWritten();
                }
            }
        }
        log(u"-Image File-------------------------: End"_s);
    }

    void data() {
        stepFlags();
        log(u"-Data File--------------------------: Start"_s);
        if (!job_.dataReady) {
            log(kPrefix + u"No Data file to upload"_s);
        } else if (goes(UploadHistory::FeedFile::Data, u"Data"_s)) {
            splash(u"Feedmill: Upload XML"_s);
            Lib_Main::DoEvents();
            log(kPrefix + u"Upload: xml / html"_s);
            folderLine();
            log(kPrefix + u"Upload: XML file  : "_s + job_.dataPath);
            splash(job_.dataPath);
            if (!Lib_Main::File_Exist(job_.dataPath, kArrivalProcedure, false)) {
                log(u"UDP: File not found: "_s + job_.dataPath);
            } else if (!development_) {
                linkHeldImage();
                feedSent_ = sendRemembered(job_.dataPath, UploadHistory::FeedFile::Data);
            }
        }
        log(u"-Data File--------------------------: Fin"_s);
    }

    const UploadJob& job_;
    common::ErrorScope scope_;
    const bool development_;
    const UploadHistory history_;
    bool soundSent_ = false;
    // A sound of this request that was to go is not on the server: its send or its copy failed,
    // or its local file is missing.
    bool soundFailed_ = false;
    // A sound of this request that was to go failed on its way (its copy or its send): the
    // next request sends it again. A missing local file is not one: no later request could send
    // it either, and it would hold every later feed back.
    bool soundLost_ = false;
    bool feedSent_ = false;
    bool historyFailed_ = false;
    // The items whose sound is not on the server as named, and whether the published episode
    // is among them.
    std::vector<feed::ItemSoundChange> changes_;
    QStringList leftOut_;
    bool ownSoundLeftOut_ = false;
    bool episodeLeftOut_ = false;
    // The image was to go and did not reach the server.
    bool imageLost_ = false;
};

} // namespace

UploadOutcome runUploads(const UploadJob& job) {
    return UploadStage(job).run();
}

bool runUploadStage(const UploadJob& job) {
    return runUploads(job).feedSent;
}

} // namespace publishing
