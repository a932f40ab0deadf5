#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "common/observer_seam.h"
#include "common/window_facet.h"
#include "publishing/deferred_deletion.h"

class Frm_Main;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;
namespace platform::controls {
class ComboBox;
class TextBox;
} // namespace platform::controls
namespace publishing {
class FileTransfer;
struct TrackSettings;
} // namespace publishing

// Runs of the automatic podcast, as tests see them: while a guard watches, it runs nothing else.
struct GestionPodCastVantorelTag;
using GestionPodCastVantorelObserver =
    common::ObserverSeam<GestionPodCastVantorelTag, int16_t, const QString&>;

// The publishing's members of the main window: the publication page, its FTP control and its
// commands.
class Frm_MainPublishing : public common::WindowFacet<Frm_Main, Frm_MainPublishing> {
public:
    // Builds the page's controls above its list, on the "Publication" tab's page.
    void buildPublicationPage(QWidget* page);

    // 0 connects with the feed record's FTP settings and walks into its remote folder, 2 sends
    // `FichierAUploader`, 3 empties the list and disconnects; other values do nothing. True when
    // the step did its work (for 2: the file reached the server).
    bool LaunchUpLoad(int16_t NoBtn, const QString& FichierAUploader);
    // The page's buttons: 0 "Connecter", 1 "Actualiser", 2 "Uploader", 3 "Déconnecter".
    void CommandPublication_Click(int16_t Index);
    // Enters the folder of the list's selected row on control `NoUL` and lists it.
    void ULDbleClick(int16_t NoUL);
    void PvTFTP_FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);
    // The page's buttons are off from a hold to its release: while one of the page's own
    // commands runs, and while a publication request runs (its transfers go through the page's
    // one connection). Holds nest.
    void holdCommands(bool hold);
    // A command of the page's own (a press of its buttons or a double-click in its list, not a
    // publication's) waiting for the server. A publication needs the page's one connection: it
    // ends that command first (endOwnCommand), whose call then answers Cancelled.
    [[nodiscard]] bool ownCommandWaiting() const { return ownCommands_ > 0; }
    void endOwnCommand();

    // The automatic podcast of an on-air track: converts, tags, describes and sends the track
    // that the per-track INI file `FichierIni` names ("" for a show/episode request).
    void GestionPodCastVantorel(int16_t NoZone, const QString& FichierIni);
    // The same with what the INI file said when its request was received: the on-air system may
    // have rewritten the file for another track while the request waited.
    void GestionPodCastVantorel(int16_t NoZone, const QString& FichierIni,
                                const publishing::TrackSettings& announced);
    // Tick of the main window's TimerDelete: deletes the podcasts' converted sounds that are due,
    // then stops the timer when none is left.
    void TimerDelete_Timer();
    // The converted sounds waiting for their deletion; dropped with the window.
    publishing::DeferredDeletion PvDeletions;

    // The page's FTP control; only index 0 exists.
    std::array<publishing::FileTransfer*, 1> FileTransferUL{};
    // The control whose progress moves the bars, set before the first upload.
    publishing::FileTransfer* PvTFTP = nullptr;
    bool PvBConnecteFTP = false;
    bool PvBUploadEnCours = false;

    platform::controls::TextBox* TxtServer = nullptr;
    platform::controls::TextBox* TextPort = nullptr;
    platform::controls::TextBox* TxtUser = nullptr;
    platform::controls::TextBox* TxtPassword = nullptr;
    platform::controls::ComboBox* ComboPublicationConnexion = nullptr;
    platform::controls::TextBox* TextDossierFTP = nullptr;
    std::array<platform::controls::TextBox*, 3> TexteUploadDossierCible{};
    QListWidget* ListeUploadFichier = nullptr;
    // Hidden: the local file and the remote folder text of "Uploader".
    platform::controls::TextBox* TxtFichier = nullptr;
    platform::controls::TextBox* TextDossierCible = nullptr;
    std::array<QPushButton*, 4> CommandPublication{};
    QProgressBar* ProgressBar1 = nullptr;
    // Hidden, never shown.
    std::array<QProgressBar*, 2> ProgressBar2{};

private:
    // Connects the page's control with the settings given; true when it answered 0.
    bool connectPage(const QString& server, int32_t port, const QString& user,
                     const QString& password);
    bool uploadPage(const QString& localFile, const QString& remoteName);
    void disconnectPage();
    void walkInto(const QString& remoteFolder);
    // The page's buttons are off while one of its transfers runs.
    int transfersRunning_ = 0;
    class TransferGuard;
    // The page's own commands running, and whether a publication ended them.
    int ownCommands_ = 0;
    bool ownCommandEnded_ = false;
    class OwnCommand;
};
