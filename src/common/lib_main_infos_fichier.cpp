/*
 * Reads a file's size, dates, attributes, owner and name parts into one structure, and builds the
 * program's version text. InformationsFichier splits the path, tests the file with File_Exist,
 * then fills as much as its two switches ask for. TailleDuFichier is the size test behind
 * File_Exist, so the two files depend on each other. VersionApplication passes the program's own
 * version resource to versionTextOf.
 */
#include "common/lib_main_infos_fichier.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "platform/win/file_system.h"
#include "platform/win/paths.h"
#include "platform/win/sysinfo.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {
namespace {

common::DateVb toDate(const QDateTime& t) {
    return common::DateVb::fromQDateTime(t);
}

// The letters keep the order A, H, R: a read-only file with the archive mark gives "AR". An
// attribute value of 0 gives an empty text.
QString attributeLetters(uint32_t a) {
    QString letters;
    if ((a & platform::win::fs::kAttributeArchive) != 0) {
        letters += u'A';
    }
    if ((a & platform::win::fs::kAttributeHidden) != 0) {
        letters += u'H';
    }
    if ((a & platform::win::fs::kAttributeReadOnly) != 0) {
        letters += u'R';
    }
    return letters;
}

} // namespace

// A found file does not clear infos first: fields not written here, such as DatePriseDeVue, keep
// the caller's values. datesOnly comes before sizeAndDate when both are set.
void InformationsFichier(const QString& path, TInformationsFichier& infos, bool datesOnly,
                         bool sizeAndDate) {
    common::ErrorScope scope(u"Lib_Public:InformationsFichier"_s);
    // A date the type cannot hold (past 31 December 9999) raises between the steps too.
    scope.step([&] {
        QString dossier;
        QString name;
        QString title;
        QString extension;
        scope.step([&] {
            EclateRepFicExt(path);
            // Copied into locals at once, because PbTRepFicExt is shared and the next split
            // overwrites it.
            dossier = PbTRepFicExt.Rep;
            title = PbTRepFicExt.Fic;
            extension = PbTRepFicExt.Ext;
            name = title + extension;
        });
        const QString fullPath = dossier + name;
        if (!Lib_Main::File_Exist(fullPath, u"Lib_Public:InformationsFichier"_s, false)) {
            const common::DateVb now = common::DateVb::now();
            // For a missing file the old content is dropped and all four dates become the present
            // moment, so a caller cannot tell from the dates that the file is missing.
            infos = TInformationsFichier{};
            infos.DateModification = now;
            infos.DateCreation = now;
            infos.DateAcces = now;
            infos.DatePriseDeVue = now;
            return;
        }
        const QFileInfo file(platform::win::toNativePath(fullPath));
        const common::DateVb modification = toDate(file.lastModified());
        // Writes the modification date alone; size and path fields stay as the caller had them.
        if (datesOnly) {
            infos.DateModification = modification;
            return;
        }
        if (sizeAndDate) {
            infos.Taille = file.size();
            infos.DateModification = modification;
        } else {
            scope.step([&] {
                infos.Nom = file.fileName();
                infos.Taille = file.size();
                // The extension still has its dot, so ".mp3" gives "Fichier MP3", while a lone dot
                // or no extension gives "Fichier".
                infos.Type = extension.size() > 1 ? u"Fichier "_s + extension.mid(1).toUpper()
                                                  : u"Fichier"_s;
                infos.DateModification = modification;
                // The file system's birth time where it keeps one.
                const QDateTime birth = file.birthTime();
                infos.DateCreation = birth.isValid() ? toDate(birth) : modification;
                infos.DateAcces = toDate(file.lastRead());
                infos.Drapeaux =
                    attributeLetters(platform::win::fs::attributes(fullPath).value_or(0));
                infos.Proprietaire = file.owner();
            });
        }
        // Also runs with sizeAndDate, which therefore fills the path and name fields too.
        scope.step([&] {
            infos.Taille = file.size();
            infos.CheminComplet = fullPath;
            // Takes the final "\" off "C:\Musique\" but leaves "C:\", whose three characters are
            // the root itself.
            infos.DossierParent =
                dossier.endsWith(u'\\') && dossier.size() > 3 ? dossier.chopped(1) : dossier;
            infos.NomDeBase = title;
            infos.Extension = extension.mid(1);
            // No short names here: the long forms stand for them.
            infos.CheminCourt = fullPath;
            infos.NomCourt = name;
        });
    });
}

} // namespace Lib_Public

namespace Lib_Main {

// Gives -1 for a blank path, a folder or a file that cannot be opened for reading, which keeps
// these apart from an empty file's 0.
int64_t TailleDuFichier(const QString& path) {
    common::ErrorScope scope(u"Lib_Main:TailleDuFichier"_s);
    return scope.step(
        [&]() -> int64_t {
            QFile file(platform::win::toNativePath(path));
            if (path.trimmed().isEmpty() || QFileInfo(file).isDir() ||
                !file.open(QIODevice::ReadOnly)) {
                return -1;
            }
            return file.size();
        },
        int64_t{0});
}

// The minor number has at least two digits and the revision three: 7, 3 and 12 give "7.03.012".
// When the description reads as a date, the build's day and time take the place of the revision.
QString versionTextOf(uint16_t major, uint16_t minor, uint16_t revision,
                      const QString& fileDescription) {
    const QString versionPrefix = u"%1.%2."_s.arg(major).arg(minor, 2, 10, QChar(u'0'));
    // Runs of blanks become one, so that extra spaces between day and time do not make the formats
    // fail.
    const QString description = fileDescription.simplified();
    QDateTime built;
    // Tried in turn until one fits, day before month. The last two have no time, so the text then
    // ends in "0000".
    for (const QString& format :
         {u"dd/MM/yyyy HH:mm:ss"_s, u"d/M/yyyy H:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s,
          u"d/M/yyyy H:mm"_s, u"dd/MM/yyyy"_s, u"d/M/yyyy"_s}) {
        built = QLocale::c().toDateTime(description, format);
        if (built.isValid()) {
            break;
        }
    }
    if (!built.isValid()) {
        return versionPrefix + u"%1"_s.arg(revision, 3, 10, QChar(u'0'));
    }
    return versionPrefix + built.toString(u"yyyy.MMdd.HHmm"_s);
}

QString VersionApplication() {
    common::ErrorScope scope(u"Lib_Main:VersionApplication"_s);
    return scope.step(
        [] {
            const platform::win::VersionResource v = platform::win::ownVersionResource();
            return versionTextOf(v.major, v.minor, v.revision, v.fileDescription);
        },
        QString());
}

} // namespace Lib_Main
