#include "publishing/track_ini_path.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "common/lib_main_fichiers.h"
#include "common/vb_text.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

bool onDrive(const QString& path) {
    static const QRegularExpression drive(u"^[A-Za-z]:\\\\"_s);
    return drive.match(path).hasMatch();
}

// "\\HOST\share\..." whose host and share stand in the [Shares] table; an unconfigured share
// would resolve somewhere under the drive map's root instead.
bool onConfiguredShare(const QString& path) {
    static const QRegularExpression unc(u"^\\\\\\\\([^\\\\]+)\\\\([^\\\\]+)\\\\"_s);
    const QRegularExpressionMatch m = unc.match(path);
    if (!m.hasMatch()) {
        return false;
    }
    for (const platform::win::ConfiguredShare& share : platform::win::configuredShares()) {
        if (share.host.compare(m.captured(1), Qt::CaseInsensitive) == 0 &&
            share.name.compare(m.captured(2), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool trackIniUsable(const QString& path) {
    const QString p = common::trimBlanks(path);
    if (!p.endsWith(u".ini"_s, Qt::CaseInsensitive) || (!onDrive(p) && !onConfiguredShare(p))) {
        return false;
    }
    // File_Exist also answers true for a folder.
    return Lib_Main::File_Exist(p, u"FrmSetup:LabelDataArrivalUDP_Change"_s, false) &&
           QFileInfo(platform::win::toNativePath(p)).isFile();
}

} // namespace publishing
