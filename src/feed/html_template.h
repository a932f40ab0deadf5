#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <variant>
#include <vector>

#include "feed/feed_file.h"
#include "feed/flux.h"

namespace feed {

// What the HTML view takes besides the feed record.
struct HtmlInputs {
    // For the website: links and files by their published names; else for viewing here.
    bool upload = false;
    // The published image's name, when the caller gives one.
    QString imageName{};
    // The show's remote folder, ending in a slash.
    QString remoteFolder{};
    // The show's image file is there: the built-in page shows it.
    bool withImage = false;
};

// Why a template gives no lines.
enum class TemplateFault : uint8_t {
    // Not there.
    Missing,
    // There, but it could not be opened or read.
    Unreadable,
    // UTF-16 text (a UTF-16 byte-order mark, or a NUL byte in its first two): its lines cannot
    // be read as the single-byte lines of a page.
    Utf16,
};

// A template's lines, or why it has none.
using TemplateText = std::variant<QStringList, TemplateFault>;

// A template's lines from its bytes, each line read on its own: UTF-8 when the line is valid
// UTF-8, else by runs, its valid UTF-8 sequences as UTF-8 and its other bytes as Windows-1252,
// so that one pasted Latin-1 line, or word, leaves the rest as written. Lines
// end at CR LF, a lone CR or a lone LF; a leading UTF-8 byte-order mark is dropped. UTF-16 text
// is refused.
[[nodiscard]] TemplateText templateLines(const QByteArray& bytes);

// The lines of the template file at a Windows path, or why it has none. `caller` names who
// looks for it, for the file check's own reports.
[[nodiscard]] TemplateText readTemplate(const QString& windowsPath, const QString& caller);

// An item template that gives no lines: the episodes that name it are left out of the page.
struct PassedOverTemplate {
    QString name;
    TemplateFault fault = TemplateFault::Missing;
    // How many episodes name it.
    int episodes = 0;
};

// The templates of a show: its own, one per item template name, and the item templates passed
// over, in the order the episodes first name them.
struct HtmlTemplates {
    QStringList show{};
    std::map<QString, QStringList> items{};
    std::vector<PassedOverTemplate> passedOver{};
};

// The show's template when it gives no lines: its name (a null name when the show names none)
// and why.
struct MissingTemplate {
    QString name;
    TemplateFault fault = TemplateFault::Missing;
};

// The message that a template giving no lines shows a person: the show's, or an item's.
[[nodiscard]] QString missingTemplateMessage(const MissingTemplate& missing);

// The incident that an item template passed over gives.
[[nodiscard]] QString passedOverIncident(const PassedOverTemplate& passed);

// The incident that a show template giving no lines gives: its name, or the show's code when
// the show names none.
[[nodiscard]] QString refusedShowTemplateIncident(const MissingTemplate& refused,
                                                  const QString& showCode);

// The incident of a page published for one episode whose item template gives no lines: the
// page would go without the episode it is published for, and is not written.
[[nodiscard]] QString lostEpisodeIncident(const PassedOverTemplate& passed,
                                          const QString& episodeCode);

// The item template passed over that the episode of that code names; none when the episode is
// not in the record or its template gave lines.
[[nodiscard]] const PassedOverTemplate*
passedOverFor(const TFlux& flux, const HtmlTemplates& templates, const QString& episodeCode);

using TemplateReader = std::function<TemplateText(const QString& name)>;

// The show's template then each item template the episodes name, read once each in item
// order. Without the show's template there is no page; an item template that gives no lines is
// passed over, with the episodes that name it.
[[nodiscard]] std::variant<HtmlTemplates, MissingTemplate>
loadTemplates(const TFlux& flux, const TemplateReader& read);

// One template line with the values of its placeholders put in: every occurrence (case
// ignored) of a row's placeholder, row 0 first, up to `lastRow`, takes the value of that row.
// Values are put in after every placeholder was found, so a value is never looked into; a
// blank placeholder is passed over.
[[nodiscard]] QString renderTemplateLine(const QString& line, std::span<const QString> placeholders,
                                         int lastRow, std::span<const QString> values);

// A template line with a placeholder where no value can be put safely (a tag or attribute
// name, a comment): its template's name and its line number, from 1.
struct UnsafePlace {
    QString templateName;
    int line = 0;
    bool operator==(const UnsafePlace&) const = default;
};

// The page from the templates: the show template's lines with the show's values, the items'
// lines (each episode with a template, in its template) at the items marker. The templates'
// own text is read as a browser reads it, and each value is escaped for its place (html_places.h):
// text and attributes, scripts and event attributes, styles, inner documents, addresses. A
// placeholder where no escape makes a value safe is written empty, and its template line is
// added once to `unsafePlaces` when given.
[[nodiscard]] FeedFile templatePage(const TFlux& flux, const HtmlInputs& inputs,
                                    const HtmlTemplates& templates,
                                    std::span<const QString> showPlaceholders,
                                    std::span<const QString> episodePlaceholders,
                                    std::vector<UnsafePlace>* unsafePlaces = nullptr);

} // namespace feed
