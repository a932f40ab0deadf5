#include "settings/niveau_sortie.h"

namespace Lib_Public {

std::array<TNiveauSortie, kNbNiveauxSortie> PbTNiveauSortie{};

} // namespace Lib_Public
