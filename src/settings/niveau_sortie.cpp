#include "settings/niveau_sortie.h"

#include "common/errors.h"

namespace Lib_Public {

std::array<TNiveauSortie, kNbNiveauxSortie> PbTNiveauSortie{};

TNiveauSortie& outputLevel(int16_t index) {
    if (index < 0 || index >= kNbNiveauxSortie) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return PbTNiveauSortie[static_cast<std::size_t>(index)];
}

void resetNiveauxSortie() {
    PbTNiveauSortie.fill({});
}

} // namespace Lib_Public
