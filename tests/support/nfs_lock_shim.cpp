/*
 * Builds the variables that load the lock shim into a child process, adding to what this process
 * already has in LD_PRELOAD and ASAN_OPTIONS rather than replacing it.
 */
#include "nfs_lock_shim.h"

#include <QProcessEnvironment>

namespace testsupport {

QString nfsLockShimPath() {
    return QStringLiteral(FEEDMILL_NFS_LOCK_SHIM);
}

QList<std::pair<QString, QString>> nfsLockShimEnvironment(const QString& refusals) {
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    const QString preload = own.value(QStringLiteral("LD_PRELOAD"));
    QString sanitizer = own.value(QStringLiteral("ASAN_OPTIONS"));
    // Options are separated by colons: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0", and an empty value gets no leading colon.
    if (!sanitizer.isEmpty()) {
        sanitizer += u':';
    }
    sanitizer += QStringLiteral("verify_asan_link_order=0");
    return {
        {QStringLiteral("LD_PRELOAD"),
         preload.isEmpty() ? nfsLockShimPath() : preload + u':' + nfsLockShimPath()},
        {QStringLiteral("ASAN_OPTIONS"), sanitizer},
        {QStringLiteral("FEEDMILL_NFS_SHIM_LOG"), refusals},
    };
}

} // namespace testsupport
