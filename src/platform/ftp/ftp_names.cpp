/*
 * Checks, joins and splits server paths with "/" as separator, encodes them for FTP URLs and turns
 * reply bytes into text. The functions keep no state and work on the text alone, without asking
 * the server whether a path exists.
 */
#include "platform/ftp/ftp_names.h"

#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include "platform/win/ansi.h"

namespace platform::ftp {

bool isHostText(const QString& server) {
    if (server.isEmpty()) {
        return false;
    }
    for (const QChar c : server) {
        if (c == u'/' || c == u'@' || c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

// A line break would end the FTP command early and make the rest of the name a command of its own.
bool isCommandSafe(const QString& name) {
    return !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(0));
}

QString absolutePath(const QString& folder, const QString& name) {
    if (name.startsWith(u'/')) {
        return name;
    }
    if (folder.endsWith(u'/')) {
        return folder + name;
    }
    return folder + u'/' + name;
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a/b" gives "/a"; both "/a" and a bare "a" give the root.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QByteArray urlPathOfFolder(const QString& folder) {
    // "%2F" makes the first CWD go from the root instead of the login folder.
    QByteArray path = "/%2F";
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        // Each part is encoded alone so that the separators stay: "/a b/c" gives "/%2Fa%20b/c/".
        path += QUrl::toPercentEncoding(part) + '/';
    }
    return path;
}

QByteArray urlPathOfFile(const QString& folder, const QString& name) {
    return urlPathOfFolder(folder) + QUrl::toPercentEncoding(name);
}

std::optional<QString> folderOfPwdReply(const QByteArray& reply) {
    if (!reply.startsWith("257")) {
        return std::nullopt;
    }
    const qsizetype open = reply.indexOf('"');
    if (open < 0) {
        return std::nullopt;
    }
    QByteArray folder;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        // Inside the quotes a doubled quote stands for one; a single one ends the path.
        if (reply[i] != '"') {
            folder += reply[i];
        } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
            folder += '"';
            ++i;
        } else {
            return decodeServerText(folder);
        }
    }
    return std::nullopt;
}

QString decodeServerText(const QByteArray& bytes) {
    // Storing the result in a QString runs the decoding, so hasError() is asked only afterwards.
    // Stateless makes a sequence cut off at the end an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return platform::win::fromAnsi(bytes);
}

} // namespace platform::ftp
