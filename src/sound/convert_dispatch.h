#pragma once

// The conversion's rules that need no window: whether two paths name one file, what the older
// converter makes of a format, and putting its output where the target was asked.
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sound {

// Two Windows paths that name one file: the same native path after the drive map (which matches
// a missing name without regard to case), or the same file on disk. "OK.mp2" beside "ok.mp2"
// are two files.
[[nodiscard]] bool sameFile(const QString& a, const QString& b);

// The older converter's handling of a format (given in any case).
struct V09Format {
    // The extension of the file it writes, from its point on.
    QString extension;
    // The codec it last used, written into its registry key with these numbers; empty when the
    // format takes its settings through the scripting object instead.
    QString codec;
    std::vector<std::pair<QString, int32_t>> codecNumbers;
    // The compression to convert to: `compression` itself when `search` is false, else the
    // first of the converter's compressions whose name contains it.
    QString compression;
    bool search = false;
};
// Nothing for a format the older converter does not handle.
[[nodiscard]] std::optional<V09Format> v09Format(const QString& format, int32_t bitRate,
                                                 int32_t frequency);

// Puts the older converter's `output` in place of `target` (a copy over it, the output then
// deleted), logging each failure as an incident of zone `zone`. False when the target could not
// be replaced.
[[nodiscard]] bool placeOutput(int16_t zone, const QString& output, const QString& target);

} // namespace sound
