// The publication in progress on disk, and its stamps put back after a killed process.
#include "publishing/interrupted_publication.h"

#include <QByteArray>
#include <QList>

#include "common/errors.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "platform/win/profile.h"
#include "publishing/publication_records.h"
#include "publishing/publication_request.h"

using namespace Qt::StringLiterals;
namespace profile = platform::win::profile;

namespace publishing {

namespace {

// Writing, reading and removal all go by this name, so they must keep sharing it.
const QString kSection = u"Publication"_s;

// A stamp field never written holds NUL bytes and a blank one spaces, which a profile line does
// not keep: such a value is written as "hex:" and its bytes.
QString encoded(const QString& value) {
    // A value that itself starts with "hex:" is encoded too, otherwise decoded() would take its
    // text for bytes. Two spaces become "hex:2020".
    if (value != value.trimmed() || value.startsWith(u"hex:"_s)) {
        return u"hex:"_s + QString::fromLatin1(value.toLatin1().toHex());
    }
    // Trimming does not remove NUL, so a field of NUL bytes passes the first test and is caught
    // here: two of them become "hex:0000". Control characters in the middle of a value are caught
    // as well.
    for (const QChar c : value) {
        if (c.unicode() < 0x20) {
            return u"hex:"_s + QString::fromLatin1(value.toLatin1().toHex());
        }
    }
    return value;
}

QString decoded(const QString& value) {
    // Undoes encoded(): "hex:2020" gives two spaces again. Latin-1 maps one byte to one character,
    // so characters up to U+00FF come back unchanged.
    if (value.startsWith(u"hex:"_s)) {
        return QString::fromLatin1(QByteArray::fromHex(value.mid(4).toLatin1()));
    }
    return value;
}

// The bytes of an INI file without one section (its header line up to the next header).
QByteArray withoutSection(const QByteArray& bytes, const QString& section) {
    // The header is lowered here and each line's header below, so the section is found whatever
    // its case.
    const QByteArray header = "[" + section.toLower().toLatin1() + "]";
    QByteArray out;
    bool skipping = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        // The line keeps its line break, so what is copied stays byte for byte the same. A last
        // line without a break ends at the end of the bytes, which also ends the loop.
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.mid(pos, end - pos);
        const QByteArray bare = line.trimmed();
        // Each header decides anew, so a section that occurs twice is dropped both times. From
        // "[A]", "x=1", "[Publication]", "Date=1", "[B]" there remain "[A]", "x=1", "[B]". Lines
        // before the first header are kept.
        if (bare.startsWith('[')) {
            skipping = bare.toLower() == header;
        }
        if (!skipping) {
            out += line;
        }
        pos = end;
    }
    return out;
}

} // namespace

QString interruptedPublicationFile() {
    return Lib_Public::NomFichierSettings(u"_Publication"_s, u".Ini"_s);
}

bool recordPublicationInProgress(const StampBackup& backup) {
    // Only the four old stamps go through encoded(), since they may be blank or never written;
    // publicationInProgress() must decode the same four and no others.
    return Lib_Main::writeIniKeys(interruptedPublicationFile(), kSection,
                                  {{u"Article"_s, backup.episodeCode},
                                   {u"Emission"_s, backup.showCode},
                                   {u"ArticleDate"_s, encoded(backup.episodeDate)},
                                   {u"ArticleHeure"_s, encoded(backup.episodeTime)},
                                   {u"EmissionDate"_s, encoded(backup.showDate)},
                                   {u"EmissionHeure"_s, encoded(backup.showTime)},
                                   {u"Date"_s, backup.given.date},
                                   {u"Heure"_s, backup.given.time}});
}

std::optional<StampBackup> publicationInProgress() {
    const std::vector<profile::ProfileEntry> keys =
        profile::readSection(interruptedPublicationFile(), kSection);
    if (keys.empty()) {
        return std::nullopt;
    }
    // The first key that matches wins, whatever its case. A missing key reads as an empty text,
    // the same as a key without a value.
    const auto value = [&](const QString& key) {
        for (const profile::ProfileEntry& e : keys) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                return e.value;
            }
        }
        return QString();
    };
    StampBackup b{.episodeCode = value(u"Article"_s),
                  .showCode = value(u"Emission"_s),
                  .episodeDate = decoded(value(u"ArticleDate"_s)),
                  .episodeTime = decoded(value(u"ArticleHeure"_s)),
                  .showDate = decoded(value(u"EmissionDate"_s)),
                  .showTime = decoded(value(u"EmissionHeure"_s)),
                  .given = {value(u"Date"_s), value(u"Heure"_s)}};
    // With neither an episode nor a show code, nothing says which record the stamps belong to, so
    // the section counts as absent. One code of the two is enough.
    if (b.episodeCode.isEmpty() && b.showCode.isEmpty()) {
        return std::nullopt;
    }
    return b;
}

void clearPublicationInProgress() {
    const QString path = profile::nativeProfilePath(interruptedPublicationFile());
    if (!profile::load(path)) {
        return;
    }
    // The document is replaced only when the section is there, and from its raw bytes, so comments
    // and layout in the other sections survive.
    if (!profile::update(path, [](profile::IniDocument& doc) {
            if (doc.hasSection(kSection)) {
                doc = profile::IniDocument(withoutSection(doc.bytes(), kSection));
            }
        })) {
        // A failure is only logged. The section then stays in the file, and the next start finds
        // it again.
        Lib_Public::TraceLog(0, -1, -1, u"Err: Unable to write: "_s + interruptedPublicationFile());
    }
}

void restoreInterruptedPublication() {
    common::ErrorScope scope(kArrivalProcedure);
    const std::optional<StampBackup> left =
        scope.step([] { return publicationInProgress(); }, std::optional<StampBackup>());
    // This is the usual start: no section was left, so no stamp, log line or file is touched.
    if (!left) {
        return;
    }
    scope.step([&] { putStampsBack(*left); });
    bool incident = true;
    Lib_Public::TraceLog(0, -1, -1,
                         u"UDP: Publication interrupted: stamp put back: "_s + left->episodeCode,
                         incident, true);
    // The section goes last. A process killed while the stamps are being put back still leaves it
    // on disk, and the next start can do the work again.
    scope.step([] { clearPublicationInProgress(); });
}

} // namespace publishing
