// The binding half of the options window's UDP listeners: the computer's name and address, and
// binding or closing a listener when its "Activer" box changes.
#include <QHostAddress>
#include <QRegularExpression>
#include <QUdpSocket>
#include <array>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "platform/controls/check_box.h"
#include "platform/controls/control_error.h"
#include "platform/controls/text_box.h"
#include "platform/win/network.h"
#include "publishing/frm_setup_publishing.h"

using namespace Qt::StringLiterals;

namespace {

const QString kAdresseToutes = u"0.0.0.0"_s;

// Socket error numbers of the system's network layer.
namespace wsa {
constexpr int32_t AccessDenied = 10013;
constexpr int32_t AddressInUse = 10048;
constexpr int32_t AddressNotAvailable = 10049;
constexpr int32_t NetworkSubsystemFailed = 10050;
constexpr int32_t NoBufferSpace = 10055;
constexpr int32_t OperationNotSupported = 10045;
constexpr int32_t InvalidArgument = 10022;
} // namespace wsa

struct NomErreur {
    int32_t numero;
    const char16_t* nom;
};

constexpr std::array<NomErreur, 36> kNomsErreurs{{
    {7, u"OutOfMemory"},
    {380, u"InvalidPropertyValue"},
    {383, u"SetNotSupported"},
    {394, u"GetNotSupported"},
    {10004, u"OpCanceled"},
    {10014, u"InvalidArgument"},
    {10035, u"AddWouldBlock"},
    {10037, u"AlreadyComplete"},
    {10038, u"NotSocket"},
    {10040, u"MsgTooBig"},
    {10043, u"PortNotSupported"},
    {10048, u"AddressInUse"},
    {10049, u"AddressNotAvailable"},
    {10050, u"NetworkSubsystemFailed"},
    {10051, u"NetworkUnreachable"},
    {10052, u"NetReset"},
    {10053, u"ConnectAborted"},
    {10054, u"ConnectionReset"},
    {10055, u"NoBufferSpace"},
    {10056, u"AlreadyConnected"},
    {10057, u"NotConnected"},
    {10058, u"SocketShutdown"},
    {10060, u"Timedout"},
    {10061, u"ConnectionRefused"},
    {10093, u"NotInitialized"},
    {11001, u"HostNotFound"},
    {11002, u"HostNotFoundTryAgain"},
    {11003, u"NonRecoverableError"},
    {11004, u"NoData"},
    {40006, u"BadState"},
    {40014, u"InvalidArgument"},
    {40017, u"Success"},
    {40018, u"Unsupported"},
    {40020, u"InvalidOp"},
    {40021, u"OutOfRange"},
    {40026, u"WrongProtocol"},
}};

// Qt's reason for a failed bind as the system's socket error number, in one place.
common::Error erreurSocket(const QUdpSocket& socket) {
    int32_t numero = 0;
    switch (socket.error()) {
    case QAbstractSocket::AddressInUseError:
        numero = wsa::AddressInUse;
        break;
    case QAbstractSocket::SocketAddressNotAvailableError:
        numero = wsa::AddressNotAvailable;
        break;
    case QAbstractSocket::SocketAccessError:
        // A port below 1024 for an ordinary user.
        numero = wsa::AccessDenied;
        break;
    case QAbstractSocket::SocketResourceError:
        numero = wsa::NoBufferSpace;
        break;
    case QAbstractSocket::UnsupportedSocketOperationError:
        numero = wsa::OperationNotSupported;
        break;
    case QAbstractSocket::NetworkError:
        numero = wsa::NetworkSubsystemFailed;
        break;
    default:
        numero = wsa::InvalidArgument;
        break;
    }
    return common::Error(numero,
                         socket.errorString() + u" (Qt "_s +
                             QString::number(static_cast<int>(socket.error())) + u')',
                         u"SocketUDP"_s);
}

// A dotted IPv4 address of four numbers 0 to 255, and nothing else (Qt reads shorter forms and
// binds a text it cannot read to every local address).
std::optional<QHostAddress> adresseIPv4(const QString& texte) {
    static const QRegularExpression forme(u"^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"_s);
    if (!forme.match(texte).hasMatch()) {
        return std::nullopt;
    }
    for (const QString& octet : texte.split(u'.')) {
        if (octet.toInt() > 255) {
            return std::nullopt;
        }
    }
    return QHostAddress(texte);
}

// A whole port number 0 to 65535 (a 16-bit cast would wrap 70000 to 4464).
std::optional<quint16> portUDP(const QString& texte) {
    static const QRegularExpression forme(u"^\\d{1,5}$"_s);
    const QString t = texte.trimmed();
    if (!forme.match(t).hasMatch() || t.toInt() > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(t.toInt());
}

// Binds the socket to a typed address (blank for every local one) and port; the error says why
// it could not, and leaves the socket closed.
platform::Result<void> bindSocket(QUdpSocket& socket, const QString& address, const QString& port) {
    const std::optional<quint16> portNumber = portUDP(port);
    if (!portNumber) {
        return common::Error(platform::controls::kInvalidPropertyValue, u"Invalid property value"_s,
                             u"SocketUDP"_s);
    }
    const std::optional<QHostAddress> host = address.trimmed().isEmpty()
                                                 ? QHostAddress(QHostAddress::AnyIPv4)
                                                 : adresseIPv4(address.trimmed());
    if (!host) {
        return common::Error(wsa::AddressNotAvailable, u"Address not available"_s, u"SocketUDP"_s);
    }
    if (!socket.bind(*host, *portNumber, QAbstractSocket::DontShareAddress)) {
        common::Error failure = erreurSocket(socket);
        socket.close();
        return failure;
    }
    return {};
}

} // namespace

QString FrmSetupPublishing::LibSockectErr(int32_t numero) {
    for (const NomErreur& e : kNomsErreurs) {
        if (e.numero == numero) {
            return QString::fromUtf16(e.nom);
        }
    }
    return QString();
}

void FrmSetupPublishing::InitUDP() {
    common::ErrorScope scope(u"FrmSetup:InitUDP"_s);
    scope.step([&] {
        TexteComputerName->setText(Lib_Main::ComputerName());
        TexteAdresseIP->setText(QString());
        common::logControls().TexteAdresseIP.clear();
    });
    if (!Lib_Main::InitWinsock()) {
        return;
    }
    scope.step([&] {
        const QString adresse = platform::win::localIPv4Address();
        if (adresse.isEmpty()) {
            return;
        }
        TexteAdresseIP->setText(adresse);
        common::logControls().TexteAdresseIP = adresse;
        for (std::size_t i = 0; i < kNbUdp; ++i) {
            const QString texte = TexteUDPIPSource[i]->Text();
            if (texte.trimmed().isEmpty() || texte == kAdresseToutes) {
                TexteUDPIPSource[i]->setText(adresse);
                m_replacedAddresses[i] = ReplacedAddress{.original = texte, .shown = adresse};
            }
        }
    });
    (void)Lib_Main::CloseWinsock();
}

QString FrmSetupPublishing::addressToSave(int index, const QString& texte) const {
    const std::optional<ReplacedAddress>& r =
        m_replacedAddresses.at(static_cast<std::size_t>(index));
    return r && r->shown == texte ? r->original : texte;
}

void FrmSetupPublishing::CheckUDPInActif_Click(int16_t Index) {
    common::ErrorScope scope(u"FrmSetup:CheckUDPInActif_Click"_s);
    scope.step([&] {
        const auto i = static_cast<std::size_t>(Index);
        QUdpSocket* socket = SocketUDP.at(i);
        socket->close();
        const bool actif = CheckUDPInActif.at(i)->Value() == 1;
        if (actif) {
            bindListener(Index);
        }
        // A failed bind leaves the boxes disabled as after a bind.
        TexteUDPIPSource.at(i)->setEnabled(!actif);
        TexteUDPPortSource.at(i)->setEnabled(!actif);
    });
    if (!Lib_Public::PbBSetupChargement) {
        Lib_Public::PbBSetupModifGeneral = true;
    }
}

void FrmSetupPublishing::bindListener(int16_t Index) {
    const auto i = static_cast<std::size_t>(Index);
    const QString adresse = TexteUDPIPSource.at(i)->Text();
    const QString port = TexteUDPPortSource.at(i)->Text();
    const platform::Result<void> bound = bindSocket(*SocketUDP[i], adresse, port);
    if (bound) {
        return;
    }
    const QString nom = LibSockectErr(bound.error().number());
    if (!nom.isEmpty()) {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"Err: "_s + nom + u": "_s + adresse + u":"_s + port + u" |Idx: "_s +
                                 QString::number(Index) + u" |FrmSetup:CheckUDPInActif_Click"_s,
                             true, true);
    } else {
        common::ErrorScope scope(u"FrmSetup:CheckUDPInActif_Click"_s);
        scope.report(bound.error());
    }
    Lib_Main::DoEvents();
}

void FrmSetupPublishing::TexteUDPLibelleSource_Change(int16_t Index) {
    (void)Index;
    if (!Lib_Public::PbBSetupChargement) {
        Lib_Public::PbBSetupModifGeneral = true;
    }
}
