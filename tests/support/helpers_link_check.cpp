// Links the number, date, text and label helpers alone: an undefined reference to the logger, the
// registry or a window fails the build, and the run checks a few results.
#include <cstdio>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_libelle.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"

int main() {
    using namespace Qt::StringLiterals;
    bool ok = Lib_Public::N2S(5, 4, 0, u"0"_s) == u"0005"_s;
    ok = ok && common::leadingNumber(u"  1e3") == 1000.0;
    ok = ok && Lib_Public::D2S(common::DateVb::serial(2024, 3, 15)) == u"20240315"_s;
    ok = ok && !Lib_Public::Libelle(u"Jour"_s, 1, 3).isEmpty();
    std::puts(ok ? "helpers ok" : "helpers wrong");
    return ok ? 0 : 1;
}
