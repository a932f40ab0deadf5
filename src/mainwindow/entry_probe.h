#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// The start-up and the unload call entry points that other subsystems' folders define (the
// record window's load and grids, the feed placeholders, the sound outputs). Each entry point
// tells the probe it was reached, as "Module:Procedure", so that a test can show that the
// sequence reaches every one of them; nothing listens in the program.
namespace program {

void entryReached(QStringView procedure);

// Listens to the entry points reached for the life of the guard, then restores the listener
// before it.
class EntryProbeGuard {
public:
    using Listener = std::function<void(const QString& procedure)>;
    explicit EntryProbeGuard(Listener listener);
    ~EntryProbeGuard();
    EntryProbeGuard(const EntryProbeGuard&) = delete;
    EntryProbeGuard& operator=(const EntryProbeGuard&) = delete;

private:
    Listener m_previous;
};

} // namespace program
