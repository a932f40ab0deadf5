/*
 * Reads and writes keys of settings files and values of the registry, and clears file attributes.
 * The two settings-file writers check their arguments, then hand the save as a callable to one
 * shared retry routine, which relies on RemoveFlag before its last attempt. The two registry
 * functions follow the same road: settle the root, go through createKey, then read or write the
 * value as raw bytes that both lay out alike.
 */
#include "common/lib_main_ini.h"

#include <QtEndian>
#include <functional>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_settings.h"
#include "common/numbers.h"
#include "common/refused_writes.h"
#include "common/vb_text.h"
#include "platform/win/ansi.h"
#include "platform/win/file_system.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/site_group.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {
namespace {

namespace reg = platform::win::registry;

// The root that root 0 stands for: by platform, nothing on an unknown one.
std::optional<int32_t> effectiveRoot(int32_t racine) {
    // The predefined roots are negative as int32_t (0x80000001 is -2147483647), so the test is
    // against 0 and not for a positive number.
    if (racine != 0) {
        return racine;
    }
    switch (Lib_Public::PbTVersionOS.dwPlatformId) {
    case 1:
        return HKEY_LOCAL_MACHINE;
    case 2:
        return HKEY_CURRENT_USER;
    default:
        return std::nullopt;
    }
}

} // namespace

QString LectureIni(const QString& file, const QString& section, const QString& key,
                   const QString& fallback) {
    common::ErrorScope scope(u"Lib_Main:LectureIni"_s);
    return scope.step(
        [&] {
            if (!Lib_Public::NomFichierCorrect(file)) {
                return fallback;
            }
            return platform::win::profile::readString(file, section, key, fallback);
        },
        fallback);
}

namespace {

using platform::win::profile::Written;

// A write that fails is tried again once the file's folder exists, then once its read-only
// attribute is cleared; one that still fails is said once. A refusal for want of rights has no
// read-only attribute to clear: the folder or the file is closed to this user.
bool writeWithRetries(const QString& file, const std::function<Written()>& write) {
    Written written = write();
    if (written) {
        return true;
    }
    const qsizetype slash = file.lastIndexOf(u'\\');
    if (slash >= 0) {
        CheckAndCreateFolder(file.left(slash + 1), true);
        written = write();
        if (written) {
            return true;
        }
    }
    // Attributes that cannot be read count as 0, so the error number of the latest attempt alone
    // decides whether to try again.
    const bool readOnly = (platform::win::fs::attributes(file).value_or(0) &
                           platform::win::fs::kAttributeReadOnly) != 0;
    if (readOnly || !platform::win::isRightsRefusal(written.errorNumber)) {
        RemoveFlag(file, 1);
        written = write();
        if (written) {
            return true;
        }
    }
    common::sayFileNotWritten(file, written.errorNumber);
    return false;
}

} // namespace

bool EcritureIni(const QString& file, const QString& section, const QString& key,
                 const QString& valueText) {
    common::ErrorScope scope(u"Lib_Main:EcritureIni"_s);
    return scope.step(
        [&] {
            // Blank names are refused before the file is touched, so they cause no retry, no
            // folder and no message.
            if (common::trimBlanks(section).isEmpty() || common::trimBlanks(key).isEmpty() ||
                !Lib_Public::NomFichierCorrect(file)) {
                return false;
            }
            return writeWithRetries(file, [&] {
                return platform::win::profile::writeString(file, section, key, valueText);
            });
        },
        false);
}

bool writeIniKeys(const QString& file, const QString& section,
                  const std::vector<platform::win::profile::ProfileEntry>& keys) {
    common::ErrorScope scope(u"Lib_Main:EcritureIni"_s);
    return scope.step(
        [&] {
            if (common::trimBlanks(section).isEmpty() || !Lib_Public::NomFichierCorrect(file)) {
                return false;
            }
            // The whole set of keys is one callable, so a retry repeats all of them.
            return writeWithRetries(
                file, [&] { return platform::win::profile::writeStrings(file, section, keys); });
        },
        false);
}

