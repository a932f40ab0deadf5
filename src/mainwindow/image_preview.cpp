/*
 * Sizes the preview of a show image and loads the picture for it. fitWidth and fitHeight take the
 * side that changed, derive the other from the ratio, and start again from a limit when that
 * result leaves its range. readPicture asks for the size before the pixels, so that it can request
 * a reduced decode.
 */
#include "mainwindow/image_preview.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "common/numbers.h"

using namespace Qt::StringLiterals;

namespace mainwindow {
namespace {

int32_t nearest(double value) {
    return static_cast<int32_t>(common::roundHalfEven(value));
}

int32_t clampWidth(int32_t width) {
    return std::clamp(width, kRssImageWidth, kRssImageMaxWidth);
}

int32_t clampHeight(int32_t height) {
    return std::clamp(height, kHauteurImageRss, kHauteurImageMaxRss);
}

} // namespace

QString imageFormatText(const QString& extension) {
    const QString ext = extension.toLower();
    if (ext == u".jpg"_s || ext == u".jpeg"_s) {
        return u"JPEG"_s;
    }
    if (ext == u".gif"_s) {
        return u"GIF"_s;
    }
    if (ext == u".bmp"_s) {
        return u"BMP"_s;
    }
    return extension.toUpper();
}

// Width 100 at ratio 4 gives height 25, below 31, so the height becomes 31 and the width 124. At
// ratio 10 the width would become 310: the clamp cuts it to 144 and the proportions give way.
PreviewSize fitWidth(int32_t width, float ratio) {
    int32_t L = width;
    int32_t H = nearest(L / static_cast<double>(ratio));
    if (H < kHauteurImageRss) {
        H = kHauteurImageRss;
        L = nearest(static_cast<double>(ratio) * kHauteurImageRss);
    } else if (H > kHauteurImageMaxRss) {
        H = kHauteurImageMaxRss;
        L = nearest(static_cast<double>(ratio) * kHauteurImageMaxRss);
    }
    // The width slider cannot show a width outside its range: the preview keeps to it too.
    return {.width = clampWidth(L), .height = clampHeight(H)};
}

PreviewSize fitHeight(int32_t height, float ratio) {
    int32_t H = height;
    int32_t L = nearest(static_cast<double>(ratio) * H);
    if (L < kRssImageWidth) {
        L = kRssImageWidth;
        H = nearest(kRssImageWidth / static_cast<double>(ratio));
    } else if (L > kRssImageMaxWidth) {
        L = kRssImageMaxWidth;
        H = nearest(kRssImageMaxWidth / static_cast<double>(ratio));
    }
    // The width is in range after either branch, so only the height needs the clamp.
    return {.width = L, .height = clampHeight(H)};
}

platform::Result<PictureFile> readPicture(const QString& nativePath) {
    PictureFile picture;
    QImageReader reader(nativePath);
    // Keeps the pixels in their stored orientation, the one size() reports.
    reader.setAutoTransform(false);
    picture.ownSize = reader.size();
    if (picture.ownSize.isValid() && !picture.ownSize.isEmpty()) {
        // The preview is stretched to at most 144 × 400: a copy that covers it in both
        // directions is enough, and a large JPEG then decodes at a fraction of its size.
        const double scale = std::min(
            1.0, std::max(static_cast<double>(kRssImageMaxWidth) / picture.ownSize.width(),
                          static_cast<double>(kHauteurImageMaxRss) / picture.ownSize.height()));
        // A 1440 × 2000 picture gives max(0.1, 0.2) and is decoded at 288 × 400. Rounding up keeps
        // either side from falling short.
        if (scale < 1.0) {
            reader.setScaledSize(
                QSize(std::max(1, static_cast<int>(std::ceil(picture.ownSize.width() * scale))),
                      std::max(1, static_cast<int>(std::ceil(picture.ownSize.height() * scale)))));
        }
    }
    if (!reader.read(&picture.preview)) {
        return platform::Error(kInvalidPicture, reader.errorString());
    }
    // Without a size beforehand no scaling was set, so the decoded copy has the picture's full
    // size.
    if (!picture.ownSize.isValid()) {
        picture.ownSize = picture.preview.size();
    }
    return picture;
}

} // namespace mainwindow
