/*
 * Turns rich text bytes into a document in two stages. RtfParser first walks the bytes once,
 * collecting plain text in m_text and the place of each formatted run in m_passages; parse() then
 * inserts the text and lays the formats over it. Bold, italic, underline, the skip flag and the
 * fallback count live in one CharState, saved at each opening brace and restored at the closing
 * one. Data without the rich text prefix bypasses the parser and is inserted as decoded text. The
 * document is cleared first, so offsets in m_text are also document positions.
 */
#include "platform/controls/rtf_reader.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace platform::controls {

namespace {

// Destinations whose content is never text of the document.
constexpr std::array<std::string_view, 24> kSkippedDestinations{
    "fonttbl",   "colortbl",     "stylesheet",        "info",    "pict",      "header",
    "footer",    "headerl",      "headerr",           "footerl", "footerr",   "object",
    "themedata", "listtable",    "listoverridetable", "rsidtbl", "generator", "xmlnsdecl",
    "datastore", "latentstyles", "fldinst",           "filetbl", "revtbl",    "pgdsctbl"};

// The settings that a group inherits from the group around it and gives back when it closes.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Drops text while set. No control word clears it; only closing the group that set it does, so
    // groups nested in a skipped one are skipped too.
    bool ignore = false;
    int uc = 1; // fallback characters that follow a \uN
};

// Serves for one parse: m_text and m_passages are filled but not emptied again. The data is held
// by reference and must outlive the parser.
class RtfParser {
public:
    RtfParser(const QByteArray& data, QTextDocument& document)
        : m_data(data)
        , m_cursor(&document) {}

