/*
 * Chooses between a show's own file-name pattern and the default one; the one-argument form turns
 * to the options window only when the stored text is blank.
 */
#include "sound/show_pattern.h"

#include "common/vb_text.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

namespace sound {

QString showPattern(const QString& stored, const QString& defaultPattern) {
    return common::trimBlanks(stored).isEmpty() ? defaultPattern : stored;
}

QString showPattern(const QString& stored) {
    if (!common::trimBlanks(stored).isEmpty()) {
        return stored;
    }
    return showPattern(stored, FrmSetup::instance()->TexteEmissionFormatSon->Text());
}

} // namespace sound
