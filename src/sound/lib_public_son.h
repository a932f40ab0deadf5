#pragma once

namespace Lib_Public {

// Stops and closes every sound output.
void CloseSoundRessource();

} // namespace Lib_Public