    void parse() {
        const qsizetype n = m_data.size();
        m_pos = 0;
        parseAll(n);
        // The text goes in at once and the formats over it: far fewer document edits than a run
        // at a time.
        m_cursor.beginEditBlock();
        m_cursor.insertText(m_text);
        // One format for each combination of the three style bits, built once and shared by all
        // passages.
        std::array<QTextCharFormat, 8> formats;
        for (int style = 0; style < 8; ++style) {
            formats.at(static_cast<size_t>(style)) = format(style);
        }
        for (const Passage& p : m_passages) {
            // Passage offsets hold as document positions because the document was empty and a
            // paragraph separator takes one position, just as it takes one character in m_text.
            m_cursor.setPosition(p.start);
            m_cursor.setPosition(p.start + p.length, QTextCursor::KeepAnchor);
            m_cursor.setCharFormat(formats.at(static_cast<size_t>(p.style)));
        }
        m_cursor.endEditBlock();
    }

private:
    void parseAll(qsizetype n) {
        while (m_pos < n) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{':
                // The group starts with a copy of the state around it, so what it changes ends
                // with it.
                m_stack.push_back(m_state);
                break;
            case '}':
                if (m_stack.empty()) {
                    endRun();
                    return; // the end of the outer group: what follows is not rich text
                }
                // Goes through changeState so that text read inside the group is closed in the
                // group's format before the outer one returns: in "{\b ab}cd" only "ab" is bold.
                changeState(m_stack.back());
                m_stack.pop_back();
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                // Raw line breaks only wrap the file; paragraphs come from control words or an
                // escaped line break.
                break;
            default:
                addChar(win::fromAnsiChar(static_cast<unsigned char>(c)));
                break;
            }
        }
        endRun();
    }

    // Entered with m_pos just after the backslash. A control word is letters, an optional sign and
    // digits, then at most one space, which belongs to the word and is not text: "\b0 x" gives the
    // word "b", parameter 0 and the text "x".
    void readControl() {
        const qsizetype n = m_data.size();
        if (m_pos >= n) {
            return;
        }
        const char c = m_data[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            readSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < n && isLetter(m_data[m_pos])) {
            ++m_pos;
        }
        const std::string_view word(m_data.constData() + start, static_cast<size_t>(m_pos - start));
        bool hasParameter = false;
        bool negative = false;
        long long parameter = 0;
        if (m_pos < n && m_data[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < n && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            hasParameter = true;
            // Further digits are still consumed but no longer counted, so the value stays below
            // 10,000,000,000 and cannot overflow.
            if (parameter < 1'000'000'000) {
                parameter = parameter * 10 + (m_data[m_pos] - '0');
            }
            ++m_pos;
        }
        if (negative) {
            parameter = -parameter;
        }
        if (m_pos < n && m_data[m_pos] == ' ') {
            ++m_pos;
        }
        applyControlWord(word, hasParameter, parameter);
    }

    void readSymbol(char c) {
        switch (c) {
        // Two hex digits name one Windows-1252 byte: "\'e9" gives é. A pair cut off by the end of
        // the data is dropped, and one that is not hex is passed over without adding text.
        case '\'': {
            if (m_pos + 2 > m_data.size()) {
                m_pos = m_data.size();
                return;
            }
            bool ok = false;
            const int ansiByte = QByteArray(m_data.constData() + m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok) {
                addChar(win::fromAnsiChar(static_cast<unsigned char>(ansiByte)));
            }
            break;
        }
        case '*':
            // Marks the whole group as skippable, whichever destination follows. The run needs no
            // closing here: text already gathered stays, and addChar adds nothing more until the
            // group ends.
            m_state.ignore = true;
            break;
        case '~':
            addChar(QChar(0x00A0));
            break;
        case '_':
            addChar(QChar(u'-'));
            break;
        case '\r':
        case '\n':
            endParagraph();
            break;
        case '\\':
        case '{':
        case '}':
            addChar(QChar::fromLatin1(c));
            break;
        default: // \- optional hyphen, \: index entries and unknown symbols
            break;
        }
    }

    void applyControlWord(std::string_view word, bool hasParameter, long long parameter) {
        // A switch without a number turns its format on, as does any number but 0: "\b" and "\b1"
        // start bold, "\b0" ends it.
        const bool on = !hasParameter || parameter != 0;
        // Whole words are compared, so "pard" does not match "par" and falls through with the
        // other unknown words, which have no effect. Table rows become paragraphs and cells are
        // parted by tabs.
        if (word == "par" || word == "line" || word == "row") {
            endParagraph();
        } else if (word == "tab" || word == "cell") {
            addChar(QChar(u'\t'));
        } else if (word == "b") {
            changeState(with(&CharState::bold, on));
        } else if (word == "i") {
            changeState(with(&CharState::italic, on));
        } else if (word == "ul") {
            changeState(with(&CharState::underline, on));
        } else if (word == "ulnone") {
            changeState(with(&CharState::underline, false));
        } else if (word == "plain") {
            CharState e = m_state;
            e.bold = e.italic = e.underline = false;
            changeState(e);
        } else if (word == "uc") {
            m_state.uc = static_cast<int>(std::clamp(parameter, 0LL, 10LL));
        } else if (word == "u") {
            long long code = parameter;
            // The file writes a UTF-16 unit as a signed 16-bit number: -10179 becomes 55357
            // (0xD83D). A character beyond 16 bits comes as two such words, whose units join into
            // a pair in the text.
            if (code < 0) {
                code += 65536;
            }
            addChar(QChar(static_cast<char16_t>(code & 0xFFFF)));
            // The fallback stands for the character just added; reading it as text would show the
            // character twice.
            skipFallback(m_state.uc);
        } else if (word == "emdash") {
            addChar(QChar(0x2014));
        } else if (word == "endash") {
            addChar(QChar(0x2013));
        } else if (word == "lquote") {
            addChar(QChar(0x2018));
        } else if (word == "rquote") {
            addChar(QChar(0x2019));
        } else if (word == "ldblquote") {
            addChar(QChar(0x201C));
        } else if (word == "rdblquote") {
            addChar(QChar(0x201D));
        } else if (word == "bullet") {
            addChar(QChar(0x2022));
        } else if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
                   kSkippedDestinations.end()) {
            m_state.ignore = true;
        }
    }

    // Skips the fallback of a Unicode character: `count` characters, a \'xx or a control
    // word counting as one; a group or its end stops the skip.
    void skipFallback(int count) {
        const qsizetype n = m_data.size();
        while (count > 0 && m_pos < n) {
            const char c = m_data[m_pos];
            if (c == '{' || c == '}') {
                return;
            }
            if (c == '\\') {
                if (m_pos + 1 < n && m_data[m_pos + 1] == '\'') {
                    // Backslash, quote and two digits. At the end of truncated data this can step
                    // past the last byte, which the final std::min corrects.
                    m_pos += 4;
                } else {
                    ++m_pos;
                    while (m_pos < n && isLetter(m_data[m_pos])) {
                        ++m_pos;
                    }
                    while (m_pos < n && ((m_data[m_pos] >= '0' && m_data[m_pos] <= '9') ||
                                         m_data[m_pos] == '-')) {
                        ++m_pos;
                    }
                    if (m_pos < n && m_data[m_pos] == ' ') {
                        ++m_pos;
                    }
                }
            } else if (c != '\r' && c != '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                // A line break is passed over without counting as a fallback character.
                continue;
            }
            --count;
        }
        m_pos = std::min(m_pos, n);
    }

    // Gives a changed copy and leaves m_state alone, because changeState has to compare the old
    // state with the new one.
    CharState with(bool CharState::*field, bool value) const {
        CharState e = m_state;
        e.*field = value;
        return e;
    }

    // Closes the run before taking the new state, since endRun reads the run's format from
    // m_state. A change of ignore or uc alone does not split the run.
    void changeState(const CharState& e) {
        if (e.bold != m_state.bold || e.italic != m_state.italic ||
            e.underline != m_state.underline) {
            endRun();
        }
        m_state = e;
    }

    // All text passes through here, so this one test keeps skipped destinations out of the
    // document.
    void addChar(QChar c) {
        if (!m_state.ignore) {
            m_run.append(c);
        }
    }

    void endParagraph() {
        // Without this, paragraph marks inside a skipped header or footer would leave empty
        // paragraphs.
        if (m_state.ignore) {
            return;
        }
        endRun();
        m_text.append(QChar::ParagraphSeparator);
    }

    // Ends the run read so far in the format in force; only formatted runs are kept apart.
    void endRun() {
        if (m_run.isEmpty()) {
            return;
        }
        // Bold is 1, italic 2 and underline 4, so bold with underline is 5; format() decodes the
        // same bits.
        const int style =
            (m_state.bold ? 1 : 0) | (m_state.italic ? 2 : 0) | (m_state.underline ? 4 : 0);
        if (style != 0) {
            // Must come before the append, while the size of m_text is still the run's start:
            // after 10 characters, a bold run of 4 is stored as start 10, length 4, style 1.
            m_passages.push_back(
                {static_cast<int>(m_text.size()), static_cast<int>(m_run.size()), style});
        }
        m_text.append(m_run);
        m_run.clear();
    }

    static QTextCharFormat format(int style) {
        QTextCharFormat f;
        f.setFontWeight((style & 1) != 0 ? QFont::Bold : QFont::Normal);
        f.setFontItalic((style & 2) != 0);
        f.setFontUnderline((style & 4) != 0);
        return f;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    const QByteArray& m_data;
    QTextCursor m_cursor;
    // The next byte to read.
    qsizetype m_pos = 0;
    CharState m_state;
    std::vector<CharState> m_stack;
    // Characters read since the last format change or paragraph end, not yet part of m_text.
    QString m_run;
    // The whole text, paragraphs apart, and where its formatted runs lie.
    struct Passage {
        int start;
        int length;
        int style;
    };
    QString m_text;
    std::vector<Passage> m_passages;
};

// Replaces whatever the document held, even when the data is empty.
void readDocument(const QByteArray& data, QTextDocument& document) {
    document.clear();
    if (!data.startsWith("{\\rtf")) {
        QString text = win::fromAnsi(data);
        text.replace(u"\r\n"_s, u"\n"_s);
        QTextCursor(&document).insertText(text);
        return;
    }
    RtfParser(data, document).parse();
}

} // namespace

void readRichText(const QByteArray& data, QTextDocument& document) {
    // A load is no edit to undo, and the undo records would cost more than the load itself.
    const bool undoWasOn = document.isUndoRedoEnabled();
    // Turning undo off also discards the records the document already had, so undo cannot go back
    // past a load.
    document.setUndoRedoEnabled(false);
    readDocument(data, document);
    document.setUndoRedoEnabled(undoWasOn);
}

} // namespace platform::controls
