#include "feed/html_template.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <deque>
#include <set>
#include <vector>

#include "common/lib_main_fichiers.h"
#include "common/vb_text.h"
#include "feed/html_places.h"
#include "feed/page_writer.h"
#include "feed/placeholders.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

using common::blank;

// A template line with its placeholders found: pieces of the template's own text, places of a
// row's value (`row` >= 0) and, once placed, the edges where the writer checks what the values
// made (`row` == kEdge). Values are put in afterwards, so they are never looked at again, and
// the places depend on the template alone.
constexpr int kEdge = -2;
struct Piece {
    QString text{};
    int row = -1;
    // Where the value goes, once the template's text before it was read.
    Place place{};
    PageEdge edge{};
};
using Line = std::vector<Piece>;

Piece edgePiece(PageEdge e) {
    return {.row = kEdge, .edge = std::move(e)};
}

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

const QString& rawValue(int row, std::span<const QString> values) {
    static const QString kNone;
    return static_cast<size_t>(row) < values.size() ? values[static_cast<size_t>(row)] : kNone;
}

// The rows of a column whose values name a file: its path (the image, the sound) and its
// address (the image's URL, the episode's URL).
struct FileRows {
    int path = -1;
    int address = -1;
    // The page is for the website, where the path is the published file's; else the station's.
    bool upload = false;
};

// The place of a row's value: a file's path is linked as the built-in page links the file, a
// file's address as the RSS file writes it.
Place placeOfRow(const Place& place, int row, const FileRows& files) {
    Place p = place;
    if (row == files.path) {
        p.linked = files.upload ? LinkedValue::PublishedFile : LinkedValue::LocalFile;
    } else if (row == files.address) {
        p.linked = LinkedValue::FileAddress;
    }
    return p;
}

// Writes the line, each value escaped for its place.
void write(PageWriter& writer, const Line& line, std::span<const QString> values,
           const FileRows& files) {
    for (const Piece& p : line) {
        if (p.row == kEdge) {
            writer.edge(p.edge);
        } else if (p.row < 0) {
            writer.text(p.text);
        } else {
            writer.value(placeOfRow(p.place, p.row, files), rawValue(p.row, values));
        }
    }
    writer.endLine();
}

// Calls `piece` with the text's runs between the edges found in it, and with the edges.
template <typename Put> void splitAtEdges(QStringView text, PageEdges& edges, Put&& piece) {
    qsizetype from = 0;
    for (PageEdge& e : edges) {
        const qsizetype at = std::clamp(e.at, from, text.size());
        if (at > from) {
            piece(text.mid(from, at - from), nullptr);
        }
        from = at;
        piece(QStringView(), &e);
    }
    if (from < text.size()) {
        piece(text.mid(from), nullptr);
    }
}

// Reads the line's own text on from where the page stands, giving each placeholder its place
// and putting in the edges; true when one of them sits where no value can be put.
bool placeLine(Line& line, PageScanner& scanner) {
    bool nowhere = false;
    Line placed;
    PageEdges edges;
    const auto put = [&](QStringView text, PageEdge* e) {
        placed.push_back(e != nullptr ? edgePiece(std::move(*e)) : Piece{text.toString()});
    };
    for (Piece& p : line) {
        edges.clear();
        if (p.row < 0) {
            scanner.feed(p.text, &edges);
            splitAtEdges(p.text, edges, put);
            continue;
        }
        p.place = scanner.placeholder(&edges);
        nowhere = nowhere || p.place.kind == PlaceKind::Nowhere;
        splitAtEdges(QStringView(), edges, put);
        placed.push_back(std::move(p));
    }
    edges.clear();
    scanner.feed(u"\n", &edges);
    splitAtEdges(QStringView(), edges, put);
    line = std::move(placed);
    return nowhere;
}

