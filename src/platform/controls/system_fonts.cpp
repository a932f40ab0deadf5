#include "platform/controls/system_fonts.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace platform::controls {

namespace {

// Design font -> Debian font. Arial, Times New Roman and Courier New have metric-compatible
// Liberation fonts. Microsoft's "MS Sans Serif" (the default font of the forms) and Tahoma have
// none: Liberation Sans is the closest in widths among what Debian ships, narrower than DejaVu
// Sans, which would push captions out of controls sized for the originals.
struct Substitution {
    const char16_t* design;
    const char16_t* debian;
};
constexpr Substitution kSubstitutions[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"MS Sans Serif", u"Liberation Sans"},
    {u"Microsoft Sans Serif", u"Liberation Sans"},
    {u"Tahoma", u"Liberation Sans"},
};

constexpr double kDesignPointSize = 8.25;

// The application's font before the design font replaced it.
std::optional<QFont>& fontBefore() {
    static std::optional<QFont> font;
    return font;
}

} // namespace

void installDesignFonts() {
    if (!fontBefore()) {
        fontBefore() = QApplication::font();
    }
    for (const Substitution& s : kSubstitutions) {
        const QString design = QString::fromUtf16(s.design);
        if (QFont::substitutes(design).isEmpty()) {
            QFont::insertSubstitution(design, QString::fromUtf16(s.debian));
        }
    }
    QFont standard(u"MS Sans Serif"_s);
    standard.setPointSizeF(kDesignPointSize);
    QApplication::setFont(standard);
}

void resetDesignFonts() {
    if (fontBefore()) {
        QApplication::setFont(*fontBefore());
        fontBefore().reset();
    }
}

bool installFrenchTranslation() {
    static QTranslator* installed = nullptr;
    if (installed != nullptr) {
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    // "qt_fr" loads the module files it names (qtbase_fr, qtmultimedia_fr).
    if (!translator->load(QLocale(QLocale::French, QLocale::France), u"qt"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    translator->setParent(QCoreApplication::instance());
    installed = translator.release();
    return true;
}

} // namespace platform::controls
