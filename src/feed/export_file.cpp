/*
 * Writes the export of one show as RSS lines, from stored records and the options, and edits such
 * a file once written. The calls need an order, since lines land as they come: addChannel, then
 * addImage and addItem, then finish, which closes the tags. Alongside the lines, addItem gathers
 * the sounds to upload in the same result. withItemSounds and withImageLink work on the finished
 * bytes and find a line by building it again with the same helpers, so a change to how a line is
 * written must reach both sides.
 */
#include "feed/export_file.h"

#include <cmath>

#include "common/lib_public_chemins.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "database/record_files.h"
#include "feed/podcast_fichiers.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

namespace feed {

namespace {

// Key 1 of the episodes after the show code: order number and track code.
constexpr int kKey1Rest = 13;
using db::kCodeLength;
using db::kProgramStation;
using db::kProgramZone;

// A text field as stored, decoded without its end blanks, which the elements trim anyway.
QString stored(const db::RecordBuffer& b, const db::Field& f) {
    return records::textWithoutEndBlanks(b, f);
}

// "<tag>value</tag>", or "<tag/>" when the value is blank.
QString elementOrEmpty(const QString& tag, const QString& value) {
    const QString v = common::trimBlanks(value);
    if (v.isEmpty()) {
        return u"<%1/>"_s.arg(tag);
    }
    // Both values go in by one arg call: a text that itself holds "%1" is not filled in a second
    // time.
    return u"<%1>%2</%1>"_s.arg(tag, feedText(v));
}

// A blank value gives "<tag></tag>" here, not "<tag/>"; as the editing functions compare whole
// lines, the two helpers cannot be swapped.
QString element(const QString& tag, const QString& value) {
    return u"<%1>%2</%1>"_s.arg(tag, feedText(common::trimBlanks(value)));
}

// Cuts towards zero. A slice that runs past the end of the text is shortened, so short stamps can
// be read.
int64_t number(const QString& t, qsizetype from, qsizetype length) {
    return static_cast<int64_t>(std::trunc(common::leadingNumber(t.mid(from, length))));
}

// The time of day of "HHMMSS": minutes and seconds carry over, past one day is dropped.
int64_t secondsOfDay(const QString& time) {
    // "126130" is 43200 + 3660 + 30 = 46890 seconds, 13:01:30; "250000" is 90000, which leaves
    // 3600, 01:00:00. The second modulo brings a negative sum back into the day.
    const int64_t s = number(time, 0, 2) * 3600 + number(time, 2, 2) * 60 + number(time, 4, 2);
    return ((s % common::DateVb::kSecondsPerDay) + common::DateVb::kSecondsPerDay) %
           common::DateVb::kSecondsPerDay;
}

// The name and extension of a path.
QString fileName(const QString& path) {
    // The split leaves its parts in the shared PbTRepFicExt, so they are read before another split
    // can replace them.
    Lib_Public::EclateRepFicExt(path);
    return Lib_Public::PbTRepFicExt.Fic + Lib_Public::PbTRepFicExt.Ext;
}

} // namespace

common::DateVb exportPublicationDate(const db::RecordBuffer& show) {
    // The time is already held under one day, so it cannot push the date on: "20240131" with
    // "250000" stays on 31 January, at 01:00.
    return Lib_Public::S2D(show.text(S::DateAPublier))
        .addSeconds(secondsOfDay(show.text(S::HeureAPublier)));
}

QString exportDateText(const common::DateVb& d) {
    // Each arg call fills the lowest markers left: day and month, then the year padded to four
    // digits, then the time.
    return u"%1/%2/%3 %4:%5:%6"_s.arg(common::twoDigits(d.day()), common::twoDigits(d.month()))
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(common::twoDigits(d.hour()), common::twoDigits(d.minute()),
             common::twoDigits(d.second()));
}

std::optional<QString> exportStampDate(const QString& stamp) {
    if (common::leadingNumber(stamp) == 0) {
        return std::nullopt;
    }
    // Cut by position: "20240305143000" gives 2024, 03 and 05, then "143000" from position 8,
    // written "05/03/2024 14:30:00".
    const common::DateVb day = common::DateVb::serial(static_cast<int32_t>(number(stamp, 0, 4)),
                                                      static_cast<int32_t>(number(stamp, 4, 2)),
                                                      static_cast<int32_t>(number(stamp, 6, 2)));
    return exportDateText(day.addSeconds(secondsOfDay(stamp.mid(8, 6))));
}

db::KeyRangeScan exportEpisodeScan(const QString& showId, const QString& episodeId,
                                   const QString& source) {
    const bool one = !episodeId.isEmpty();
    db::KeyRange range = db::prefixRange(showId, kKey1Rest);
    if (one) {
        // Stored codes are padded to eight characters, so a shorter one must be too before it can
        // equal a key; a longer one is left uncut.
        const QString key = episodeId.size() > kCodeLength
                                ? episodeId
                                : Lib_Public::Calibre(episodeId, u" "_s, kCodeLength);
        range = {key, key};
    }
    // The key number must go with the range: key 0 holds the episode code alone, key 1 starts with
    // the show code.
    return {.noZone = kProgramZone,
            .fileNo = kEpisodesFile,
            .keyNo = static_cast<int16_t>(one ? 0 : 1),
            .noStation = kProgramStation,
            .source = source,
            .range = range};
}

// The scope is kept by reference and must outlive this object.
ExportFile::ExportFile(ExportOptions options, common::ErrorScope& scope)
    : m_options(std::move(options))
    , m_scope(scope) {}

void ExportFile::addChannel(const db::RecordBuffer& e, const common::DateVb& published) {
    FeedFile& f = m_result.file;
    // Lines go straight into the file, so a step that fails half-way leaves those it had already
    // added.
    m_scope.step([&] {
        // The file is UTF-8 whatever encoding the options name: the declaration says so.
        f.addLine(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"_s);
        f.addLine(u"<rss version=\"2.0\">"_s);
        f.addLine(u"<channel>"_s);
        // Escaped only, without the feed letters: an apostrophe in the generator stays one.
        f.addLine(u"<generator>"_s + escapeXml(m_options.generator) + u"</generator>"_s);
        f.addLine(element(u"title"_s, stored(e, S::Libelle)));
        f.addLine(element(u"description"_s, stored(e, S::Description)));
        f.addLine(element(u"link"_s, stored(e, S::Lien)));
        // A show without a publication date gets none, not a made-up one.
        f.addLine(fieldText(e, S::DateAPublier).isEmpty()
                      ? u"<pubDate/>"_s
                      : u"<pubDate>"_s + exportDateText(published) + u"</pubDate>"_s);
        f.addLine(element(u"subject"_s, stored(e, S::Sujet)));
        f.addLine(element(u"category"_s, stored(e, S::Categorie)));
        f.addLine(element(u"webmaster"_s, stored(e, S::WebMaster)));
        f.addLine(element(u"editor"_s, stored(e, S::Editeur)));
        f.addLine(element(u"domain"_s, stored(e, S::Domaine)));
        f.addLine(element(u"journalist"_s, stored(e, S::Journaliste)));
    });
    // The options' lines follow the show's. The category element comes again here, and webMaster
    // is a different element from webmaster, as XML tells case apart.
    m_scope.step([&] {
        const ExportOptions& o = m_options;
        const QString copyright = common::trimBlanks(o.copyright);
        if (!copyright.isEmpty()) {
            f.addLine(element(u"copyright"_s, copyright));
        }
        f.addLine(elementOrEmpty(u"managingEditor"_s, o.managingEditor));
        const QString category = common::trimBlanks(o.category);
        const QString domain = common::trimBlanks(o.categoryDomain);
        // A domain counts only beside a category: alone, it is not written.
        if (category.isEmpty()) {
            f.addLine(u"<category/>"_s);
        } else if (domain.isEmpty()) {
            f.addLine(element(u"category"_s, category));
        } else {
            f.addLine(u"<category domain=\"%1\">%2</category>"_s.arg(feedText(domain),
                                                                     feedText(category)));
        }
        const QString language = common::trimBlanks(o.language);
        f.addLine(language.isEmpty() ? u"<language/>"_s
                                     : u"<language>"_s + escapeXml(language) + u"</language>"_s);
        f.addLine(elementOrEmpty(u"webMaster"_s, o.webMaster));
    });
}

void ExportFile::addImage(const db::RecordBuffer& i, const QString& link) {
    FeedFile& f = m_result.file;
    m_scope.step([&] {
        // withImageLink looks for this line and the closing one exactly as written, so neither may
        // be indented.
        f.addLine(u"<image>"_s);
        f.addLine(elementOrEmpty(u"title"_s, stored(i, I::Titre)));
        f.addLine(elementOrEmpty(u"description"_s, stored(i, I::Description)));
        f.addLine(elementOrEmpty(u"link"_s,
                                 common::trimBlanks(link).isEmpty() ? stored(i, I::Lien) : link));
        f.addLine(elementOrEmpty(u"url"_s, stored(i, I::URL)));
        // Zero or a negative size counts as unknown and gives an empty element.
        const int32_t width = i.longValue(I::Largeur);
        const int32_t height = i.longValue(I::Hauteur);
        f.addLine(width > 0 ? u"<width>%1</width>"_s.arg(width) : u"<width/>"_s);
        f.addLine(height > 0 ? u"<height>%1</height>"_s.arg(height) : u"<height/>"_s);
        f.addLine(u"</image>"_s);
    });
}

ExportedItem ExportFile::addItem(db::RecordBuffer& a, const QString& sound, bool ownSound) {
    FeedFile& f = m_result.file;
    ExportedItem out;
    // The item's first and last lines stand outside the steps, so a failing step still leaves a
    // closed item, which withItemSounds relies on to find its end.
    f.addLine(u"<item>"_s);
    m_scope.step([&] {
        f.addLine(elementOrEmpty(u"title"_s, stored(a, A::Libelle)));
        f.addLine(elementOrEmpty(u"description"_s, stored(a, A::Description)));
    });
    // With ownSound the item counts as having a sound even if the name is blank, so the record's
    // own link is not used.
    const bool withSound = ownSound || !common::trimBlanks(sound).isEmpty();
    m_scope.step([&] {
        if (withSound) {
            f.addLine(element(u"link"_s, sound));
        } else {
            f.addLine(elementOrEmpty(u"link"_s, stored(a, A::Lien)));
        }
    });
    m_scope.step([&] {
        // Must come before the trace and the upload entry, which read the local file back from the
        // buffer. One already there is kept; otherwise "C:\Sons\a.mp3" with the folder "D:\Up\"
        // gives "D:\Up\a.mp3".
        if (fieldText(a, A::FichierLocal).isEmpty()) {
            a.setText(A::FichierLocal,
                      m_options.uploadFolder + fileName(common::trimBlanks(sound)));
        }
    });
    out.trace << (ownSound ? u"FichierSonBis: "_s : u"FichierSon: "_s) + sound
              << u"PbTBtrBuf044.FichierLocal: "_s + a.text(A::FichierLocal);
    m_scope.step([&] {
        // Stays unset when there is neither a sound nor a local file in the buffer; the item then
        // gets an empty element and no upload.
        std::optional<QString> name;
        if (withSound) {
            name = common::trimBlanks(sound);
        } else if (!fieldText(a, A::FichierLocal).isEmpty()) {
            name = common::trimBlanks(fileName(fieldText(a, A::FichierLocal)));
        }
        if (!name) {
            f.addLine(u"<soundfile/>"_s);
            return;
        }
        f.addLine(element(u"soundfile"_s, *name));
        // The upload takes the name with the feed letters but unescaped, which is what a reader of
        // the XML gets: "L'air & co.mp3" is "L´air & co.mp3" here and "L´air &amp; co.mp3" in the
        // file.
        const publishing::UploadEntry entry{feedLetters(*name), fieldText(a, A::FichierLocal),
                                            a.text(A::IdMorceau), fieldText(a, A::Id)};
        m_result.uploads.push_back(entry);
        out.upload = entry;
        out.trace << u"Add file to the list: "_s + entry.soundName + u" |Local file: "_s +
                         entry.localFile;
    });
    m_scope.step([&] {
        f.addLine(elementOrEmpty(u"url"_s, stored(a, A::URL)));
        f.addLine(elementOrEmpty(u"urlname"_s, stored(a, A::NomURL)));
    });
    // One step per date, so a failure on the first does not lose the second. A missing date gives
    // no line at all, unlike the blank texts above.
    for (const auto& [tag, field] : {std::pair{u"CreateDate"_s, A::DateCreation},
                                     std::pair{u"ModificationDate"_s, A::DateModification}}) {
        m_scope.step([&] {
            if (const std::optional<QString> date = exportStampDate(a.text(field))) {
                f.addLine(u"<%1>%2</%1>"_s.arg(tag, *date));
            }
        });
    }
    f.addLine(u"</item>"_s);
    return out;
}

ItemSoundsChanged withItemSounds(const QByteArray& file,
                                 const std::vector<ItemSoundChange>& changes) {
    ItemSoundsChanged out;
    // A file that ends with a line end gives a last empty line here, and the join below turns it
    // back into that line end.
    QStringList lines = QString::fromUtf8(file).split(u"\r\n"_s);
    QStringList kept;
    std::vector<bool> met(changes.size(), false);
    qsizetype at = 0;
    while (at < lines.size()) {
        if (lines.at(at).trimmed() != u"<item>"_s) {
            kept << lines.at(at++);
            continue;
        }
        // Without a closing line the item runs to the end of the file: mid stops at the last line
        // and the outer loop ends.
        qsizetype end = at;
        while (end < lines.size() && lines.at(end).trimmed() != u"</item>"_s) {
            ++end;
        }
        QStringList item = lines.mid(at, end - at + 1);
        at = end + 1;
        bool dropped = false;
        // An item takes one change at most, the first that matches. With A to B and B to C, an
        // item naming A ends with B, not C. A second change with the same `from` is never reached
        // and is listed as unmatched.
        for (std::size_t c = 0; c < changes.size() && !dropped; ++c) {
            // Trimmed, lettered and escaped as addItem wrote it, so `from` may be the plain name:
            // "L'air.mp3" finds "L´air.mp3".
            const QString sound = element(u"soundfile"_s, changes[c].from);
            const qsizetype line = item.indexOf(sound);
            if (line < 0) {
                continue;
            }
            met[c] = true;
            if (common::trimBlanks(changes[c].to).isEmpty()) {
                dropped = true;
                break;
            }
            item[line] = element(u"soundfile"_s, changes[c].to);
            const qsizetype link = item.indexOf(element(u"link"_s, changes[c].from));
            if (link >= 0) {
                item[link] = element(u"link"_s, changes[c].to);
            }
            break;
        }
        if (!dropped) {
            kept << item;
            ++out.items;
        }
    }
    for (std::size_t c = 0; c < changes.size(); ++c) {
        if (!met[c]) {
            out.unmatched << changes[c].from;
        }
    }
    out.bytes = kept.join(u"\r\n"_s).toUtf8();
    return out;
}

std::optional<QByteArray> withImageLink(const QByteArray& file, const QString& from,
                                        const QString& to) {
    QStringList lines = QString::fromUtf8(file).split(u"\r\n"_s);
    // Each search runs only if the one before found its line; otherwise -1 is passed down to the
    // test below.
    const qsizetype start = lines.indexOf(u"<image>"_s);
    const qsizetype end = start < 0 ? -1 : lines.indexOf(u"</image>"_s, start);
    const qsizetype link = end < 0 ? -1 : lines.indexOf(elementOrEmpty(u"link"_s, from), start);
    if (link < 0 || link > end) {
        return std::nullopt;
    }
    if (common::trimBlanks(to).isEmpty()) {
        lines.remove(start, end - start + 1);
    } else {
        lines[link] = elementOrEmpty(u"link"_s, to);
    }
    return lines.join(u"\r\n"_s).toUtf8();
}

// Callable only on an object given up with std::move: the result is moved out, so nothing can be
// added afterwards.
ExportResult ExportFile::finish() && {
    m_result.file.addLine(u"</channel>"_s);
    m_result.file.addLine(u"</rss>"_s);
    return std::move(m_result);
}

} // namespace feed
