#pragma once

#include <QNetworkDatagram>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "common/hidden_label.h"
#include "common/observer_seam.h"
#include "common/window_facet.h"
#include "platform/win/network.h"
#include "publishing/allowed_senders.h"
#include "publishing/sender_refusals.h"

class FrmSetup;
class QPushButton;
class QUdpSocket;
namespace common {
class HiddenListBox;
}
namespace publishing {
class RequestRunner;
struct ParsedRequest;
struct TrackSettings;
} // namespace publishing
namespace platform::controls {
class CheckBox;
class TextBox;
} // namespace platform::controls

// The publishing's members of the options window: the UDP listeners and senders, the requests
// that arrive on them, the lists of sounds to upload and the FTP tests.
class FrmSetupPublishing : public common::WindowFacet<FrmSetup, FrmSetupPublishing> {
public:
    static constexpr int kNbUdp = 4;

    // The UDP listeners.
    void InitUDP();
    void CheckUDPInActif_Click(int16_t Index);
    void TexteUDPLibelleSource_Change(int16_t Index);
    void LabelDataArrivalUDP_Change(int16_t Index);
    static QString LibSockectErr(int32_t number);
    // Reads every datagram waiting on listener `Index`, keeps those of allowed senders and has
    // them handled from the event loop; `bytesTotal` is not used.
    void SocketUDP_DataArrival(int16_t Index, int32_t bytesTotal);
    // A socket failure outside a read: logged, then the listener closed.
    void SocketUDP_Error(int16_t Index, int32_t Number, const QString& Description,
                         const QString& Source);

    void CommandFTPTester_Click(int16_t Index);
    void CommandFTPTrfEmission_Click(int16_t Index);
    void CommandTest_Click();

    // The end of the main window's load: requests received since the listeners were bound run
    // now, in the order they came.
    void endOfStartup();
    // True while an accepted request runs its steps (its pipeline or its automatic podcast).
    [[nodiscard]] bool requestRunning() const;
    // True while an accepted request runs or waits its turn.
    [[nodiscard]] bool requestsPending() const;

    // "Réseau": the computer's name and address, which the listeners' start fills in.
    platform::controls::TextBox* TexteComputerName = nullptr;
    platform::controls::TextBox* TexteAdresseIP = nullptr;
    // "Réseau": the UDP rows.
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPLibelleCible{};
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPIPCible{};
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPPortCible{};
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPSend{};
    std::array<QPushButton*, kNbUdp> BtnUDPSend{};
    std::array<platform::controls::CheckBox*, kNbUdp> CheckUDPInActif{};
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPLibelleSource{};
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPIPSource{};
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPPortSource{};
    std::array<platform::controls::TextBox*, kNbUdp> TexteUDPDonneeRecues{};
    std::array<QUdpSocket*, kNbUdp> SocketUDP{};
    std::array<HiddenLabel*, kNbUdp> LabelDataArrivalUDP{};
    // (0..2) as the publication fills them; (3) the episode of each row.
    std::array<common::HiddenListBox*, 4> ListeSonsAUploader{};
    QPushButton* CommandTest = nullptr;
    // "Envoi direct" options; (0) sends every request to the automatic podcast.
    std::array<platform::controls::CheckBox*, 4> CheckRadioEnvoi{};

    // The request of development mode's "Test" button: a per-track file in base 0's podcast
    // data folder.
    static inline const QString kSampleRequestIni =
        QStringLiteral("C:\\TK_Data\\PodCast\\00001234_PodCast.ini");

protected:
    // Binds listener `Index` to its address and port, or reports why it cannot.
    void bindListener(int16_t Index);
    void labelDataArrivalChanged(int16_t Index);
    // The text that a save writes for a listener's address: the text that the start-up replaced
    // by the computer's address while the box still shows that address, else the box's text.
    QString addressToSave(int index, const QString& text) const;

    struct ReplacedAddress {
        QString original;
        QString shown;
    };
    std::array<std::optional<ReplacedAddress>, kNbUdp> m_replacedAddresses{};
    bool m_startupEnded = false;

    // True while a text of that listener is received (its receipt and parsing) and while a
    // request of that listener runs; an accepted request that waits its turn leaves it free.
    std::array<bool, kNbUdp> PvBUDPEnCours{};

private:
    static QString ExtraireBalise(const QString& text, const QString& tag);
    // Steps 7 to 9 of an accepted request, from the request runner; `text` as received.
    // `announced`: what a track request's INI file said when the request was received.
    void runAcceptedRequest(int16_t Index, const QString& text,
                            const publishing::ParsedRequest& request,
                            const publishing::TrackSettings& announced);
    // The end steps: the caption emptied (when `resetCaption`), the flags cleared.
    void endRequest(int16_t Index, bool resetCaption);
    publishing::RequestRunner& runner();
    // Connects listener `Index`'s socket to the arrival and error handlers, once.
    void wireListener(int16_t Index);
    // A datagram read from an allowed sender waits for handleReadDatagrams, which shows, logs and
    // hands over the waiting datagrams in the order they came.
    void keepReadDatagram(int16_t Index, QNetworkDatagram&& datagram);
    void handleReadDatagrams(int16_t Index);
    void handleDatagram(int16_t Index, const QNetworkDatagram& datagram);
    // Datagrams read but not handled go when their listener closes.
    void dropReadDatagrams(int16_t Index);
    // Whether the sender may hand over requests; a refused one is counted and logged at times.
    bool senderAllowed(int16_t Index, const QString& sender, uint32_t address);
    void readAllowedSenders();

    publishing::RequestRunner* m_runner = nullptr;
    std::array<bool, kNbUdp> m_listenerWired{};
    // While a bind or a read runs, a failure is its caller's (a failed read is the datagram's
    // silent loss), not a socket error that closes the listener.
    std::array<bool, kNbUdp> m_callerHandlesErrors{};
    std::array<std::deque<QNetworkDatagram>, kNbUdp> m_readDatagrams;
    std::array<qint64, kNbUdp> m_readBytes{};
    std::array<bool, kNbUdp> m_handling{};
    std::array<bool, kNbUdp> m_handlingPosted{};
    std::optional<publishing::AllowedSenders> m_allowedSenders;
    QList<platform::win::InterfaceAddress> m_interfaces;
    std::array<publishing::RefusalThrottle, kNbUdp> m_refusals{};
};

// Runs of the request handler, as tests see them.
struct LabelDataArrivalTag;
using LabelDataArrivalObserver = common::ObserverSeam<LabelDataArrivalTag, int16_t, const QString&>;
