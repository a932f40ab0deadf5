#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/network.h"

namespace publishing {

// An IPv4 address range: the first `prefixLength` bits of `network`.
struct SenderRange {
    uint32_t network = 0;
    int prefixLength = 32;
    bool operator==(const SenderRange&) const = default;
};

// "192.168.10.7" (one address) or "192.168.10.0/24"; nothing for any other text.
[[nodiscard]] std::optional<SenderRange> parseSenderRange(const QString& entry);
[[nodiscard]] bool inRange(uint32_t address, const SenderRange& range);
// A dotted IPv4 text as a number; nothing for any other text.
[[nodiscard]] std::optional<uint32_t> ipv4Number(const QString& text);

// Whom the listeners hear: the senders a list of addresses and ranges names ("a;b/24"), any
// sender ("*"), or, for a blank list, this machine: its addresses, 127.0.0.0/8 and the subnets of
// its interfaces that are up. The list keeps out other machines' mistakes, not a forged sender.
class AllowedSenders {
public:
    static AllowedSenders fromText(const QString& text);

    [[nodiscard]] bool allows(uint32_t sender,
                              const QList<platform::win::InterfaceAddress>& interfaces) const;
    // The entries that did not read and were skipped, as written.
    const QStringList& skippedEntries() const { return m_skipped; }
    bool machineDefault() const { return m_machineDefault; }

private:
    bool m_any = false;
    bool m_machineDefault = true;
    std::vector<SenderRange> m_ranges;
    QStringList m_skipped;
};

// The ranges of the blank list, from the machine's interfaces.
[[nodiscard]] std::vector<SenderRange>
machineRanges(const QList<platform::win::InterfaceAddress>& interfaces);

} // namespace publishing
