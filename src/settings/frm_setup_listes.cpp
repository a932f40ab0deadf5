// The value lists of the options window. Settings and records store the position of the chosen
// entry, so the entries, their order and their count are part of the stored format, irregular
// entries included.
#include <array>
#include <span>
#include <string_view>

#include "common/errors.h"
#include "common/lib_public_settings.h"
#include "database/lib_dossiers.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/controls/combo_box.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

namespace {

// Positions count from 0, so a new language belongs at the end. Inserting one before "French
// (France)" would leave kDefaultLanguage, 33, on "French (Canada)" and shift each stored position
// from there on. The array size must follow the entries: a size larger than the list still
// compiles and adds empty entries, which fillList would show as blank rows.
constexpr std::array<std::u16string_view, 96> kLanguages{
    u"Afrikaans: af",
    u"Albanian: sq",
    u"Basque: eu",
    u"Belarusian: be",
    u"Bulgarian: bg",
    u"Catalan: ca",
    u"Chinese (Simplified): zh-cn",
    u"Chinese (Traditional): zh-tw",
    u"Croatian: hr",
    u"Czech: cs",
    u"Danish: da",
    u"Dutch: nl",
    u"Dutch (Belgium): nl-be",
    u"Dutch (Netherlands): nl-nl",
    u"English: en",
    u"English (Australia): en-au",
    u"English (Belize): en-bz",
    u"English (Canada): en-ca",
    u"English (Ireland): en-ie",
    u"English (Jamaica): en-jm",
    u"English (New Zealand): en-nz",
    u"English (Phillipines): en-ph",
    u"English (South Africa): en-za",
    u"English (Trinidad): en-tt",
    u"English (United Kingdom): en-gb",
    u"English (United States): en-us",
    u"English (Zimbabwe): en-zw",
    u"Estonian: et",
    u"Faeroese: fo",
    u"Finnish: fi",
    u"French: fr",
    u"French (Belgium): fr-be",
    u"French (Canada): fr-ca",
    u"French (France): fr-fr",
    u"French (Luxembourg): fr-lu",
    u"French (Monaco): fr-mc",
    u"French (Switzerland): fr-ch",
    u"Galician: gl",
    u"Gaelic: gd",
    u"German: de",
    u"German (Austria): de-at",
    u"German (Germany): de-de",
    u"German (Liechtenstein): de-li",
    u"German (Luxembourg): de-lu",
    u"German (Switzerland): de-ch",
    u"Greek: El",
    u"Hawaiian: haw",
    u"Hungarian: hu",
    u"Icelandic: is",
    u"Indonesian: in",
    u"Irish: ga",
    u"Italian: it",
    u"Italian (Italy): it-it",
    u"Italian (Switzerland): it-ch",
    u"Japanese: ja",
    u"Korean: ko",
    u"Macedonian: mk",
    u"Norwegian: no",
    u"Polish: pl",
    u"Portuguese: pt",
    u"Portuguese (Brazil): pt-br",
    u"Portuguese (Portugal): pt-pt",
    u"Romanian: ro",
    u"Romanian (Moldova): ro-mo",
    u"Romanian (Romania): ro-ro",
    u"Russian: ru",
    u"Russian (Moldova): ru-mo",
    u"Russian (Russia): ru-ru",
    u"Serbian: sr",
    u"Slovak: sk",
    u"Slovenian: sl",
    u"Spanish: es",
    u"Spanish (Argentina): es-ar",
    u"Spanish (Bolivia): es-bo",
    u"Spanish (Chile): es-cl",
    u"Spanish (Colombia): es-co",
    u"Spanish (Costa Rica): es-cr",
    u"Spanish (Dominican Republic): es-do",
    u"Spanish (Ecuador): es-ec",
    u"Spanish (El Salvador): es-sv",
    u"Spanish (Guatemala): es-gt",
    u"Spanish (Honduras): es-hn",
    u"Spanish (Mexico): es-mx",
    u"Spanish (Nicaragua): es-ni",
    u"Spanish (Panama): es-pa",
    u"Spanish (Paraguay): es-py",
    u"Spanish (Peru): es-pe",
    u"Spanish (Puerto Rico): es-pr",
    u"Spanish (Spain): es-es",
    u"Spanish (Uruguay): es-uy",
    u"Spanish (Venezuela)es-ve",
    u"Swedish: sv",
    u"Swedish (Finland): sv-fi",
    u"Swedish (Sweden): sv-se",
    u"Turkish: tr",
    u"Ukranian: uk",
};
// "IBM EBCDIC (Finland-Sweden-Euro)" stands at both 43 and 44. Both count as positions, so looking
// an entry up by its text cannot tell which of the two was stored, and dropping one would move the
// 71 entries after it.
constexpr std::array<std::u16string_view, 116> kEncodings{
    u"Arabic (ASMO 708)",
    u"Arabic (DOS)",
    u"Arabic (ISO)",
    u"Arabic (Mac)",
    u"Arabic (Windows)",
    u"Baltic (DOS)",
    u"Baltic (ISO)",
    u"Baltic (Windows)",
    u"Central European",
    u"Central European (ISO)",
    u"Central European (Mac)",
    u"Central European (Windows)",
    u"Chinese Simplified (EUC)",
    u"Chinese Simplified (GB2312)",
    u"Chinese Simplified (HZ)",
    u"Chinese Simplified (Mac)",
    u"Chinese Traditional (Big5)",
    u"Chinese Traditional (CNS)",
    u"Chinese Traditional (Eten)",
    u"Chinese Traditional (Mac)",
    u"Cyrillic (DOS)",
    u"Cyrillic (ISO)",
    u"Cyrillic (KOI8-R)",
    u"Cyrillic (KOI8-U)",
    u"Cyrillic (Mac)",
    u"Cyrillic (Windows)",
    u"German (IA5)",
    u"Greek (DOS)",
    u"Greek (ISO)",
    u"Greek (Mac)",
    u"Greek (Windows)",
    u"Greek, Modern (DOS)",
    u"Hebrew (DOS)",
    u"Hebrew (ISO-Logical)",
    u"Hebrew (ISO-Visual)",
    u"Hebrew (Mac)",
    u"Hebrew (Windows)",
    u"IBM EBCDIC (Arabic)",
    u"IBM EBCDIC (Cyrillic Russian)",
    u"IBM EBCDIC (Cyrillic Serbian-Bulgarian)",
    u"IBM EBCDIC (Denmark-Norway)",
    u"IBM EBCDIC (Denmark-Norway-Euro)",
    u"IBM EBCDIC (Finland-Sweden)",
    u"IBM EBCDIC (Finland-Sweden-Euro)",
    u"IBM EBCDIC (Finland-Sweden-Euro)",
    u"IBM EBCDIC (France-Euro)",
    u"IBM EBCDIC (Germany)",
    u"IBM EBCDIC (Germany-Euro)",
    u"IBM EBCDIC (Greek Modern)",
    u"IBM EBCDIC (Greek)",
    u"IBM EBCDIC (Hebrew)",
    u"IBM EBCDIC (Icelandic)",
    u"IBM EBCDIC (Icelandic-Euro)",
    u"IBM EBCDIC (International-Euro)",
    u"IBM EBCDIC (Italy)",
    u"IBM EBCDIC (Italy-Euro)",
    u"IBM EBCDIC (Japanese and Japanese Kaakana)",
    u"IBM EBCDIC (Japanese and Japanese-Latin)",
    u"IBM EBCDIC (Japanese and US-Canada)",
    u"IBM EBCDIC (Japanese katakana)",
    u"IBM EBCDIC (Korean and Korean Extended)",
    u"IBM EBCDIC (Korean Extended)",
    u"IBM EBCDIC (Multilingual Latin-2)",
    u"IBM EBCDIC (Simplified Chinese)",
    u"IBM EBCDIC (Spain)",
    u"IBM EBCDIC (Spain-Euro)",
    u"IBM EBCDIC (Thai)",
    u"IBM EBCDIC (Traditional Chinese)",
    u"IBM EBCDIC (Turkish Latin-5)",
    u"IBM EBCDIC (Turkish)",
    u"IBM EBCDIC (UK)",
    u"IBM EBCDIC (UK-Euro)",
    u"IBM EBCDIC (US-Canada)",
    u"IBM EBCDIC (US-Canada-Euro)",
    u"Icelandic (DOS)",
    u"Icelandic (Mac)",
    u"ISCII Assamese",
    u"ISCII Bengali",
    u"ISCII Devanagari",
    u"ISCII Gujarathi",
    u"ISCII Kannada",
    u"ISCII Malayalam",
    u"ISCII Oriya",
    u"ISCII Panjabi",
    u"ISCII Tamil",
    u"ISCII Telugu",
    u"Japanese (EUC)",
    u"Japanese (JIS)",
    u"Japanese (JIS-Allow 1 byte Kana - SO/SI)",
    u"Japanese (JIS-Allow 1 byte Kana)",
    u"Japanese (Mac)",
    u"Japanese (Shift-JIS)",
    u"Korean (EUC)",
    u"Korean (ISO)",
    u"Korean (Johab)",
    u"Korean (Mac)",
    u"Latin 3 (ISO)",
    u"Latin 9 (ISO)",
    u"Norwegian (IA5)",
    u"OEM United States",
    u"Swedish (IA5)",
    u"Thai (Windows)",
    u"Turkish (DOS)",
    u"Turkish (ISO)",
    u"Turkish (Mac)",
    u"Turkish (Windows)",
    u"Unicode (Big-Endian)",
    u"Unicode (UTF-7)",
    u"Unicode (UTF-8)",
    u"US-ASCII",
    u"Vietnamese (Windows)",
    u"Western European (DOS)",
    u"Western European (IA5)",
    u"Western European (ISO)",
    u"Western European (Mac)",
    u"Western European (Windows)",
};
// A stored 2 means "audio/mpeg" and a stored 8 "image/gif". The order is neither alphabetical nor
// by use, so sorting the list would change what existing values mean.
constexpr std::array<std::u16string_view, 9> kEnclosureTypes{
    u"application/zip", u"application/pdf", u"audio/mpeg", u"audio/x-m4a", u"video/mp4",
    u"video/x-m4v",     u"video/quicktime", u"image/jpeg", u"image/gif",
};
constexpr std::array<std::u16string_view, 4> kFormats{u"mp3", u"ogg", u"wma", u"wav"};
// The entries are text and what is kept is the position: 0 for "44100", 1 for "48000", never the
// rate itself.
constexpr std::array<std::u16string_view, 2> kSampleRates{u"44100", u"48000"};
// Valid positions are 0 to 5. The rate has to be read from the entry's text, as position 5 stands
// for "320".
constexpr std::array<std::u16string_view, 6> kBitRates{u"64",  u"96",  u"128",
                                                       u"192", u"256", u"320"};

// The publication modes of an episode, which only the episode page offers.
constexpr std::array<std::u16string_view, 3> kPublicationModes{
    u"A une date précise", u"A la première diffusion", u"A chaque diffusion"};
// Position 2 is the last of the three modes, "A chaque diffusion".
constexpr int kDefaultPublicationMode = 2;

// Default positions: "French (France): fr-fr", "Unicode (UTF-8)", "audio/mpeg", "mp3", "44100",
// "128".
constexpr int kDefaultLanguage = 33;
// The count includes both "Finland-Sweden-Euro" entries. With one of them removed, 108 would
// select "US-ASCII" instead of "Unicode (UTF-8)".
constexpr int kDefaultEncoding = 108;
constexpr int kDefaultEnclosureType = 2;
constexpr int kDefaultFormat = 0;
constexpr int kDefaultSampleRate = 0;
// This is a position and not a rate: 64 is at 0, 96 at 1 and 128 at 2.
constexpr int kDefaultBitRate = 2;

// Empties the list, appends the entries one by one and chooses the default; each is one step.
void fillList(FrmSetup::ComboBox& combo, std::span<const std::u16string_view> entries,
              int defaultIndex, const QString& procedure) {
    // The helper is shared, so the scope takes the name of the list being filled, for example
    // "FrmSetup:InitGeneralComboLangue".
    common::ErrorScope scope(u"FrmSetup:"_s + procedure);
    // Filling may be repeated on the same control. Without this step a second pass would append
    // the languages again and show 192 entries in place of 96.
    scope.step([&] { combo.Clear(); });
    for (const std::u16string_view entry : entries) {
        scope.step([&] {
            // The length is passed because a string view does not promise a closing null
            // character. The QString holds its own copy of the text. Entries must be added in
            // array order, since the row number is what gets stored: one entry left out would move
            // all later ones up by one.
            combo.AddItem(QString::fromUtf16(entry.data(), static_cast<qsizetype>(entry.size())));
        });
    }
    // The choice comes last because the position refers to a row that must already be there. A
    // refill therefore also replaces whatever was chosen before with the default.
    scope.step([&] { combo.setListIndex(defaultIndex); });
}

} // namespace

