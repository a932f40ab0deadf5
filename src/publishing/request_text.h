#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "publishing/publication_request.h"

namespace publishing {

// What a request text asks for, once accepted: a per-track INI file, or a show and an episode.
struct ParsedRequest {
    PublicationRequest::Form form = PublicationRequest::Form::Track;
    // Track form: the "<POD:" value as it stands.
    QString iniPath{};
    // Show/episode form: the values as they stand, spaces included; the episode may be empty.
    QString showCode{};
    QString episodeCode{};
};

// Reads a tag's value in a text (publishing::extractTag, or the window's member that wraps it).
using TagReader = std::function<QString(const QString& text, const QString& tag)>;

// Parses a request text. A "<POD:" value that is not blank makes it the track form, accepted only
// when `trackIniUsable` accepts that value; otherwise a text that begins with "<POD>" (any case)
// at its very first character is the show/episode form, accepted when its show code is not
// blank. Anything else is not accepted.
[[nodiscard]] std::optional<ParsedRequest>
parseRequest(const QString& text, const TagReader& tagValue,
             const std::function<bool(const QString&)>& trackIniUsable);

} // namespace publishing
