#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace feed {

// What a value put at a point of a page is escaped as.
enum class PlaceKind : uint8_t {
    // HTML text, an RCDATA element (title, textarea) or an attribute value: escapeHtmlEverywhere.
    Html,
    // Inside a script's string, template literal or regular expression: escapeJsString.
    JsString,
    // Where a script expects an expression: jsStringLiteral.
    JsValue,
    // Inside a style's string: escapeCssString.
    CssString,
    // Where a style expects a value: escapeCssToken.
    CssToken,
    // An address attribute (href, src, action...): only a web or relative address.
    Url,
    // A place no escape can make safe (a tag or attribute name, a comment, a raw text element
    // other than script and style): the value is written empty.
    Nowhere,
};

// A stretch of a page that a browser reads as one address: where a value goes in it, only the
// address as a whole tells whether it is a web address.
enum class AddressKind : uint8_t {
    None,
    // The value of an address attribute (href, src, action...).
    Attribute,
    // The address in a style's url(...).
    StyleUrl,
    // A meta element's content, an address when the element refreshes the page.
    Refresh,
    // A list of image candidates (srcset, imagesrcset): each candidate's address is one.
    List,
    // The values an animate or set element gives an attribute (values, from, to, by):
    // addresses when the element animates an href.
    Animation,
};

// What a value names when it stands in an address before its "?" or "#", which decides how it
// is written there.
enum class LinkedValue : uint8_t {
    // Any value: as stored.
    Plain,
    // A published file's path on the website (a sound's, the image's): a path of names, its "#",
    // "%", "?" and blanks percent-encoded, as the built-in page links the file.
    PublishedFile,
    // A file's address (an episode's URL, the image's URL): a valid URI as the RSS file writes
    // it, its "#" part of the file's name.
    FileAddress,
    // A station's own file, on a page for viewing here: its file:/// address, as the built-in
    // view page links it; a drive letter would read as a scheme.
    LocalFile,
};

struct Place {
    PlaceKind kind = PlaceKind::Html;
    // The attributes around that hold a language of their own (an event's script, a style, an
    // inner document): the value is escaped for HTML once more for each.
    int wraps = 0;
    // In an address: its text before the value, as the browser reads it. The scanner gives the
    // template's own text (of an attribute's value, its first characters only); the page's
    // writer reads the address from what it wrote, values and all.
    QString addressBefore{};
    // The address the value is part of; a Url place is always in an address attribute.
    AddressKind address = AddressKind::None;
    // What the value names, in an address attribute or a style's address before its "?" or "#".
    LinkedValue linked = LinkedValue::Plain;
};

// A value as written at its place, and what a browser reads of it there.
struct WrittenValue {
    QString text;
    QString read;
};

// The value as written at the place. In an address attribute or a style's url(...), a value
// that would make the address as read so far (`addressBefore`) one of no web scheme is written
// empty.
[[nodiscard]] QString placeValue(const Place& place, QStringView value);
[[nodiscard]] WrittenValue writeValue(const Place& place, QStringView value);
// The value escaped for its place, without the address check; `pastQuery` tells that an
// address place lies after the address's "?" or "#", where the value is one part of it.
[[nodiscard]] WrittenValue escapeValue(const Place& place, QStringView value, bool pastQuery);
// The value as an address, or the start of one, before its "?" or "#" (`LinkedValue`).
[[nodiscard]] QString linkedText(LinkedValue linked, QStringView value);

// A point of the template's own text where an address starts or ends, or where a value starts
// an unquoted attribute value: the page's writer checks there what the values made of it.
struct PageEdge {
    enum class Kind : uint8_t {
        // An address starts.
        Open,
        // The address ends; `read` is its own text as read, without the values.
        Close,
        // The tag that held a meta element's content or an animation's values ends:
        // `addresses` tells whether they are addresses (a refresh, an animation of an href).
        Decide,
        // A value starts an unquoted attribute value.
        UnquotedStart,
        // That attribute value ends: when nothing was written in it, it must be written "" so
        // that the text after it is not read as its value.
        UnquotedEnd,
    };
    Kind kind = Kind::Open;
    // The index in the text fed before which the edge lies.
    qsizetype at = 0;
    AddressKind address = AddressKind::None;
    QString read{};
    bool addresses = false;
    // Close: the attribute value has no quotes, so an empty one is written "".
    bool unquoted = false;
    // The inner documents the edge lies in: what is written there is escaped once for each.
    int depth = 0;
};
using PageEdges = std::vector<PageEdge>;

// Follows a page's own text as a browser's reader does, far enough to tell the place of each
// point: the HTML tokenizer's states, the attribute being read and its language, and inside a
// script or a style the strings, comments and regular expressions. It is fed the template's
// text only; the values put in are escaped so that they leave the reader where it was. What only
// the values tell (whether an address is a web address, whether an unquoted attribute value is
// empty) it gives as edges, where the page's writer checks what was written (page_writer.h).
class PageScanner {
public:
    PageScanner();
    ~PageScanner();
    PageScanner(const PageScanner& other);
    PageScanner& operator=(const PageScanner& other);

