#pragma once

#include <QString>

namespace Lib_Public {

// The text with its control characters and unusual characters replaced by blanks; the caller's
// text is cleaned in place too.
QString ClearChaine(QString& texte);

} // namespace Lib_Public
