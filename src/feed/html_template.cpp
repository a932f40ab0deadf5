#include "feed/html_template.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <vector>

#include "common/lib_main_fichiers.h"
#include "common/vb_text.h"
#include "feed/placeholders.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

bool blank(const QString& value) {
    return common::trimBlanks(value).isEmpty();
}

// A template line with its placeholders found: pieces of the template's own text, and places
// of a row's value (`row` >= 0). Values are put in afterwards, so they are never looked at
// again, and the places depend on the template alone.
struct Piece {
    QString text;
    int row = -1;
};
using Line = std::vector<Piece>;

// Marks every occurrence of `placeholder` (case ignored) in the line's own text as the place of
// row `r`.
void mark(Line& line, const QString& placeholder, int r) {
    const bool present = std::any_of(line.begin(), line.end(), [&](const Piece& p) {
        return p.row < 0 && p.text.contains(placeholder, Qt::CaseInsensitive);
    });
    if (!present) {
        return;
    }
    Line next;
    for (Piece& p : line) {
        if (p.row >= 0) {
            next.push_back(std::move(p));
            continue;
        }
        qsizetype from = 0;
        for (qsizetype at = p.text.indexOf(placeholder, 0, Qt::CaseInsensitive); at >= 0;
             at = p.text.indexOf(placeholder, from, Qt::CaseInsensitive)) {
            next.push_back({p.text.mid(from, at - from)});
            next.push_back({QString(), r});
            from = at + placeholder.size();
        }
        next.push_back({p.text.mid(from)});
    }
    line = std::move(next);
}

// The places of the placeholders of rows 0 to `lastRow` of a column, in row order.
Line parse(const QString& text, std::span<const QString> placeholders, int lastRow) {
    Line line{{text}};
    if (!text.contains(u'@')) {
        return line;
    }
    for (int r = 0; r <= lastRow && static_cast<size_t>(r) < placeholders.size(); ++r) {
        const QString& placeholder = placeholders[static_cast<size_t>(r)];
        if (!blank(placeholder)) {
            mark(line, placeholder, r);
        }
    }
    return line;
}

QString valueOf(const Piece& p, std::span<const QString> values) {
    if (p.row < 0) {
        return p.text;
    }
    return static_cast<size_t>(p.row) < values.size() ? values[static_cast<size_t>(p.row)]
                                                      : QString();
}

QString render(const Line& line, std::span<const QString> values) {
    QString out;
    for (const Piece& p : line) {
        out += valueOf(p, values);
    }
    return out;
}

// Values of a column's placeholders, escaped for every place of a page: titles come from the
// on-air system's data, and a template may put a value in text, in an attribute with or without
// quotes, or in a script's string. Only the rows that `used` marks are worked out (all when it
// is empty): an item template names a few of them, and is filled once per episode.
template <typename Record, size_t N>
std::array<QString, N> escapedValues(const std::array<Placeholder<Record>, N>& table,
                                     const Record& record, const PlaceholderContext& context,
                                     const std::vector<bool>& used = {}) {
    std::array<QString, N> values;
    for (size_t r = 0; r < N; ++r) {
        if (table[r].value != nullptr && (used.empty() || (r < used.size() && used[r]))) {
            values[r] = escapeHtmlEverywhere(table[r].value(record, context));
        }
    }
    return values;
}

} // namespace

