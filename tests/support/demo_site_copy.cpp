/*
 * Keeps one finished demo site in a cache folder and copies its drives under a test's root.
 * buildDemoSite asks pristineDemoSite for the cached folder, which runs the external tool only
 * when the version file is absent, then hands the "drives" part to copyFolder. Errors travel back
 * as texts, and an empty text means success.
 */
#include "demo_site_copy.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "demo_site.h"

namespace testsupport {

namespace {

using namespace Qt::StringLiterals;

// One pristine site per tool build and day: a rebuilt tool or a new day makes a new one.
QString cacheFolder() {
    // The tool's modification time and size stand for its build, so no content is read. The first
    // 16 hex digits of the hash keep the folder name short.
    const QFileInfo tool(QStringLiteral(FEEDMILL_DEMO_SITE_TOOL));
    const QByteArray identity = QByteArray::number(demosite::kVersion) + '|' +
                                QByteArray::number(tool.lastModified().toMSecsSinceEpoch()) + '|' +
                                QByteArray::number(tool.size()) + '|' +
                                QDate::currentDate().toString(Qt::ISODate).toUtf8();
    const QByteArray key =
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral(FEEDMILL_DEMO_SITE_CACHE) + u"/site-"_s + QString::fromLatin1(key);
}

} // namespace

// Stops at the first failure and leaves what was already copied in place. Files in the target that
// the source lacks are kept.
QString copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) {
        return u"cannot create "_s + to;
    }
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The remainder keeps its leading slash: from "/a/drives", the path "/a/drives/c/x" gives
        // "/c/x". So `from` must come without a slash at its end.
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                return u"cannot create "_s + target;
            }
            continue;
        }
        // QFile::copy refuses to overwrite, so an older file of that name has to go first.
        QFile::remove(target);
        if (!QFile::copy(path, target)) {
            return u"cannot copy "_s + path + u" to "_s + target;
        }
        // QFile::copy does not carry the modification time over, and setFileTime works only on an
        // open file.
        QFile copy(target);
        if (!copy.open(QIODevice::ReadWrite) ||
            !copy.setFileTime(it.fileInfo().lastModified(), QFileDevice::FileModificationTime)) {
            return u"cannot date "_s + target;
        }
    }
    return {};
}

QString pristineDemoSite(QString* error) {
    const QString folder = cacheFolder();
    // The version file, not the folder alone, is the sign of a usable site.
    if (QFileInfo::exists(folder + u'/' + QLatin1StringView(demosite::kVersionFile))) {
        return folder;
    }
    // Built beside its place and renamed into it once whole: test processes running side by
    // side either find the whole site or build their own and keep the first one renamed.
    const QString building =
        folder + u".building-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QProcess tool;
    tool.start(QStringLiteral(FEEDMILL_DEMO_SITE_TOOL), {building});
    // The tool gets three minutes; running out of time counts as a failure like a crash or a
    // non-zero code.
    const bool built = tool.waitForFinished(180000) && tool.exitStatus() == QProcess::NormalExit &&
                       tool.exitCode() == 0;
    if (!built) {
        QDir(building).removeRecursively();
        if (error != nullptr) {
            *error = u"demo site tool failed: "_s +
                     QString::fromLocal8Bit(tool.readAllStandardError()) + tool.errorString();
        }
        return {};
    }
    // The rename fails when another process has already put its site there. That is no error: this
    // copy is dropped and the check below accepts the other one.
    if (!QDir().rename(building, folder)) {
        QDir(building).removeRecursively();
    }
    if (!QFileInfo::exists(folder + u'/' + QLatin1StringView(demosite::kVersionFile))) {
        if (error != nullptr) {
            *error = u"demo site not kept in "_s + folder;
        }
        return {};
    }
    return folder;
}

QString buildDemoSite() {
    QString error;
    const QString pristine = pristineDemoSite(&error);
    if (pristine.isEmpty()) {
        return error;
    }
    const QString root = qEnvironmentVariable("TARVIK_ROOT");
    if (root.isEmpty()) {
        return u"no drive map: TARVIK_ROOT is not set"_s;
    }
    // Only the drives are copied; the version file beside them stays in the cache.
    if (error = copyFolder(pristine + u"/drives"_s, root); !error.isEmpty()) {
        return error;
    }
    // Building in this process would have left the engine's file descriptions filled.
    Lib_Data_BTRieve::InitGeneralData();
    return {};
}

} // namespace testsupport
