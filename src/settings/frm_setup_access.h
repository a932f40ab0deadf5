#pragma once

// The options window seen through one of its facets, for code that needs only that facet: it
// includes the facet's header and this one, not the whole window's.
//   FrmSetupPublishing& publishing = settings::setupWindow<FrmSetupPublishing>();
namespace settings {

// Whether the options window is loaded.
[[nodiscard]] bool setupWindowLoaded();
// The options window as its facet `Facet`; loads it on first use, as FrmSetup::instance() does.
template <typename Facet> Facet& setupWindow();

} // namespace settings