QStringList templateLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = platform::win::fromAnsi(bytes);
    }
    static const QRegularExpression kLineEnd(u"\r\n|\r|\n"_s);
    QStringList lines = text.split(kLineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

std::optional<QStringList> readTemplate(const QString& windowsPath, const QString& caller) {
    if (!Lib_Main::File_Exist(windowsPath, caller, false)) {
        return std::nullopt;
    }
    QFile f(platform::win::toNativePath(common::trimBlanks(windowsPath)));
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return templateLines(bytes);
}

QString missingTemplateMessage(const MissingTemplate& missing) {
    return missing.name.isNull() ? u"Fichier spécifique non renseigné"_s
                                 : u"Fichier spécifique '"_s + missing.name + u"' non trouvé"_s;
}

std::variant<HtmlTemplates, MissingTemplate> loadTemplates(const TFlux& x,
                                                           const TemplateReader& read) {
    if (blank(x.FluxSpecifique)) {
        return MissingTemplate{};
    }
    HtmlTemplates out;
    std::optional<QStringList> show = read(x.FluxSpecifique);
    if (!show) {
        return MissingTemplate{x.FluxSpecifique};
    }
    out.show = std::move(*show);
    for (int k = 0; k < x.NbArticles; ++k) {
        const QString& name = x.Articles[static_cast<size_t>(k)].FluxSpecifique;
        if (blank(name) || out.items.contains(name)) {
            continue;
        }
        std::optional<QStringList> lines = read(name);
        if (!lines) {
            return MissingTemplate{name};
        }
        out.items[name] = std::move(*lines);
    }
    return out;
}

QString renderTemplateLine(const QString& line, std::span<const QString> placeholders, int lastRow,
                           std::span<const QString> values) {
    return render(parse(line, placeholders, lastRow), values);
}

FeedFile templatePage(const TFlux& x, const HtmlInputs& in, const HtmlTemplates& templates,
                      std::span<const QString> showPlaceholders,
                      std::span<const QString> episodePlaceholders) {
    FeedFile f;
    const PlaceholderContext context{.upload = in.upload, .remoteFolder = in.remoteFolder};
    // Item templates are analysed once, however many items name them.
    const int lastEpisodeRow = static_cast<int>(episodePlaceholders.size()) - 1;
    std::map<QString, std::vector<Line>> items;
    std::vector<bool> usedEpisodeRows(kEpisodePlaceholders.size(), false);
    for (const auto& [name, lines] : templates.items) {
        std::vector<Line>& parsed = items[name];
        for (const QString& line : lines) {
            parsed.push_back(parse(line, episodePlaceholders, lastEpisodeRow));
            for (const Piece& p : parsed.back()) {
                if (p.row >= 0 && static_cast<size_t>(p.row) < usedEpisodeRows.size()) {
                    usedEpisodeRows[static_cast<size_t>(p.row)] = true;
                }
            }
        }
    }
    const auto showValues = escapedValues(kShowPlaceholders, x, context);
    const auto writeItems = [&] {
        for (int k = 0; k < x.NbArticles; ++k) {
            const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
            const auto found = items.find(a.FluxSpecifique);
            if (blank(a.FluxSpecifique) || found == items.end()) {
                continue;
            }
            const auto values = escapedValues(kEpisodePlaceholders, a, context, usedEpisodeRows);
            for (const Line& line : found->second) {
                f.addLine(render(line, values));
            }
        }
    };
    const QString marker = static_cast<size_t>(kItemsMarkerRow) < showPlaceholders.size()
                               ? showPlaceholders[static_cast<size_t>(kItemsMarkerRow)]
                               : QString();
    for (const QString& text : templates.show) {
        const Line line = parse(text, showPlaceholders, kItemsMarkerRow - 1);
        if (blank(marker)) {
            f.addLine(render(line, showValues));
            continue;
        }
        // The marker line: its text before the marker as a line when not blank, the items'
        // lines, then the rest worked the same way.
        bool marked = false;
        QString pending;
        for (const Piece& p : line) {
            if (p.row >= 0) {
                pending += valueOf(p, showValues);
                continue;
            }
            qsizetype from = 0;
            for (qsizetype at = p.text.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0;
                 at = p.text.indexOf(marker, from, Qt::CaseInsensitive)) {
                pending += p.text.mid(from, at - from);
                if (!blank(pending)) {
                    f.addLine(pending);
                }
                pending.clear();
                writeItems();
                marked = true;
                from = at + marker.size();
            }
            pending += p.text.mid(from);
        }
        if (!marked || !blank(pending)) {
            f.addLine(pending);
        }
    }
    return f;
}

} // namespace feed
