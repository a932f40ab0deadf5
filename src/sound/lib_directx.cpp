#include "sound/lib_directx.h"

namespace Lib_DirectX {

// TODO(sound): the output devices, the players and the level come with the audio outputs.
void InitDirectXOut(int16_t index, int16_t inutilise) {
    (void)index;
    (void)inutilise;
}

} // namespace Lib_DirectX