// Values of a column's placeholders as stored; each place escapes them its own way. Only the
// rows that `used` marks are worked out (all when it is empty): an item template names a few
// of them, and is filled once per episode.
template <typename Record, size_t N>
std::array<QString, N> rawValues(const std::array<Placeholder<Record>, N>& table,
                                 const Record& record, const PlaceholderContext& context,
                                 const std::vector<bool>& used = {}) {
    std::array<QString, N> values;
    for (size_t r = 0; r < N; ++r) {
        if (table[r].value != nullptr && (used.empty() || (r < used.size() && used[r]))) {
            values[r] = table[r].value(record, context);
        }
    }
    return values;
}

// An item template read from one place of the page: its lines with their places, and where
// the page stands after it.
struct PlacedTemplate {
    PageScanner start;
    std::vector<Line> lines;
    PageScanner end;
};

// The places where no value can go, each template line once.
class NowhereList {
public:
    explicit NowhereList(std::vector<UnsafePlace>* out)
        : m_out(out) {}
    void add(const QString& name, int line) {
        if (m_out != nullptr && m_seen.insert({name, line}).second) {
            m_out->push_back({name, line});
        }
    }

private:
    std::vector<UnsafePlace>* m_out;
    std::set<std::pair<QString, int>> m_seen;
};

// The length of the valid UTF-8 sequence at the start of `bytes`; 0 when there is none.
qsizetype utf8Sequence(QByteArrayView bytes) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(0);
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length || at(1) < low || at(1) > high) {
        return 0;
    }
    for (qsizetype k = 2; k < length; ++k) {
        if (at(k) < 0x80 || at(k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// A line that is not UTF-8 as a whole, read by runs: its valid UTF-8 sequences as UTF-8 (a
// pasted line of another editor), every other byte as Windows-1252.
QString mixedLine(QByteArrayView line) {
    QString text;
    text.reserve(line.size());
    qsizetype at = 0;
    while (at < line.size()) {
        const auto byte = static_cast<unsigned char>(line[at]);
        const qsizetype length = byte < 0x80 ? 0 : utf8Sequence(line.sliced(at));
        if (length > 0) {
            text += QString::fromUtf8(line.sliced(at, length));
            at += length;
        } else {
            text += platform::win::fromAnsiChar(byte);
            ++at;
        }
    }
    return text;
}

} // namespace

TemplateText templateLines(const QByteArray& bytes) {
    // Every HTML text starts with an ASCII character, which UTF-16 writes beside a NUL byte.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        bytes.left(2).contains('\0')) {
        return TemplateFault::Utf16;
    }
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF")) {
        rest = rest.sliced(3);
    }
    QStringList lines;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // CR and LF are those bytes alone in UTF-8 and Windows-1252: lines split before decoding.
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n') {
            ++end;
        }
        const QByteArrayView line = rest.first(end);
        QString text = utf8.decode(line);
        if (utf8.hasError()) {
            utf8.resetState();
            text = mixedLine(line);
        }
        lines << text;
        if (end < rest.size() && rest[end] == '\r' && end + 1 < rest.size() &&
            rest[end + 1] == '\n') {
            ++end;
        }
        rest = rest.sliced(std::min(end + 1, rest.size()));
    }
    return lines;
}

TemplateText readTemplate(const QString& windowsPath, const QString& caller) {
    if (!Lib_Main::File_Exist(windowsPath, caller, false)) {
        return TemplateFault::Missing;
    }
    QFile f(platform::win::toNativePath(common::trimBlanks(windowsPath)));
    if (!f.open(QIODevice::ReadOnly)) {
        return TemplateFault::Unreadable;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        return TemplateFault::Unreadable;
    }
    return templateLines(bytes);
}

QString missingTemplateMessage(const MissingTemplate& missing) {
    if (missing.name.isNull()) {
        return u"Fichier spécifique non renseigné"_s;
    }
    if (missing.fault == TemplateFault::Utf16) {
        return u"Fichier spécifique '"_s + missing.name +
               u"' en UTF-16 : enregistrez-le en UTF-8"_s;
    }
    return u"Fichier spécifique '"_s + missing.name + u"' non trouvé"_s;
}

namespace {

QString faultText(TemplateFault fault) {
    switch (fault) {
    case TemplateFault::Missing:
        return u"not found"_s;
    case TemplateFault::Unreadable:
        return u"could not be read"_s;
    case TemplateFault::Utf16:
        return u"UTF-16 text refused"_s;
    }
    return {};
}

} // namespace

