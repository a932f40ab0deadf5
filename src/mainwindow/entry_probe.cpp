/*
 * Passes the names of reached procedures to one shared listener; guards replace it and restore the
 * former, so nested guards must end in reverse order.
 */
#include "mainwindow/entry_probe.h"

namespace program {

namespace {
EntryProbeGuard::Listener& listener() {
    static EntryProbeGuard::Listener l;
    return l;
}
} // namespace

void entryReached(QStringView procedure) {
    if (listener()) {
        listener()(procedure.toString());
    }
}

EntryProbeGuard::EntryProbeGuard(Listener l)
    : m_previous(std::exchange(listener(), std::move(l))) {}

EntryProbeGuard::~EntryProbeGuard() {
    listener() = std::move(m_previous);
}

} // namespace program
