/*
 * Keeps registry values as text lines in INI files. The root handle picks the file, the key path
 * becomes a section and the value name a key in it, while encode and decode turn typed bytes into
 * text and back. Reads go from rootFile through profile::load to decode; writes go through
 * changeRoot, which leaves locking and saving to profile::update. No state is held here.
 */
#include "platform/win/registry.h"

#include <QFileInfo>
#include <QtEndian>
#include <array>
#include <functional>
#include <optional>

#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/site_group.h"

namespace platform::win::registry {
namespace {

struct RootName {
    uint32_t root;
    const char16_t* name;
};

constexpr std::array<RootName, 5> kRoots = {{
    {0x80000000u, u"HKEY_CLASSES_ROOT"},
    {0x80000001u, u"HKEY_CURRENT_USER"},
    {0x80000002u, u"HKEY_LOCAL_MACHINE"},
    {0x80000003u, u"HKEY_USERS"},
    {0x80000005u, u"HKEY_CURRENT_CONFIG"},
}};

struct TypeName {
    int32_t type;
    QLatin1StringView prefix;
};

// encode spells these prefixes itself, so a change here must be made there too, or stored values
// no longer read back.
constexpr std::array<TypeName, 3> kTypes = {{
    {kRegSz, QLatin1StringView("sz:")},
    {kRegExpandSz, QLatin1StringView("expand_sz:")},
    {kRegDword, QLatin1StringView("dword:")},
}};

QString sectionOf(const QString& keyPath) {
    QString path = keyPath.trimmed();
    while (path.startsWith(u'\\')) {
        path.remove(0, 1);
    }
    while (path.endsWith(u'\\')) {
        path.chop(1);
    }
    return path;
}

QString entryName(const QString& name) {
    return name.isEmpty() ? QStringLiteral("@") : name;
}

// Refuses names an INI line could not give back: "=" would end the name early, a leading "[" or
// ";" would read as a header or comment, and outer blanks would be lost. "@" already stands for
// the default value, which such a name would overwrite.
bool isStorableName(const QString& name) {
    return name != u'@' && !name.contains(u'=') && !name.contains(u'\r') && !name.contains(u'\n') &&
           !name.startsWith(u'[') && !name.startsWith(u';') && name.trimmed() == name;
}

QString quoted(const QByteArray& text) {
    return u'"' + fromAnsi(text) + u'"';
}

QString encode(const RegValue& value) {
    if (value.type == kRegSz || value.type == kRegExpandSz) {
        const QString prefix =
            value.type == kRegSz ? QStringLiteral("sz:") : QStringLiteral("expand_sz:");
        // A bare prefix means no data at all; a text of only its terminating zero becomes sz:""
        // instead, so the two stay apart.
        if (value.data.isEmpty()) {
            return prefix;
        }
        QByteArray text = value.data;
        if (text.endsWith('\0')) {
            text.chop(1);
        }
        return prefix + quoted(text);
    }
    // A size other than 0 or 4 falls to the hex form below, which keeps its bytes: 01 00 becomes
    // hex(4):01,00.
    if (value.type == kRegDword && (value.data.isEmpty() || value.data.size() == 4)) {
        if (value.data.isEmpty()) {
            return QStringLiteral("dword:");
        }
        const auto n = qFromLittleEndian<uint32_t>(value.data.constData());
        return QStringLiteral("dword:%1").arg(n, 8, 16, QChar(u'0'));
    }
    QStringList bytes;
    for (char c : value.data) {
        // char may be signed: without the step through uint8_t, byte ff would widen to ffffffff.
        bytes << QStringLiteral("%1").arg(static_cast<uint>(static_cast<uint8_t>(c)), 2, 16,
                                          QChar(u'0'));
    }
    return QStringLiteral("hex(%1):").arg(value.type) + bytes.join(u',');
}

std::optional<RegValue> decode(const QString& stored) {
    for (const TypeName& t : kTypes) {
        if (!stored.startsWith(t.prefix, Qt::CaseInsensitive)) {
            continue;
        }
        const QString data = stored.mid(t.prefix.size()).trimmed();
        RegValue value{.type = t.type, .data = {}};
        if (data.isEmpty()) {
            return value;
        }
        if (t.type == kRegDword) {
            bool ok = false;
            const uint32_t n = data.toUInt(&ok, 16);
            if (!ok) {
                return std::nullopt;
            }
            value.data.resize(sizeof n);
            qToLittleEndian(n, value.data.data());
            return value;
        }
        QString text = data;
        // The data was trimmed before the quotes go, so blanks inside them survive.
        if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
            text = text.mid(1, text.size() - 2);
        }
        // Puts back the zero that encode dropped; a text stored without one gains it here.
        value.data = toAnsi(text) + '\0';
        return value;
    }
    if (stored.startsWith(QLatin1StringView("hex("), Qt::CaseInsensitive)) {
        const qsizetype close = stored.indexOf(QLatin1StringView("):"));
        bool ok = false;
        // The type is decimal, as encode writes it. For hex(3):0a close is 5 and one digit is
        // read; with no "):" or an empty type, ok stays false and the text is refused.
        const int type = close > 4 ? stored.mid(4, close - 4).toInt(&ok) : 0;
        if (!ok) {
            return std::nullopt;
        }
        RegValue value{.type = type, .data = {}};
        const QStringList bytes = stored.mid(close + 2).split(u',', Qt::SkipEmptyParts);
        for (const QString& b : bytes) {
            value.data.append(static_cast<char>(b.trimmed().toUInt(&ok, 16)));
            if (!ok) {
                return std::nullopt;
            }
        }
        return value;
    }
    return std::nullopt;
}

// Changes the root's file; the store's folder is made on first use, for the site's group.
int32_t changeRoot(const QString& file, const std::function<void(profile::IniDocument&)>& change) {
    // The result can be dropped: if the folder is still missing, update fails and the caller gets
    // kErrorAccessDenied, the one code for all failures here.
    static_cast<void>(makeSiteFolders(QFileInfo(file).absolutePath()));
    return profile::update(file, change) ? kErrorSuccess : kErrorAccessDenied;
}

} // namespace

