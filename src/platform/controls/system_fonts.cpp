#include "platform/controls/system_fonts.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

} // namespace

void installDesignFonts() {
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

bool installFrenchTranslation() {
    static QTranslator* installed = nullptr;
    if (installed != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_fr" loads the module files it names (qtbase_fr, qtmultimedia_fr).
    if (!translator->load(QLocale(QLocale::French, QLocale::France), u"qt"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace platform::controls
