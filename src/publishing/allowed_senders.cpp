/*
 * Turns a list of senders into IPv4 ranges and tests sender addresses against them. Parsing
 * settles whether the list means any sender, this machine or the ranges it names, and the later
 * test follows that choice. The machine's ranges are built from the interfaces given to each test,
 * so a changed address counts without parsing the list again. Addresses are numbers with the first
 * octet in the highest byte, which lets a prefix become a simple bit mask.
 */
#include "publishing/allowed_senders.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

constexpr int kAddressBits = 32;
constexpr int kMaxOctet = 255;
const SenderRange kLoopback{.network = 0x7F000000U, .prefixLength = 8};

// A prefix of 24 gives 0xFFFFFF00. Zero is handled apart because shifting a 32-bit value by 32 is
// undefined; its empty mask matches every address.
uint32_t maskOf(int prefixLength) {
    return prefixLength <= 0 ? 0U : ~0U << (kAddressBits - prefixLength);
}

} // namespace

std::optional<uint32_t> ipv4Number(const QString& text) {
    static const QRegularExpression pattern(
        u"^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int octet = m.captured(i).toInt();
        if (octet > kMaxOctet) {
            return std::nullopt;
        }
        value = (value << 8) | static_cast<uint32_t>(octet);
    }
    return value;
}

std::optional<SenderRange> parseSenderRange(const QString& entry) {
    const QString e = entry.trimmed();
    const qsizetype slash = e.indexOf(u'/');
    const std::optional<uint32_t> address = ipv4Number(slash < 0 ? e : e.left(slash));
    if (!address) {
        return std::nullopt;
    }
    int prefix = kAddressBits;
    if (slash >= 0) {
        static const QRegularExpression digits(u"^\\d{1,2}$"_s);
        const QString bits = e.mid(slash + 1);
        if (!digits.match(bits).hasMatch() || bits.toInt() > kAddressBits) {
            return std::nullopt;
        }
        prefix = bits.toInt();
    }
    return SenderRange{.network = *address & maskOf(prefix), .prefixLength = prefix};
}

bool inRange(uint32_t address, const SenderRange& range) {
    const uint32_t mask = maskOf(range.prefixLength);
    return (address & mask) == (range.network & mask);
}

std::vector<SenderRange> machineRanges(const QList<platform::win::InterfaceAddress>& interfaces) {
    std::vector<SenderRange> ranges{kLoopback};
    for (const platform::win::InterfaceAddress& a : interfaces) {
        const std::optional<uint32_t> address = a.ipv4 ? ipv4Number(a.address) : std::nullopt;
        if (!address) {
            continue;
        }
        // The address itself is kept even when the interface is down; its subnet needs an
        // interface that is up and a prefix that maskOf can shift by.
        ranges.push_back({.network = *address, .prefixLength = kAddressBits});
        if (a.up && a.prefixLength >= 0 && a.prefixLength <= kAddressBits) {
            ranges.push_back(
                {.network = *address & maskOf(a.prefixLength), .prefixLength = a.prefixLength});
        }
    }
    return ranges;
}

AllowedSenders AllowedSenders::fromText(const QString& text) {
    AllowedSenders s;
    if (text.trimmed().isEmpty()) {
        return s;
    }
    // From here the machine's ranges no longer apply: a list such as ";" or one with only
    // unreadable entries allows nobody.
    s.m_machineDefault = false;
    for (const QString& entry : text.split(u';')) {
        const QString e = entry.trimmed();
        if (e.isEmpty()) {
            continue;
        }
        if (e == u"*"_s) {
            s.m_any = true;
            continue;
        }
        if (const std::optional<SenderRange> r = parseSenderRange(e)) {
            s.m_ranges.push_back(*r);
        } else {
            s.m_skipped << e;
        }
    }
    return s;
}

bool AllowedSenders::allows(uint32_t sender,
                            const QList<platform::win::InterfaceAddress>& interfaces) const {
    if (m_any) {
        return true;
    }
    const std::vector<SenderRange> ranges = m_machineDefault ? machineRanges(interfaces) : m_ranges;
    for (const SenderRange& r : ranges) {
        if (inRange(sender, r)) {
            return true;
        }
    }
    return false;
}

} // namespace publishing