QString rootFile(int32_t root) {
    for (const RootName& r : kRoots) {
        if (static_cast<uint32_t>(root) == r.root) {
            return toNativePath(QStringLiteral("C:\\Windows\\Registry\\") +
                                QString::fromUtf16(r.name) + QStringLiteral(".ini"));
        }
    }
    return {};
}

int32_t createKey(int32_t root, const QString& keyPath) {
    const QString file = rootFile(root);
    if (file.isEmpty()) {
        return kErrorInvalidHandle;
    }
    const QString section = sectionOf(keyPath);
    // Opening a key that exists thus rewrites no file. Should another process add it after this
    // check, ensureSection finds it under the lock and adds nothing.
    if (const std::optional<profile::IniDocument> existing = profile::load(file);
        existing && existing->hasSection(section)) {
        return kErrorSuccess;
    }
    return changeRoot(file,
                      [&](profile::IniDocument& document) { document.ensureSection(section); });
}

bool keyExists(int32_t root, const QString& keyPath) {
    const QString file = rootFile(root);
    if (file.isEmpty()) {
        return false;
    }
    const std::optional<profile::IniDocument> document = profile::load(file);
    return document && document->hasSection(sectionOf(keyPath));
}

int32_t queryValue(int32_t root, const QString& keyPath, const QString& name, RegValue& value) {
    const QString file = rootFile(root);
    if (file.isEmpty()) {
        return kErrorInvalidHandle;
    }
    const std::optional<profile::IniDocument> document = profile::load(file);
    if (!document) {
        return kErrorFileNotFound;
    }
    const std::optional<QString> stored = document->rawValue(sectionOf(keyPath), entryName(name));
    if (!stored) {
        return kErrorFileNotFound;
    }
    // Text that does not decode counts as a missing value; the caller's value is assigned only on
    // success.
    const std::optional<RegValue> decoded = decode(*stored);
    if (!decoded) {
        return kErrorFileNotFound;
    }
    value = *decoded;
    return kErrorSuccess;
}

int32_t setValue(int32_t root, const QString& keyPath, const QString& name, const RegValue& value) {
    const QString file = rootFile(root);
    if (file.isEmpty()) {
        return kErrorInvalidHandle;
    }
    // Checked before changeRoot, so a refused name leaves folder and file untouched.
    if (!name.isEmpty() && !isStorableName(name)) {
        return kErrorInvalidParameter;
    }
    return changeRoot(file, [&](profile::IniDocument& document) {
        document.setValue(sectionOf(keyPath), entryName(name), encode(value));
    });
}

} // namespace platform::win::registry