QString passedOverIncident(const PassedOverTemplate& passed) {
    return u"Err: HTML template "_s + passed.name + u": "_s + faultText(passed.fault) +
           u", its episodes left out of the page: "_s + QString::number(passed.episodes);
}

QString refusedShowTemplateIncident(const MissingTemplate& refused, const QString& showCode) {
    if (refused.name.isNull()) {
        return u"Err: HTML template of the show "_s + showCode + u": none named, no page written"_s;
    }
    return u"Err: HTML template "_s + refused.name + u": "_s + faultText(refused.fault) +
           u", no page written"_s;
}

QString lostEpisodeIncident(const PassedOverTemplate& passed, const QString& episodeCode) {
    return u"Err: HTML template "_s + passed.name + u": "_s + faultText(passed.fault) +
           u", the page would go without its episode "_s + episodeCode + u": no page written"_s;
}

const PassedOverTemplate* passedOverFor(const TFlux& x, const HtmlTemplates& templates,
                                        const QString& episodeCode) {
    for (int k = 0; k < x.NbArticles; ++k) {
        const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
        if (a.Id != episodeCode) {
            continue;
        }
        const auto passed =
            std::find_if(templates.passedOver.begin(), templates.passedOver.end(),
                         [&](const PassedOverTemplate& t) { return t.name == a.FluxSpecifique; });
        if (passed != templates.passedOver.end()) {
            return &*passed;
        }
    }
    return nullptr;
}

std::variant<HtmlTemplates, MissingTemplate> loadTemplates(const TFlux& x,
                                                           const TemplateReader& read) {
    if (blank(x.FluxSpecifique)) {
        return MissingTemplate{};
    }
    HtmlTemplates out;
    TemplateText show = read(x.FluxSpecifique);
    if (const auto* fault = std::get_if<TemplateFault>(&show)) {
        return MissingTemplate{x.FluxSpecifique, *fault};
    }
    out.show = std::move(std::get<QStringList>(show));
    for (int k = 0; k < x.NbArticles; ++k) {
        const QString& name = x.Articles[static_cast<size_t>(k)].FluxSpecifique;
        if (blank(name) || out.items.contains(name)) {
            continue;
        }
        const auto passed =
            std::find_if(out.passedOver.begin(), out.passedOver.end(),
                         [&](const PassedOverTemplate& t) { return t.name == name; });
        if (passed != out.passedOver.end()) {
            ++passed->episodes;
            continue;
        }
        TemplateText lines = read(name);
        if (const auto* fault = std::get_if<TemplateFault>(&lines)) {
            out.passedOver.push_back({.name = name, .fault = *fault, .episodes = 1});
            continue;
        }
        out.items[name] = std::move(std::get<QStringList>(lines));
    }
    return out;
}

QString renderTemplateLine(const QString& line, std::span<const QString> placeholders, int lastRow,
                           std::span<const QString> values) {
    QString out;
    for (const Piece& p : parse(line, placeholders, lastRow)) {
        out += p.row < 0 ? p.text : rawValue(p.row, values);
    }
    return out;
}

