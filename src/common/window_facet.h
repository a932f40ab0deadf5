#pragma once

namespace common {

// The base of one facet of a window: a subsystem's members of the window, kept in the
// subsystem's folder; the window derives from all its facets. A facet reaches the rest of the
// window through self(), which only code that sees the whole window (its header included)
// can call:
//   class Frm_MainFeed : public common::WindowFacet<Frm_Main, Frm_MainFeed> { ... };
template <typename Window, typename Facet> class WindowFacet {
protected:
    WindowFacet() = default;
    ~WindowFacet() = default;

    Window& self() { return static_cast<Window&>(static_cast<Facet&>(*this)); }
    const Window& self() const {
        return static_cast<const Window&>(static_cast<const Facet&>(*this));
    }
};

} // namespace common