int32_t GetRegValue(int32_t racine, const QString& key, const QString& valueName,
                    QString& valueText) {
    common::ErrorScope scope(u"Lib_Main:GetRegValue"_s);
    int32_t result = 0;
    // Cleared before any check, so a failed read cannot leave the caller with the text of an
    // earlier one.
    valueText.clear();
    scope.step([&] {
        if (key.isEmpty()) {
            result = kRegMissingPath;
            return;
        }
        const std::optional<int32_t> root = effectiveRoot(racine);
        if (!root) {
            return;
        }
        result = reg::createKey(*root, key);
        if (result != 0) {
            return;
        }
        reg::RegValue value;
        // A value that cannot be read, or has fewer than two bytes, leaves the result at 0 with an
        // empty text.
        if (reg::queryValue(*root, key, valueName, value) != 0 || value.data.size() < 2) {
            return;
        }
        switch (value.type) {
        case reg::kRegSz:
        case reg::kRegExpandSz: {
            QByteArray text = value.data;
            // Drops the terminator that SetRegValue appends: the four bytes of "abc" and its zero
            // become three. Data without a zero byte is kept whole.
            if (text.contains('\0')) {
                text.truncate(text.size() - 1);
            }
            valueText = platform::win::fromAnsi(text);
            break;
        }
        case reg::kRegDword: {
            // Two or three bytes are filled up with zero high bytes, so 01 02 reads as 513. The
            // number is signed: four FF bytes give "-1".
            QByteArray bytes = value.data.left(4);
            bytes.append(QByteArray(4 - bytes.size(), '\0'));
            valueText = QString::number(qFromLittleEndian<int32_t>(bytes.constData()));
            break;
        }
        default:
            result = kRegMoreData;
            break;
        }
    });
    return result;
}

int32_t SetRegValue(int32_t racine, const QString& key, const QString& valueName,
                    const QString& valueText, int32_t valueType) {
    common::ErrorScope scope(u"Lib_Main:SetRegValue"_s);
    int32_t result = 0;
    scope.step([&] {
        // Unlike GetRegValue, an empty value name is refused here, so the key's default value
        // cannot be written this way.
        if (key.isEmpty() || valueName.isEmpty()) {
            result = kRegMissingPath;
            return;
        }
        const std::optional<int32_t> root = effectiveRoot(racine);
        if (!root) {
            result = reg::kErrorInvalidHandle;
            return;
        }
        result = reg::createKey(*root, key);
        if (result != 0) {
            return;
        }
        reg::RegValue value;
        if (valueType == REG_DWORD) {
            value.type = reg::kRegDword;
            if (!valueText.isEmpty()) {
                // A number beyond 32 bits is not written, and the caller must not read success.
                result = reg::kErrorInvalidParameter;
                // The cast keeps the bit pattern of a negative number: "-1" is stored as four FF
                // bytes, which GetRegValue turns back into "-1".
                const auto u =
                    static_cast<uint32_t>(common::toInt32(common::leadingNumber(valueText)));
                value.data.resize(sizeof u);
                qToLittleEndian(u, value.data.data());
            }
        } else {
            value.type = reg::kRegSz;
            // An empty text stores no bytes for either type, and GetRegValue reads that back as an
            // empty text.
            if (!valueText.isEmpty()) {
                value.data = platform::win::toAnsi(valueText) + '\0';
            }
        }
        result = reg::setValue(*root, key, valueName, value);
    });
    return result;
}

void RemoveFlag(const QString& path, int32_t mask) {
    common::ErrorScope scope(u"Lib_Main:RemoveFlag"_s);
    scope.step([&] {
        if (path.trimmed().isEmpty()) {
            return;
        }
        const std::optional<uint32_t> attributes = platform::win::fs::attributes(path);
        if (!attributes) {
            common::raise(common::err::FileNotFound);
        }
        const uint32_t a = *attributes;
        uint32_t retire = 0;
        // Only bits both set and asked for are added up, so the subtraction below cannot borrow:
        // attributes 35 with mask 3 retire 3 and leave 32. Mask bits above 64 have no effect.
        for (uint32_t bit : {64u, 32u, 16u, 8u, 4u, 2u, 1u}) {
            if ((a & bit) != 0 && (static_cast<uint32_t>(mask) & bit) != 0) {
                retire += bit;
            }
        }
        if (retire != 0 && a != 0 && !platform::win::fs::setAttributes(path, a - retire)) {
            common::raise(common::err::PermissionDenied);
        }
    });
}

bool uncSwitchOn(const QString& file, const QString& key, const QString& suffix) {
    // The comparison is case-sensitive, and a missing file, section or key counts as off. With
    // suffix "2" the section is [UNC_Actif2].
    return LectureIni(file, u"UNC_Actif"_s + suffix, key, u"0FF"_s) == u"ON"_s;
}

} // namespace Lib_Main
