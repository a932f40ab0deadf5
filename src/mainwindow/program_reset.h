#pragma once

#include <QStringView>
#include <span>

// The program layer's way back to its state at start. Every module of the settings, look, main
// window, records, feed, sound, tags, publishing and colour picker folders that keeps state of
// its own (a public variable, a shared member, a cache, a test seam that outlives its test)
// has one entry in the list, so that one call resets them all, whatever ran before.
namespace program {

struct ModuleReset {
    // The module or the variable, as the system names it ("Frm_Main", "PbTFlux").
    QStringView module;
    void (*reset)();
};

// The list, in the order resetProgramLayer() runs it: the seams first, then what an unload
// would ask about, then the windows, then each module's values.
std::span<const ModuleReset> programLayerResets();

// Runs every reset of the list. The windows are unloaded last loaded first, without questions,
// and destroyed before it returns.
void resetProgramLayer();

} // namespace program
