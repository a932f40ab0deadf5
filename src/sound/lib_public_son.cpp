#include "sound/lib_public_son.h"

namespace Lib_Public {

void CloseSoundRessource() {}

} // namespace Lib_Public