    // Reads the template's text on; the edges in it go to `edges` when given.
    void feed(QStringView templateText, PageEdges* edges = nullptr);
    // Where a value put here goes.
    [[nodiscard]] Place place() const;
    // The place of a value put here, read as a value: after "=" it starts the attribute's value,
    // in a style it may be part of a function's name. Edges at the value's start go to `edges`.
    [[nodiscard]] Place placeholder(PageEdges* edges = nullptr);
    // The page ends: the addresses still open are closed, a meta tag still open is decided.
    void endDocument(PageEdges* edges = nullptr);
    [[nodiscard]] bool operator==(const PageScanner& other) const;

    enum class Html : uint8_t {
        Data,
        TagOpen,
        EndTagOpen,
        TagName,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        AttributeValue,
        AfterAttributeValue,
        SelfClosing,
        MarkupOpen,
        MarkupDash,
        Comment,
        BogusComment,
        Rcdata,
        Rawtext,
        Script,
        Plaintext,
    };
    enum class Language : uint8_t {
        None,
        Script,
        Style,
        Address,
        AddressList,
        Refresh,
        Animation,
        // The attribute an animate or set element animates.
        AnimationTarget,
        Document,
    };
    enum class Js : uint8_t {
        Expression,
        Slash,
        DoubleQuoted,
        SingleQuoted,
        Template,
        Regex,
        RegexClass,
        LineComment,
        BlockComment,
    };
    enum class Css : uint8_t {
        Value,
        Slash,
        DoubleQuoted,
        SingleQuoted,
        Comment,
        // Inside url(...): before its address, in an address without quotes, in a quoted one,
        // after it.
        UrlStart,
        UrlBare,
        UrlQuoted,
        UrlEnd,
        // A string that is an address: an @import's, or one of an image-set(...).
        StringAddress,
    };

private:
    void step(char16_t c);
    void valueCharacters(QStringView text, std::span<const qsizetype> at);
    void jsStep(char16_t c);
    void cssStep(char16_t c);
    void startValue(char16_t quote);
    void endValue();
    void endOfTag();
    void startStyle();
    void moveTo(qsizetype at);
    void emitEdge(PageEdge edge);
    void emitAfter(PageEdge edge);
    void takeInner(PageEdges& inner, bool here);
    [[nodiscard]] bool cssEscape(char16_t c, QString& into);
    void openUrl();
    void closeUrl();
    void closeOpenUrl();
    [[nodiscard]] Language languageOfAttribute() const;
    // The address the language being read is, if any.
    [[nodiscard]] AddressKind addressOfLanguage() const;
    // Whether the tag's attributes read as maybe addresses are: a meta element's content is
    // when the element has an http-equiv, an animation's values when it animates an href.
    [[nodiscard]] bool tagAddresses() const;

    Html m_html = Html::Data;
    QString m_tag;
    bool m_endTag = false;
    QString m_attribute;
    char16_t m_quote = 0;
    Language m_language = Language::None;
    Js m_js = Js::Expression;
    bool m_escaped = false;
    bool m_star = false;
    bool m_regexAllowed = true;
    char16_t m_jsLast = 0;
    Css m_css = Css::Value;
    int m_dashes = 0;
    int m_endMatch = 0;
    int m_depth = 0;
    QString m_address;
    // A value started the unquoted attribute value being read.
    bool m_unquotedByValue = false;
    // The tag has an http-equiv attribute, or animates an href (or a value names what it
    // animates); a meta element's content or an animation's values were read in it.
    bool m_httpEquiv = false;
    bool m_animatesHref = false;
    bool m_decisionPending = false;
    QString m_target;
    // In a style: the name being read and whether a value is part of it, the escape being read,
    // the address of a url(...) and its quote.
    QString m_cssName;
    bool m_nameByValue = false;
    bool m_cssEscaping = false;
    uint32_t m_cssCode = 0;
    int m_cssDigits = 0;
    QString m_url;
    char16_t m_urlQuote = 0;
    // An @import was read, its address may follow; the functions open around, "i" for an
    // image-set, "(" for any other.
    bool m_cssImport = false;
    QString m_cssNesting;
    // In a script or style element: where "</" started, and the url's length then.
    qsizetype m_endStart = 0;
    qsizetype m_urlAtEndStart = 0;
    std::unique_ptr<PageScanner> m_inner;
    // While text is fed: where the edges go, and the index of the character read.
    PageEdges* m_edges = nullptr;
    qsizetype m_pos = 0;
    // Edges that lie after the character being read, given the next character's index.
    PageEdges m_after;
};

} // namespace feed
