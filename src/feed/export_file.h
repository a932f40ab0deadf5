#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/date_vb.h"
#include "common/errors.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve_buffers.h"
#include "feed/feed_file.h"
#include "publishing/upload_list.h"

namespace feed {

// What the options window holds for the export's channel, as its boxes give it.
struct ExportOptions {
    // The generator's text, unescaped (generatorText).
    QString generator{};
    QString copyright{};
    QString managingEditor{};
    QString category{};
    QString categoryDomain{};
    // The language code alone, without the list's name before it.
    QString language{};
    QString webMaster{};
    // Where an episode without a local file will find its sound, ending in a backslash.
    QString uploadFolder{};
};

// A show's publication moment: its day "YYYYMMDD" and its time of day "HHMMSS", minutes and
// seconds carrying over and anything past one day dropped.
[[nodiscard]] common::DateVb exportPublicationDate(const Lib_Data_BTRieve::RecordBuffer& show);

// A date as the website reads the export's dates: "dd/MM/yyyy HH:MM:SS" whatever the regional
// settings.
[[nodiscard]] QString exportDateText(const common::DateVb& date);

// The date text of an episode stamp "YYYYMMDDhhmmss"; none when the stamp does not start with a
// number other than 0.
[[nodiscard]] std::optional<QString> exportStampDate(const QString& stamp);

// The episodes an export reads: every one of the show in key-1 order, or, with an episode code,
// that episode alone by key 0.
[[nodiscard]] Lib_Data_BTRieve::KeyRangeScan
exportEpisodeScan(const QString& showId, const QString& episodeId, const QString& source);

// One episode as the export wrote it: the trace lines it owes the log, and the sound that goes
// to the upload when the item names one.
struct ExportedItem {
    QStringList trace;
    std::optional<publishing::UploadEntry> upload;
};

// What the export gives: its file and the sounds to upload, one per item that names a sound, in
// item order.
struct ExportResult {
    FeedFile file;
    publishing::UploadList uploads;
};

// The export XML of one show, built from its records in the order they are read: an RSS 2.0
// shell with the channel, the image block and the items, plus elements of the system's own.
// Texts go through the feed letters and are escaped; a blank value gives an empty element.
// Each part runs as one step of `scope`, so a part that fails is reported and the file goes on.
// A sound of the export's items that did not reach the server: the item naming `from` names `to`
// instead (a file the server holds for that episode), or is left out when `to` is empty.
struct ItemSoundChange {
    QString from;
    QString to;
};

// The export file again with those changes, each item's sound file and its link when it names
// the same sound. `unmatched` holds each `from` that no item names; `items` counts the items
// left.
struct ItemSoundsChanged {
    QByteArray bytes;
    QStringList unmatched;
    int items = 0;
};
[[nodiscard]] ItemSoundsChanged withItemSounds(const QByteArray& file,
                                               const std::vector<ItemSoundChange>& changes);

// The export file with its image block's link naming `to` in place of `from`, or without the
// image block when `to` is empty; none when no image block links to `from`.
[[nodiscard]] std::optional<QByteArray> withImageLink(const QByteArray& file, const QString& from,
                                                      const QString& to);

class ExportFile {
public:
    ExportFile(ExportOptions options, common::ErrorScope& scope);

    // The declaration, the channel's lines from the show record and from the options.
    void addChannel(const Lib_Data_BTRieve::RecordBuffer& show, const common::DateVb& published);
    // The image block; `link` (when not blank) names the published image in place of the
    // record's link.
    void addImage(const Lib_Data_BTRieve::RecordBuffer& image, const QString& link);
    // One item. `sound` is the sound's name, each episode's own when `ownSound`; an episode
    // without a local file gets the upload folder's file of that name in its buffer, which the
    // publication reads afterwards.
    ExportedItem addItem(Lib_Data_BTRieve::RecordBuffer& episode, const QString& sound,
                         bool ownSound);
    // The closing lines: the whole file and its upload list.
    [[nodiscard]] ExportResult finish() &&;

private:
    ExportOptions m_options;
    common::ErrorScope& m_scope;
    ExportResult m_result;
};

} // namespace feed
