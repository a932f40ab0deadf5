// The options window's UDP listeners: the computer's name and address, binding or closing a
// listener when its "Activer" box changes, and reading its datagrams into the request labels.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>
#include <array>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "common/vb_text.h"
#include "platform/controls/check_box.h"
#include "platform/controls/control_error.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "platform/win/clock.h"
#include "platform/win/network.h"
#include "publishing/frm_setup_publishing.h"
#include "publishing/log_safe_text.h"

using namespace Qt::StringLiterals;

namespace {

const QString kAnyAddress = u"0.0.0.0"_s;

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

struct SocketErrorName {
    int32_t number;
    const char16_t* name;
};

constexpr std::array<SocketErrorName, 36> kSocketErrorNames{{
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
common::Error socketError(const QUdpSocket& socket) {
    int32_t number = 0;
    switch (socket.error()) {
    case QAbstractSocket::AddressInUseError:
        number = wsa::AddressInUse;
        break;
    case QAbstractSocket::SocketAddressNotAvailableError:
        number = wsa::AddressNotAvailable;
        break;
    case QAbstractSocket::SocketAccessError:
        // A port below 1024 for an ordinary user.
        number = wsa::AccessDenied;
        break;
    case QAbstractSocket::SocketResourceError:
        number = wsa::NoBufferSpace;
        break;
    case QAbstractSocket::UnsupportedSocketOperationError:
        number = wsa::OperationNotSupported;
        break;
    case QAbstractSocket::NetworkError:
        number = wsa::NetworkSubsystemFailed;
        break;
    default:
        number = wsa::InvalidArgument;
        break;
    }
    return common::Error(number,
                         socket.errorString() + u" (Qt "_s +
                             QString::number(static_cast<int>(socket.error())) + u')',
                         u"SocketUDP"_s);
}

// A dotted IPv4 address of four numbers 0 to 255, and nothing else (Qt reads shorter forms and
// binds a text it cannot read to every local address).
std::optional<QHostAddress> ipv4Address(const QString& text) {
    static const QRegularExpression pattern(u"^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"_s);
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    for (const QString& octet : text.split(u'.')) {
        if (octet.toInt() > 255) {
            return std::nullopt;
        }
    }
    return QHostAddress(text);
}

// A whole port number 0 to 65535 (a 16-bit cast would wrap 70000 to 4464).
std::optional<quint16> portUDP(const QString& text) {
    static const QRegularExpression pattern(u"^\\d{1,5}$"_s);
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch() || t.toInt() > 65535) {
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
                                                 : ipv4Address(address.trimmed());
    if (!host) {
        return common::Error(wsa::AddressNotAvailable, u"Address not available"_s, u"SocketUDP"_s);
    }
    if (!socket.bind(*host, *portNumber, QAbstractSocket::DontShareAddress)) {
        common::Error failure = socketError(socket);
        socket.close();
        return failure;
    }
    return {};
}

} // namespace

QString FrmSetupPublishing::LibSockectErr(int32_t number) {
    for (const SocketErrorName& e : kSocketErrorNames) {
        if (e.number == number) {
            return QString::fromUtf16(e.name);
        }
    }
    return QString();
}

void FrmSetupPublishing::InitUDP() {
    common::ErrorScope scope(u"FrmSetup:InitUDP"_s);
    scope.step([&] { readAllowedSenders(); });
    scope.step([&] {
        TexteComputerName->setText(Lib_Main::ComputerName());
        TexteAdresseIP->setText(QString());
        common::logControls().TexteAdresseIP.clear();
    });
    if (!Lib_Main::InitWinsock()) {
        return;
    }
    scope.step([&] {
        const QString address = platform::win::localIPv4Address();
        if (address.isEmpty()) {
            return;
        }
        TexteAdresseIP->setText(address);
        common::logControls().TexteAdresseIP = address;
        for (std::size_t i = 0; i < kNbUdp; ++i) {
            const QString text = TexteUDPIPSource[i]->Text();
            if (text.trimmed().isEmpty() || text == kAnyAddress) {
                TexteUDPIPSource[i]->setText(address);
                m_replacedAddresses[i] = ReplacedAddress{.original = text, .shown = address};
            }
        }
    });
    (void)Lib_Main::CloseWinsock();
}

QString FrmSetupPublishing::addressToSave(int index, const QString& text) const {
    const std::optional<ReplacedAddress>& r =
        m_replacedAddresses.at(static_cast<std::size_t>(index));
    return r && r->shown == text ? r->original : text;
}

void FrmSetupPublishing::CheckUDPInActif_Click(int16_t Index) {
    common::ErrorScope scope(u"FrmSetup:CheckUDPInActif_Click"_s);
    scope.step([&] {
        const auto i = static_cast<std::size_t>(Index);
        QUdpSocket* socket = SocketUDP.at(i);
        socket->close();
        dropReadDatagrams(Index);
        const bool active = CheckUDPInActif.at(i)->Value() == 1;
        if (active) {
            readAllowedSenders();
            wireListener(Index);
            bindListener(Index);
        }
        // A failed bind leaves the boxes disabled as after a bind.
        TexteUDPIPSource.at(i)->setEnabled(!active);
        TexteUDPPortSource.at(i)->setEnabled(!active);
    });
    if (!Lib_Public::PbBSetupChargement) {
        Lib_Public::PbBSetupModifGeneral = true;
    }
}

void FrmSetupPublishing::bindListener(int16_t Index) {
    const auto i = static_cast<std::size_t>(Index);
    const QString address = TexteUDPIPSource.at(i)->Text();
    const QString port = TexteUDPPortSource.at(i)->Text();
    m_callerHandlesErrors[i] = true;
    const platform::Result<void> bound = bindSocket(*SocketUDP[i], address, port);
    m_callerHandlesErrors[i] = false;
    if (bound) {
        return;
    }
    const QString name = LibSockectErr(bound.error().number());
    if (!name.isEmpty()) {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"Err: "_s + name + u": "_s + address + u":"_s + port + u" |Idx: "_s +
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

// The arrival half: datagrams read into the request labels, socket errors, the senders heard.

namespace {

// A read of this size takes any datagram whole (an IPv4 datagram carries at most 65,507 bytes).
constexpr qint64 kLargestDatagram = 65536;
// Reads in one turn of the socket's readyRead; a read that stops there still re-arms the socket.
constexpr int kReadsPerTurn = 1000;
// A read that keeps failing would otherwise spin while the socket says a datagram waits.
constexpr int kFailedReadsPerTurn = 16;
// Datagrams read but not handled yet, per listener: beyond this, a datagram is dropped as the
// system drops one that comes to a full socket buffer, so a flood cannot take the memory.
constexpr qint64 kWaitingBytesLimit = 8 * 1024 * 1024;
// Bytes a waiting datagram costs besides its data.
constexpr qint64 kWaitingDatagramCost = 128;
// Handling gives the event loop its turn this often, so the window draws during a flood.
constexpr qint64 kHandlingTurnMs = 20;

} // namespace

void FrmSetupPublishing::wireListener(int16_t Index) {
    const auto i = static_cast<std::size_t>(Index);
    if (m_listenerWired.at(i)) {
        return;
    }
    m_listenerWired[i] = true;
    QUdpSocket* socket = SocketUDP.at(i);
    QObject::connect(socket, &QUdpSocket::readyRead, socket, [this, Index, socket] {
        SocketUDP_DataArrival(Index, static_cast<int32_t>(socket->pendingDatagramSize()));
    });
    QObject::connect(socket, &QUdpSocket::errorOccurred, socket,
                     [this, Index, socket](QAbstractSocket::SocketError) {
                         if (m_callerHandlesErrors.at(static_cast<std::size_t>(Index))) {
                             return;
                         }
                         const common::Error e = socketError(*socket);
                         SocketUDP_Error(Index, e.number(), e.description(), e.source());
                     });
}

void FrmSetupPublishing::readAllowedSenders() {
    if (m_allowedSenders) {
        return;
    }
    const QString text = Lib_Main::LectureIni(Lib_Public::NomFichierSettings(QString(), u".Ini"_s),
                                              u"UDP_IN"_s, u"ExpediteursAutorises"_s, QString());
    m_allowedSenders = publishing::AllowedSenders::fromText(text);
    for (const QString& entry : m_allowedSenders->skippedEntries()) {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"UDP: ExpediteursAutorises: entry skipped: "_s +
                                 publishing::logSafeText(entry),
                             false, true);
    }
    m_interfaces = platform::win::interfaceAddresses();
}

bool FrmSetupPublishing::senderAllowed(int16_t Index, const QString& sender, uint32_t address) {
    readAllowedSenders();
    if (m_allowedSenders->allows(address, m_interfaces)) {
        return true;
    }
    // An interface may have come up since the list was read.
    if (m_allowedSenders->machineDefault()) {
        m_interfaces = platform::win::interfaceAddresses();
        if (m_allowedSenders->allows(address, m_interfaces)) {
            return true;
        }
    }
    const std::optional<publishing::RefusalNote> note =
        m_refusals.at(static_cast<std::size_t>(Index))
            .refused(platform::win::clock::uptimeMilliseconds());
    if (note) {
        QString line = u"UDP: Index: "_s + QString::number(Index) + u" <From: "_s + sender +
                       u"> Refused: sender not allowed"_s;
        if (note->notLogged > 0) {
            line += u" (+"_s + QString::number(note->notLogged) + u" not logged)"_s;
        }
        Lib_Public::TraceLog(-1, -1, -1, line, note->incident, true);
    }
    return false;
}

// Qt 6.4 marks a socket as read from when it raises readyRead and watches it again only after a
// read: a readyRead answered without any read (the queue emptied by someone else meanwhile)
// leaves the socket unwatched for good, and so does one that processes events after its last
// read. So this handler only reads, always at least once, and leaves the handling (which may
// process events) to handleReadDatagrams from the event loop.
void FrmSetupPublishing::SocketUDP_DataArrival(int16_t Index, int32_t bytesTotal) {
    (void)bytesTotal;
    common::ErrorScope scope(u"FrmSetup:SocketUDP_DataArrival"_s);
    const auto i = static_cast<std::size_t>(Index);
    QUdpSocket* socket = SocketUDP.at(i);
    int failed = 0;
    for (int n = 0; n < kReadsPerTurn; ++n) {
        // -1 when nothing waits: the read is made all the same, and takes whole a datagram that
        // came meanwhile.
        const qint64 size = socket->pendingDatagramSize();
        m_callerHandlesErrors[i] = true;
        QNetworkDatagram datagram = socket->receiveDatagram(size >= 0 ? size : kLargestDatagram);
        m_callerHandlesErrors[i] = false;
        if (!datagram.isValid()) {
            if (!socket->hasPendingDatagrams() || ++failed == kFailedReadsPerTurn) {
                break;
            }
            continue;
        }
        scope.step([&] { keepReadDatagram(Index, std::move(datagram)); });
    }
    if (!m_readDatagrams.at(i).empty() && !m_handlingPosted.at(i)) {
        m_handlingPosted[i] = true;
        QTimer::singleShot(0, socket, [this, Index] { handleReadDatagrams(Index); });
    }
}

void FrmSetupPublishing::keepReadDatagram(int16_t Index, QNetworkDatagram&& datagram) {
    const auto i = static_cast<std::size_t>(Index);
    bool ipv4 = false;
    const uint32_t address = datagram.senderAddress().toIPv4Address(&ipv4);
    if (!ipv4 || !senderAllowed(Index, QHostAddress(address).toString(), address)) {
        return;
    }
    const qint64 cost = datagram.data().size() + kWaitingDatagramCost;
    if (m_readBytes.at(i) + cost > kWaitingBytesLimit) {
        return;
    }
    m_readBytes[i] += cost;
    m_readDatagrams[i].push_back(std::move(datagram));
}

void FrmSetupPublishing::handleReadDatagrams(int16_t Index) {
    const auto i = static_cast<std::size_t>(Index);
    m_handlingPosted[i] = false;
    // Called again from an event loop that the handling runs: the outer call goes on.
    if (m_handling.at(i)) {
        return;
    }
    m_handling[i] = true;
    // The window (and this object) may go while a request's label change processes events.
    const QPointer<QUdpSocket> alive = SocketUDP.at(i);
    QElapsedTimer turn;
    turn.start();
    while (!m_readDatagrams[i].empty()) {
        if (turn.elapsed() >= kHandlingTurnMs) {
            m_handlingPosted[i] = true;
            QTimer::singleShot(0, alive, [this, Index] { handleReadDatagrams(Index); });
            break;
        }
        const QNetworkDatagram datagram = std::move(m_readDatagrams[i].front());
        m_readDatagrams[i].pop_front();
        m_readBytes[i] -= datagram.data().size() + kWaitingDatagramCost;
        handleDatagram(Index, datagram);
        if (alive.isNull()) {
            return;
        }
    }
    m_handling[i] = false;
}

void FrmSetupPublishing::handleDatagram(int16_t Index, const QNetworkDatagram& datagram) {
    common::ErrorScope scope(u"FrmSetup:SocketUDP_DataArrival"_s);
    const auto i = static_cast<std::size_t>(Index);
    const QString text = platform::win::fromAnsi(datagram.data());
    if (common::trimBlanks(text).isEmpty()) {
        return;
    }
    const QString sender = QHostAddress(datagram.senderAddress().toIPv4Address()).toString();
    scope.step([&] { TexteUDPDonneeRecues.at(i)->setText(text); });
    scope.step([&] {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"UDP: Index: "_s + QString::number(Index) + u" <From: "_s + sender +
                                 u">"_s + publishing::loggedText(text),
                             false, true);
    });
    scope.step([&] {
        HiddenLabel* label = LabelDataArrivalUDP.at(i);
        // The label keeps the text of a request that waits its turn: the same text again (the
        // on-air system's one INI file rewritten for the next track) is a new request all the
        // same. While its request runs, the same text stays no change.
        if (!PvBUDPEnCours.at(i) && label->Caption() == text) {
            label->restoreCaption(QString());
        }
        label->setCaption(text);
    });
}

void FrmSetupPublishing::dropReadDatagrams(int16_t Index) {
    const auto i = static_cast<std::size_t>(Index);
    m_readDatagrams.at(i).clear();
    m_readBytes.at(i) = 0;
}

void FrmSetupPublishing::SocketUDP_Error(int16_t Index, int32_t Number, const QString& Description,
                                         const QString& Source) {
    common::ErrorScope scope(u"FrmSetup:SocketUDP_Error"_s);
    scope.step([&] {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"Err: SocketUDP # "_s + QString::number(Index) + u": Err: "_s +
                                 QString::number(Number) + u" "_s + Description + u" Source: "_s +
                                 Source,
                             false, true);
    });
    scope.step([&] { SocketUDP.at(static_cast<std::size_t>(Index))->close(); });
    // What was read before the error goes with the listener.
    dropReadDatagrams(Index);
}
