/*
 * Holds the shared table of sound folders and empties it whole.
 */
#include "database/lib_sons.h"

namespace Lib_Sons {

std::array<SoundFolders, 8> PbSDossierSon;

void resetSoundFolders() {
    PbSDossierSon = {};
}

} // namespace Lib_Sons
