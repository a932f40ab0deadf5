/*
 * Checks a text's length against its field and tells the user when it is too long. A text of
 * exactly the width passes: for 30, 31 characters are refused.
 */
#include "common/field_width.h"

#include "common/lib_public_fenetres.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

bool tooLongForField(const QString& text, int32_t width) {
    if (text.size() <= width) {
        return false;
    }
    QWidget* owner = common::mainWindow();
    static_cast<void>(platform::win::MsgBox(
        u"Texte trop long pour ce champ : "_s + QString::number(width) + u" caractères au plus."_s,
        platform::win::mb::vbCritical, owner != nullptr ? owner->windowTitle() : QString(), owner));
    return true;
}

} // namespace Lib_Public