FeedFile templatePage(const TFlux& x, const HtmlInputs& in, const HtmlTemplates& templates,
                      std::span<const QString> showPlaceholders,
                      std::span<const QString> episodePlaceholders,
                      std::vector<UnsafePlace>* unsafePlaces) {
    FeedFile f;
    NowhereList nowhere(unsafePlaces);
    const PlaceholderContext context{.upload = in.upload, .remoteFolder = in.remoteFolder};
    // Item templates are analysed once, however many items name them, and placed once for
    // each point of the page they start at (nearly always one).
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
    std::map<QString, std::deque<PlacedTemplate>> placed;
    const auto placedItem = [&](const QString& name, const std::vector<Line>& lines,
                                const PageScanner& from) -> const PlacedTemplate& {
        std::deque<PlacedTemplate>& known = placed[name];
        for (const PlacedTemplate& t : known) {
            if (t.start == from) {
                return t;
            }
        }
        PlacedTemplate t{.start = from, .lines = lines, .end = from};
        for (size_t n = 0; n < t.lines.size(); ++n) {
            if (placeLine(t.lines[n], t.end)) {
                nowhere.add(name, static_cast<int>(n) + 1);
            }
        }
        return known.emplace_back(std::move(t));
    };
    PageScanner scanner;
    PageWriter writer(f);
    PageEdges edges;
    // The show template is read and written as it goes: its text up to each edge, the edge.
    const auto feedText = [&](QStringView text) {
        edges.clear();
        scanner.feed(text, &edges);
        splitAtEdges(text, edges, [&](QStringView run, const PageEdge* e) {
            if (e != nullptr) {
                writer.edge(*e);
            } else {
                writer.text(run);
            }
        });
    };
    const auto putEdges = [&] {
        for (const PageEdge& e : edges) {
            writer.edge(e);
        }
    };
    const auto endLine = [&] {
        edges.clear();
        scanner.feed(u"\n", &edges);
        putEdges();
        writer.endLine();
    };
    // Around the marker a blank line is left out, but not inside an address: its blanks, and the
    // line end, keep the text before it from joining the text after it into another address
    // ("java", "   @XmlArticles@", "script:").
    const auto endOrDropLine = [&] {
        if (!blank(writer.currentLine()) || writer.inAddress()) {
            endLine();
        } else {
            writer.dropLine();
        }
    };
    const auto showValues = rawValues(kShowPlaceholders, x, context);
    // On the website the sound and the image are the files published beside the page; here
    // they are the station's own files. Either way their paths in an address are links to them.
    const FileRows showFiles{.path = kImageRow, .address = kImageUrlRow, .upload = in.upload};
    const FileRows episodeFiles{.path = kSoundFileRow, .address = kUrlRow, .upload = in.upload};
    const auto writeItems = [&] {
        for (int k = 0; k < x.NbArticles; ++k) {
            const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
            const auto found = items.find(a.FluxSpecifique);
            if (blank(a.FluxSpecifique) || found == items.end()) {
                continue;
            }
            const PlacedTemplate& t = placedItem(found->first, found->second, scanner);
            const auto values = rawValues(kEpisodePlaceholders, a, context, usedEpisodeRows);
            for (const Line& line : t.lines) {
                write(writer, line, values, episodeFiles);
            }
            scanner = t.end;
        }
    };
    const QString marker = static_cast<size_t>(kItemsMarkerRow) < showPlaceholders.size()
                               ? showPlaceholders[static_cast<size_t>(kItemsMarkerRow)]
                               : QString();
    for (qsizetype n = 0; n < templates.show.size(); ++n) {
        const Line line = parse(templates.show[n], showPlaceholders, kItemsMarkerRow - 1);
        // The marker line: its text before the marker as a line when not blank, the items'
        // lines, then the rest worked the same way.
        bool marked = false;
        for (const Piece& p : line) {
            if (p.row >= 0) {
                edges.clear();
                const Place place = scanner.placeholder(&edges);
                if (place.kind == PlaceKind::Nowhere) {
                    nowhere.add(x.FluxSpecifique, static_cast<int>(n) + 1);
                }
                putEdges();
                writer.value(placeOfRow(place, p.row, showFiles), rawValue(p.row, showValues));
                continue;
            }
            qsizetype from = 0;
            for (qsizetype at = blank(marker) ? -1 : p.text.indexOf(marker, 0, Qt::CaseInsensitive);
                 at >= 0; at = p.text.indexOf(marker, from, Qt::CaseInsensitive)) {
                feedText(QStringView(p.text).mid(from, at - from));
                endOrDropLine();
                writeItems();
                marked = true;
                from = at + marker.size();
            }
            feedText(QStringView(p.text).mid(from));
        }
        if (!marked) {
            endLine();
        } else {
            endOrDropLine();
        }
    }
    edges.clear();
    scanner.endDocument(&edges);
    putEdges();
    writer.finish();
    return f;
}

} // namespace feed
