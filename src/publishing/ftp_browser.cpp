/*
 * Turns the texts, clicks and listed entries of the FTP test window into plain values, without
 * touching a widget or a connection. A listed entry becomes a row through browserRow, and
 * isFolderRow later reads the permission cell of such a row to tell folders apart. The other
 * functions stand alone: each takes what the window holds and returns the new value, so the caller
 * has to store the sort, write the folder or show the message itself. Nothing is remembered from
 * one call to the next.
 */
#include "publishing/ftp_browser.h"

#include <QRegularExpression>

#include "common/numbers.h"
#include "publishing/lib_podcast.h"
#include "publishing/listing_row.h"
#include "publishing/remote_path.h"

using namespace Qt::StringLiterals;

namespace publishing {

QStringList browserRow(const platform::ftp::FtpEntry& entry) {
    const int64_t size = entry.size;
    const int32_t attributes = entry.attributes;
    const bool isFolder = entry.isFolder;
    // The cells must stay in the order of the browser_column constants, since a row carries no
    // other mark of what each cell is. The date goes in as the listing gave it, unlike in
    // listingRow, which rewrites it.
    return {entry.name,
            Lib_Podcast::LeftPad(size, kListingSizeWidth),
            Lib_Podcast::LibFilePerms(attributes, isFolder),
            entry.date,
            entry.owner,
            entry.group};
}

bool isFolderRow(const QString& permissions) {
    // This relies on LibFilePerms putting the type letter first. A link to a folder gets "l" there
    // even when the entry is marked as a folder, so it is not taken for one here.
    return permissions.startsWith(u'd');
}

QString parentFolderRequest(const QString& folderBox) {
    QString path = folderBox.trimmed();
    // A box with "/pub/audio" gives "/pub/audio/..", and one with "C:\pub" gives "C:\pub\..". An
    // empty box holds no "/", so it gives "\..".
    const QChar separator = path.contains(u'/') ? u'/' : u'\\';
    if (!path.endsWith(separator)) {
        path += separator;
    }
    return path + u".."_s;
}

BrowserSort sortAfterClick(BrowserSort sort, int column) {
    // Headers count from 1 and keys from 0, so a click on header 2 gives key 1, the size column.
    const auto key = static_cast<int16_t>(column - 1);
    if (key == sort.key) {
        sort.order = sort.order == 0 ? 1 : 0;
    } else {
        sort.key = key;
        sort.order = 0;
    }
    return sort;
}

TestConnection testConnection(const QString& server, const QString& port, const QString& timeout,
                              const QString& user, const QString& password) {
    TestConnection c;
    c.server = server.trimmed();
    c.port = common::toInt32(common::leadingNumber(port));
    c.timeoutSeconds = common::toInt32(common::leadingNumber(timeout));
    c.user = user.trimmed();
    c.password = password.trimmed();
    return c;
}

TransferTarget transferTarget(int16_t index) {
    // The rows are 0 to 11, so 12 and -2 both end as Nowhere, while -1 alone stands for the show
    // page.
    if (index >= 0 && index < kFtpRows) {
        return TransferTarget::FtpRow;
    }
    return index == -1 ? TransferTarget::ShowPage : TransferTarget::Nowhere;
}

FolderHandOver folderHandOver(const QString& folderBox, const QString& listed,
                              const QString& targetFolder) {
    // The test for an empty `listed` is needed because an empty box would otherwise equal it and
    // count as a listed folder. The match is exact: a box edited after the listing, even by one
    // character, no longer qualifies.
    if (!listed.isEmpty() && folderBox == listed) {
        return {.written = withFinalSlash(listed), .notice = std::nullopt};
    }
    // The box already shows the target's folder, with or without the final slash, so there is
    // nothing to write and nothing to tell: both members stay empty.
    if (folderBox == targetFolder || withFinalSlash(folderBox) == targetFolder) {
        return {};
    }
    // Both texts go in through a single arg call, so a folder name that itself contains "%2" is
    // not filled in by mistake.
    return {.written = std::nullopt,
            .notice = u"Dossier non transféré : « %1 » n'a pas été ouvert sur le serveur "
                      u"(Entrée dans la case « Dossier » l'ouvre). Le dossier reste « %2 »."_s.arg(
                          folderBox, targetFolder)};
}

QString ftpErrorInFrench(platform::ftp::FtpStatus status, const QString& detail) {
    using platform::ftp::FtpStatus;
    // The causes whose words are all the program's own say nothing more than the cause.
    bool withDetail = true;
    QString cause;
    switch (status) {
    case FtpStatus::Ok:
        return QString();
    case FtpStatus::NotConnected:
        cause = u"Pas de connexion au serveur"_s;
        withDetail = false;
        break;
    case FtpStatus::Busy:
        cause = u"Une autre opération est en cours"_s;
        withDetail = false;
        break;
    case FtpStatus::Cancelled:
        cause = u"Opération annulée"_s;
        withDetail = false;
        break;
    case FtpStatus::BadName:
        cause = u"Nom de serveur, de dossier ou de fichier incorrect"_s;
        break;
    case FtpStatus::CouldNotConnect:
        cause = u"Connexion au serveur impossible"_s;
        break;
    case FtpStatus::LoginDenied:
        cause = u"Utilisateur ou mot de passe refusé"_s;
        break;
    case FtpStatus::TimedOut:
        cause = u"Le serveur n'a pas répondu à temps"_s;
        break;
    case FtpStatus::SecurityFailed:
        cause = u"La connexion sécurisée a échoué"_s;
        break;
    case FtpStatus::FolderRefused:
        cause = u"Le serveur refuse ce dossier"_s;
        break;
    case FtpStatus::ServerRefused:
        cause = u"Le serveur a refusé la commande"_s;
        break;
    case FtpStatus::TransferFailed:
        cause = u"Le transfert a échoué"_s;
        break;
    case FtpStatus::LocalFileError:
        cause = u"Fichier local illisible"_s;
        break;
    // The choice rests on the opening English words of the detail, so they must stay the same as
    // the session's own text; any other wording gives the general cause.
    case FtpStatus::Failed:
        // The one failure of the session's own that the user can act on, said in French.
        cause = detail.trimmed().startsWith(u"The folder's listing is too long"_s)
                    ? u"La liste du dossier est trop longue"_s
                    : u"Erreur FTP"_s;
        break;
    }
    // Only a server's reply (a three-digit code first) says more: the library's and the
    // session's own texts are English restatements of the cause.
    static const QRegularExpression kServerReply(u"^[1-5][0-9][0-9]([ -]|$)"_s);
    // Trimming comes before the match because the pattern is anchored at the start. "550 No
    // access" and "550-No access" pass, while "5501" does not, as a space, a dash or the end must
    // follow the three digits.
    const QString words = detail.trimmed();
    // LoginDenied with "530 Login incorrect" gives "Utilisateur ou mot de passe refusé (530 Login
    // incorrect)"; with a detail that has no leading code it gives the cause alone.
    return withDetail && kServerReply.match(words).hasMatch() ? cause + u" ("_s + words + u')'
                                                              : cause;
}

} // namespace publishing
