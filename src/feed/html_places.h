#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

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

struct Place {
    PlaceKind kind = PlaceKind::Html;
    // The attributes around that hold a language of their own (an event's script, a style, an
    // inner document): the value is escaped for HTML once more for each.
    int wraps = 0;
    // In an address: the address's text before the value, as the browser reads it.
    QString addressBefore{};
};

// The value as written at the place.
[[nodiscard]] QString placeValue(const Place& place, QStringView value);

// Follows a page's own text as a browser's reader does, far enough to tell the place of each
// point: the HTML tokenizer's states, the attribute being read and its language, and inside a
// script or a style the strings, comments and regular expressions. It is fed the template's
// text only; the values put in are escaped so that they leave the reader where it was.
class PageScanner {
public:
    PageScanner();
    ~PageScanner();
    PageScanner(const PageScanner& other);
    PageScanner& operator=(const PageScanner& other);

    void feed(QStringView templateText);
    [[nodiscard]] Place place() const;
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
    enum class Language : uint8_t { None, Script, Style, Address, Document };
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
    enum class Css : uint8_t { Value, Slash, DoubleQuoted, SingleQuoted, Comment };

private:
    void step(char16_t c);
    void valueCharacters(QStringView text);
    void jsStep(char16_t c);
    void cssStep(char16_t c);
    void startValue(char16_t quote);
    void endValue();
    void endOfTag();
    [[nodiscard]] Language languageOfAttribute() const;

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
    std::unique_ptr<PageScanner> m_inner;
};

} // namespace feed
