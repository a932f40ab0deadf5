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

struct Etat {
    bool gras = false;
    bool italique = false;
    bool souligne = false;
    bool ignore = false;
    int uc = 1; // fallback characters that follow a \uN
};

class Lecteur {
public:
    Lecteur(const QByteArray& data, QTextDocument& document)
        : m_data(data)
        , m_cursor(&document) {}

    void lire() {
        const qsizetype n = m_data.size();
        m_pos = 0;
        lireTout(n);
        // The text goes in at once and the formats over it: far fewer document edits than a run
        // at a time.
        m_cursor.beginEditBlock();
        m_cursor.insertText(m_tout);
        std::array<QTextCharFormat, 8> formats;
        for (int style = 0; style < 8; ++style) {
            formats.at(static_cast<size_t>(style)) = format(style);
        }
        for (const Passage& p : m_passages) {
            m_cursor.setPosition(p.debut);
            m_cursor.setPosition(p.debut + p.longueur, QTextCursor::KeepAnchor);
            m_cursor.setCharFormat(formats.at(static_cast<size_t>(p.style)));
        }
        m_cursor.endEditBlock();
    }

private:
    void lireTout(qsizetype n) {
        while (m_pos < n) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{':
                m_pile.push_back(m_etat);
                break;
            case '}':
                if (m_pile.empty()) {
                    vider();
                    return; // the end of the outer group: what follows is not rich text
                }
                changerEtat(m_pile.back());
                m_pile.pop_back();
                break;
            case '\\':
                controle();
                break;
            case '\r':
            case '\n':
                break;
            default:
                caractere(win::fromAnsiChar(static_cast<unsigned char>(c)));
                break;
            }
        }
        vider();
    }

    void controle() {
        const qsizetype n = m_data.size();
        if (m_pos >= n) {
            return;
        }
        const char c = m_data[m_pos];
        if (!isLettre(c)) {
            ++m_pos;
            symbole(c);
            return;
        }
        const qsizetype debut = m_pos;
        while (m_pos < n && isLettre(m_data[m_pos])) {
            ++m_pos;
        }
        const std::string_view mot(m_data.constData() + debut, static_cast<size_t>(m_pos - debut));
        bool aParametre = false;
        bool negatif = false;
        long long parametre = 0;
        if (m_pos < n && m_data[m_pos] == '-') {
            negatif = true;
            ++m_pos;
        }
        while (m_pos < n && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            aParametre = true;
            if (parametre < 1'000'000'000) {
                parametre = parametre * 10 + (m_data[m_pos] - '0');
            }
            ++m_pos;
        }
        if (negatif) {
            parametre = -parametre;
        }
        if (m_pos < n && m_data[m_pos] == ' ') {
            ++m_pos;
        }
        motControle(mot, aParametre, parametre);
    }

    void symbole(char c) {
        switch (c) {
        case '\'': {
            if (m_pos + 2 > m_data.size()) {
                m_pos = m_data.size();
                return;
            }
            bool ok = false;
            const int octet = QByteArray(m_data.constData() + m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok) {
                caractere(win::fromAnsiChar(static_cast<unsigned char>(octet)));
            }
            break;
        }
        case '*':
            m_etat.ignore = true;
            break;
        case '~':
            caractere(QChar(0x00A0));
            break;
        case '_':
            caractere(QChar(u'-'));
            break;
        case '\r':
        case '\n':
            paragraphe();
            break;
        case '\\':
        case '{':
        case '}':
            caractere(QChar::fromLatin1(c));
            break;
        default: // \- optional hyphen, \: index entries and unknown symbols
            break;
        }
    }

    void motControle(std::string_view mot, bool aParametre, long long parametre) {
        const bool actif = !aParametre || parametre != 0;
        if (mot == "par" || mot == "line" || mot == "row") {
            paragraphe();
        } else if (mot == "tab" || mot == "cell") {
            caractere(QChar(u'\t'));
        } else if (mot == "b") {
            changerEtat(avec(&Etat::gras, actif));
        } else if (mot == "i") {
            changerEtat(avec(&Etat::italique, actif));
        } else if (mot == "ul") {
            changerEtat(avec(&Etat::souligne, actif));
        } else if (mot == "ulnone") {
            changerEtat(avec(&Etat::souligne, false));
        } else if (mot == "plain") {
            Etat e = m_etat;
            e.gras = e.italique = e.souligne = false;
            changerEtat(e);
        } else if (mot == "uc") {
            m_etat.uc = static_cast<int>(std::clamp(parametre, 0LL, 10LL));
        } else if (mot == "u") {
            long long code = parametre;
            if (code < 0) {
                code += 65536;
            }
            caractere(QChar(static_cast<char16_t>(code & 0xFFFF)));
            sauterRepli(m_etat.uc);
        } else if (mot == "emdash") {
            caractere(QChar(0x2014));
        } else if (mot == "endash") {
            caractere(QChar(0x2013));
        } else if (mot == "lquote") {
            caractere(QChar(0x2018));
        } else if (mot == "rquote") {
            caractere(QChar(0x2019));
        } else if (mot == "ldblquote") {
            caractere(QChar(0x201C));
        } else if (mot == "rdblquote") {
            caractere(QChar(0x201D));
        } else if (mot == "bullet") {
            caractere(QChar(0x2022));
        } else if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), mot) !=
                   kSkippedDestinations.end()) {
            m_etat.ignore = true;
        }
    }

    // Skips the fallback of a Unicode character: `compte` characters, a \'xx or a control
    // word counting as one; a group or its end stops the skip.
    void sauterRepli(int compte) {
        const qsizetype n = m_data.size();
        while (compte > 0 && m_pos < n) {
            const char c = m_data[m_pos];
            if (c == '{' || c == '}') {
                return;
            }
            if (c == '\\') {
                if (m_pos + 1 < n && m_data[m_pos + 1] == '\'') {
                    m_pos += 4;
                } else {
                    ++m_pos;
                    while (m_pos < n && isLettre(m_data[m_pos])) {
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
                continue;
            }
            --compte;
        }
        m_pos = std::min(m_pos, n);
    }

    Etat avec(bool Etat::*champ, bool valeur) const {
        Etat e = m_etat;
        e.*champ = valeur;
        return e;
    }

    void changerEtat(const Etat& e) {
        if (e.gras != m_etat.gras || e.italique != m_etat.italique ||
            e.souligne != m_etat.souligne) {
            vider();
        }
        m_etat = e;
    }

    void caractere(QChar c) {
        if (!m_etat.ignore) {
            m_texte.append(c);
        }
    }

    void paragraphe() {
        if (m_etat.ignore) {
            return;
        }
        vider();
        m_tout.append(QChar::ParagraphSeparator);
    }

    // Ends the run read so far in the format in force; only formatted runs are kept apart.
    void vider() {
        if (m_texte.isEmpty()) {
            return;
        }
        const int style =
            (m_etat.gras ? 1 : 0) | (m_etat.italique ? 2 : 0) | (m_etat.souligne ? 4 : 0);
        if (style != 0) {
            m_passages.push_back(
                {static_cast<int>(m_tout.size()), static_cast<int>(m_texte.size()), style});
        }
        m_tout.append(m_texte);
        m_texte.clear();
    }

    static QTextCharFormat format(int style) {
        QTextCharFormat f;
        f.setFontWeight((style & 1) != 0 ? QFont::Bold : QFont::Normal);
        f.setFontItalic((style & 2) != 0);
        f.setFontUnderline((style & 4) != 0);
        return f;
    }

    static bool isLettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    const QByteArray& m_data;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    Etat m_etat;
    std::vector<Etat> m_pile;
    QString m_texte;
    // The whole text, paragraphs apart, and where its formatted runs lie.
    struct Passage {
        int debut;
        int longueur;
        int style;
    };
    QString m_tout;
    std::vector<Passage> m_passages;
};

void lireDocument(const QByteArray& data, QTextDocument& document) {
    document.clear();
    if (!data.startsWith("{\\rtf")) {
        QString texte = win::fromAnsi(data);
        texte.replace(u"\r\n"_s, u"\n"_s);
        QTextCursor(&document).insertText(texte);
        return;
    }
    Lecteur(data, document).lire();
}

} // namespace

void readRichText(const QByteArray& data, QTextDocument& document) {
    // A load is no edit to undo, and the undo records would cost more than the load itself.
    const bool annulable = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    lireDocument(data, document);
    document.setUndoRedoEnabled(annulable);
}

} // namespace platform::controls
