#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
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

// A template's lines from its bytes: UTF-8 when the whole file is valid UTF-8, else
// Windows-1252; lines end at CR LF, a lone CR or a lone LF.
[[nodiscard]] QStringList templateLines(const QByteArray& bytes);

// The lines of the template file at a Windows path; none when it is not there or cannot be read.
// `caller` names who looks for it, for the file check's own reports.
[[nodiscard]] std::optional<QStringList> readTemplate(const QString& windowsPath,
                                                      const QString& caller);

// The templates of a show: its own and one per item template name.
struct HtmlTemplates {
    QStringList show{};
    std::map<QString, QStringList> items{};
};

// A template that is not there: its name, or a null name when the show names none.
struct MissingTemplate {
    QString name;
};

// The message that a missing template gives.
[[nodiscard]] QString missingTemplateMessage(const MissingTemplate& missing);

using TemplateReader = std::function<std::optional<QStringList>(const QString& name)>;

// The show's template then each item template the episodes name, read once each in item
// order; the first one missing stops the reading.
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
