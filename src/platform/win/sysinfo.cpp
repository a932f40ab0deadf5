#include "platform/win/sysinfo.h"

#include <QDateTime>
#include <QLocale>

namespace platform::win {

// TODO(config): the real system facts.
std::optional<OsVersion> osVersion() {
    return OsVersion{};
}

VersionResource ownVersionResource() {
    VersionResource r;
    r.major = FEEDMILL_VERSION_MAJOR;
    r.minor = FEEDMILL_VERSION_MINOR;
    r.revision = FEEDMILL_VERSION_PATCH;
    const QDateTime built =
        QLocale::c().toDateTime(QString::fromLatin1(__DATE__ " " __TIME__).simplified(),
                                QStringLiteral("MMM d yyyy HH:mm:ss"));
    r.fileDescription = built.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return r;
}

} // namespace platform::win
