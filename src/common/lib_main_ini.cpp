#include "common/lib_main_ini.h"

#include <QtEndian>
#include <functional>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_settings.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "platform/win/ansi.h"
#include "platform/win/file_system.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {
namespace {

namespace reg = platform::win::registry;

// The root that root 0 stands for: by platform, nothing on an unknown one.
std::optional<int32_t> effectiveRoot(int32_t racine) {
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

QString LectureIni(const QString& fichier, const QString& section, const QString& cle,
                   const QString& defaut) {
    common::ErrorScope scope(u"Lib_Main:LectureIni"_s);
    return scope.step(
        [&] {
            if (!Lib_Public::NomFichierCorrect(fichier)) {
                return defaut;
            }
            return platform::win::profile::readString(fichier, section, cle, defaut);
        },
        defaut);
}

namespace {

// A write that fails is tried again once the file's folder exists, then once its read-only
// attribute is cleared.
bool writeWithRetries(const QString& fichier, const std::function<bool()>& write) {
    if (write()) {
        return true;
    }
    const qsizetype slash = fichier.lastIndexOf(u'\\');
    if (slash >= 0) {
        CheckAndCreateFolder(fichier.left(slash + 1), true);
        if (write()) {
            return true;
        }
    }
    RemoveFlag(fichier, 1);
    return write();
}

} // namespace

bool EcritureIni(const QString& fichier, const QString& section, const QString& cle,
                 const QString& valeur) {
    common::ErrorScope scope(u"Lib_Main:EcritureIni"_s);
    return scope.step(
        [&] {
            if (common::trimBlanks(section).isEmpty() || common::trimBlanks(cle).isEmpty() ||
                !Lib_Public::NomFichierCorrect(fichier)) {
                return false;
            }
            return writeWithRetries(fichier, [&] {
                return platform::win::profile::writeString(fichier, section, cle, valeur);
            });
        },
        false);
}

bool writeIniKeys(const QString& fichier, const QString& section,
                  const std::vector<platform::win::profile::ProfileEntry>& cles) {
    common::ErrorScope scope(u"Lib_Main:EcritureIni"_s);
    return scope.step(
        [&] {
            if (common::trimBlanks(section).isEmpty() || !Lib_Public::NomFichierCorrect(fichier)) {
                return false;
            }
            return writeWithRetries(fichier, [&] {
                return platform::win::profile::writeStrings(fichier, section, cles);
            });
        },
        false);
}

int32_t GetRegValue(int32_t racine, const QString& cle, const QString& nomValeur, QString& valeur) {
    common::ErrorScope scope(u"Lib_Main:GetRegValue"_s);
    int32_t resultat = 0;
    valeur.clear();
    scope.step([&] {
        if (cle.isEmpty()) {
            resultat = kRegMissingPath;
            return;
        }
        const std::optional<int32_t> root = effectiveRoot(racine);
        if (!root) {
            return;
        }
        resultat = reg::createKey(*root, cle);
        if (resultat != 0) {
            return;
        }
        reg::RegValue value;
        if (reg::queryValue(*root, cle, nomValeur, value) != 0 || value.data.size() < 2) {
            return;
        }
        switch (value.type) {
        case reg::kRegSz:
        case reg::kRegExpandSz: {
            QByteArray text = value.data;
            if (text.contains('\0')) {
                text.truncate(text.size() - 1);
            }
            valeur = platform::win::fromAnsi(text);
            break;
        }
        case reg::kRegDword: {
            QByteArray bytes = value.data.left(4);
            bytes.append(QByteArray(4 - bytes.size(), '\0'));
            valeur = QString::number(qFromLittleEndian<int32_t>(bytes.constData()));
            break;
        }
        default:
            resultat = kRegMoreData;
            break;
        }
    });
    return resultat;
}

int32_t SetRegValue(int32_t racine, const QString& cle, const QString& nomValeur,
                    const QString& valeur, int32_t typeValeur) {
    common::ErrorScope scope(u"Lib_Main:SetRegValue"_s);
    int32_t resultat = 0;
    scope.step([&] {
        if (cle.isEmpty() || nomValeur.isEmpty()) {
            resultat = kRegMissingPath;
            return;
        }
        const std::optional<int32_t> root = effectiveRoot(racine);
        if (!root) {
            resultat = reg::kErrorInvalidHandle;
            return;
        }
        resultat = reg::createKey(*root, cle);
        if (resultat != 0) {
            return;
        }
        reg::RegValue value;
        if (typeValeur == REG_DWORD) {
            value.type = reg::kRegDword;
            if (!valeur.isEmpty()) {
                // A number beyond 32 bits is not written, and the caller must not read success.
                resultat = reg::kErrorInvalidParameter;
                const auto u =
                    static_cast<uint32_t>(common::toInt32(common::leadingNumber(valeur)));
                value.data.resize(sizeof u);
                qToLittleEndian(u, value.data.data());
            }
        } else {
            value.type = reg::kRegSz;
            if (!valeur.isEmpty()) {
                value.data = platform::win::toAnsi(valeur) + '\0';
            }
        }
        resultat = reg::setValue(*root, cle, nomValeur, value);
    });
    return resultat;
}

void RemoveFlag(const QString& chemin, int32_t masque) {
    common::ErrorScope scope(u"Lib_Main:RemoveFlag"_s);
    scope.step([&] {
        if (chemin.trimmed().isEmpty()) {
            return;
        }
        const std::optional<uint32_t> attributs = platform::win::fs::attributes(chemin);
        if (!attributs) {
            common::raise(common::err::FileNotFound);
        }
        const uint32_t a = *attributs;
        uint32_t retire = 0;
        for (uint32_t bit : {64u, 32u, 16u, 8u, 4u, 2u, 1u}) {
            if ((a & bit) != 0 && (static_cast<uint32_t>(masque) & bit) != 0) {
                retire += bit;
            }
        }
        if (retire != 0 && a != 0 && !platform::win::fs::setAttributes(chemin, a - retire)) {
            common::raise(common::err::PermissionDenied);
        }
    });
}

bool uncSwitchOn(const QString& fichier, const QString& cle, const QString& suffixe) {
    return LectureIni(fichier, u"UNC_Actif"_s + suffixe, cle, u"0FF"_s) == u"ON"_s;
}

} // namespace Lib_Main
