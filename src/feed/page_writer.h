#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "feed/character_references.h"
#include "feed/html_places.h"
#include "feed/page_addresses.h"

namespace feed {

class FeedFile;

// Writes a template page line by line: the template's own text, each value escaped for its
// place, and at the edges PageScanner found, what only the values tell. An address is read as a
// browser reads it, the template's text and the values together: a value that would make the
// address so far one of no web scheme is written empty, and an address that a value is part of
// and whose whole fails when it ends (a style's url(...), an address attribute, a refreshing
// meta element's content) is written empty. An address of the template's text alone is the
// template's own, as its scripts are. An attribute's address is read from the text written,
// references decoded, so that a reference the template's text and a value make together counts
// too; it is read on as it is written, so that an address left open by a missing quote costs
// no more than a closed one. A list of image candidates is read candidate by candidate, and an
// animation's values or a refresh's content when its tag tells they are addresses. An unquoted
// attribute value that a value started and left empty is written "", so that the template's
// text after it keeps its meaning. Lines wait while an address is open, so that it can still be
// emptied.
class PageWriter {
public:
    explicit PageWriter(FeedFile& out);

    void text(QStringView text);
    void value(const Place& place, QStringView value);
    void edge(const PageEdge& edge);
    // Ends the current line.
    void endLine();
    // The current line, not ended yet; dropLine() leaves it out.
    [[nodiscard]] const QString& currentLine() const { return m_line; }
    // An address is open: a line dropped would join the text around it, which the browser
    // reads as one address.
    [[nodiscard]] bool inAddress() const { return !m_open.empty(); }
    void dropLine();
    // The page's end: what is still open is checked as it stands, and every line is written.
    void finish();

private:
    struct Mark {
        qsizetype line = 0;
        qsizetype column = 0;
        bool operator==(const Mark&) const = default;
    };
    struct OpenAddress {
        AddressKind kind = AddressKind::None;
        Mark start{};
        // The inner documents it lies in, and an attribute's value as written so far, decoded
        // once for the attribute and once more for each of them.
        int depth = 0;
        std::vector<ReferenceReader> levels{};
        // What is read for good: of a style's address, a refresh's content and an animation's
        // values, whole; and how much of the template's own text a style's address holds.
        QString read{};
        qsizetype templateRead = 0;
        // The scheme of an attribute's or a style's address, the candidates of a list.
        SchemeReader scheme{};
        AddressListReader list{};
        // A value was written in it: an address of the template's text alone is its own. Some
        // of a value's text waits in `levels`.
        bool valued = false;
        bool valueWaiting = false;
        // A refresh's content: its address's path reached (`quote` the one it opened with),
        // or over (past its "?" or "#", or closed); how much of `read` was looked at.
        struct {
            bool path = false;
            bool over = false;
            QChar quote{};
            qsizetype seen = 0;
        } refresh{};
    };
    // A refresh's content or an animation's values, read whole, waiting for their tag's end.
    struct Pending {
        AddressKind kind = AddressKind::None;
        Mark start{};
        Mark end{};
        QString read{};
        bool valued = false;
        bool unquoted = false;
        int depth = 0;
    };

    [[nodiscard]] Mark here() const;
    [[nodiscard]] bool holding() const;
    QString& lineAt(qsizetype line);
    static void written(OpenAddress& address, QStringView text, bool value);
    static void taken(OpenAddress& address, QStringView decoded, bool value);
    static void read(OpenAddress& address, QStringView text, bool value);
    // The value as written in an address, read on into it; none when the address refuses it.
    [[nodiscard]] static WrittenValue attributeValue(OpenAddress& address, const Place& place,
                                                     QStringView value);
    // True when a refresh's content read so far, and the text that waits, put a value of that
    // kind where the address links it; and the place to write it there.
    [[nodiscard]] static bool refreshLinks(OpenAddress& address, QStringView waiting,
                                           LinkedValue linked);
    [[nodiscard]] static Place linkedPlace(const Place& place);
    [[nodiscard]] WrittenValue styleValue(OpenAddress& address, const Place& place,
                                          QStringView value);
    void close(OpenAddress address, const PageEdge& edge);
    void decide(const PageEdge& edge);
    void empty(Mark from, Mark to, bool unquoted, int depth);
    void flush();

    FeedFile& m_out;
    // Lines given to the file, and lines held back while something is open.
    qsizetype m_written = 0;
    QStringList m_held;
    QString m_line;
    std::vector<OpenAddress> m_open;
    std::vector<Pending> m_pending;
    std::vector<Mark> m_unquoted;
    // The current line as a style's address reads what comes before a value.
    LineReading m_reading;
};

} // namespace feed
