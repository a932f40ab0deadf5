#include "common/field_width.h"

#include "common/lib_public_fenetres.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

bool TexteTropLong(const QString& texte, int32_t largeur) {
    if (texte.size() <= largeur) {
        return false;
    }
    QWidget* principale = common::mainWindow();
    static_cast<void>(platform::win::MsgBox(
        u"Texte trop long pour ce champ : "_s + QString::number(largeur) +
            u" caractères au plus."_s,
        platform::win::mb::vbCritical,
        principale != nullptr ? principale->windowTitle() : QString(), principale));
    return true;
}

} // namespace Lib_Public
