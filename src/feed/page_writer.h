#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "feed/html_places.h"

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
// too. An unquoted attribute value that a value started and left
// empty is written "", so that the template's text after it keeps its meaning. Lines wait while an
// address is open, so that it can still be emptied.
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
        // An attribute's value as written so far, and the inner documents it lies in.
        QString written{};
        int depth = 0;
        // A style's address as read so far, and how much of the template's own text that holds.
        QString read{};
        qsizetype templateRead = 0;
        // A value was written in it: an address of the template's text alone is its own.
        bool valued = false;
    };
    struct Refresh {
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
    [[nodiscard]] static QString attributeRead(const OpenAddress& address, QStringView more = {});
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
    std::vector<Refresh> m_refreshes;
    std::vector<Mark> m_unquoted;
};

} // namespace feed
