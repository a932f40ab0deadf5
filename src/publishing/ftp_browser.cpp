#include "publishing/ftp_browser.h"

#include "common/numbers.h"
#include "publishing/lib_podcast.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

constexpr int16_t kSizeWidth = 9;

} // namespace

QStringList browserRow(const platform::ftp::FtpEntry& entry) {
    const int64_t size = entry.size;
    const int32_t attributes = entry.attributes;
    const bool isFolder = entry.isFolder;
    return {entry.name,
            Lib_Podcast::LeftPad(size, kSizeWidth),
            Lib_Podcast::LibFilePerms(attributes, isFolder),
            entry.date,
            entry.owner,
            entry.group};
}

bool isFolderRow(const QString& permissions) {
    return permissions.startsWith(u'd');
}

QString parentFolderRequest(const QString& folderBox) {
    QString path = folderBox.trimmed();
    const QChar separator = path.contains(u'/') ? u'/' : u'\\';
    if (!path.endsWith(separator)) {
        path += separator;
    }
    return path + u".."_s;
}

BrowserSort sortAfterClick(BrowserSort sort, int column) {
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
    if (index >= 0 && index < kFtpRows) {
        return TransferTarget::FtpRow;
    }
    return index == -1 ? TransferTarget::ShowPage : TransferTarget::Nowhere;
}

} // namespace publishing
