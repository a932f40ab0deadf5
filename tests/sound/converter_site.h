#pragma once

// The site of the conversion tests: where the program looks for the converter, the stand-in
// converter that runs in its place, the box of a missing one, and a look at what a converter
// process holds open.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace soundtest {

inline const QString kAppPaths =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");
inline const QString kFallback = QStringLiteral("C:\\Program Files\\Illustrate\\dBpowerAMP\\");
inline const QString kStandIn = QStringLiteral(FEEDMILL_CORE_CONVERTER);
inline const QString kMessage =
    QStringLiteral("dBPowerAmp n'est pas installé sur ce poste. Le Converter ne peut fonctionner");

// Whether process `pid` holds the file at `path` open: one of its descriptors links to it.
inline bool holdsOpen(qint64 pid, const QString& path) {
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    const QByteArray wanted = QFile::encodeName(path);
    for (const QString& fd :
         QDir(QString::fromLatin1(folder))
             .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n =
            ::readlink((folder + '/' + fd.toLatin1()).constData(), target, sizeof target);
        if (n > 0 && QByteArray(target, n) == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace soundtest
