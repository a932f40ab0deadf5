#pragma once

namespace platform::btrieve {

// How the engine's last status 38 came about: a transaction control file could not be read
// (another process's, which says whether the records it left go back), or this process's own
// could not be written.
enum class ControlFileFailure { Written, Read };
// Written until a control file first fails in this process.
[[nodiscard]] ControlFileFailure lastControlFileFailure();

} // namespace platform::btrieve
