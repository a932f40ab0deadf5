// The publication stamp and the names of the files of one publication.
#include "publishing/publication_names.h"

#include "common/lib_public_texte.h"

using namespace Qt::StringLiterals;

namespace publishing {

PublicationStamp stampOf(const common::DateVb& requestTime) {
    // Seconds are dropped, so 09:05:42 gives "090500" and two requests within one minute carry
    // equal stamps.
    return {.date = Lib_Public::D2S(requestTime),
            .time = Lib_Public::N2S(requestTime.hour(), 2, 0, u"0"_s) +
                    Lib_Public::N2S(requestTime.minute(), 2, 0, u"0"_s) + u"00"_s};
}

// Only the day enters the name: a show published twice in one day gets the same image name.
QString imageName(const QString& showCode, const common::DateVb& requestTime) {
    return showCode + u"_"_s + Lib_Public::D2S(requestTime) + u".jpg"_s;
}

// Without `datedName`, `requestTime` has no effect and the show keeps one name per extension.
QString feedName(const QString& showCode, const common::DateVb& requestTime, FeedNaming naming) {
    QString name = showCode;
    if (naming.datedName) {
        name += u"_"_s + Lib_Public::D2S(requestTime);
    }
    return name + (naming.html ? u".html"_s : u".xml"_s);
}

} // namespace publishing
