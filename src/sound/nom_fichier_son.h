#pragma once

#include <QString>

namespace common {
class DateVb;
}

// Sound file names built from a pattern of fixed text and fields between "<" and ">".
namespace sound {

// The values of the keyword fields, as the name building takes them.
struct PatternValues {
    QString emissionId;
    QString emissionLib;
    QString articleId;
    QString articleLib;
    QString articleOrder;
    QString libTK;
    QString categoryLabel;
};

// A value as it may enter a file name: each of \ / : * ? " < > | and every control character
// becomes "_", and a run of points one point, so no value can leave the name's folder.
QString cleanInsertedValue(const QString& raw);

// The name that `pattern` gives, followed by "." and `uploadFormat` unless its own extension is
// that one already (without regard to case). Keywords take `values`, cleaned; every other field
// writes `date` through its picture.
QString buildSoundName(const QString& pattern, const common::DateVb& date,
                       const PatternValues& values, const QString& uploadFormat);

// True when the file part of `path` (after its last "\\" or "/") has no name before its
// extension: empty, blanks, or only points and blanks before the last point (".mp3", " .mp3").
// Such a name would make a hidden file called after the extension alone.
bool nameIsOnlyExtension(const QString& path);

} // namespace sound
