/*
 * Sorts a request text into one of two forms by its tags, leaving the tag reading and the file
 * check to the callables passed in.
 */
#include "publishing/request_text.h"

#include "common/vb_text.h"

using namespace Qt::StringLiterals;

namespace publishing {

std::optional<ParsedRequest>
parseRequest(const QString& text, const TagReader& tagValue,
             const std::function<bool(const QString&)>& trackIniUsable) {
    const QString iniPath = tagValue(text, u"<POD:"_s);
    if (!common::trimBlanks(iniPath).isEmpty()) {
        // A named INI file that cannot be used drops the request, even one that also begins
        // with "<POD>".
        if (!trackIniUsable(iniPath)) {
            return std::nullopt;
        }
        return ParsedRequest{.form = PublicationRequest::Form::Track, .iniPath = iniPath};
    }
    if (!text.startsWith(u"<POD>"_s, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const QString show = tagValue(text, u"<EmissionId:"_s);
    if (common::trimBlanks(show).isEmpty()) {
        return std::nullopt;
    }
    // With extractTag as the reader, "<POD><EmissionId:12><ArticleId:7>" gives show "12" and
    // episode "7"; without the last tag the episode is empty and the request still stands.
    return ParsedRequest{.form = PublicationRequest::Form::ShowEpisode,
                         .showCode = show,
                         .episodeCode = tagValue(text, u"<ArticleId:"_s)};
}

} // namespace publishing
