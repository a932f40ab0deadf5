#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "platform/error/result.h"

// The arithmetic and the file reading of the show image preview, apart from its window.
namespace mainwindow {

// The size that RSS recommends for a channel image and the largest it allows, in pixels.
inline constexpr int32_t kRssImageWidth = 88;
inline constexpr int32_t kHauteurImageRss = 31;
inline constexpr int32_t kRssImageMaxWidth = 144;
inline constexpr int32_t kHauteurImageMaxRss = 400;

struct PreviewSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PreviewSize&) const = default;
};

// The format shown for an extension with its point: "JPEG", "GIF", "BMP", else the extension
// upper-cased (".PNG"); nothing without an extension.
QString imageFormatText(const QString& extension);

// With the proportions locked and a picture of width / height `ratio` (> 0): the preview size
// that a new width, or a new height, gives. Both stay within the ranges of RSS, which a picture
// whose ratio fits neither range reaches at a corner (144 × 31, 88 × 400).
PreviewSize fitWidth(int32_t width, float ratio);
PreviewSize fitHeight(int32_t height, float ratio);

// The picture loader's error for a file that holds no picture it can read.
inline constexpr int32_t kInvalidPicture = 481;

// A picture file read once: its own size from the file's header and a copy large enough for
// any preview; or error 481 with what the reader said when the file is no picture it can read.
struct PictureFile {
    QSize ownSize;
    QImage preview;
};
platform::Result<PictureFile> readPicture(const QString& nativePath);

} // namespace mainwindow
