#include "common/lib_public_texte.h"

namespace Lib_Public {

// TODO(texte): minimal body until the text services land.
QString ClearChaine(QString& texte) {
    for (QChar& c : texte) {
        if (c.unicode() < 32) {
            c = u' ';
        }
    }
    return texte;
}

} // namespace Lib_Public
