#include "look/lib_look.h"

#include <QtGlobal>

namespace Lib_Look {

int32_t PbLCadreLook = 0;

// TODO(look): the style's skin and colours; until then windows keep the platform's own look.
void InitGeneralLook(int16_t index) {
    Q_UNUSED(index);
}

void LookFenetre(QWidget* fenetre, int16_t mode) {
    Q_UNUSED(fenetre);
    Q_UNUSED(mode);
}

} // namespace Lib_Look