// Form_Load runs this before InitSettings. The order matters, because each list goes back to its
// default here, and a choice set earlier would be lost. The settings folder comes first, then the
// general configuration, then the lists.
void FrmSetup::InitGeneral(int16_t NoZone) {
    common::ErrorScope scope(u"FrmSetup:InitGeneral"_s);
    // A name made only of blanks counts as not set. A folder name already present is kept, so a
    // second call does not ask for it again.
    if (Lib_Public::PbSDossierSettings.trimmed().isEmpty()) {
        scope.step([] { Lib_Public::NomDossierSettings(); });
    }
    // The zone number is used only for this call; Form_Load passes 0.
    scope.step([&] { Lib_Dossiers::InitGeneralConfig(NoZone); });
    // The lists are filled whatever the zone.
    // Each list goes into this window's control, then into the main window's page. The main
    // window is loaded before this window in the program; a window loaded on its own (tests)
    // fills only its own lists.
    Frm_MainPages* main =
        mainwindow::mainWindowLoaded() ? &mainwindow::mainWindow<Frm_MainPages>() : nullptr;
    // Takes the fill method and the main window's combo array as pointers to members, so one
    // lambda serves all six lists. `page` is generic because the emission and article arrays need
    // not have the same type. `own` is dereferenced directly, so the controls must be built first,
    // which the constructor does before Form_Load can be called.
    const auto fillBoth = [&](void (FrmSetup::*fill)(ComboBox&), ComboBox* own, const auto& page,
                              size_t index) {
        scope.step([&] { (this->*fill)(*own); });
        if (main != nullptr) {
            // The inner parentheses are needed: [] binds tighter than ->*, so the array must be
            // picked from the main window before its element is taken.
            scope.step([&] { (this->*fill)(*(main->*page)[index]); });
        }
    };
    // The languages go to element 1 of the emission combos and the encodings below to element 2.
    fillBoth(&FrmSetup::InitGeneralComboLangue, ComboEmissionLangue, &Frm_MainPages::ComboEmission,
             1);
    fillBoth(&FrmSetup::InitGeneralComboEncodage, ComboEmissionEncodage,
             &Frm_MainPages::ComboEmission, 2);
    fillBoth(&FrmSetup::InitGeneralComboArticleType, ComboArticleType, &Frm_MainPages::ComboArticle,
             0);
    // The element numbers of the article combos do not follow the order of these calls: the format
    // goes to 2, the sample rate to 1 and the bit rate to 3. Exchanging 1 and 2 would offer "mp3"
    // as a sample rate on the main window.
    fillBoth(&FrmSetup::InitGeneralComboArticleFormat, ComboPodcastSonFormat,
             &Frm_MainPages::ComboArticle, 2);
    fillBoth(&FrmSetup::InitGeneralComboArticleFrequence, ComboPodCastSonFrequence,
             &Frm_MainPages::ComboArticle, 1);
    fillBoth(&FrmSetup::InitGeneralComboArticleBitRate, ComboPodCastSonBitRate,
             &Frm_MainPages::ComboArticle, 3);
    if (main != nullptr) {
        // This window has no control for the modes, so fillBoth does not fit and the list is
        // filled directly, under the name of this method.
        fillList(*main->ComboArticle[article::combo::ModePublication], kPublicationModes,
                 kDefaultPublicationMode, u"InitGeneral"_s);
    }
}

