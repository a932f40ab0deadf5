#include "platform/win/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/win/profile.h"

namespace platform::win {
namespace {

QString tarvikRoot() {
    const QString root = qEnvironmentVariable("TARVIK_ROOT");
    if (!root.isEmpty()) {
        return QDir::cleanPath(root);
    }
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data + QStringLiteral("/tarvik"));
}

bool isDrivePath(const QString& p) {
    return p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter() && p.at(0).unicode() < 128;
}

// Appends the components to a native base, matching each existing one without regard to case.
// As on Windows, ".." never climbs above the base (the root of a drive or of a share).
QString resolveComponents(QString base, const QStringList& components) {
    const QString top = base;
    bool exists = QFileInfo::exists(base);
    for (const QString& part : components) {
        if (part.isEmpty() || part == u'.') {
            continue;
        }
        if (part == QStringLiteral("..")) {
            if (base == top) {
                continue;
            }
            base = QFileInfo(base).path();
            exists = QFileInfo::exists(base);
            continue;
        }
        QString next = base.endsWith(u'/') ? base + part : base + u'/' + part;
        if (exists && !QFileInfo::exists(next)) {
            const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = base.endsWith(u'/') ? base + entry : base + u'/' + entry;
                    break;
                }
            }
        }
        exists = exists && QFileInfo::exists(next);
        base = next;
    }
    return base;
}

QStringList splitComponents(const QString& rest) {
    QString r = rest;
    r.replace(u'\\', u'/');
    return r.split(u'/', Qt::SkipEmptyParts);
}

// UNC shares configured in C:\Windows\Registry\Shares.ini, section [Shares]: "HOST\share=D:\x".
QString shareTarget(const QString& host, const QString& share) {
    const QList<ConfiguredShare> shares = configuredShares();
    for (const ConfiguredShare& s : shares) {
        if (s.host.compare(host, Qt::CaseInsensitive) == 0 &&
            s.name.compare(share, Qt::CaseInsensitive) == 0) {
            return s.path;
        }
    }
    return {};
}

} // namespace

QString driveFolder(QChar letter) {
    const QChar upper = letter.toUpper();
    if (upper == u'Z') {
        return QStringLiteral("/");
    }
    const QByteArray var = QByteArray("TARVIK_DRIVE_") + static_cast<char>(upper.unicode());
    const QString own = qEnvironmentVariable(var.constData());
    if (!own.isEmpty()) {
        return QDir::cleanPath(own);
    }
    return tarvikRoot() + u'/' + upper.toLower();
}

QString toNativePath(const QString& windowsPath) {
    // Blanks around a path are dropped, as Windows drops them; a tab or a line end is part of
    // the name, which then names no file.
    QStringView view(windowsPath);
    while (view.startsWith(u' ')) {
        view = view.mid(1);
    }
    while (view.endsWith(u' ')) {
        view.chop(1);
    }
    const QString p = view.toString();
    if (p.isEmpty()) {
        return {};
    }
    if (p.startsWith(u'/')) {
        return p;
    }
    if (isDrivePath(p)) {
        return resolveComponents(driveFolder(p.at(0)), splitComponents(p.mid(2)));
    }
    if (p.startsWith(QStringLiteral("\\\\"))) {
        const QStringList parts = splitComponents(p.mid(2));
        const QStringList rest = parts.mid(2);
        const QString target = parts.size() >= 2 ? shareTarget(parts[0], parts[1]) : QString();
        if (!target.isEmpty()) {
            return resolveComponents(toNativePath(target), rest);
        }
        // An unconfigured share does not exist on this machine; it still lies in a folder of
        // its own, which ".." never leaves.
        const QString share =
            resolveComponents(tarvikRoot() + QStringLiteral("/unc"), parts.mid(0, 2));
        return resolveComponents(share, rest);
    }
    // A relative path is taken from the current folder, on that folder's drive; "\x" from
    // that drive's root.
    const QString current = fromNativePath(QDir::currentPath());
    return toNativePath(p.startsWith(u'\\') ? current.left(2) + p : current + u'\\' + p);
}

QString fromNativePath(const QString& nativePath) {
    const QString p = QDir::cleanPath(QFileInfo(nativePath).absoluteFilePath());
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        const QString folder = driveFolder(QChar::fromLatin1(letter));
        if (p == folder || p.startsWith(folder + u'/')) {
            QString rest = p.mid(folder.size());
            rest.replace(u'/', u'\\');
            return QChar::fromLatin1(letter) + QStringLiteral(":") +
                   (rest.isEmpty() ? QStringLiteral("\\") : rest);
        }
    }
    QString rest = p;
    rest.replace(u'/', u'\\');
    return QStringLiteral("Z:") + rest;
}

QString programFolder() {
    QString folder = qEnvironmentVariable("TARVIK_PROGRAM_FOLDER");
    if (folder.isEmpty()) {
        folder = fromNativePath(QCoreApplication::applicationDirPath());
    }
    if (!folder.endsWith(u'\\')) {
        folder += u'\\';
    }
    return folder;
}

bool developmentMode() {
    return qEnvironmentVariable("TARVIK_DEVELOPMENT_MODE") == QStringLiteral("1");
}

QString executablePath() {
    return fromNativePath(QCoreApplication::applicationFilePath());
}

QString executableTitle() {
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return title.isEmpty() ? QStringLiteral("feedmill") : title;
}

QList<ConfiguredShare> configuredShares() {
    QList<ConfiguredShare> shares;
    QFile f(toNativePath(QStringLiteral("C:\\Windows\\Registry\\Shares.ini")));
    if (!f.open(QIODevice::ReadOnly)) {
        return shares;
    }
    const profile::IniDocument document(f.readAll());
    for (const profile::ProfileEntry& entry : document.section(QStringLiteral("Shares"))) {
        QString key = entry.key.trimmed();
        while (key.startsWith(u'\\')) {
            key.remove(0, 1);
        }
        const qsizetype sep = key.indexOf(u'\\');
        if (sep <= 0 || sep == key.size() - 1) {
            continue;
        }
        shares.append({.host = key.left(sep), .name = key.mid(sep + 1), .path = entry.value});
    }
    return shares;
}

} // namespace platform::win
