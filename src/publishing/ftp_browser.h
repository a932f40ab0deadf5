#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "platform/ftp/ftp_entry.h"
#include "platform/ftp/ftp_session.h"

// The rules of the FTP test window and its remote folder browser, on plain values.
namespace publishing {

// The browser's columns: the name is the row's text, the others its cells.
namespace browser_column {
inline constexpr int Name = 0;
inline constexpr int Size = 1;
inline constexpr int Permissions = 2;
inline constexpr int Date = 3;
inline constexpr int Owner = 4;
inline constexpr int Group = 5;
} // namespace browser_column

// One row of the browser: name, size padded to 9 characters, permission text, the date as the
// listing gave it, owner, group.
[[nodiscard]] QStringList browserRow(const platform::ftp::FtpEntry& entry);

// Whether a row's permission text names a folder ("d"; a link "l" is not one).
[[nodiscard]] bool isFolderRow(const QString& permissions);

// The folder that "Dossier parent" asks for: the box's text trimmed, its separator ("/" when it
// holds one, else "\") added when missing, then "..".
[[nodiscard]] QString parentFolderRequest(const QString& folderBox);

// The sort after a click on header `column` (counted from 1): the same column again flips the
// order, another one sorts it ascending.
struct BrowserSort {
    int16_t key = 0;
    int16_t order = 0;
    friend bool operator==(const BrowserSort&, const BrowserSort&) = default;
};
[[nodiscard]] BrowserSort sortAfterClick(BrowserSort sort, int column);

// What the connection button sets into the control from the window's boxes.
struct TestConnection {
    QString server;
    int32_t port = 0;
    int32_t timeoutSeconds = 0;
    QString user;
    QString password;
};
// Server, user and password trimmed; port and time-out the number at the start of their box,
// to the nearest whole number, halves to even (0 when the box does not begin with one).
[[nodiscard]] TestConnection testConnection(const QString& server, const QString& port,
                                            const QString& timeout, const QString& user,
                                            const QString& password);

// Where "Transférer" writes the five fields.
enum class TransferTarget { FtpRow, ShowPage, Nowhere };
inline constexpr int16_t kFtpRows = 12;
[[nodiscard]] TransferTarget transferTarget(int16_t index);

// What "Transférer" does with the folder box. Only the folder this connection last listed
// (`listed`, empty when none) is handed over, with its final "/": a folder typed and never opened
// could send the publication anywhere. Otherwise the target keeps `targetFolder`, and when the
// box shows another folder the user is told why it did not go.
struct FolderHandOver {
    std::optional<QString> written;
    std::optional<QString> notice;
};
[[nodiscard]] FolderHandOver folderHandOver(const QString& folderBox, const QString& listed,
                                            const QString& targetFolder);

// A failure of the window's FTP control as its boxes say it: the cause in French, then, between
// brackets, the server's own reply when there is one; the library's English is never shown.
[[nodiscard]] QString ftpErrorInFrench(platform::ftp::FtpStatus status, const QString& detail);

} // namespace publishing
