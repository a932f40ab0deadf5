#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::ftp {

// A server name that can only be a host: no "/", "@", blank or control character, not empty.
[[nodiscard]] bool isHostText(const QString& server);
// A folder or file name that cannot end the command line it travels in (no CR, LF or NUL).
[[nodiscard]] bool isCommandSafe(const QString& name);
// The absolute path of a name given relative to a folder, or of an absolute name as it stands.
[[nodiscard]] QString absolutePath(const QString& folder, const QString& name);
// The folder part and the last name of an absolute path ("/a/b.mp3" gives "/a" and "b.mp3").
[[nodiscard]] QString folderOf(const QString& path);
[[nodiscard]] QString fileNameOf(const QString& path);
// The URL path naming an absolute folder (with a final "/") or a file in it, every name
// percent-encoded as UTF-8, read from the server's root whatever the login folder.
[[nodiscard]] QByteArray urlPathOfFolder(const QString& folder);
[[nodiscard]] QByteArray urlPathOfFile(const QString& folder, const QString& name);
// The folder of a "257" reply to PWD ("257 "/a ""b"" " is the folder /a "b"); none for another
// reply.
[[nodiscard]] std::optional<QString> folderOfPwdReply(const QByteArray& reply);
// Text the server sent: UTF-8, or Windows-1252 when it is not valid UTF-8.
[[nodiscard]] QString decodeServerText(const QByteArray& bytes);

} // namespace platform::ftp