// This method and the five like it below must keep the same signature, since InitGeneral passes
// them to fillBoth as pointers to members. Each one ties a list to its default position and to the
// name its error scope carries, which is plain text and does not follow a renaming.
void FrmSetup::InitGeneralComboLangue(ComboBox& combo) {
    fillList(combo, kLanguages, kDefaultLanguage, u"InitGeneralComboLangue"_s);
}

void FrmSetup::InitGeneralComboEncodage(ComboBox& combo) {
    fillList(combo, kEncodings, kDefaultEncoding, u"InitGeneralComboEncodage"_s);
}

void FrmSetup::InitGeneralComboArticleType(ComboBox& combo) {
    fillList(combo, kEnclosureTypes, kDefaultEnclosureType, u"InitGeneralComboArticleType"_s);
}

void FrmSetup::InitGeneralComboArticleFormat(ComboBox& combo) {
    fillList(combo, kFormats, kDefaultFormat, u"InitGeneralComboArticleFormat"_s);
}

// The position chosen is 0, "44100".
void FrmSetup::InitGeneralComboArticleFrequence(ComboBox& combo) {
    fillList(combo, kSampleRates, kDefaultSampleRate, u"InitGeneralComboArticleFrequence"_s);
}

void FrmSetup::InitGeneralComboArticleBitRate(ComboBox& combo) {
    fillList(combo, kBitRates, kDefaultBitRate, u"InitGeneralComboArticleBitRate"_s);
}

// Form_Load calls this after InitGeneral, so the check for a blank settings folder has already
// been made. Here the zone number is also given to the error scope.
void FrmSetup::InitGeneralDossiers(int16_t NoZone) {
    common::ErrorScope scope(u"FrmSetup:InitGeneralDossiers"_s, NoZone);
    // The qualified name matters: without Lib_Dossiers:: the call would find this method itself
    // and recurse without end.
    scope.step([&] { Lib_Dossiers::InitGeneralDossiers(NoZone); });
}
