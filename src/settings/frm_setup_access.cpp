/*
 * Hands out the single options window as a facet; only the two facets instantiated below can be
 * linked.
 */
#include "settings/frm_setup_access.h"

#include "settings/frm_setup.h"

namespace settings {

bool setupWindowLoaded() {
    return FrmSetup::isLoaded();
}

template <typename Facet> Facet& setupWindow() {
    return *FrmSetup::instance();
}

template FrmSetupPublishing& setupWindow<FrmSetupPublishing>();
template FrmSetupSound& setupWindow<FrmSetupSound>();

} // namespace settings
