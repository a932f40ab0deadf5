#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/hidden_label.h"
#include "common/observer_seam.h"
#include "common/window_facet.h"

class FrmSetup;
class QPushButton;
class QUdpSocket;
namespace common {
class HiddenListBox;
}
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

    void CommandFTPTester_Click(int16_t Index);
    void CommandFTPTrfEmission_Click(int16_t Index);
    void CommandTest_Click();

    // The end of the main window's load: requests held since the listeners were bound run now,
    // in the order they came.
    void endOfStartup();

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
    std::array<common::HiddenListBox*, 3> ListeSonsAUploader{};
    QPushButton* CommandTest = nullptr;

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
    struct HeldRequest {
        int16_t index;
        QString caption;
    };
    std::vector<HeldRequest> m_heldRequests;
};

// Runs of the request handler, as tests see them.
struct LabelDataArrivalTag;
using LabelDataArrivalObserver = common::ObserverSeam<LabelDataArrivalTag, int16_t, const QString&>;
